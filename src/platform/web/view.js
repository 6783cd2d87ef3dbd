// The view: between whole scales, the picture at the shown area's own device
// pixels (view_scale.js), on a stack of strip canvases each one device pixel
// to a canvas pixel, so that a put redraws, and the browser takes through a
// frame, only the strips its rows reach. layout.js opens it at each fit,
// screen.js draws each put's rows on it.
import {axisTaps, deviceArea, scaleLine, scaleRow} from './view_scale.js';

// A strip's height in CSS pixels, near enough.
const kStripCss = 32;

const view = {
  box: null,
  // The shown area in device pixels and device pixels to the CSS pixel.
  width: 0,
  height: 0,
  ratio: 0,
  // The area's corner in the page's device pixels.
  x: 0,
  y: 0,
  // Where the area starts in the strips' canvases (device pixels), the
  // device rows of each strip, and each strip's pixels and context.
  left: 0,
  top: 0,
  stripRows: 0,
  strips: [],
  columns: null,
  rows: null,
  // The picture's rows along the device columns, 480 of `width` words.
  lines: null,
  // The picture's words (640 x 480) as the page last put them, and a copy
  // of those the view shows.
  picture: null,
  shown: new Uint32Array(640 * 480),
};

// The view's element after the game's canvas `screen`, made at the first call.
function box(screen) {
  if (!view.box) {
    view.box = document.createElement('div');
    view.box.id = 'screen-view';
    view.box.setAttribute('aria-hidden', 'true');
    screen.after(view.box);
  }
  return view.box;
}

// The fewest device pixels that make a length the browsers lay out exactly:
// a whole number of device pixels that is a whole number of 1/64 and of 1/60
// CSS pixel (the units of the engines' layouts). A canvas placed and sized
// in such steps shows each of its pixels on one device pixel; between them a
// browser rounds its edges and stretches it by a pixel (at 3 device pixels
// to the CSS pixel, 1168 of them are laid out as 389.328125 CSS pixels).
function exactStep(ratio) {
  const whole = (v) => Math.abs(v - Math.round(v)) < 1e-6;
  for (let step = 1; step <= 64; step++) {
    if (whole((step / ratio) * 64) && whole((step / ratio) * 60)) return step;
  }
  return 1;
}

// Makes the strips for an area of `width` x `height` device pixels at
// `ratio` device pixels to the CSS pixel, whose top left corner is at
// (`x`, `y`) device pixels in the page, the view's box at `at` (its CSS
// rectangle). Each strip is placed and sized in exact steps, so it may
// reach a little beyond the area on each side; false when the browser gives
// a strip no 2D context.
function makeStrips(width, height, ratio, x, y, at) {
  view.strips = [];
  view.box.replaceChildren();
  const step = exactStep(ratio);
  const down = (v) => Math.floor(v / step) * step;
  const up = (v) => Math.ceil(v / step) * step;
  const left = down(x);
  const wide = up(x + width) - left;
  const top = down(y);
  const rows = step * Math.max(1, Math.round((kStripCss * ratio) / step));
  for (let from = top; from < y + height; from += rows) {
    const count = Math.min(rows, up(y + height) - from);
    const canvas = document.createElement('canvas');
    canvas.width = wide;
    canvas.height = count;
    canvas.style.left = `${left / ratio - at.x}px`;
    canvas.style.top = `${from / ratio - at.y}px`;
    canvas.style.width = `${wide / ratio}px`;
    canvas.style.height = `${count / ratio}px`;
    view.box.append(canvas);
    // Drawn without waiting for the page's frames, as the game's canvas is:
    // a put then costs the page's main thread no frame of its own.
    const ctx = canvas.getContext('2d', {alpha: false, desynchronized: true});
    if (!ctx) {
      view.strips = [];
      return false;
    }
    const image = ctx.createImageData(wide, count);
    view.strips.push({ctx, image, words: new Uint32Array(image.data.buffer)});
  }
  view.left = x - left;
  view.top = y - top;
  view.stripRows = rows;
  return true;
}

// Shows the view over the game's canvas `screen` in an area of `width` x
// `height` device pixels at `ratio` device pixels to the CSS pixel (its CSS
// size is the canvas's), or hides it (width 0). False when it cannot be
// drawn; the caller then shows the canvas itself.
export function openView(screen, width, height, ratio) {
  const element = box(screen);
  element.hidden = width === 0;
  if (width === 0) {
    view.width = 0;
    return true;
  }
  element.style.width = screen.style.width;
  element.style.height = screen.style.height;
  // The area's corner in device pixels, where a screenshot of the canvas
  // finds it.
  const at = element.getBoundingClientRect();
  const x = Math.round(at.x * ratio);
  const y = Math.round(at.y * ratio);
  if (
    width !== view.width ||
    height !== view.height ||
    ratio !== view.ratio ||
    x !== view.x ||
    y !== view.y
  ) {
    view.width = 0;
    if (!makeStrips(width, height, ratio, x, y, at)) {
      element.hidden = true;
      return false;
    }
    view.columns = axisTaps(640, width);
    view.rows = axisTaps(480, height);
    view.lines = new Uint32Array(480 * width);
    view.width = width;
    view.height = height;
    view.ratio = ratio;
    view.x = x;
    view.y = y;
    element.dataset.multiple = Math.ceil(width / 640);
  }
  if (view.picture) {
    view.shown.set(view.picture);
    drawArea(0, 480, 0, 640);
  }
  return true;
}

// Draws picture rows [top, top + count) and columns [left, right) of the
// picture on the view: every device pixel that shows any of them.
function drawArea(top, count, left, right) {
  const {width, columns, rows, lines, stripRows} = view;
  const area = deviceArea(columns, rows, left, top, right, top + count);
  const {from, to} = area;
  for (let y = top; y < top + count; y++) scaleLine(view.picture, y, columns, lines, from, to);
  // The strips' rows that show the area's device rows.
  const first = view.top + area.first;
  const end = view.top + area.end;
  // Each strip they reach: its pixels worked out, then put.
  for (let s = Math.floor(first / stripRows); s * stripRows < end; s++) {
    const {ctx, image, words} = view.strips[s];
    const start = Math.max(first, s * stripRows) - s * stripRows;
    const stop = Math.min(end, (s + 1) * stripRows) - s * stripRows;
    for (let r = start; r < stop; r++) {
      const at = r * image.width + view.left + from;
      scaleRow(lines, r + s * stripRows - view.top, rows, width, from, to, words, at);
    }
    ctx.putImageData(image, 0, 0, view.left + from, start, to - from, stop - start);
  }
}

// Draws the changes in picture rows [top, top + count) of `picture` (640 x
// 480 RGBA words, 0xAABBGGRR) on the view, when it is shown: the columns
// from the first to the last that differ from what the view shows. Called
// by screen.js after each put.
export function viewRows(picture, top, count) {
  view.picture = picture;
  if (!view.width) return;
  const shown = view.shown;
  let left = 640;
  let right = 0;
  for (let y = top; y < top + count; y++) {
    const row = y * 640;
    for (let x = 0; x < left; x++) {
      if (picture[row + x] !== shown[row + x]) left = x;
    }
    for (let x = 639; x >= right; x--) {
      if (picture[row + x] !== shown[row + x]) right = x + 1;
    }
  }
  if (left >= right) return;
  shown.set(picture.subarray(top * 640, (top + count) * 640), top * 640);
  drawArea(top, count, left, right);
}
