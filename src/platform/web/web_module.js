// The page's side of the browser backend, run inside snake.js before the game
// starts: the game's folder (kept by folder_store.js), filled from the
// shipped files on the first visit; the canvas (fitted to the window by
// layout.js); the key listeners; the sleeps of the waits; the console and the
// end of the game. The page passes in `canvas` and the `page` hooks
// (index.html).

// The folder the game runs in: kept in IndexedDB under this name.
var snakeFolder = '/snake';
// The shipped data files, embedded in the module.
var snakeShipped = '/shipped';

var snakeState = {
    ctx: null,
    image: null,
    wake: null,
    timer: 0,
    channel: null,
    running: false,
    console: '',
    // When Esc went down under the keyboard lock (snakeNowMs()), until it
    // comes up; undefined otherwise.
    escapeDown: undefined,
};

// Wakes the sleep in progress, if any: at a key, at the timer, after a yield.
function snakeWake() {
    var wake = snakeState.wake;
    snakeState.wake = null;
    if (wake) wake();
}

// The waits' one timer: armed for whole milliseconds, replacing the last.
function snakeArmTimer(ms) {
    if (snakeState.timer) clearTimeout(snakeState.timer);
    snakeState.timer = setTimeout(function () {
        snakeState.timer = 0;
        snakeWake();
    }, ms);
}

function snakeTimerArmed() {
    return snakeState.timer ? 1 : 0;
}

// ms < 0: until the timer fires or a key comes; 0: one turn of the event loop
// (a message, which the browser never holds back as it does nested zero-delay
// timers).
function snakeSleep(ms) {
    return new Promise(function (resolve) {
        snakeState.wake = resolve;
        if (ms === 0) snakeState.channel.port2.postMessage(0);
    });
}

function snakeOpenCanvas() {
    var canvas = Module['canvas'];
    if (!snakeState.ctx) {
        snakeState.ctx = canvas.getContext('2d', {alpha: false, desynchronized: true});
        if (!snakeState.ctx) return 0;
        snakeState.ctx.imageSmoothingEnabled = false;
        snakeOpenTouch();
        window.addEventListener('resize', snakeFit);
    }
    canvas.hidden = false;
    snakeFit();
    return 1;
}

function snakeHideCanvas() {
    Module['canvas'].hidden = true;
}

// Puts rows [top, top + count) of the RGBA picture at `ptr` on the canvas.
function snakePutRows(ptr, top, count) {
    if (!snakeState.image) {
        snakeState.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, 640 * 480 * 4),
                                         640, 480);
        performance.mark('snake-first-frame');
    }
    snakeState.ctx.putImageData(snakeState.image, 0, 0, 0, top, 640, count);
    snakeViewRows(top, count);
}

// Types one key as a keydown of DOM key value `key` and physical key `code`
// with the modifier bits: the page's key map pushes its PC keystroke onto the
// game's key queue, and a wait for a key wakes. Returns the map's bits (1: the
// key is the page's, not the browser's; 2: a keystroke went to the queue).
function snakeType(key, code, modifiers) {
    var text = Module['_WebKeyText']();
    stringToUTF8(key, text, 32);
    stringToUTF8(code, text + 32, 32);
    var result = Module['_WebKeyDown'](modifiers);
    if (result & 2) snakeWake();
    return result;
}

// In full screen with Esc kept for the page (the keyboard lock), the browser
// leaves full screen when Esc is held down: Esc then reaches the game only as
// a tap, when it comes up within this many milliseconds, and a hold never.
var kEscapeTapMs = 1000;

// The game's clock in milliseconds, which times the keys as it times the game.
function snakeNowMs() {
    return Module['_WebNowMs']();
}

// True while the page is in full screen with Esc kept for it by the lock.
function snakeEscapeLocked() {
    return document.body.dataset.escape === 'game' && document.fullscreenElement !== null;
}

function snakeKeyDown(event) {
    if (!snakeState.running || event.isComposing) return;
    if (event.key === 'Escape' && (snakeState.escapeDown !== undefined || snakeEscapeLocked())) {
        event.preventDefault();
        if (!event.repeat && snakeState.escapeDown === undefined) {
            snakeState.escapeDown = snakeNowMs();
        }
        return;
    }
    var modifiers = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.metaKey ? 4 : 0) |
                    (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0) |
                    (event.shiftKey ? 16 : 0);
    if (snakeType(event.key || '', event.code || '', modifiers) & 1) event.preventDefault();
}

// Alt released after a number typed on the keypad types its character.
function snakeKeyUp(event) {
    if (!snakeState.running) return;
    if (event.key === 'Escape' && snakeState.escapeDown !== undefined) {
        var held = snakeNowMs() - snakeState.escapeDown;
        snakeState.escapeDown = undefined;
        if (held < kEscapeTapMs) snakeType('Escape', event.code || 'Escape', 0);
        return;
    }
    stringToUTF8(event.key || '', Module['_WebKeyText'](), 32);
    if (Module['_WebKeyUp']()) snakeWake();
}

// A hidden page pauses a game (the game loop reads the mark between ticks).
function snakeVisibility() {
    if (snakeState.running && document.visibilityState === 'hidden') Module['_WebHidden']();
}

function snakeConsoleWrite(text) {
    snakeState.console += text;
    Module['page'].console(snakeState.console);
}

// A seed from the page's address (?seed=N, for replays) or else from the clock.
function snakeClockSeed() {
    var match = /[?&]seed=(\d{1,10})(&|$)/.exec(window.location.search);
    if (match && Number(match[1]) <= 4294967295) return Number(match[1]);
    return (Date.now() * 1000 + Math.floor(performance.now() * 1000)) % 4294967296;
}

function snakeEnd(status) {
    snakeState.running = false;
    window.removeEventListener('keydown', snakeKeyDown, true);
    window.removeEventListener('keyup', snakeKeyUp, true);
    document.removeEventListener('visibilitychange', snakeVisibility);
    Module['page'].end(status, snakeState.console);
}

// Copies each shipped file the folder lacks; a file the player has is kept
// (the help page: see snakeRenewHelp in page_files.js).
function snakeFillFolder() {
    snakeRenewHelp();
    var added = false;
    FS.readdir(snakeShipped).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var target = snakeFolder + '/' + name;
        if (FS.analyzePath(target).exists) return;
        FS.writeFile(target, FS.readFile(snakeShipped + '/' + name));
        added = true;
    });
    return added;
}

// Starts the game in its folder, with the keys coming in.
function snakeStart() {
    FS.chdir(snakeFolder);
    snakeState.channel = new MessageChannel();
    snakeState.channel.port1.onmessage = snakeWake;
    snakeState.running = true;
    window.addEventListener('keydown', snakeKeyDown, true);
    window.addEventListener('keyup', snakeKeyUp, true);
    document.addEventListener('visibilitychange', snakeVisibility);
    snakePadsStart();
    removeRunDependency('snake-folder');
}

// Reads the folder from IndexedDB, gives it the shipped files it lacks (and
// stores them) and starts the game; tells the page when IndexedDB refuses or
// holds an entry the game cannot use (folder_store.js).
function snakeOpenFolder() {
    var refused = function () { Module['page'].fail('storage'); };
    snakeLoadFolder(function () {
        if (!snakeFillFolder()) {
            snakeStart();
            return;
        }
        snakeStoreFolder().then(snakeStart, refused);
    }, function (bad) {
        Module['page'].damaged(bad.name, bad.why, bad.shipped, function () {
            return snakeMendEntry(bad);
        });
    }, refused);
}

// After the module's own set-up, which lays out the embedded files; only the
// tab whose turn it is touches the stored files.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
    addRunDependency('snake-folder');
    Module['page'].turn.then(snakeOpenFolder);
});

// A promise that never settles, for the end of the game.
function snakeSuspend() {
    return new Promise(function () {});
}
