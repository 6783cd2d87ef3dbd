// The page's touch controls: on-screen keys (a pad of arrows, Enter, Esc,
// Pause and the digits), each a button that types its key's codes as the
// keyboard does, and swipes on the picture that type the arrow of their way.
// Shown on a touch screen: a coarse pointer, or from the first touch on.
import {isRunning, typeKey} from './game.js';
import {fit} from './layout.js';

// Each button: the element it stands in, its accessible name, what it shows,
// and the DOM key value and physical key it types as.
const kButtons = [
  ['touch-pad', 'Up', '\u25B2', 'ArrowUp', 'ArrowUp'],
  ['touch-pad', 'Left', '\u25C0', 'ArrowLeft', 'ArrowLeft'],
  ['touch-pad', 'Right', '\u25B6', 'ArrowRight', 'ArrowRight'],
  ['touch-pad', 'Down', '\u25BC', 'ArrowDown', 'ArrowDown'],
  ['touch-more', 'Esc', 'Esc', 'Escape', 'Escape'],
  ['touch-more', 'Pause', 'Pause', 'p', 'KeyP'],
  ['touch-more', 'Enter', 'Enter', 'Enter', 'Enter'],
  ...[...'1234567890'].map((digit) => ['touch-more', digit, digit, digit, `Digit${digit}`]),
];

// A swipe types its arrow once it has gone this many CSS pixels one way.
const kSwipeDistance = 24;

let started = false;
// The swipe in progress: the finger followed, where its last arrow was typed
// (or where it touched down), and that arrow.
let swipe = {id: null, x: 0, y: 0, arrow: ''};

function tapKey(key, code) {
  if (isRunning()) typeKey(key, code, 0);
}

// Makes one on-screen key. It types when pressed (a finger or a mouse going
// down); a press by other means (a screen reader) types at its click.
function addButton([where, name, shown, key, code]) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = shown;
  if (name !== shown) button.setAttribute('aria-label', name);
  if (shown.length > 1) button.classList.add('word');
  button.dataset.key = key;
  button.addEventListener('pointerdown', (event) => {
    // The button takes no focus, so that the keyboard's keys stay the game's.
    event.preventDefault();
    button.classList.add('down');
    tapKey(key, code);
  });
  const up = () => button.classList.remove('down');
  button.addEventListener('pointerup', up);
  button.addEventListener('pointercancel', up);
  button.addEventListener('pointerleave', up);
  button.addEventListener('click', (event) => {
    if (event.detail === 0) tapKey(key, code);
  });
  document.getElementById(where).appendChild(button);
}

// Shows the on-screen keys from now on, and fits the picture beside them.
function touchOn() {
  const page = document.documentElement;
  if (page.classList.contains('touch')) return;
  page.classList.add('touch');
  fit();
}

function swipeStart(event) {
  const touch = event.changedTouches[0];
  if (swipe.id !== null || !touch) return;
  swipe = {id: touch.identifier, x: touch.clientX, y: touch.clientY, arrow: ''};
}

// A finger that has gone far enough one way types that arrow, once per turn:
// going on the same way types nothing more, a turn types the new arrow.
function swipeMove(event) {
  for (const touch of event.changedTouches) {
    if (touch.identifier !== swipe.id) continue;
    const dx = touch.clientX - swipe.x;
    const dy = touch.clientY - swipe.y;
    if (Math.max(Math.abs(dx), Math.abs(dy)) < kSwipeDistance) return;
    const across = dx > 0 ? 'ArrowRight' : 'ArrowLeft';
    const arrow = Math.abs(dx) > Math.abs(dy) ? across : dy > 0 ? 'ArrowDown' : 'ArrowUp';
    swipe.x = touch.clientX;
    swipe.y = touch.clientY;
    if (arrow !== swipe.arrow) tapKey(arrow, arrow);
    swipe.arrow = arrow;
  }
}

function swipeEnd(event) {
  for (const touch of event.changedTouches) {
    if (touch.identifier === swipe.id) swipe.id = null;
  }
}

// Builds the keys and starts watching for touch, once: as the canvas first
// opens.
export function startTouch() {
  if (started) return;
  started = true;
  kButtons.forEach(addButton);
  const canvas = document.getElementById('screen');
  canvas.addEventListener('touchstart', swipeStart, {passive: true});
  canvas.addEventListener('touchmove', swipeMove, {passive: true});
  canvas.addEventListener('touchend', swipeEnd, {passive: true});
  canvas.addEventListener('touchcancel', swipeEnd, {passive: true});
  // A long press on a key or the picture opens no menu.
  for (const element of [canvas, ...document.querySelectorAll('.touch-keys')]) {
    element.addEventListener('contextmenu', (event) => event.preventDefault());
  }
  window.addEventListener('touchstart', touchOn, {capture: true, passive: true});
  const coarse = window.matchMedia('(pointer: coarse)');
  if (coarse.matches) touchOn();
  coarse.addEventListener('change', () => {
    if (coarse.matches) touchOn();
  });
}
