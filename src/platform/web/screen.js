// The game's picture on the page's canvas (#screen): opened at the game's
// first screen and fitted to the window from then on (layout.js), hidden when
// the game closes its screen, and drawn row band by row band from the
// module's memory.
import {rows} from './game.js';
import {fit} from './layout.js';
import {viewRows} from './view.js';

let ctx = null;
let image = null;
// The same memory as 0xAABBGGRR words, for the view.
let words = null;

const canvas = () => document.getElementById('screen');

// Shows the canvas; false when the browser gives it no 2D context. The first
// open also fits the picture at each change of the window's size.
export function openScreen() {
  if (!ctx) {
    ctx = canvas().getContext('2d', {alpha: false, desynchronized: true});
    if (!ctx) return false;
    ctx.imageSmoothingEnabled = false;
    window.addEventListener('resize', fit);
  }
  canvas().hidden = false;
  fit();
  return true;
}

export function hideScreen() {
  canvas().hidden = true;
}

// Puts rows [top, top + count) of the RGBA picture at `at` in the module's
// memory on the canvas (the memory is fixed: one view of it serves).
export function putRows(at, top, count) {
  if (!image) {
    image = new ImageData(rows(at, 480), 640, 480);
    words = new Uint32Array(image.data.buffer, image.data.byteOffset, 640 * 480);
    performance.mark('snake-first-frame');
  }
  ctx.putImageData(image, 0, 0, 0, top, 640, count);
  viewRows(words, top, count);
}
