// The page as an app and its stored folder: the files the page ships, its
// service worker dropped, the game's files as IndexedDB holds them.
import fs from 'node:fs';
import path from 'node:path';

// A folder of the files the page ships: the data files of `data`, with the
// page's own help page in place of the desktop's help.txt.
export function pageShippedData(data, out) {
  fs.rmSync(out, {recursive: true, force: true});
  fs.mkdirSync(out, {recursive: true});
  for (const name of fs.readdirSync(data)) fs.copyFileSync(path.join(data, name), path.join(out, name));
  const help = new URL('../../../src/platform/web/help.txt', import.meta.url);
  fs.copyFileSync(help, path.join(out, 'help.txt'));
  return out;
}

// Unregisters the page's service worker and drops its caches, so that the
// next pages opened load from the server (and from the test's routes).
export function dropServiceWorker(page) {
  return page.evaluate(async () => {
    for (const registration of await navigator.serviceWorker.getRegistrations()) {
      await registration.unregister();
    }
    for (const name of await caches.keys()) await caches.delete(name);
  });
}

// Writes `bytes` as the stored file `name` of the game's folder, as a
// player's tools could; resolves once the write is committed.
export function putStoredFile(page, name, bytes) {
  return page.evaluate(([key, contents]) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/snake');
    open.onerror = () => reject(new Error('cannot open the stored folder'));
    open.onsuccess = () => {
      const transaction = open.result.transaction('FILE_DATA', 'readwrite');
      transaction.objectStore('FILE_DATA').put(
          {timestamp: new Date(), mode: 0o100666, contents: new Uint8Array(contents)}, key);
      transaction.oncomplete = () => {
        open.result.close();
        resolve();
      };
      transaction.onabort = () => reject(new Error(`cannot write ${key}`));
    };
  }), [`/snake/${name}`, Array.from(bytes)]);
}

// The bytes of a file of the game's folder as IndexedDB holds it, or null.
export function storedFile(page, name) {
  return page.evaluate((key) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/snake');
    open.onerror = () => reject(new Error('cannot open the stored folder'));
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get(key);
      get.onsuccess = () => resolve(get.result ? Array.from(get.result.contents) : null);
      get.onerror = () => reject(new Error(`cannot read ${key}`));
    };
  }), `/snake/${name}`);
}
