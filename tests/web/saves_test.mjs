// The page's saves and stored files in Debian's Chromium: a score save and a
// settings save that IndexedDB refuses (a put that throws QuotaExceededError,
// a transaction that aborts) end the game with "Runtime error 101" on the
// page, and a reload shows the old table and settings; a stored entry the
// game cannot use is named on the page, and its button puts back the shipped
// copy of that one file (or removes a file the game does not ship) while
// every other file stays. Where a tmpfs can be mounted (as root), the
// browser's profile on a full disk refuses a score save the same way.
//
// Environment: as browser_test.mjs. Ends with "N passed, N failed".
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {checks, expect, expectFrame, launch, makeFrames, pageKey, recordFrames,
        serve, tempDir, waitForState} from './lib.mjs';

const pageDir = path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web');
const framesTool = process.env.SNAKE_WEB_FRAMES || 'build/tests/web/web_frames';
const dataDir = process.env.SNAKE_DATA || 'data';
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-web-out-'));
const seed = 20240611;

// Sessions on the shipped files, each run alone: the saves' keys (the last
// key saves), and a look at the high-score table and the settings.
const sessions = {
  score: ['enter', 'down', 'enter'],
  settings: ['down', 'enter', 'enter', '2', 'esc'],
  look: ['down', 'down', 'enter', 'esc', 'down', 'enter', 'down', 'down', 'enter'],
};
const frames = {};
for (const [name, keys] of Object.entries(sessions)) {
  frames[name] = makeFrames(framesTool, dataDir, path.join(outDir, `saves-${name}`), seed,
                            [{keys}]);
}
const palette = new Uint8Array(fs.readFileSync(path.join(frames.look, 'palette.rgba')));
const frameOf = (session, step) => path.join(frames[session], `0-${step}.frame`);
const kDataFiles = ['high sco.txt', 'settings.dat', 'labirint.dat', 'help.txt'];

const {check, finish} = checks();

// Installed in every page: while window.testRefuse = {how, key} is set, a put
// (of `key` only, when given) throws QuotaExceededError ('throw') or aborts
// its transaction ('abort'), as a browser whose storage is full does.
function refuseWrites() {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value, key) {
    const refuse = window.testRefuse;
    if (!refuse || (refuse.key && refuse.key !== key)) return put.call(this, value, key);
    if (refuse.how === 'throw') {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    }
    const request = put.call(this, value, key);
    this.transaction.abort();
    return request;
  };
}

// In the page: the stored folder's entries, key -> {mode, contents as an
// array} (null for an entry without contents).
function readStore() {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/snake');
    open.onerror = () => reject(new Error('cannot open the stored folder'));
    open.onsuccess = () => {
      const entries = {};
      const transaction = open.result.transaction('FILE_DATA');
      const cursor = transaction.objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return;
        entries[at.key] = {mode: at.value.mode,
                           contents: at.value.contents ? Array.from(at.value.contents) : null};
        at.continue();
      };
      transaction.oncomplete = () => {
        open.result.close();
        resolve(entries);
      };
      transaction.onerror = () => reject(new Error('cannot read the stored folder'));
    };
  });
}

// In the page: puts `entries` (key -> value, null to delete) into the store.
function writeStore(entries) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/snake');
    open.onerror = () => reject(new Error('cannot open the stored folder'));
    open.onsuccess = () => {
      const transaction = open.result.transaction('FILE_DATA', 'readwrite');
      const store = transaction.objectStore('FILE_DATA');
      for (const [key, value] of Object.entries(entries)) {
        if (value === null) {
          store.delete(key);
        } else {
          store.put({timestamp: new Date(), mode: value.mode,
                     ...(value.contents ? {contents: new Uint8Array(value.contents)} : {})}, key);
        }
      }
      transaction.oncomplete = () => {
        open.result.close();
        resolve();
      };
      transaction.onabort = () => reject(new Error('cannot change the stored folder'));
    };
  });
}

// Presses the first `count` keys of `session` from its first frame, each once
// the page shows the frame before it, and waits for the frame after them.
async function press(page, session, count, report) {
  for (let i = 0; i < count; i++) {
    await expectFrame(page, frameOf(session, i), palette, path.join(outDir, `${report}-${i}`));
    await page.keyboard.press(pageKey(sessions[session][i]));
  }
  await expectFrame(page, frameOf(session, count), palette, path.join(outDir, `${report}-${count}`));
}

const shipped = {};
for (const name of kDataFiles) shipped[name] = Array.from(fs.readFileSync(path.join(dataDir, name)));
// The page ships a help page of its own in place of the desktop's.
shipped['help.txt'] =
    Array.from(fs.readFileSync(new URL('../../src/platform/web/help.txt', import.meta.url)));
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

const {server, url} = await serve(pageDir);
const address = `${url}?seed=${seed}`;
const browser = await launch(tempDir('snake-web-saves-'));
await browser.addInitScript(recordFrames);
await browser.addInitScript(refuseWrites);
const page = browser.pages()[0] || await browser.newPage();
const pageErrors = [];
page.on('pageerror', (error) => pageErrors.push(error.message));

try {
  await page.goto(address);
  await expectFrame(page, frameOf('look', 0), palette, path.join(outDir, 'saves-first'));

  const refusals = [
    {save: 'score', how: 'throw', key: null, place: 'GameOver'},
    {save: 'score', how: 'abort', key: '/snake/high sco.txt', place: 'GameOver'},
    {save: 'settings', how: 'abort', key: null, place: 'RunSettings'},
    {save: 'settings', how: 'throw', key: '/snake/settings.dat', place: 'RunSettings'},
  ];
  for (const r of refusals) {
    const what = `the ${r.save} save with ${r.key ? `the put of ${r.key}` : 'every put'} ` +
                 `${r.how === 'throw' ? 'throwing QuotaExceededError' : 'aborting'}`;
    await check(`${what}: "Runtime error 101 at ${r.place}." on the page; after a reload the ` +
                'old table and settings', async () => {
      await page.reload();
      const before = await page.evaluate(readStore);
      await page.evaluate((refuse) => { window.testRefuse = refuse; }, {how: r.how, key: r.key});
      await press(page, r.save, sessions[r.save].length - 1, `saves-${r.save}-${r.how}`);
      await page.keyboard.press(pageKey(sessions[r.save].at(-1)));
      await waitForState(page, 'ended');
      const shown = (await page.locator('#console').innerText()).trim();
      expect(shown === `Runtime error 101 at ${r.place}.`, `the page shows "${shown}"`);
      await page.reload();
      await press(page, 'look', sessions.look.length, `saves-look-${r.save}-${r.how}`);
      const after = await page.evaluate(readStore);
      for (const name of kDataFiles) {
        const key = `/snake/${name}`;
        expect(same(after[key], before[key]), `${name} is not what was stored before`);
        expect(same(after[key].contents, shipped[name]), `${name} is not the shipped one`);
      }
    });
  }

  const table = Array.from(Buffer.from('900\r\n800\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n'));
  const damages = [
    {what: 'a score table stored without contents', name: 'high sco.txt',
     entries: {'/snake/high sco.txt': {mode: 0o100666}}, shipped: true},
    {what: 'the settings stored with a link\'s mode', name: 'settings.dat',
     entries: {'/snake/settings.dat': {mode: 0o120777, contents: [1, 1]}}, shipped: true},
    {what: 'a file stored under a folder that is not stored', name: 'old/high sco.txt',
     entries: {'/snake/old/high sco.txt': {mode: 0o100666, contents: table}}, shipped: false},
    {what: 'a key whose name is not a file name', name: '../high sco.txt',
     entries: {'/snake/../high sco.txt': {mode: 0o100666, contents: table}}, shipped: false},
    {what: 'a folder stored at "temp.txt"', name: 'temp.txt',
     entries: {'/snake/temp.txt': {mode: 0o40777}}, shipped: false},
    {what: 'a folder, with a file in it, stored at "labirint.dat"', name: 'labirint.dat',
     entries: {'/snake/labirint.dat': {mode: 0o40777},
               '/snake/labirint.dat/x': {mode: 0o100666, contents: [1]}}, shipped: true},
  ];
  for (const d of damages) {
    await check(`${d.what}: the page names "${d.name}" and its button ` +
                `${d.shipped ? 'puts back the shipped copy' : 'removes it'}, keeping the rest`,
                async () => {
      // The player's own table is in place, except where it is the damage.
      await page.evaluate(writeStore, {'/snake/high sco.txt': {mode: 0o100666, contents: table}});
      await page.evaluate(writeStore, d.entries);
      const before = await page.evaluate(readStore);
      await page.reload();
      await waitForState(page, 'damaged');
      const text = await page.locator('#message').innerText();
      expect(text.includes(`"${d.name}"`), `the message "${text}" does not name it`);
      expect(await page.locator('#screen').isHidden(), 'the canvas is shown');
      const label = `${d.shipped ? 'Put back the shipped' : 'Remove'} ${d.name}`;
      await page.getByRole('button', {name: label}).click();
      await waitForState(page, 'playing');
      await expectFrame(page, frameOf('look', 0), palette, path.join(outDir, `saves-mended`));
      const after = await page.evaluate(readStore);
      const key = `/snake/${d.name}`;
      for (const [k, entry] of Object.entries(before)) {
        if (k === key || k.startsWith(`${key}/`)) continue;
        expect(same(after[k], entry), `${k} was not kept`);
      }
      expect(Object.keys(after).every((k) => !k.startsWith(`${key}/`)), 'entries under it stay');
      if (d.shipped) {
        expect(same(after[key].contents, shipped[d.name]), `${d.name} is not the shipped copy`);
      } else {
        expect(!(key in after), `${d.name} is still stored`);
      }
      await page.evaluate(writeStore, {'/snake/high sco.txt': {mode: 0o100666,
                                                              contents: shipped['high sco.txt']}});
    });
  }

  await check('no errors in the page', async () => {
    expect(pageErrors.length === 0, pageErrors.join('; '));
  });
} finally {
  await browser.close();
}

// The profile on a small file system of its own, filled up once the page has
// stored its files: the score save fails with 101, and after a restart with
// room again the old table is there.
const disk = tempDir('snake-web-full-');
let mounted = false;
try {
  execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=64m', 'tmpfs', disk], {stdio: 'ignore'});
  mounted = true;
} catch (error) {
  console.log('skip - the browser\'s profile on a full disk: no tmpfs can be mounted here');
}
if (mounted) {
  const profile = path.join(disk, 'profile');
  const filler = path.join(disk, 'filler');
  let full = null;
  try {
    await check('the browser\'s profile on a full disk: the score save shows "Runtime error 101 ' +
                'at GameOver."; after a restart with room again, the old table', async () => {
      full = await launch(profile);
      let tab = full.pages()[0] || await full.newPage();
      await tab.goto(address);
      await press(tab, 'score', sessions.score.length - 1, 'saves-full');
      const before = await tab.evaluate(readStore);
      try {
        execFileSync('dd', ['if=/dev/zero', `of=${filler}`, 'bs=64k'], {stdio: 'ignore'});
      } catch (error) {
        // dd stops when the disk is full.
      }
      await tab.keyboard.press(pageKey(sessions.score.at(-1)));
      await waitForState(tab, 'ended');
      const shown = (await tab.locator('#console').innerText()).trim();
      expect(shown === 'Runtime error 101 at GameOver.', `the page shows "${shown}"`);
      await full.close();
      fs.rmSync(filler);
      full = await launch(profile);
      tab = full.pages()[0] || await full.newPage();
      await tab.goto(address);
      await press(tab, 'look', sessions.look.length, 'saves-full-look');
      const after = await tab.evaluate(readStore);
      const key = '/snake/high sco.txt';
      expect(same(after[key], before[key]), 'the table is not the one stored before');
    });
  } finally {
    if (full) await full.close();
    execFileSync('umount', [disk]);
  }
}
fs.rmSync(disk, {recursive: true, force: true});
server.close();

finish();
