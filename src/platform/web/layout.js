// Where the picture stands on the page, and how it is scaled: the canvas
// takes the largest 4:3 area of the page's free space (what the toolbar and,
// on a touch screen, the on-screen keys leave) in whole device pixels, and is
// fitted again whenever the window or the keys change.

// At a whole number of device pixels per picture pixel the game's canvas is
// shown with each pixel a square block. Between whole scales a second canvas,
// the view, shows it instead: the picture drawn by nearest neighbour at the
// next whole multiple, then scaled smoothly down to the area, as the window
// does. Measured against the exact picture (bench/page_scaling.mjs) it
// keeps the edges' contrast of nearest neighbour with far less error, and is
// crisper than smooth scaling. The game's canvas stays in its place, made
// transparent, and takes the touches.
const view = {canvas: null, ctx: null, multiple: 0};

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

// Draws rows [top, top + count) of the game's canvas on the view, when it is
// shown; called after each put of rows and at each fit.
export function viewRows(top, count) {
  if (!view.multiple || !view.ctx) return;
  const m = view.multiple;
  view.ctx.drawImage(screen(), 0, top, 640, count, 0, top * m, 640 * m, count * m);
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
  canvas.style.opacity = whole ? '' : '0';
  if (!view.canvas) {
    view.canvas = document.createElement('canvas');
    view.canvas.id = 'screen-view';
    view.canvas.setAttribute('aria-hidden', 'true');
    canvas.after(view.canvas);
  }
  view.canvas.hidden = whole;
  if (whole) {
    view.multiple = 0;
    return;
  }
  view.canvas.style.width = width;
  view.canvas.style.height = height;
  const multiple = Math.ceil(unit / 160);
  if (multiple !== view.multiple) {
    view.multiple = multiple;
    view.canvas.width = 640 * multiple;
    view.canvas.height = 480 * multiple;
    view.ctx = view.canvas.getContext('2d', {alpha: false});
    if (view.ctx) view.ctx.imageSmoothingEnabled = false;
  }
  viewRows(0, 480);
}
