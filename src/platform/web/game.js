// The game's module as the page's modules see it, and the only one of them
// that touches it: loads snake.js, makes the module with the page's hooks,
// and gives the page the game's calls (keys, gamepads, the clock, the hidden
// page), its file system and its picture's memory, through Module.bridge
// (bridge.js) and the module's exports.
import {kKeyPushed, kPadTyped} from './game_numbers.js';

// Where the module keeps its files: the game's folder (kept in IndexedDB
// under this name), the shipped data files and the page's own help page,
// embedded by the build (src/platform/web/CMakeLists.txt).
export const kFolder = '/snake';
export const kShipped = '/shipped';
export const kPageHelp = '/page/help.txt';

// The module, once made; whether the game runs (from its start to its end).
let module = null;
let running = false;

// Loads snake.js and makes the module, which runs the game. `hooks` are the
// calls the game makes into the page:
//   beforeStart() -> a promise; the game starts once it resolves (never,
//     when it never does);
//   openCanvas() -> false when the canvas cannot be drawn on; hideCanvas();
//   putRows(at, top, count): rows of the picture at `at` in memory (rows());
//   wordsBegin(screen), word(text), wordsEnd(): the screen's words (words.js);
//   consoleWrite(text); end(status); clockSeed() -> 0 to 2^32 - 1;
//   storeFolder() -> a promise, settled once IndexedDB holds the folder.
//   keepRun(text, day): a game ended with the run `text` (day: that of a
//     game of the day, else -1); dayUtc() -> today as days since 1970, UTC.
// `events`: unreachable() when snake.js cannot be loaded, loaded() once it
// is, ready() once the module is made, fault() when it fails or aborts.
// `args`: the program's arguments (a replay's, the game of the day's).
export function loadGame(canvas, hooks, events, args = []) {
  const page = {
    ...hooks,
    beforeStart: () =>
      hooks.beforeStart().then(() => {
        running = true;
      }),
    end(status, score) {
      running = false;
      hooks.end(status, score);
    },
  };
  const script = document.createElement('script');
  script.src = 'snake.js';
  script.onerror = events.unreachable;
  script.onload = () => {
    events.loaded();
    module = {
      canvas,
      page,
      arguments: args,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: events.fault,
    };
    createSnake(module).then(events.ready, events.fault);
  };
  document.body.appendChild(script);
}

export const isRunning = () => running;

// Whether the game is between file operations: sleeping in a wait with no
// file of its own open, or ended. A save runs from one wait to the next, and
// a long read in it yields with its files open (a score merge holds the
// folder's lock, the table and the scratch file).
export const betweenFiles = () =>
  !running || (module.bridge.sleeping() && module.bridge.openFiles().length === 0);

// The names of the files in the game's folder that the game holds open now
// (those it shows on a screen stay open until the screen closes).
export const openGameFiles = () =>
  running
    ? module.bridge
        .openFiles()
        .filter((path) => path.startsWith(`${kFolder}/`))
        .map((path) => path.slice(kFolder.length + 1))
    : [];

// The module's file system (Emscripten's FS), for the game's folder.
export const files = () => module.bridge.files();

// `count` rows of 640 RGBA pixels at `at` in the module's memory.
export const rows = (at, count) =>
  new Uint8ClampedArray(module.bridge.memory().buffer, at, 640 * count * 4);

// Types one keydown of DOM key value `key` and physical key `code` with the
// kDom* modifier bits through the game's key map, waking a wait for a key
// when a keystroke went to the queue; returns the kKey* result bits. The
// module's export is looked up at each call (its first call replaces it).
export function typeKey(key, code, modifiers) {
  const text = module._WebKeyText();
  module.bridge.writeText(key, text, 32);
  module.bridge.writeText(code, text + 32, 32);
  const result = module._WebKeyDown(modifiers);
  if (result & kKeyPushed) module.bridge.wake();
  return result;
}

// A keyup of DOM key value `key` (Alt released after a number typed on the
// keypad types its character).
export function releaseKey(key) {
  module.bridge.writeText(key, module._WebKeyText(), 32);
  if (module._WebKeyUp()) module.bridge.wake();
}

// The state of pad `index` (0 to 3): bit n of `buttons` for the gamepad's
// button n (kPadButtonNames), the left stick's x and y (-1 to 1, y down).
// Returns the kPad* result bits.
export function padState(index, buttons, x, y) {
  const result = module._WebGamepad(index, buttons, x, y);
  if (result & kPadTyped) module.bridge.wake();
  return result;
}

// Pad `index` is gone: its held buttons are dropped.
export const padGone = (index) => module._WebGamepadGone(index);

// The page is hidden: a game in play pauses.
export const markHidden = () => module._WebHidden();

// A control of a replay's clock (WebReplayControl): returns its speed,
// negated while paused. It wakes the wait in progress.
export function replayControl(op) {
  const state = module._WebReplayControl(op);
  module.bridge.wake();
  return state;
}

// The game's clock in whole microseconds (exact in a double), which times the
// keys as it times the game.
export const nowMicros = () => module._WebNowMicros();
