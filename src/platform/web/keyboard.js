// The keyboard while the game runs: each keydown goes through the game's key
// map (game.js), which says whether the page keeps it from the browser, and
// Alt's keyup ends a number typed on the keypad. In full screen with Esc kept
// for the page (the keyboard lock), Esc reaches the game only as a tap.
import {isRunning, nowMicros, releaseKey, typeKey} from './game.js';
import {kDomAlt, kDomAltGraph, kDomCtrl, kDomMeta, kDomShift, kKeyClaimed} from './game_numbers.js';

// In full screen with Esc kept for the page, the browser leaves full screen
// when Esc is held down: Esc then reaches the game only as a tap, when it
// comes up within this many microseconds of the game's clock, and a hold
// never. (Whole microseconds: a difference of milliseconds in floating
// point can fall a hair short of a whole second that was held.)
const kEscapeTapMicros = 1000000;

// When Esc went down under the keyboard lock (nowMicros()), until it comes
// up; undefined otherwise.
let escapeDown;

// True while the page is in full screen with Esc kept for it by the lock.
const escapeLocked = () =>
  document.body.dataset.escape === 'game' && document.fullscreenElement !== null;

// The event's modifier keys as the key map's bits.
const modifiers = (event) =>
  (event.ctrlKey ? kDomCtrl : 0) |
  (event.altKey ? kDomAlt : 0) |
  (event.metaKey ? kDomMeta : 0) |
  (event.getModifierState && event.getModifierState('AltGraph') ? kDomAltGraph : 0) |
  (event.shiftKey ? kDomShift : 0);

function keyDown(event) {
  if (!isRunning() || event.isComposing) return;
  if (event.key === 'Escape' && (escapeDown !== undefined || escapeLocked())) {
    event.preventDefault();
    if (!event.repeat && escapeDown === undefined) escapeDown = nowMicros();
    return;
  }
  if (typeKey(event.key || '', event.code || '', modifiers(event)) & kKeyClaimed) {
    event.preventDefault();
  }
}

function keyUp(event) {
  if (!isRunning()) return;
  if (event.key === 'Escape' && escapeDown !== undefined) {
    const held = nowMicros() - escapeDown;
    escapeDown = undefined;
    if (held < kEscapeTapMicros) typeKey('Escape', event.code || 'Escape', 0);
    return;
  }
  releaseKey(event.key || '');
}

// From the game's start to its end, the keys reach it before the page's
// other listeners.
export function startKeyboard() {
  window.addEventListener('keydown', keyDown, true);
  window.addEventListener('keyup', keyUp, true);
}

export function stopKeyboard() {
  window.removeEventListener('keydown', keyDown, true);
  window.removeEventListener('keyup', keyUp, true);
}
