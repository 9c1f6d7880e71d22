// Runs inside dotweave.js before the game starts. The page (boot.js) has set up Module.

// Writes files the page fetched ({path, data}) into the game's file system.
Module.dotweaveWriteFiles = function (files) {
  files.forEach(function (file) {
    var cut = file.path.lastIndexOf('/');
    if (cut > 0) {
      FS.mkdirTree(file.path.substring(0, cut));
    }
    FS.writeFile(file.path, file.data);
  });
};

// Before main() runs, the file system holds what the first screens need, and the game's
// writable folder ("/data/", engine Files) holds the settings and progress it left, from the
// browser's IndexedDB. Both are set going as soon as this script runs, while the program is
// still compiling.
Module.preInit = function () {
  addRunDependency('dotweave-start');
  Module.dotweaveStartFiles.then(function (files) {
    Module.dotweaveWriteFiles(files);
    removeRunDependency('dotweave-start');
  }, function (error) {
    console.log('DotWeave: the game\'s files did not arrive (' + error + ')');
  });

  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('dotweave-data');
  FS.syncfs(true, function (error) {
    if (error) {
      console.log('DotWeave: saved data cannot be read (' + error + '); starting afresh');
    }
    Module.dotweaveSaved = savedTimes();
    removeRunDependency('dotweave-data');
  });
};

// --- saving -------------------------------------------------------------------------------
// Called by the game after every write that must survive the tab. Only the tab that holds the
// saves writes (boot.js: Module.dotweaveOwnsSaves), and only the files it changed since it
// loaded or last saved them: a save never puts back an older copy of what another tab wrote.
// One save at a time, one more after it when another write came in meanwhile; a save that
// fails (storage full, IndexedDB refusing) is tried again, later each time, and until one
// succeeds the main menu says progress is not being saved.
Module.dotweaveSyncsDone = 0;
Module.dotweaveSyncBusy = false;
Module.dotweaveSyncAgain = false;
Module.dotweaveSaveFailing = false;
Module.dotweaveSaved = {};  // path -> modification time and size as loaded or last saved
var dotweaveRetryDelay = 1000;
var dotweaveRetry = null;

// 0 saved, 1 saves failing, 2 another tab holds the saves (the game's notice on the menu).
Module.dotweaveStorageState = function () {
  if (Module.dotweaveOwnsSaves === false) {
    return 2;
  }
  return Module.dotweaveSaveFailing ? 1 : 0;
};

function savedTimes() {
  var times = {};
  var local = null;
  IDBFS.getLocalSet(FS.lookupPath('/data').node.mount, function (error, set) {
    local = error ? null : set;
  });
  if (local) {
    // With the size: two writes within one millisecond still tell apart.
    Object.keys(local.entries).forEach(function (path) {
      times[path] = local.entries[path].timestamp.getTime() + ':' + FS.stat(path).size;
    });
  }
  return times;
}

// Writes the files of `changed` and deletes those of `removed` in one transaction.
function writeToStore(db, changed, removed, done) {
  var finished = false;
  var failure = null;
  function finish(error) {
    if (!finished) {
      finished = true;
      done(error);
    }
  }
  var transaction;
  try {
    transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
  } catch (error) {
    return finish(error);
  }
  var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
  transaction.oncomplete = function () {
    finish(failure);
  };
  transaction.onabort = function () {
    finish(failure || transaction.error || new Error('the save was aborted'));
  };
  transaction.onerror = function (event) {
    failure = failure || event.target.error || new Error('IndexedDB refused a write');
  };
  function noted(error) {
    failure = failure || error;
  }
  try {
    changed.forEach(function (path) {
      IDBFS.loadLocalEntry(path, function (error, entry) {
        if (error) {
          noted(error);
        } else {
          IDBFS.storeRemoteEntry(store, path, entry, noted);
        }
      });
    });
    removed.forEach(function (path) {
      IDBFS.removeRemoteEntry(store, path, noted);
    });
  } catch (error) {
    noted(error);
    transaction.abort();
  }
}

function saveFinished(error) {
  Module.dotweaveSyncBusy = false;
  if (error) {
    if (!Module.dotweaveSaveFailing) {
      console.log('DotWeave: saving failed (' + error + '); trying again');
    }
    Module.dotweaveSaveFailing = true;
    clearTimeout(dotweaveRetry);
    dotweaveRetry = setTimeout(Module.dotweaveSync, dotweaveRetryDelay);
    dotweaveRetryDelay = Math.min(dotweaveRetryDelay * 2, 30000);
  } else {
    if (Module.dotweaveSaveFailing) {
      console.log('DotWeave: saved again');
    }
    Module.dotweaveSaveFailing = false;
    dotweaveRetryDelay = 1000;
    Module.dotweaveSyncsDone++;
  }
  if (Module.dotweaveSyncAgain) {
    Module.dotweaveSyncAgain = false;
    Module.dotweaveSync();
  }
}

Module.dotweaveSync = function () {
  if (Module.dotweaveOwnsSaves === false) {
    return;
  }
  if (Module.dotweaveSyncBusy) {
    Module.dotweaveSyncAgain = true;
    return;
  }
  Module.dotweaveSyncBusy = true;
  clearTimeout(dotweaveRetry);
  var mount = FS.lookupPath('/data').node.mount;
  var now = savedTimes();
  var changed = Object.keys(now).filter(function (path) {
    return Module.dotweaveSaved[path] !== now[path];
  });
  var removed = Object.keys(Module.dotweaveSaved).filter(function (path) {
    return !(path in now);
  });
  if (changed.length === 0 && removed.length === 0) {
    return saveFinished(null);
  }
  IDBFS.getDB(mount.mountpoint, function (error, db) {
    if (error) {
      return saveFinished(error);
    }
    writeToStore(db, changed, removed, function (failure) {
      if (!failure) {
        Module.dotweaveSaved = now;
      }
      saveFinished(failure);
    });
  });
};

// Browsers let a page make sound only after the player touched it.
(function () {
  function resumeAudio() {
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') {
      sdl.audioContext.resume();
    }
  }
  ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    document.addEventListener(type, resumeAudio, {capture: true, passive: true});
  });
})();
