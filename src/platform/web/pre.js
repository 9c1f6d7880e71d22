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
    removeRunDependency('dotweave-data');
  });
};

// Called by the game after every write that must survive the tab: one write to IndexedDB at a
// time, and one more after it when another write came in meanwhile.
Module.dotweaveSyncsDone = 0;
Module.dotweaveSyncBusy = false;
Module.dotweaveSyncAgain = false;
Module.dotweaveSync = function () {
  if (Module.dotweaveSyncBusy) {
    Module.dotweaveSyncAgain = true;
    return;
  }
  Module.dotweaveSyncBusy = true;
  FS.syncfs(false, function (error) {
    Module.dotweaveSyncBusy = false;
    if (error) {
      console.log('DotWeave: saving failed (' + error + ')');
    } else {
      Module.dotweaveSyncsDone++;
    }
    if (Module.dotweaveSyncAgain) {
      Module.dotweaveSyncAgain = false;
      Module.dotweaveSync();
    }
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
