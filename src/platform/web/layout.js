// Where the picture stands on the page, run inside snake.js: the canvas takes
// the largest 4:3 area of the page's free space (what the toolbar and, on a
// touch screen, the on-screen keys leave), in whole device pixels, and is
// fitted again whenever the window or the keys change.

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
// whole number of device pixels (at least 4 x 3). At a whole number of device
// pixels per picture pixel each one is drawn as a square block; between whole
// scales, too.
function snakeFit() {
    var canvas = Module['canvas'];
    if (canvas.hidden) return;
    var free = snakeFreeSpace();
    var ratio = window.devicePixelRatio || 1;
    var unit = Math.max(1, Math.floor(Math.min(free.width * ratio / 4, free.height * ratio / 3)));
    canvas.style.width = (4 * unit / ratio) + 'px';
    canvas.style.height = (3 * unit / ratio) + 'px';
}
