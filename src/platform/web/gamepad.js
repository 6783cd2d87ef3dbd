// The page's gamepads, run inside snake.js beside web_module.js: while a pad
// with the standard mapping is connected, each animation frame reads its
// buttons and left stick into the game (WebGamepad), and a small note shows
// the digit picker's digit outside the picture while a shoulder button is
// held. Nothing runs while no pad is connected or the page is hidden.

// The standard mapping's button of each PadButton, in PadButton's order: the
// d-pad's Up, Down, Left and Right, A, B, X, Start, Back/Select, and the
// left and right shoulder buttons.
var snakePadButtons = [12, 13, 14, 15, 0, 1, 2, 9, 8, 4, 5];

var snakePads = {
    frame: 0,
    seen: [false, false, false, false],
    note: null,
    digit: -1,
};

function snakePadPressed(pad, index) {
    var button = pad.buttons[index];
    return !!button && (typeof button === 'object' ? button.pressed : button === 1.0);
}

// The picker's note: shown over the page's corner, never over the game's
// own picture's content, while a shoulder button is held.
function snakePadShowDigit(digit) {
    if (digit === snakePads.digit) return;
    snakePads.digit = digit;
    if (!snakePads.note) {
        var note = document.createElement('div');
        note.id = 'gamepad-digit';
        note.setAttribute('role', 'status');
        note.style.cssText = 'position:fixed;left:0;top:0;padding:0.3em 0.6em;background:#000;' +
                             'color:#fff;font:16px monospace;border:1px solid #aaa;z-index:10';
        document.body.appendChild(note);
        snakePads.note = note;
    }
    snakePads.note.hidden = digit < 0;
    snakePads.note.textContent = digit < 0 ? '' : 'Digit ' + digit + ' (release to type it)';
}

function snakePadPoll() {
    snakePads.frame = 0;
    if (!snakeState.running || !navigator.getGamepads) return;
    var pads = navigator.getGamepads() || [];
    var any = false;
    var typed = false;
    var digit = -1;
    for (var i = 0; i < 4; ++i) {
        var pad = pads[i];
        if (!pad || !pad.connected || pad.mapping !== 'standard') {
            if (snakePads.seen[i]) Module['_WebGamepadGone'](i);
            snakePads.seen[i] = false;
            continue;
        }
        any = true;
        snakePads.seen[i] = true;
        var buttons = 0;
        for (var b = 0; b < snakePadButtons.length; ++b) {
            if (snakePadPressed(pad, snakePadButtons[b])) buttons |= 1 << b;
        }
        var result = Module['_WebGamepad'](i, buttons, pad.axes[0] || 0, pad.axes[1] || 0);
        if (result & 1) typed = true;
        if (digit < 0) digit = (result >> 1) - 1;
    }
    snakePadShowDigit(digit);
    if (typed) snakeWake();
    if (any) snakePadWatch();
}

// Polls on the next animation frame, if not already due to.
function snakePadWatch() {
    if (!snakePads.frame) snakePads.frame = requestAnimationFrame(snakePadPoll);
}

function snakePadsStart() {
    window.addEventListener('gamepadconnected', snakePadWatch);
    // A page opened with a pad in use: the browser may list it already.
    snakePadWatch();
}
