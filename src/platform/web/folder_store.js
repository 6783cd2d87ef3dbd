// The game's folder kept in IndexedDB by the page itself: read whole before
// the game starts, every stored entry checked first (one the page cannot use
// is named, with a mend for that one entry), and stored again at each fsync
// in one transaction whose every outcome is checked, so that a refused save
// is reported and what was stored before stays whole. The layout is the one
// the page has always stored: database '/snake', object store 'FILE_DATA',
// keys '/snake/NAME', values {timestamp, mode, contents}. Where the browser
// refuses it, the player may play with the folder in memory only.
import {files, kFolder, kShipped} from './game.js';
import {kSettingsScratchFile, kTableScratchFile} from './game_numbers.js';

const kStoreName = 'FILE_DATA';
const kStoreVersion = 21;
// Names the game makes that must be files: its scratch files (the shipped
// files' names are added from the module's copies).
const kScratchNames = [kTableScratchFile, kSettingsScratchFile];
const kPrefix = `${kFolder}/`;

let db = null;
// What IndexedDB holds of the folder: key -> {mode, contents}.
let stored = new Map();
// The IndexedDB the page stores in: the window's (undefined), the one that
// the browser's storage access gave, or null when the player plays without
// keeping anything (the folder lives in the module's memory only).
let storage;

// From now on the folder is stored in `given` (an IDBFactory), or, when it
// is null, kept in memory only: each store then resolves at once, with
// nothing kept. Called before the folder is opened.
export function storeIn(given) {
  storage = given;
}

// Whether the folder is stored at all (false: in memory only).
export const storing = () => storage !== null;

// The names of the shipped files.
export const shippedNames = () =>
  files()
    .readdir(kShipped)
    .filter((name) => name !== '.' && name !== '..');

// Opens the database, made with its store and index on the first visit.
// Another tab's connection of an older version holds the open back: the page
// is told, held(true), and held(false) once it goes. A later version's open
// elsewhere is handed the database: this tab closes its connection and calls
// handedOver().
function openStore({held, handedOver}) {
  return new Promise((resolve, reject) => {
    const request = (storage || indexedDB).open(kFolder, kStoreVersion);
    let blocked = false;
    request.onupgradeneeded = () => {
      const made = request.result;
      const store = made.objectStoreNames.contains(kStoreName)
        ? request.transaction.objectStore(kStoreName)
        : made.createObjectStore(kStoreName);
      if (!store.indexNames.contains('timestamp')) {
        store.createIndex('timestamp', 'timestamp', {unique: false});
      }
    };
    request.onsuccess = () => {
      const opened = request.result;
      opened.onversionchange = () => {
        opened.close();
        if (db === opened) db = null;
        handedOver();
      };
      if (blocked) held(false);
      resolve(opened);
    };
    request.onerror = () => reject(request.error);
    request.onblocked = () => {
      blocked = true;
      held(true);
    };
  });
}

// Runs `fill(store)` in one transaction; settles once the transaction has
// completed (resolves to what `fill` returned) or failed in any way
// (rejects): a request's error, an abort, an exception thrown by a put.
function transaction(mode, fill) {
  return new Promise((resolve, reject) => {
    let settled = false;
    const fail = (error) => {
      if (settled) return;
      settled = true;
      reject(error || new Error('the transaction was aborted'));
    };
    let running;
    try {
      running = db.transaction(kStoreName, mode);
    } catch (error) {
      fail(error);
      return;
    }
    let result;
    running.oncomplete = () => {
      if (settled) return;
      settled = true;
      resolve(result);
    };
    running.onabort = () => fail(running.error);
    running.onerror = (event) => fail(event.target.error || running.error);
    try {
      result = fill(running.objectStore(kStoreName));
    } catch (error) {
      try {
        running.abort();
      } catch {
        // already ended
      }
      fail(error);
    }
  });
}

// Every stored entry, in key order: [{key, value}].
function readEntries() {
  return transaction('readonly', (store) => {
    const entries = [];
    const cursor = store.openCursor();
    cursor.onsuccess = () => {
      const at = cursor.result;
      if (!at) return;
      entries.push({key: String(at.key), value: at.value});
      at.continue();
    };
    return entries;
  });
}

// Why the game cannot use the stored entry `value` under `key` (its name in
// the folder `name`), or null; `folders` holds the stored folders' keys,
// and takes in this entry's when it is one.
function entryFault(key, name, value, folders, fileNames) {
  const fs = files();
  if (name.split('/').some((part) => part === '' || part === '.' || part === '..')) {
    return 'its name is not a file name';
  }
  if (!folders.has(key.slice(0, key.lastIndexOf('/')))) {
    return 'it lies in a folder that is not stored';
  }
  if (!value || typeof value.mode !== 'number') return 'it is not a stored file';
  if (fs.isDir(value.mode)) {
    if (fileNames.includes(name)) return 'it is stored as a folder';
    folders.add(key);
    return null;
  }
  if (!fs.isFile(value.mode)) {
    return fs.isLink(value.mode) ? 'it is stored as a link' : 'it is not a plain file';
  }
  if (!ArrayBuffer.isView(value.contents)) return 'it is stored without its contents';
  return null;
}

// The first entry that the game cannot use, as {key, name, why, shipped};
// null when all can be used. Keys outside the folder are not the game's.
function checkEntries(entries) {
  const shipped = shippedNames();
  const fileNames = [...shipped, ...kScratchNames];
  const folders = new Set([kFolder]);
  for (const {key, value} of entries) {
    if (!key.startsWith(kPrefix)) continue;
    const name = key.slice(kPrefix.length);
    const why = entryFault(key, name, value, folders, fileNames);
    if (why) return {key, name, why, shipped: shipped.includes(name)};
  }
  return null;
}

// Makes the stored entries in the page's folder and notes them as stored;
// returns the first one that cannot be made there (as checkEntries does), or
// null.
function loadEntries(entries) {
  const fs = files();
  for (const {key, value} of entries) {
    if (!key.startsWith(kPrefix)) continue;
    try {
      if (fs.isDir(value.mode)) {
        fs.mkdir(key, value.mode & 4095);
        stored.set(key, {mode: fs.stat(key).mode});
        continue;
      }
      const contents = new Uint8Array(
        value.contents.buffer,
        value.contents.byteOffset,
        value.contents.byteLength,
      );
      fs.writeFile(key, contents);
      fs.chmod(key, value.mode & 4095);
      if (value.timestamp instanceof Date) fs.utime(key, value.timestamp, value.timestamp);
      stored.set(key, {mode: fs.stat(key).mode, contents: contents.slice()});
    } catch {
      const name = key.slice(kPrefix.length);
      return {
        key,
        name,
        why: "the page cannot make it in the game's folder",
        shipped: shippedNames().includes(name),
      };
    }
  }
  return null;
}

// The page's folder as it stands: key -> {mode, contents, timestamp}.
function folderNow() {
  const fs = files();
  const now = new Map();
  const walk = (dir) => {
    for (const name of fs.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const key = `${dir}/${name}`;
      const stat = fs.lstat(key);
      if (fs.isDir(stat.mode)) {
        now.set(key, {mode: stat.mode, timestamp: stat.mtime});
        walk(key);
      } else if (fs.isFile(stat.mode)) {
        now.set(key, {mode: stat.mode, contents: fs.readFile(key), timestamp: stat.mtime});
      }
    }
  };
  walk(kFolder);
  return now;
}

function sameEntry(a, b) {
  if (a.mode !== b.mode || !a.contents !== !b.contents) return false;
  if (!a.contents) return true;
  if (a.contents.length !== b.contents.length) return false;
  return a.contents.every((byte, i) => byte === b.contents[i]);
}

// Stores what changed in the folder since the last store, all of it or
// (when the transaction fails in any way) none of it; resolves once
// IndexedDB has it, rejects with the cause otherwise.
export function storeFolder() {
  if (!storing()) return Promise.resolve();
  let now;
  try {
    now = folderNow();
  } catch (error) {
    return Promise.reject(error);
  }
  const puts = [...now.keys()].filter((key) => {
    const old = stored.get(key);
    return !old || !sameEntry(old, now.get(key));
  });
  const deletes = [...stored.keys()].filter((key) => !now.has(key));
  if (puts.length === 0 && deletes.length === 0) return Promise.resolve();
  return transaction('readwrite', (store) => {
    for (const key of deletes) store.delete(key);
    for (const key of puts) {
      const entry = now.get(key);
      const value = {timestamp: entry.timestamp, mode: entry.mode};
      if (entry.contents) value.contents = entry.contents;
      store.put(value, key);
    }
  }).then(() => {
    for (const entry of now.values()) delete entry.timestamp;
    stored = now;
  });
}

// Puts the shipped copy of the entry `bad` names back (or, for a name the
// game does not ship, removes it), with whatever was stored under it; every
// other entry stays as it is.
export function mendEntry(bad) {
  return transaction('readwrite', (store) => {
    store.delete(IDBKeyRange.bound(`${bad.key}/`, `${bad.key}0`, false, true));
    if (!bad.shipped) {
      store.delete(bad.key);
      return;
    }
    // A plain file, read and write.
    const contents = files().readFile(`${kShipped}/${bad.name}`);
    store.put({timestamp: new Date(), mode: 33206, contents}, bad.key);
  });
}

// Reads the folder from IndexedDB into the page's folder. Resolves to null
// when every entry could be used, or to the first that cannot (see
// checkEntries); rejects when IndexedDB refuses. `events` tell the page of
// the database held by another tab and handed over to one (openStore).
export async function loadFolder(events) {
  files().mkdir(kFolder);
  if (!storing()) return null;
  db = await openStore(events);
  const entries = await readEntries();
  return checkEntries(entries) || loadEntries(entries);
}
