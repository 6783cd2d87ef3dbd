// The one script run inside snake.js (--pre-js) and the one object it makes:
// Module.bridge, what the page's modules (game.js) reach of the module's
// runtime, and the sleeps of the game's waits. The module calls the page
// through the hooks the page passed in as Module.page (game.js lists them).
// Nothing here is a global of the page: the module's code runs in a closure.

Module['bridge'] = (() => {
  // The sleep in progress, ended by wake(); the waits' one timer; the port
  // that gives one turn of the event loop.
  let woken = null;
  let timer = 0;
  const channel = new MessageChannel();

  // Wakes the sleep in progress, if any: at a key, at the timer, after a yield.
  const wake = () => {
    const resolve = woken;
    woken = null;
    if (resolve) resolve();
  };
  channel.port1.onmessage = wake;

  // The game starts once the page's beforeStart() has settled well (its
  // turn, its folder); until then, or for good when it never does, it waits.
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(() => {
    addRunDependency('page');
    Module['page'].beforeStart().then(() => removeRunDependency('page'));
  });

  return {
    wake,
    // The waits' timer (wait.cpp): armed for whole milliseconds, replacing
    // the last; whether it is still to fire.
    armTimer(ms) {
      clearTimeout(timer);
      timer = setTimeout(() => {
        timer = 0;
        wake();
      }, ms);
    },
    timerArmed: () => (timer ? 1 : 0),
    // ms < 0: until the timer fires or a wake; 0: one turn of the event loop
    // (a message, which the browser never holds back as it does nested
    // zero-delay timers).
    sleep(ms) {
      return new Promise((resolve) => {
        woken = resolve;
        if (ms === 0) channel.port2.postMessage(0);
      });
    },
    // True while the game sleeps in a wait: at a key, a tick, or a long
    // read's yield, which can fall in the middle of a file.
    sleeping: () => woken !== null,
    // The paths of the files (and folders) the game holds open now; its
    // console's streams are not counted.
    openFiles: () => FS.streams.filter((stream) => stream && stream.fd > 2).map((s) => s.path),
    // A promise that never settles, for the end of the game.
    suspend: () => new Promise(() => {}),
    // The module's file system, its memory and its text writer (for the
    // page's calls that pass text).
    files: () => FS,
    memory: () => HEAPU8,
    writeText: (text, at, size) => stringToUTF8(text, at, size),
  };
})();
