// The page as an app: the tool bar (#page-tools) with "Full screen" (its
// buttons for the player's files are carry_files.js's), "Click to play"
// while the page lacks the keyboard (in another site's frame, say), keys
// that never scroll a page around it, the one request to keep the storage,
// and a link to the game in a tab of its own.
import {note} from './note.js';

let canvas = null;

const element = (id) => document.getElementById(id);

// ---- Full screen ----

const kLockedNote =
  'In full screen a tap of Esc goes to the game: hold Esc down to leave ' + 'full screen.';
const kUnlockedNote =
  'In full screen this browser keeps Esc for itself: Esc leaves full ' +
  "screen, and the game's Esc works again outside it.";

async function fullScreen() {
  if (document.fullscreenElement) {
    await document.exitFullscreen();
    return;
  }
  const page = document.documentElement;
  if (!document.fullscreenEnabled || !page.requestFullscreen) {
    note(
      window.top !== window
        ? 'The site that shows this game does not let it use full screen.'
        : 'This browser does not show pages in full screen.',
    );
    return;
  }
  try {
    await page.requestFullscreen({navigationUI: 'hide'});
  } catch {
    note('The browser did not show the game in full screen.');
    return;
  }
  let locked = false;
  if (navigator.keyboard && navigator.keyboard.lock) {
    try {
      await navigator.keyboard.lock(['Escape']);
      locked = true;
    } catch {
      locked = false;
    }
  }
  document.body.dataset.escape = locked ? 'game' : 'browser';
  note(locked ? kLockedNote : kUnlockedNote);
}

function fullScreenChanged() {
  const on = document.fullscreenElement === document.documentElement;
  element('full-screen').setAttribute('aria-pressed', String(on));
  if (!on && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
}

// ---- Keyboard focus ----

// "Click to play" covers the picture while the game plays without the
// keyboard; a click or tap anywhere on the page takes it.
function showFocus() {
  const cover = element('focus-cover');
  const hidden = document.hasFocus() || document.body.dataset.state !== 'playing' || canvas.hidden;
  if (cover.hidden !== hidden) cover.hidden = hidden;
}

// The keys that scroll a page, kept from scrolling a page that holds this
// one (a key the game takes is kept already; this also covers the times
// the game does not run). Space and Enter still press a focused button.
const kScrollKeys = new Set([
  'ArrowUp',
  'ArrowDown',
  'ArrowLeft',
  'ArrowRight',
  'PageUp',
  'PageDown',
  'Home',
  'End',
  ' ',
]);
function keepScrollKeys(event) {
  if (event.ctrlKey || event.altKey || event.metaKey || !kScrollKeys.has(event.key)) return;
  if (event.key === ' ' && event.target instanceof HTMLButtonElement) return;
  event.preventDefault();
}

// A link that opens the page in a tab of its own, after the message `box`.
export function offerOwnTab(box) {
  const link = document.createElement('a');
  link.href = window.location.href;
  link.target = '_blank';
  link.rel = 'noopener';
  link.textContent = 'Open the game in a tab of its own';
  link.style.color = '#8cf';
  box.appendChild(document.createElement('br'));
  box.appendChild(link);
}

// ---- Start ----

// At once: the tool bar, the focus cover, the keys.
export function start(screen) {
  canvas = screen;
  element('full-screen').addEventListener('click', fullScreen);
  // A tool button gives the keyboard back to the game once it is used.
  element('page-tools').addEventListener('click', (event) => {
    if (event.target instanceof HTMLButtonElement) event.target.blur();
  });
  document.addEventListener('fullscreenchange', fullScreenChanged);

  document.addEventListener('pointerdown', () => window.focus());
  window.addEventListener('focus', showFocus);
  window.addEventListener('blur', showFocus);
  const shown = new MutationObserver(showFocus);
  shown.observe(document.body, {attributeFilter: ['data-state']});
  shown.observe(canvas, {attributeFilter: ['hidden']});
  window.addEventListener('keydown', keepScrollKeys);
}

// Once this tab has the game's turn: the browser is asked, once, to keep
// the page's storage when it runs short of space.
export function playing() {
  element('page-tools').hidden = false;
  const storage = navigator.storage;
  if (!storage || !storage.persist) return;
  storage
    .persisted()
    .then((kept) => kept || storage.persist())
    .then((kept) => {
      document.body.dataset.storage = kept ? 'kept' : 'best-effort';
    })
    .catch(() => {});
}
