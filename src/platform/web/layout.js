// Where the picture stands on the page, and how it is scaled, run inside
// snake.js: the canvas takes the largest 4:3 area of the page's free space
// (what the toolbar and, on a touch screen, the on-screen keys leave) in whole
// device pixels, and is fitted again whenever the window or the keys change.

// At a whole number of device pixels per picture pixel the game's canvas is
// shown with each pixel a square block. Between whole scales a second canvas,
// the view, shows it instead: the picture drawn by nearest neighbour at the
// next whole multiple, then scaled smoothly down to the area, as the window
// does. Measured against the exact picture (tests/web/measure_scaling.mjs)
// it keeps the edges' contrast of nearest neighbour with far less error, and
// is crisper than smooth scaling. The game's canvas stays in its place, made
// transparent, and takes the touches.
var snakeView = {canvas: null, ctx: null, multiple: 0};

// The free space's width and height in CSS pixels. The page's style says in
// --keys where the on-screen keys stand: none, below the picture or beside it.
function snakeFreeSpace() {
    var page = document.documentElement;
    var style = getComputedStyle(document.body);
    var gap = parseFloat(style.getPropertyValue('--gap')) || 0;
    var width = page.clientWidth;
    var height = page.clientHeight - document.getElementById('page-tools').offsetHeight;
    var pad = document.getElementById('touch-pad');
    var more = document.getElementById('touch-more');
    var keys = style.getPropertyValue('--keys').trim();
    if (keys === 'below') height -= Math.max(pad.offsetHeight, more.offsetHeight) + 2 * gap;
    if (keys === 'beside') width -= pad.offsetWidth + more.offsetWidth + 4 * gap;
    return {width: Math.max(width, 0), height: Math.max(height, 0)};
}

// Sizes the shown canvas to the largest 4:3 area of the free space that is a
// whole number of device pixels (at least 4 x 3), and picks how it is scaled.
function snakeFit() {
    var canvas = Module['canvas'];
    if (canvas.hidden) return;
    var free = snakeFreeSpace();
    var ratio = window.devicePixelRatio || 1;
    var unit = Math.max(1, Math.floor(Math.min(free.width * ratio / 4, free.height * ratio / 3)));
    var width = (4 * unit / ratio) + 'px';
    var height = (3 * unit / ratio) + 'px';
    canvas.style.width = width;
    canvas.style.height = height;
    var whole = unit % 160 === 0;
    canvas.style.opacity = whole ? '' : '0';
    if (!snakeView.canvas) {
        snakeView.canvas = document.createElement('canvas');
        snakeView.canvas.id = 'screen-view';
        snakeView.canvas.setAttribute('aria-hidden', 'true');
        canvas.after(snakeView.canvas);
    }
    snakeView.canvas.hidden = whole;
    if (whole) {
        snakeView.multiple = 0;
        return;
    }
    snakeView.canvas.style.width = width;
    snakeView.canvas.style.height = height;
    var multiple = Math.ceil(unit / 160);
    if (multiple !== snakeView.multiple) {
        snakeView.multiple = multiple;
        snakeView.canvas.width = 640 * multiple;
        snakeView.canvas.height = 480 * multiple;
        snakeView.ctx = snakeView.canvas.getContext('2d', {alpha: false});
        if (snakeView.ctx) snakeView.ctx.imageSmoothingEnabled = false;
    }
    snakeViewRows(0, 480);
}

// Draws rows [top, top + count) of the game's canvas on the view, when it is
// shown; called after each put of rows and at each fit.
function snakeViewRows(top, count) {
    if (!snakeView.multiple || !snakeView.ctx) return;
    var m = snakeView.multiple;
    snakeView.ctx.drawImage(Module['canvas'], 0, top, 640, count, 0, top * m, 640 * m, count * m);
}
