// Runs inside dotweave.js before the game starts.

// The writable folder the game uses in a browser (engine Files: "/data/") lives in IndexedDB.
// It is loaded before main() runs, so the game reads its settings and progress as it left them.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('dotweave-data');
  FS.syncfs(true, function (error) {
    if (error) {
      console.log('DotWeave: saved data cannot be read (' + error + '); starting afresh');
    }
    removeRunDependency('dotweave-data');
  });
});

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
