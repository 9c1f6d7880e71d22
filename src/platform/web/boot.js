// The page's own start-up, inlined into index.html by the site build. It shows the bytes
// received on the loading view, starts the game once what its first screens need is in, fetches
// the rest in the background (a bundle at once when the game shows one of its pictures first),
// and keeps every file in the browser's cache for the service worker, so the next start works
// offline. `site` (the build's file list) is inlined beside it.
(function () {
  'use strict';
  var site = JSON.parse(document.getElementById('site').textContent);
  var view = document.getElementById('loading');
  var bar = view.querySelector('.bar > div');
  var message = view.querySelector('p');
  // As the service worker names it: the game's folder and the build.
  var cacheName = 'dotweave:' + new URL('./', location.href).pathname + ':' + site.build;
  var controlled = !!(navigator.serviceWorker && navigator.serviceWorker.controller);
  var canCache = 'caches' in window && !controlled;
  var failed = false;

  function fail(text, error) {
    if (error) {
      console.log('DotWeave: ' + text + ' (' + error + ')');
    }
    if (!failed) {
      failed = true;
      message.textContent = text;
      view.classList.remove('done');
    }
  }

  // A line over the game while something it needs waits for the network (or another tab took
  // the saves over).
  var banner = document.createElement('div');
  banner.id = 'notice';
  banner.hidden = true;
  document.body.appendChild(banner);
  var missing = new Set();  // what is waiting for the network, in the player's words
  var bannerText = '';
  function showBanner() {
    var text = missing.size > 0
        ? 'Waiting for the network: ' + Array.from(missing).join(', ') + ' still to come…'
        : bannerText;
    // While the loading view is up, it says so itself.
    var loading = !failed && !view.classList.contains('done');
    if (loading) {
      message.textContent = missing.size > 0 ? text : 'Loading…';
    }
    banner.textContent = text;
    banner.hidden = !text || loading;
  }

  // Runs attempt() until it succeeds: again when the browser says the network is back, and
  // otherwise after a wait that grows to half a minute. `label` names it in the console; what
  // `what()` says (if anything) is shown meanwhile.
  function untilItArrives(label, what, attempt) {
    return new Promise(function (resolve) {
      var delay = 2000;
      var timer = null;
      var trying = false;
      var tries = 0;
      function tryOnce() {
        if (trying) {
          return;
        }
        trying = true;
        clearTimeout(timer);
        attempt(tries++ > 0).then(function (value) {
          window.removeEventListener('online', tryOnce);
          if (what && missing.delete(what())) {
            showBanner();
          }
          resolve(value);
        }, function (error) {
          trying = false;
          var name = what && what();
          console.log('DotWeave: ' + label + ' did not arrive (' + error + '); trying again');
          if (name && !missing.has(name)) {
            missing.add(name);
            showBanner();
          }
          timer = setTimeout(tryOnce, delay);
          delay = Math.min(delay * 2, 30000);
        });
      }
      window.addEventListener('online', tryOnce);
      tryOnce();
    });
  }

  if (typeof WebAssembly !== 'object' || typeof DecompressionStream !== 'function' ||
      typeof ReadableStream !== 'function') {
    fail('This browser is too old for DotWeave. Please update it and try again.');
    return;
  }

  // --- progress over the files the game needs before it starts ---------------------------
  var start = site.bundles[0];
  var expected = site.program.js.size + site.program.wasm.size + start.size;
  var received = 0;
  function countBytes(count) {
    received += count;
    var share = Math.min(100, Math.round(100 * received / expected));
    bar.style.width = share + '%';
    view.setAttribute('aria-valuenow', String(share));
  }

  // The file's body as a stream of its plain bytes: our files are gzip-compressed, unless a
  // host already unpacked them on the way (then they are passed on as they come).
  function unpacked(body, counted) {
    var reader = body.getReader();
    function next() {
      return reader.read().then(function (chunk) {
        if (!chunk.done && counted) {
          countBytes(chunk.value.length);
        }
        return chunk;
      });
    }
    return next().then(function (first) {
      var held = first;
      var source = new ReadableStream({
        pull: function (controller) {
          var chunk = held ? Promise.resolve(held) : next();
          held = null;
          return chunk.then(function (got) {
            if (got.done) {
              controller.close();
            } else {
              controller.enqueue(got.value);
            }
          });
        },
        cancel: function (reason) {
          return reader.cancel(reason);
        },
      }, {highWaterMark: 0});
      var head = first.done ? null : first.value;
      var gzip = head !== null && head.length >= 2 && head[0] === 0x1f && head[1] === 0x8b;
      return gzip ? source.pipeThrough(new DecompressionStream('gzip')) : source;
    });
  }

  // Fetches one of the build's files; resolves to a stream of its plain bytes. The response
  // also goes into this build's cache, unless a service worker served it from there.
  // Again (`again`), past the browser's own cache: a copy cut short may sit there.
  function download(file, counted, again) {
    return fetch(file, again ? {cache: 'reload'} : {}).then(function (response) {
      if (!response.ok) {
        throw new Error(file + ': HTTP ' + response.status);
      }
      if (canCache) {
        var copy = response.clone();
        caches.open(cacheName).then(function (cache) {
          return cache.put(file, copy);
        }).catch(function (error) {
          console.log('DotWeave: ' + file + ' not kept for offline play (' + error + ')');
        });
      }
      return unpacked(response.body, counted);
    });
  }

  function bytesOf(stream) {
    return new Response(stream).arrayBuffer().then(function (buffer) {
      return new Uint8Array(buffer);
    });
  }

  // The files of a bundle, as {path, data}; level packs get back the scrambling they ship with
  // (they travel with it taken off, so that they compress well). A bundle that is not whole
  // (a host that cut it short) is refused as a whole.
  function filesOf(bundle, bytes) {
    var key = site.packKey;
    var offset = 0;
    var whole = bundle.files.reduce(function (total, entry) {
      return total + entry.size;
    }, 0);
    if (whole !== bytes.length) {
      throw new Error(bundle.file + ' holds ' + bytes.length + ' bytes, not ' + whole);
    }
    return bundle.files.map(function (entry) {
      var data = bytes.subarray(offset, offset + entry.size);
      offset += entry.size;
      if (entry.pack) {
        data = data.slice();
        for (var i = 0; i < data.length; ++i) {
          data[i] ^= key[i % key.length];
        }
      }
      return {path: entry.path, data: data};
    });
  }

  // --- the game -------------------------------------------------------------------------
  // For runs that must repeat exactly (the browser test): ?seed=N fixes the random source
  // (digits only), &fixed makes every frame one frame interval long. Nothing else is passed on.
  var query = new URLSearchParams(location.search);
  var seed = query.get('seed');
  var args = [];
  if (seed !== null && /^[0-9]{1,9}$/.test(seed)) {
    args.push('--seed', seed);
  }
  if (query.has('fixed')) {
    args.push('--fixed-frame-time');
  }

  var program = null;  // the compiled program, once downloadStart() has it on its way
  var Module = window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.log(text); },
    // Set by downloadStart(), awaited by pre.js before main() runs.
    dotweaveStartFiles: null,
    instantiateWasm: function (imports, receive) {
      program.then(function (module) {
        return WebAssembly.instantiate(module, imports);
      }).then(function (instance) {
        performance.mark('dotweave:program');
        receive(instance, null);
      }).catch(function (error) {
        fail('DotWeave could not start. Reload the page to try again.', error);
      });
      return {};
    },
  };

  // Starts the downloads the game needs before it starts (at once: should a newer build take
  // over first, only they are lost); resolves to the script that runs it.
  function downloadStart() {
    // The program compiles while it arrives, beside the script that runs it.
    // Each is fetched again until it arrives whole (a connection lost on the way).
    program = untilItArrives('the program', function () { return 'the game'; }, function (again) {
      return download(site.program.wasm.file, true, again).then(function (stream) {
        var response = new Response(stream, {headers: {'Content-Type': 'application/wasm'}});
        if (WebAssembly.compileStreaming) {
          return WebAssembly.compileStreaming(response);
        }
        return response.arrayBuffer().then(function (code) {
          return WebAssembly.compile(code);
        });
      });
    });
    Module.dotweaveStartFiles = untilItArrives(start.name, function () {
      return 'the first screens';
    }, function (again) {
          return download(start.file, true, again).then(bytesOf).then(function (bytes) {
            performance.mark('dotweave:start-files');
            return filesOf(start, bytes);
          });
        });
    return untilItArrives('the script', function () { return 'the game'; }, function (again) {
      return download(site.program.js.file, true, again).then(bytesOf);
    });
  }

  // --- the rest, in the background ------------------------------------------------------
  var waiting = new Map();  // path -> {bundle, width, height}, until its bundle is in
  var fetched = new Map();  // bundle name -> promise
  site.bundles.slice(1).forEach(function (bundle) {
    bundle.files.forEach(function (entry) {
      waiting.set(entry.path, {bundle: bundle, width: entry.width || 0, height: entry.height || 0});
    });
  });

  // A bundle that fails is fetched again until it arrives; while a picture of it is wanted on
  // screen, the banner says the screen waits for the network.
  function fetchBundle(bundle) {
    if (!fetched.has(bundle.name)) {
      var what = function () {
        return bundle.wanted ? 'pictures of this screen' : null;
      };
      fetched.set(bundle.name, untilItArrives(bundle.name, what, function (again) {
        return download(bundle.file, false, again).then(bytesOf);
      }).then(function (bytes) {
        Module.dotweaveWriteFiles(filesOf(bundle, bytes));
        bundle.files.forEach(function (entry) {
          waiting.delete(entry.path);
        });
        if (Module.calledRun) {
          Module._dotweave_files_arrived();
        }
      }));
    }
    return fetched.get(bundle.name);
  }

  // Asked by the game for a file it does not find (-1: not coming). A picture on screen waits
  // for its bundle, which therefore comes next; a sound waits its turn.
  Module.dotweaveExpectedFile = function (path) {
    var entry = waiting.get(path);
    if (!entry) {
      return -1;
    }
    if (entry.width > 0) {
      entry.bundle.wanted = true;
      fetchBundle(entry.bundle);
    }
    return entry.width * 65536 + entry.height;
  };

  function fetchTheRest() {
    return site.bundles.slice(1).reduce(function (previous, bundle) {
      return previous.then(function () {
        return fetchBundle(bundle);
      });
    }, Promise.resolve());
  }

  // The service worker keeps the build for offline play. A first visit registers it once every
  // file is in (so it fetches nothing twice); a visit it serves checks for a newer build.
  function registerWorker() {
    if ('serviceWorker' in navigator) {
      untilItArrives('the offline copy', null, function () {
        return navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'});
      });
    }
  }

  // Once the game has drawn its first frame, the loading view goes and the rest is fetched
  // (not before: until then the network is the start's alone).
  function revealGame() {
    if (Module.calledRun && Module._dotweave_frame_count() > 0) {
      performance.mark('dotweave:first-frame');
      gameDrawn();
      view.classList.add('done');
      showBanner();
      setTimeout(function () {
        if (!failed) {
          view.remove();
        }
      }, 400);
      return;
    }
    requestAnimationFrame(revealGame);
  }

  var gameDrawn = null;

  var glue = downloadStart();

  function run() {
    glue.then(function (code) {
      performance.mark('dotweave:glue');
      var script = document.createElement('script');
      script.textContent = new TextDecoder().decode(code);
      document.body.appendChild(script);
      revealGame();
    }).catch(function (error) {
      fail('DotWeave could not be loaded. Check the connection and reload the page.', error);
    });
    new Promise(function (resolve) {
      gameDrawn = resolve;
    }).then(fetchTheRest).then(function () {
      if (!controlled) {
        registerWorker();
      }
    });
    if (controlled) {
      registerWorker();
    }
  }

  // The build a worker keeps (null when it does not say in time).
  function workerBuild(worker) {
    return new Promise(function (resolve) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function (event) {
        resolve(event.data);
      };
      worker.postMessage('build', [channel.port2]);
      setTimeout(resolve, 2000, null);
    });
  }

  // A newer build the service worker fetched last time takes over now, before anything of this
  // one runs: a player never runs a mix of two builds. The page then loads again as the new
  // build (once: should the new worker take over while the page loads, it loads again too). The
  // browser may hold the new worker back while this page is open; then this build runs, and
  // the new one takes over once the game is closed and started again.
  function takeOverOrRun(registration) {
    var decided = false;
    function loadAgain() {
      if (!decided) {
        decided = true;
        location.reload();
      }
    }
    function go() {
      if (!decided) {
        decided = true;
        run();
      }
    }
    navigator.serviceWorker.addEventListener('controllerchange', loadAgain);
    setTimeout(go, 2000);
    if (registration && registration.waiting) {
      registration.waiting.postMessage('activate');
      return;
    }
    var worker = (registration && registration.active) || navigator.serviceWorker.controller;
    workerBuild(worker).then(function (build) {
      var once = 'dotweave-loaded-again-for-' + build;
      if (build && build !== site.build && !sessionStorage.getItem(once)) {
        sessionStorage.setItem(once, '1');
        loadAgain();
      } else {
        go();
      }
    });
  }

  // --- one tab holds the saves ---------------------------------------------------------
  // Every tab runs its own copy of the game's folder. Only the tab holding this lock writes it
  // to the browser's storage (pre.js), so a tab opened earlier never puts back older files over
  // a newer tab's. Another tab says so and offers to take over: it loads again, takes the lock
  // from the first (which stops saving and says so) and reads the saves afresh.
  var lockName = 'dotweave-saves:' + new URL('./', location.href).pathname;
  var takeOverKey = 'dotweave-take-over';
  // A page that loads again may find the lock still held by its own page before, for a moment:
  // it asks a few times before it calls the holder another tab.
  function holdSaves(steal, triesLeft) {
    if (!navigator.locks) {
      return Promise.resolve(true);
    }
    if (triesLeft === undefined) {
      triesLeft = 10;
    }
    return new Promise(function (resolve) {
      var options = steal ? {steal: true} : {ifAvailable: true};
      navigator.locks.request(lockName, options, function (lock) {
        if (!lock && triesLeft > 0) {
          setTimeout(function () {
            resolve(holdSaves(false, triesLeft - 1));
          }, 150);
          return null;
        }
        resolve(!!lock);
        return lock ? new Promise(function () {}) : null;  // held for the page's whole life
      }).catch(function (error) {
        // Taken by a tab that took over.
        console.log('DotWeave: another tab took over the saves (' + error + ')');
        Module.dotweaveOwnsSaves = false;
        bannerText = 'DotWeave is open in another tab: progress here is not saved.';
        showBanner();
      });
    });
  }

  function offerTakeOver() {
    message.textContent = 'DotWeave is open in another tab';
    var button = document.createElement('button');
    button.className = 'take-over';
    button.textContent = 'Play here instead';
    button.addEventListener('click', function () {
      sessionStorage.setItem(takeOverKey, '1');
      location.reload();
    });
    view.appendChild(button);
  }

  function startGame() {
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().catch(function () {});
    }
    if (controlled) {
      navigator.serviceWorker.getRegistration().then(takeOverOrRun, run);
    } else {
      run();
    }
  }

  Module.dotweaveOwnsSaves = true;
  var takingOver = sessionStorage.getItem(takeOverKey) === '1';
  sessionStorage.removeItem(takeOverKey);
  holdSaves(takingOver).then(function (owned) {
    if (owned) {
      startGame();
    } else {
      offerTakeOver();
    }
  });
})();
