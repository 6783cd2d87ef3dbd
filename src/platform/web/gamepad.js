// The page's gamepads: while a pad with the standard mapping is connected,
// each animation frame reads its buttons and left stick into the game
// (game.js), and a small note shows the digit picker's digit outside the
// picture while a shoulder button is held. Nothing runs while no pad is
// connected or the page is hidden. Chromium polls the pads about 250 times a
// second while the page listens for gamepadconnected or has called
// getGamepads (bench/page_cost.mjs): while hidden the page does neither, and
// removing its listener ends that polling; while shown it must listen, since
// no pad reaches a page that neither listens nor asks.
import {isRunning, padGone, padState} from './game.js';
import {kPadButtonNames, kPadDigitShift} from './game_numbers.js';

// The standard mapping's button of each of the game's gamepad buttons.
const kStandardButton = {
  Up: 12,
  Down: 13,
  Left: 14,
  Right: 15,
  South: 0,
  East: 1,
  West: 2,
  Start: 9,
  Back: 8,
  LeftShoulder: 4,
  RightShoulder: 5,
};
// The standard button of bit n of the game's button word.
const kButtons = kPadButtonNames.map((name) => kStandardButton[name]);

const pads = {
  frame: 0,
  seen: [false, false, false, false],
  note: null,
  digit: -1,
  listening: false,
};

function pressed(pad, index) {
  const button = pad.buttons[index];
  return !!button && (typeof button === 'object' ? button.pressed : button === 1.0);
}

// The picker's note: shown over the page's corner, never over the game's
// own picture's content, while a shoulder button is held.
function showDigit(digit) {
  if (digit === pads.digit) return;
  pads.digit = digit;
  if (!pads.note) {
    const note = document.createElement('div');
    note.id = 'gamepad-digit';
    note.setAttribute('role', 'status');
    note.style.cssText =
      'position:fixed;left:0;top:0;padding:0.3em 0.6em;background:#000;' +
      'color:#fff;font:16px monospace;border:1px solid #aaa;z-index:10';
    document.body.appendChild(note);
    pads.note = note;
  }
  pads.note.hidden = digit < 0;
  pads.note.textContent = digit < 0 ? '' : `Digit ${digit} (release to type it)`;
}

function poll() {
  pads.frame = 0;
  if (!isRunning() || !navigator.getGamepads) return;
  const list = navigator.getGamepads() || [];
  let any = false;
  let digit = -1;
  for (let i = 0; i < 4; ++i) {
    const pad = list[i];
    if (!pad || !pad.connected || pad.mapping !== 'standard') {
      if (pads.seen[i]) padGone(i);
      pads.seen[i] = false;
      continue;
    }
    any = true;
    pads.seen[i] = true;
    const buttons = kButtons.reduce((bits, index, b) => bits | (pressed(pad, index) << b), 0);
    const result = padState(i, buttons, pad.axes[0] || 0, pad.axes[1] || 0);
    if (digit < 0) digit = (result >> kPadDigitShift) - 1;
  }
  showDigit(digit);
  if (any) watch();
}

// Polls on the next animation frame, if not already due to.
function watch() {
  if (!pads.frame) pads.frame = requestAnimationFrame(poll);
}

// Listens for pads while the page is shown; hidden, it lets the browser stop
// polling them: removing the page's last gamepad listener ends the polling
// that a getGamepads call started too.
function listen() {
  const shown = document.visibilityState !== 'hidden';
  if (shown === pads.listening) return;
  pads.listening = shown;
  if (shown) {
    window.addEventListener('gamepadconnected', watch);
    // A page opened or shown again with a pad in use: the browser may list it already.
    watch();
    return;
  }
  if (pads.frame) cancelAnimationFrame(pads.frame);
  pads.frame = 0;
  window.addEventListener('gamepadconnected', watch);
  window.removeEventListener('gamepadconnected', watch);
}

// At the game's start: pads are read from the first one connected on, while
// the page is shown.
export function startGamepads() {
  document.addEventListener('visibilitychange', listen);
  listen();
}
