// The page's start, and the top of its modules: checks that the browser can
// run the game, lets one tab of the page play at a time, loads the game
// (game.js) with the page's features wired to it, and says in plain words
// when the game has ended or cannot run. The page's state is also kept on
// the body (data-state) for the page's own tests.
import {isRunning, loadGame, markHidden} from './game.js';
import {mendEntry, storeFolder} from './folder_store.js';
import {startGamepads} from './gamepad.js';
import {startKeyboard, stopKeyboard} from './keyboard.js';
import {openFolder} from './page_files.js';
import {folderReady, startCarrying} from './carry_files.js';
import {offerOwnTab, playing, start} from './page_tools.js';
import {
  dayUtc,
  endWords,
  keepRun,
  offerGame,
  pageMode,
  programArguments,
  startReplayTools,
  writeRun,
} from './replay.js';
import {hideScreen, openScreen, putRows} from './screen.js';
import {startTouch} from './touch.js';

const kLockName = 'snake-game';
const canvas = document.getElementById('screen');
const consoleBox = document.getElementById('console');
const message = document.getElementById('message');
// A promise that never settles: the game waits for good.
const never = new Promise(() => {});
// What the game has written to its console.
let written = '';

// Shows `text` (and a button to start again when `again` is true).
function say(state, text, again) {
  document.body.dataset.state = state;
  message.textContent = text;
  if (again) {
    const button = document.createElement('button');
    button.textContent = 'Play again';
    button.addEventListener('click', () => window.location.reload());
    message.append(document.createElement('br'), button);
    button.focus();
  }
  message.hidden = false;
}

// What the browser lacks for the game, in plain words; '' when it has all.
function lacking() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    return (
      'This game needs WebAssembly, which this browser does not have or has turned off. ' +
      'Please open the page in a current Firefox, Chrome, Edge or Safari.'
    );
  }
  let storage = null;
  try {
    storage = window.indexedDB;
  } catch {
    storage = null;
  }
  if (!storage) {
    return (
      "This game keeps its scores and settings in the browser's storage (IndexedDB), which " +
      'this browser does not offer to this page. Private windows and some privacy settings ' +
      'turn it off.'
    );
  }
  if (!navigator.locks) {
    return (
      'This page must be opened over https:// (or from this computer) so that only one tab ' +
      'plays at a time; this browser does not offer that here.'
    );
  }
  return '';
}

// One tab of the page plays at a time: resolves once this tab holds the
// lock, which it keeps until `held` settles (at the game's end).
function seekTurn(held) {
  // A frame in another site's page may be refused the locks and the storage.
  const refused = () => {
    say(
      'unsupported',
      "This browser does not let the game keep its scores and settings inside another site's " +
        'page.',
    );
    offerOwnTab(message);
  };
  return new Promise((granted) => {
    navigator.locks
      .request(kLockName, {ifAvailable: true}, (lock) => {
        if (lock) {
          playing();
          granted();
          return held;
        }
        // A program that failed to load before the answer keeps its message.
        if (document.body.dataset.state === 'failed') return undefined;
        say(
          'busy',
          'The game is already open in another tab or window of this browser. One copy plays ' +
            'at a time, so that scores and settings are never overwritten; this page starts ' +
            'the game as soon as the other one is closed.',
        );
        return navigator.locks
          .request(kLockName, () => {
            playing();
            message.hidden = true;
            document.body.dataset.state = 'playing';
            granted();
            return held;
          })
          .catch(refused);
      })
      .catch(refused);
  });
}

// IndexedDB refused the folder (`error`, the cause it gave, if any).
function storageRefused(error) {
  if (error && error.name === 'QuotaExceededError') {
    say(
      'failed',
      "The browser's storage for this page is full, or it allows the page too little room, " +
        "so the game cannot keep its scores and settings. Free some space (the browser's " +
        'settings for site data) and load the page again.',
    );
    return;
  }
  say(
    'failed',
    'This browser does not let the page keep files (IndexedDB refused), so the game cannot ' +
      'keep its scores and settings. Private windows and some privacy settings do that.',
  );
  if (window.top !== window) offerOwnTab(message);
}

// While `held`: the stored files are held open by an older copy of the page
// in another tab, and the game starts once that copy lets go.
function storeHeld(held) {
  if (held) {
    say(
      'waiting',
      'An older copy of this page, open in another tab or window, still holds the ' +
        "game's stored files; the game starts here as soon as that copy is closed or reloaded.",
    );
    return;
  }
  message.hidden = true;
  document.body.dataset.state = 'playing';
}

// A newer copy of the page has opened the stored files: this one has let them
// go, and a reload runs the newer copy.
function handedOver() {
  canvas.hidden = true;
  say(
    'handed-over',
    'A newer version of the game has opened in another tab or window, so this page has let ' +
      'go of the stored files for it. Play on there, or load this page again to get the ' +
      'newer version here.',
    true,
  );
}

// A stored file the game cannot use: named, with a button that puts back the
// shipped copy of that one file (or removes a file the game does not ship)
// and starts again.
function damaged(bad, done) {
  say(
    'damaged',
    `The game's stored file "${bad.name}" cannot be used: ${bad.why}. ` +
      (bad.shipped
        ? 'The page can put back the shipped copy of this one file'
        : 'The page can remove it') +
      '; every other file, the scores among them, is kept.',
  );
  const button = document.createElement('button');
  button.textContent = (bad.shipped ? 'Put back the shipped ' : 'Remove ') + bad.name;
  button.addEventListener('click', () => {
    button.disabled = true;
    mendEntry(bad).then(
      () => window.location.reload(),
      (error) => {
        storageRefused(error);
        done();
      },
    );
  });
  message.append(document.createElement('br'), button);
  button.focus();
}

// A seed from the page's address (?seed=N, for replays) or else from the clock.
function clockSeed() {
  const match = /[?&]seed=(\d{1,10})(&|$)/.exec(window.location.search);
  if (match && Number(match[1]) <= 4294967295) return Number(match[1]);
  return (Date.now() * 1000 + Math.floor(performance.now() * 1000)) % 4294967296;
}

// A hidden page pauses a game (the game loop reads the mark between ticks).
function visibilityChanged() {
  if (isRunning() && document.visibilityState === 'hidden') markHidden();
}

function run() {
  const mode = pageMode();
  start(canvas);
  startReplayTools(mode);
  startCarrying();
  const lacks = lacking();
  if (lacks) {
    say('unsupported', lacks);
    return;
  }
  let release;
  const held = new Promise((resolve) => {
    release = resolve;
  });
  const turn = seekTurn(held);
  // The program fails to load or start, or stops in a fault.
  const broke = () => {
    canvas.hidden = true;
    say('failed', 'The game stopped because of a fault in its program or its files.', true);
    release();
  };
  const hooks = {
    // The game waits for its turn before it touches its files.
    beforeStart: () =>
      turn
        .then(() => openFolder({held: storeHeld, handedOver}))
        .then(
          (bad) => {
            if (bad) {
              damaged(bad, release);
              return never;
            }
            writeRun(mode);
            startKeyboard();
            document.addEventListener('visibilitychange', visibilityChanged);
            startGamepads();
            return undefined;
          },
          (error) => {
            storageRefused(error);
            release();
            return never;
          },
        ),
    openCanvas() {
      if (!openScreen()) return false;
      startTouch();
      return true;
    },
    hideCanvas: hideScreen,
    putRows,
    consoleWrite(text) {
      written += text;
      consoleBox.textContent = written;
      consoleBox.hidden = false;
    },
    end(status, score) {
      stopKeyboard();
      document.removeEventListener('visibilitychange', visibilityChanged);
      canvas.hidden = true;
      const words = endWords(mode, status, score, written);
      if (words) consoleBox.hidden = true;
      say(status === 0 || !words ? 'ended' : 'refused', words || 'The game has ended.', true);
      offerGame(mode, message);
      release();
    },
    clockSeed,
    storeFolder,
    keepRun,
    dayUtc,
  };
  // The program loads while the lock is sought.
  loadGame(
    canvas,
    hooks,
    {
      unreachable() {
        say('failed', "The game's files could not be loaded from the server.");
        release();
      },
      loaded() {
        if (document.body.dataset.state === 'loading') document.body.dataset.state = 'playing';
      },
      ready: folderReady,
      fault: broke,
    },
    programArguments(mode),
  );
}

run();
