// The page's touch controls, run inside snake.js: on-screen keys (a pad of
// arrows, Enter, Esc, Pause and the digits), each a button that types its
// key's codes as the keyboard does, and swipes on the picture that type the
// arrow of their way. Shown on a touch screen: a coarse pointer, or from the
// first touch on.

// Each button: the element it stands in, its accessible name, what it shows,
// and the DOM key value and physical key it types as.
var snakeTouchButtons = [
    ['touch-pad', 'Up', '\u25B2', 'ArrowUp', 'ArrowUp'],
    ['touch-pad', 'Left', '\u25C0', 'ArrowLeft', 'ArrowLeft'],
    ['touch-pad', 'Right', '\u25B6', 'ArrowRight', 'ArrowRight'],
    ['touch-pad', 'Down', '\u25BC', 'ArrowDown', 'ArrowDown'],
    ['touch-more', 'Esc', 'Esc', 'Escape', 'Escape'],
    ['touch-more', 'Pause', 'Pause', 'p', 'KeyP'],
    ['touch-more', 'Enter', 'Enter', 'Enter', 'Enter'],
];
'1234567890'.split('').forEach(function (digit) {
    snakeTouchButtons.push(['touch-more', digit, digit, digit, 'Digit' + digit]);
});

// A swipe types its arrow once it has gone this many CSS pixels one way.
var snakeSwipeDistance = 24;

function snakeTapKey(key, code) {
    if (snakeState.running) snakeType(key, code, 0);
}

// Makes one on-screen key. It types when pressed (a finger or a mouse going
// down); a press by other means (a screen reader) types at its click.
function snakeAddButton(entry) {
    var button = document.createElement('button');
    button.type = 'button';
    button.textContent = entry[2];
    if (entry[1] !== entry[2]) button.setAttribute('aria-label', entry[1]);
    button.dataset.key = entry[3];
    button.addEventListener('pointerdown', function (event) {
        // The button takes no focus, so that the keyboard's keys stay the game's.
        event.preventDefault();
        button.classList.add('down');
        snakeTapKey(entry[3], entry[4]);
    });
    var up = function () { button.classList.remove('down'); };
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
    button.addEventListener('pointerleave', up);
    button.addEventListener('click', function (event) {
        if (event.detail === 0) snakeTapKey(entry[3], entry[4]);
    });
    document.getElementById(entry[0]).appendChild(button);
}

// Shows the on-screen keys from now on, and fits the picture beside them.
function snakeTouchOn() {
    var page = document.documentElement;
    if (page.classList.contains('touch')) return;
    page.classList.add('touch');
    snakeFit();
}

// The swipe in progress: the finger followed, where its last arrow was typed
// (or where it touched down), and that arrow.
var snakeSwipe = {id: null, x: 0, y: 0, arrow: ''};

function snakeSwipeStart(event) {
    var touch = event.changedTouches[0];
    if (snakeSwipe.id !== null || !touch) return;
    snakeSwipe = {id: touch.identifier, x: touch.clientX, y: touch.clientY, arrow: ''};
}

// A finger that has gone far enough one way types that arrow, once per turn:
// going on the same way types nothing more, a turn types the new arrow.
function snakeSwipeMove(event) {
    for (var i = 0; i < event.changedTouches.length; ++i) {
        var touch = event.changedTouches[i];
        if (touch.identifier !== snakeSwipe.id) continue;
        var dx = touch.clientX - snakeSwipe.x;
        var dy = touch.clientY - snakeSwipe.y;
        if (Math.max(Math.abs(dx), Math.abs(dy)) < snakeSwipeDistance) return;
        var arrow = Math.abs(dx) > Math.abs(dy) ? (dx > 0 ? 'ArrowRight' : 'ArrowLeft')
                                                : (dy > 0 ? 'ArrowDown' : 'ArrowUp');
        snakeSwipe.x = touch.clientX;
        snakeSwipe.y = touch.clientY;
        if (arrow !== snakeSwipe.arrow) snakeTapKey(arrow, arrow);
        snakeSwipe.arrow = arrow;
    }
}

function snakeSwipeEnd(event) {
    for (var i = 0; i < event.changedTouches.length; ++i) {
        if (event.changedTouches[i].identifier === snakeSwipe.id) snakeSwipe.id = null;
    }
}

// Builds the keys and starts watching for touch; called once, as the canvas
// first opens.
function snakeOpenTouch() {
    snakeTouchButtons.forEach(snakeAddButton);
    var canvas = Module['canvas'];
    canvas.addEventListener('touchstart', snakeSwipeStart, {passive: true});
    canvas.addEventListener('touchmove', snakeSwipeMove, {passive: true});
    canvas.addEventListener('touchend', snakeSwipeEnd, {passive: true});
    canvas.addEventListener('touchcancel', snakeSwipeEnd, {passive: true});
    // A long press on a key or the picture opens no menu.
    [canvas, document.getElementById('touch-pad'), document.getElementById('touch-more')]
        .forEach(function (element) {
            element.addEventListener('contextmenu', function (event) { event.preventDefault(); });
        });
    window.addEventListener('touchstart', snakeTouchOn, {capture: true, passive: true});
    var coarse = window.matchMedia('(pointer: coarse)');
    if (coarse.matches) snakeTouchOn();
    coarse.addEventListener('change', function () {
        if (coarse.matches) snakeTouchOn();
    });
}
