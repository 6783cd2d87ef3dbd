// The page's side of the player's files, run inside snake.js beside
// web_module.js: the page's own help page, and the game's folder as "Save
// files" reads it and "Load files" writes it (the `folder` of the module,
// index.html and page_tools.js).

// The help page the page ships, in place of the desktop's.
var snakePageHelp = '/page/help.txt';

// The help pages that builds of the game have shipped, as [length, FNV-1a
// hash]: a folder's help.txt equal to one of them is a copy never edited by
// the player. When data/help.txt or help.txt beside this file changes, the old
// text's pair is added here, so that its copies are brought up to date too.
var snakeShippedHelps = [
    // data/help.txt
    [2430, 0x36509738], [2282, 0xda783735], [2190, 0xf51fd3d5], [2117, 0xc29b1f00],
    [2486, 0x33eb3c3c], [2561, 0x7dabe139], [2559, 0x9caec1cc], [2636, 0x9d4466eb],
    // help.txt of the page
    [2493, 0x508f51c0], [2484, 0xe382c8f4],
];

function snakeHash(bytes) {
    var hash = 0x811c9dc5;
    for (var i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
    return hash;
}

function snakeSameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) {
        if (a[i] !== b[i]) return false;
    }
    return true;
}

// Before the folder is filled: the page's help is the one to ship, and a
// help.txt the folder holds goes only when it is a shipped one the player
// never edited (the desktop's, copied on an earlier visit), so that the fill
// puts the page's in its place. A player's own help file is always kept.
function snakeRenewHelp() {
    var shipped = snakeShipped + '/help.txt';
    var held = snakeFolder + '/help.txt';
    var desktop = FS.readFile(shipped);
    var page = FS.readFile(snakePageHelp);
    FS.writeFile(shipped, page);
    if (!FS.analyzePath(held).exists) return;
    var bytes = FS.readFile(held);
    var hash = snakeHash(bytes);
    var known = snakeSameBytes(bytes, desktop) || snakeShippedHelps.some(function (pair) {
        return pair[0] === bytes.length && pair[1] === hash;
    });
    if (known && !snakeSameBytes(bytes, page)) FS.unlink(held);
}

// Whether the game is between file operations: waiting for a key or the
// clock, or ended. Its saves run from one wait to the next.
function snakeBetweenFiles() {
    return !snakeState.running || snakeState.wake !== null;
}

// What was in the folder under each of `names` (null: nothing), and back.
function snakeFolderHolds(names) {
    var held = {};
    names.forEach(function (name) {
        var path = snakeFolder + '/' + name;
        held[name] = FS.analyzePath(path).exists ? FS.readFile(path) : null;
    });
    return held;
}

function snakeFolderPut(files) {
    Object.keys(files).forEach(function (name) {
        var path = snakeFolder + '/' + name;
        if (files[name]) {
            FS.writeFile(path, files[name]);
        } else if (FS.analyzePath(path).exists) {
            FS.unlink(path);
        }
    });
}

// Stores the folder as the game's saves do, then calls done(error or null):
// through the page's own store of the folder (snakeStoreFolder, all or
// nothing) where the module has one, else through the mounted IndexedDB
// file system's sync.
function snakeStoreTaken(done) {
    if (typeof snakeStoreFolder === 'function') {
        snakeStoreFolder().then(function () { done(null); }, function (error) {
            done(error || new Error('the folder was not stored'));
        });
        return;
    }
    FS.syncfs(false, done);
}

Module['folder'] = {
    // The labyrinths that Settings offers: those of the shipped labirint.dat.
    labyrinths: function () {
        return Math.floor(FS.stat(snakeShipped + '/labirint.dat').size / 200);
    },
    // The files `names` as the folder holds them now (null for one it lacks).
    read: function (names) {
        return snakeFolderHolds(names);
    },
    // Puts `files` (name -> bytes) in the folder between two file operations
    // of the game and stores the folder; done(null) once the browser holds
    // them, or done(error) with the folder as it was, in memory and stored.
    take: function (files, done) {
        if (!snakeBetweenFiles()) {
            setTimeout(function () { Module['folder'].take(files, done); }, 10);
            return;
        }
        var before = snakeFolderHolds(Object.keys(files));
        snakeFolderPut(files);
        snakeStoreTaken(function (error) {
            if (error) snakeFolderPut(before);
            done(error || null);
        });
    },
};
