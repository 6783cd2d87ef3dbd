// The game's folder kept in IndexedDB by the page itself: read whole before
// the game starts, every stored entry checked first (one the page cannot use
// is named, with a mend for that one entry), and stored again at each fsync
// in one transaction whose every outcome is checked (folder_sync.js), so that
// a refused save is reported and what was stored before stays whole. The
// layout is the one the page has always stored: database '/snake', object
// store 'FILE_DATA', keys '/snake/NAME', values {timestamp, mode, contents}.

var snakeStoreName = 'FILE_DATA';
var snakeStoreVersion = 21;
// Names the game makes that must be files: its scratch files (the shipped
// files' names are added from the module's copies).
var snakeScratchNames = ['temp.txt', 'settings.tmp'];

var snakeStore = {
    db: null,
    // What IndexedDB holds of the folder: key -> {mode, contents}.
    stored: new Map(),
};

function snakeShippedNames() {
    return FS.readdir(snakeShipped).filter(function (name) {
        return name !== '.' && name !== '..';
    });
}

// Opens the database, made with its store and index on the first visit.
// Another tab's connection of an older version holds the open back: the page
// says so until it goes (Module.page.storeHeld). A later version's open
// elsewhere is handed the database: this tab closes its connection and says
// so (Module.page.handedOver).
function snakeOpenStore() {
    return new Promise(function (resolve, reject) {
        var request = indexedDB.open(snakeFolder, snakeStoreVersion);
        var held = false;
        request.onupgradeneeded = function () {
            var db = request.result;
            var store = db.objectStoreNames.contains(snakeStoreName)
                            ? request.transaction.objectStore(snakeStoreName)
                            : db.createObjectStore(snakeStoreName);
            if (!store.indexNames.contains('timestamp')) {
                store.createIndex('timestamp', 'timestamp', {unique: false});
            }
        };
        request.onsuccess = function () {
            var db = request.result;
            db.onversionchange = function () {
                db.close();
                if (snakeStore.db === db) snakeStore.db = null;
                Module['page'].handedOver();
            };
            if (held) Module['page'].storeHeld(false);
            resolve(db);
        };
        request.onerror = function () { reject(request.error); };
        request.onblocked = function () {
            held = true;
            Module['page'].storeHeld(true);
        };
    });
}

// Runs `fill(store)` in one transaction; settles once the transaction has
// completed (resolves) or failed in any way (rejects): a request's error, an
// abort, an exception thrown by a put.
function snakeTransaction(mode, fill) {
    return new Promise(function (resolve, reject) {
        var settled = false;
        function fail(error) {
            if (settled) return;
            settled = true;
            reject(error || new Error('the transaction was aborted'));
        }
        var transaction;
        try {
            transaction = snakeStore.db.transaction(snakeStoreName, mode);
        } catch (error) {
            fail(error);
            return;
        }
        var result;
        transaction.oncomplete = function () {
            if (settled) return;
            settled = true;
            resolve(result);
        };
        transaction.onabort = function () { fail(transaction.error); };
        transaction.onerror = function (event) { fail(event.target.error || transaction.error); };
        try {
            result = fill(transaction.objectStore(snakeStoreName));
        } catch (error) {
            try { transaction.abort(); } catch (ignored) { /* already ended */ }
            fail(error);
        }
    });
}

// Every stored entry, in key order: [{key, value}].
function snakeReadEntries() {
    return snakeTransaction('readonly', function (store) {
        var entries = [];
        var cursor = store.openCursor();
        cursor.onsuccess = function () {
            var at = cursor.result;
            if (!at) return;
            entries.push({key: String(at.key), value: at.value});
            at.continue();
        };
        return entries;
    });
}

// The first entry that the game cannot use, as {key, name, why, shipped};
// null when all can be used. Keys outside the folder are not the game's.
function snakeCheckEntries(entries) {
    var shipped = snakeShippedNames();
    var fileNames = shipped.concat(snakeScratchNames);
    var folders = new Set([snakeFolder]);
    var prefix = snakeFolder + '/';
    for (var i = 0; i < entries.length; i++) {
        var key = entries[i].key;
        var value = entries[i].value;
        if (key.indexOf(prefix) !== 0) continue;
        var name = key.slice(prefix.length);
        var why = null;
        if (name.split('/').some(function (part) { return part === '' || part === '.' ||
                                                          part === '..'; })) {
            why = 'its name is not a file name';
        } else if (!folders.has(key.slice(0, key.lastIndexOf('/')))) {
            why = 'it lies in a folder that is not stored';
        } else if (!value || typeof value.mode !== 'number') {
            why = 'it is not a stored file';
        } else if (FS.isDir(value.mode)) {
            if (fileNames.indexOf(name) >= 0) why = 'it is stored as a folder';
            else folders.add(key);
        } else if (!FS.isFile(value.mode)) {
            why = FS.isLink(value.mode) ? 'it is stored as a link' : 'it is not a plain file';
        } else if (!ArrayBuffer.isView(value.contents)) {
            why = 'it is stored without its contents';
        }
        if (why) return {key: key, name: name, why: why, shipped: shipped.indexOf(name) >= 0};
    }
    return null;
}

// Makes the stored entries in the page's folder and notes them as stored;
// returns the first one that cannot be made there (as snakeCheckEntries
// does), or null.
function snakeLoadEntries(entries) {
    var prefix = snakeFolder + '/';
    for (var i = 0; i < entries.length; i++) {
        var key = entries[i].key;
        var value = entries[i].value;
        if (key.indexOf(prefix) !== 0) continue;
        try {
            if (FS.isDir(value.mode)) {
                FS.mkdir(key, value.mode & 4095);
                snakeStore.stored.set(key, {mode: FS.stat(key).mode});
                continue;
            }
            var contents = new Uint8Array(value.contents.buffer, value.contents.byteOffset,
                                          value.contents.byteLength);
            FS.writeFile(key, contents);
            FS.chmod(key, value.mode & 4095);
            if (value.timestamp instanceof Date) FS.utime(key, value.timestamp, value.timestamp);
            snakeStore.stored.set(key, {mode: FS.stat(key).mode, contents: contents.slice()});
        } catch (error) {
            var name = key.slice(prefix.length);
            return {key: key, name: name, why: 'the page cannot make it in the game\'s folder',
                    shipped: snakeShippedNames().indexOf(name) >= 0};
        }
    }
    return null;
}

// The page's folder as it stands: key -> {mode, contents, timestamp}.
function snakeFolderNow() {
    var now = new Map();
    (function walk(dir) {
        FS.readdir(dir).forEach(function (name) {
            if (name === '.' || name === '..') return;
            var key = dir + '/' + name;
            var stat = FS.lstat(key);
            if (FS.isDir(stat.mode)) {
                now.set(key, {mode: stat.mode, timestamp: stat.mtime});
                walk(key);
            } else if (FS.isFile(stat.mode)) {
                now.set(key, {mode: stat.mode, contents: FS.readFile(key), timestamp: stat.mtime});
            }
        });
    })(snakeFolder);
    return now;
}

function snakeSameEntry(a, b) {
    if (a.mode !== b.mode || !a.contents !== !b.contents) return false;
    if (!a.contents) return true;
    if (a.contents.length !== b.contents.length) return false;
    for (var i = 0; i < a.contents.length; i++) {
        if (a.contents[i] !== b.contents[i]) return false;
    }
    return true;
}

// Stores what changed in the folder since the last store, all of it or
// (when the transaction fails in any way) none of it; resolves once
// IndexedDB has it, rejects with the cause otherwise.
function snakeStoreFolder() {
    var now;
    try {
        now = snakeFolderNow();
    } catch (error) {
        return Promise.reject(error);
    }
    var puts = [];
    now.forEach(function (entry, key) {
        var old = snakeStore.stored.get(key);
        if (!old || !snakeSameEntry(old, entry)) puts.push(key);
    });
    var deletes = [];
    snakeStore.stored.forEach(function (entry, key) {
        if (!now.has(key)) deletes.push(key);
    });
    if (puts.length === 0 && deletes.length === 0) return Promise.resolve();
    return snakeTransaction('readwrite', function (store) {
        deletes.forEach(function (key) { store.delete(key); });
        puts.forEach(function (key) {
            var entry = now.get(key);
            var value = {timestamp: entry.timestamp, mode: entry.mode};
            if (entry.contents) value.contents = entry.contents;
            store.put(value, key);
        });
    }).then(function () {
        now.forEach(function (entry) { delete entry.timestamp; });
        snakeStore.stored = now;
    });
}

// Puts the shipped copy of the entry `bad` names back (or, for a name the
// game does not ship, removes it), with whatever was stored under it; every
// other entry stays as it is.
function snakeMendEntry(bad) {
    return snakeTransaction('readwrite', function (store) {
        store.delete(IDBKeyRange.bound(bad.key + '/', bad.key + '0', false, true));
        if (!bad.shipped) {
            store.delete(bad.key);
            return;
        }
        store.put({timestamp: new Date(), mode: 33206,  // a plain file, read and write
                   contents: FS.readFile(snakeShipped + '/' + bad.name)}, bad.key);
    });
}

// Reads the folder from IndexedDB into the page's folder, then calls
// `ready()`; calls `damaged(bad)` instead when an entry cannot be used (see
// snakeCheckEntries), `refused(error)` when IndexedDB refuses.
function snakeLoadFolder(ready, damaged, refused) {
    FS.mkdir(snakeFolder);
    snakeOpenStore().then(function (db) {
        snakeStore.db = db;
        return snakeReadEntries();
    }).then(function (entries) {
        return snakeCheckEntries(entries) || snakeLoadEntries(entries);
    }).then(function (bad) {
        if (bad) damaged(bad);
        else ready();
    }, refused);
}
