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
  var cacheName = 'dotweave-' + site.build;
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
  function download(file, counted) {
    return fetch(file).then(function (response) {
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
    program = download(site.program.wasm.file, true).then(function (stream) {
      var response = new Response(stream, {headers: {'Content-Type': 'application/wasm'}});
      if (WebAssembly.compileStreaming) {
        return WebAssembly.compileStreaming(response);
      }
      return response.arrayBuffer().then(function (code) {
        return WebAssembly.compile(code);
      });
    });
    program.catch(function (error) {
      fail('DotWeave could not start. Check the connection and reload the page.', error);
    });
    Module.dotweaveStartFiles = download(start.file, true).then(bytesOf).then(function (bytes) {
      performance.mark('dotweave:start-files');
      return filesOf(start, bytes);
    });
    Module.dotweaveStartFiles.catch(function (error) {
      fail('DotWeave could not be loaded. Check the connection and reload the page.', error);
    });
    return download(site.program.js.file, true).then(bytesOf);
  }

  // --- the rest, in the background ------------------------------------------------------
  var waiting = new Map();  // path -> {bundle, width, height}, until its bundle is in
  var fetched = new Map();  // bundle name -> promise
  site.bundles.slice(1).forEach(function (bundle) {
    bundle.files.forEach(function (entry) {
      waiting.set(entry.path, {bundle: bundle, width: entry.width || 0, height: entry.height || 0});
    });
  });

  function fetchBundle(bundle) {
    if (!fetched.has(bundle.name)) {
      fetched.set(bundle.name, download(bundle.file, false).then(bytesOf).then(function (bytes) {
        Module.dotweaveWriteFiles(filesOf(bundle, bytes));
        bundle.files.forEach(function (entry) {
          waiting.delete(entry.path);
        });
        if (Module.calledRun) {
          Module._dotweave_files_arrived();
        }
      }).catch(function (error) {
        console.log('DotWeave: ' + bundle.name + ' did not arrive (' + error + ')');
        fetched.delete(bundle.name);  // asked for again, it is fetched again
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
      navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'}).catch(function (error) {
        console.log('DotWeave: no offline play (' + error + ')');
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

  if (controlled) {
    navigator.serviceWorker.getRegistration().then(takeOverOrRun, run);
  } else {
    run();
  }
})();
