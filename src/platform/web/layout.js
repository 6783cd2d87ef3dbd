// Where the picture stands on the page, and how it is scaled: the canvas
// takes the largest 4:3 area of the page's free space (what the toolbar and,
// on a touch screen, the on-screen keys leave) in whole device pixels, and is
// fitted again whenever the window or the keys change.

// At a whole number of device pixels per picture pixel the game's canvas is
// shown with each pixel a square block. Between whole scales the view
// (view.js) shows the picture instead, at the area's own device pixels, as
// the desktop window draws it: nearest neighbour to the next whole multiple,
// then sampled bilinearly down to the area. Measured against the exact
// picture (bench/page_scaling.mjs) it keeps the edges' contrast of nearest
// neighbour with far less error, and is crisper than smooth scaling. The
// game's canvas stays in its place, made transparent, and takes the
// touches; where the view cannot be drawn the canvas is shown itself.
import {openView} from './view.js';

const screen = () => document.getElementById('screen');

// The free space's width and height in CSS pixels. The page's style says in
// --keys where the on-screen keys stand: none, below the picture or beside it.
function freeSpace() {
  const page = document.documentElement;
  const style = getComputedStyle(document.body);
  const gap = parseFloat(style.getPropertyValue('--gap')) || 0;
  let width = page.clientWidth;
  let height = page.clientHeight - document.getElementById('page-tools').offsetHeight;
  const pad = document.getElementById('touch-pad');
  const more = document.getElementById('touch-more');
  const keys = style.getPropertyValue('--keys').trim();
  if (keys === 'below') height -= Math.max(pad.offsetHeight, more.offsetHeight) + 2 * gap;
  if (keys === 'beside') width -= pad.offsetWidth + more.offsetWidth + 4 * gap;
  return {width: Math.max(width, 0), height: Math.max(height, 0)};
}

// Sizes the shown canvas to the largest 4:3 area of the free space that is a
// whole number of device pixels (at least 4 x 3), and picks how it is scaled.
export function fit() {
  const canvas = screen();
  if (canvas.hidden) return;
  const free = freeSpace();
  const ratio = window.devicePixelRatio || 1;
  const unit = Math.max(
    1,
    Math.floor(Math.min((free.width * ratio) / 4, (free.height * ratio) / 3)),
  );
  const width = `${(4 * unit) / ratio}px`;
  const height = `${(3 * unit) / ratio}px`;
  canvas.style.width = width;
  canvas.style.height = height;
  const whole = unit % 160 === 0;
  const shown = openView(canvas, whole ? 0 : 4 * unit, 3 * unit, ratio);
  canvas.style.opacity = whole || !shown ? '' : '0';
}
