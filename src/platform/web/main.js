// The page's start, and the top of its modules: checks that the browser can
// run the game, lets one tab of the page play at a time, loads the game
// (game.js) with the page's features wired to it, and says in plain words
// when the game has ended or cannot run. The page's state is also kept on
// the body (data-state) for the page's own tests.
import {isRunning, loadGame, markHidden} from './game.js';
import {mendEntry, storeFolder, storeIn} from './folder_store.js';
import {startGamepads} from './gamepad.js';
import {startKeyboard, stopKeyboard} from './keyboard.js';
import {openFolder} from './page_files.js';
import {folderReady, startCarrying} from './carry_files.js';
import {note} from './note.js';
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
import {sayPhrase, startWords, word, wordsBegin, wordsEnd} from './words.js';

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
  if (!navigator.locks) {
    return (
      'This page must be opened over https:// (or from this computer) so that only one tab ' +
      'plays at a time; this browser does not offer that here.'
    );
  }
  return '';
}

// The locks that let one tab play at a time: the window's, or the ones the
// browser's storage access gave.
let locks = null;

// One tab of the page plays at a time: resolves to null once this tab holds
// the lock, which it keeps until `held` settles (at the game's end), or to
// the error of a browser that refuses the lock (as it refuses the storage).
function seekTurn(held) {
  return new Promise((granted) => {
    const refused = (error) => granted(error || new Error('the lock was refused'));
    locks
      .request(kLockName, {ifAvailable: true}, (lock) => {
        if (lock) {
          playing();
          granted(null);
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
        return locks
          .request(kLockName, () => {
            playing();
            message.hidden = true;
            document.body.dataset.state = 'playing';
            granted(null);
            return held;
          })
          .catch(refused);
      })
      .catch(refused);
  });
}

// The storage that the browser's Storage Access API gives a page in another
// site's frame: resolves to {indexedDB, locks} (the window's where the
// browser gives access to them itself), rejects when it is not given.
// Asked on the player's click, or at the start, where a grant of an
// earlier visit gives it without one.
async function storageAccess() {
  const handle = await document.requestStorageAccess({
    indexedDB: true,
    locks: true,
  });
  return {
    indexedDB: (handle && handle.indexedDB) || window.indexedDB,
    locks: (handle && handle.locks) || navigator.locks,
  };
}

// The notice that stays on the page while nothing is kept.
function showUnkept() {
  const notice = document.getElementById('unkept');
  notice.textContent =
    "Nothing is kept: scores and settings stay in this page's memory only, and are lost " +
    'when it is closed or reloaded. "Save files" carries them out.';
  notice.hidden = false;
  const place = () =>
    document.body.style.setProperty('--unkept-height', `${notice.offsetHeight}px`);
  new ResizeObserver(place).observe(notice);
  place();
}

// The browser refuses the page its storage (`error`, the cause it gave,
// if any): the words for where the page is (its own tab, another site's
// frame), in a frame a request for access on the player's click where the
// browser offers one, and in every case play without keeping anything.
// Resolves to 'memory' once the player chooses that, or to the storage
// that access gave ({indexedDB, locks}).
function refusedStorage(error) {
  console.warn(`The browser refuses the page its storage: ${error}`);
  const framed = window.top !== window;
  const asking = framed && typeof document.requestStorageAccess === 'function';
  let offered = true;
  try {
    offered = Boolean(window.indexedDB);
  } catch {
    offered = false;
  }
  let text;
  if (!offered) {
    text =
      'This browser does not offer this page the storage (IndexedDB) in which the game keeps ' +
      'its scores and settings; private windows and some privacy settings turn it off. ' +
      'Play without keeping them, or open the page in a window that keeps them.';
  } else if (error && error.name === 'QuotaExceededError') {
    text =
      "The browser's storage for this page is full, or it allows the page too little room, " +
      "so the game cannot keep its scores and settings. Free some space (the browser's " +
      'settings for site data) and load the page again, or play without keeping them.';
  } else if (framed) {
    text =
      "This game is shown inside another site's page, and the browser does not let it keep " +
      'its scores and settings there. ' +
      (asking
        ? 'Let it keep them, open the game in a tab of its own, or play without keeping them.'
        : 'Open the game in a tab of its own, or play without keeping them.');
  } else {
    text =
      "This browser's settings do not let this site keep data (cookies and site data are " +
      'blocked for it, or this is a private window), so the game cannot keep its scores ' +
      "and settings. Allow the site's data in the browser's settings and load the page " +
      'again, or play without keeping them.';
  }
  say('refused', text);
  return new Promise((chosen) => {
    const addButton = (label, click) => {
      const button = document.createElement('button');
      button.textContent = label;
      button.addEventListener('click', () => click(button));
      message.append(document.createElement('br'), button);
      return button;
    };
    if (asking) {
      addButton('Let the game keep its scores and settings', (button) => {
        button.disabled = true;
        storageAccess().then(chosen, () => {
          button.disabled = false;
          note('The browser did not let the game keep its scores and settings here.');
        });
      });
    }
    const play = addButton('Play without keeping scores and settings', () => {
      storeIn(null);
      showUnkept();
      message.hidden = true;
      document.body.dataset.state = 'playing';
      chosen('memory');
    });
    if (framed) offerOwnTab(message);
    play.focus();
  });
}

// Resolves to what openFolder resolved to, once this tab has its turn
// (`turn`, from seekTurn) and the browser gives the storage, or once the
// player has chosen to play without keeping anything. Called when the game
// starts, so that the module is there.
async function openStorage(turn, held, events) {
  let error = await turn;
  let holds = !error;
  for (;;) {
    if (!error) {
      try {
        return await openFolder(events);
      } catch (refused) {
        error = refused;
      }
    }
    const choice = await refusedStorage(error);
    if (choice === 'memory') {
      playing();
      return openFolder(events);
    }
    storeIn(choice.indexedDB);
    locks = choice.locks;
    message.hidden = true;
    document.body.dataset.state = 'playing';
    error = holds ? null : await seekTurn(held);
    holds = !error;
  }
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
  startWords();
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
  // In a frame without the storage, access that the browser granted on an
  // earlier visit is taken without a click; it is asked for only where the
  // permission says so, since a browser may hold such a request open for an
  // answer that never comes without a click. Else the page goes on with the
  // window's storage.
  locks = navigator.locks;
  const framed = window.top !== window && typeof document.hasStorageAccess === 'function';
  const grantedBefore = () =>
    navigator.permissions
      .query({name: 'storage-access'})
      .then((status) => (status.state === 'granted' ? storageAccess() : null));
  const given = (framed ? document.hasStorageAccess() : Promise.resolve(true))
    .then((has) => (has ? null : grantedBefore()))
    .then(
      (access) => {
        if (!access) return;
        storeIn(access.indexedDB);
        locks = access.locks;
      },
      () => {},
    );
  // The turn is sought while the program loads; without IndexedDB at all
  // there is nothing to take turns at.
  let offered = false;
  try {
    offered = Boolean(window.indexedDB);
  } catch {
    offered = false;
  }
  const turn = offered
    ? given.then(() => seekTurn(held))
    : Promise.resolve(new Error('no IndexedDB'));
  // The program fails to load or start, or stops in a fault.
  const broke = () => {
    canvas.hidden = true;
    say('failed', 'The game stopped because of a fault in its program or its files.', true);
    release();
  };
  const hooks = {
    // The game waits for its turn before it touches its files.
    beforeStart: () =>
      openStorage(turn, held, {held: storeHeld, handedOver}).then(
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
    wordsBegin,
    word,
    wordsEnd,
    consoleWrite(text) {
      sayPhrase(text);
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
      const state = status === 0 || !words ? 'ended' : 'refused';
      // A replay offers its own choices (replay.js) in place of "Play again".
      say(state, words || 'The game has ended.', mode.kind !== 'replay');
      offerGame(mode, message, state === 'ended');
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
