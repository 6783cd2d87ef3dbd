// The test build's clock (test_clock.cpp), run inside snake.js after bridge.js
// in the test build only: window.snakeTestClock lets a browser test hold the
// game's clock, grant it ticks and pass time on it. While the clock is held,
// the root element's data-clock-wait (a tick's wait) or data-key-wait (a wait
// for a key) holds the ticks passed + 1.
window['snakeTestClock'] = {
  // Stops the game's clock where it stands; the game must be running.
  hold: () => Module['_WebTestClockHold'](),
  // Grants `count` more ticks: each ends the next tick's wait at its deadline.
  advance(count) {
    Module['_WebTestClockAdvance'](count);
    Module['bridge'].wake();
  },
  // Moves the held clock on by `ms` milliseconds: times that no tick counts
  // (how long a key is held, a gamepad's repeats), or a tick's end.
  pass(ms) {
    Module['_WebTestClockPass'](ms);
    Module['bridge'].wake();
  },
  // The ticks passed since the hold.
  ticks: () => Module['_WebTestClockTicks'](),
  // The held clock's time in whole microseconds.
  now: () => Module['_WebTestClockNowMicros'](),
};

// A page opened with ?hold-clock has the clock held from before the game
// starts (a replay, which plays from its first moment).
if (/[?&]hold-clock(&|$)/.test(window.location.search)) {
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(() => Module['_WebTestClockHold']());
}
