// "Load files" against files larger than the game can use and crafted
// archives, and the page's refusals said in plain words, in Debian's
// Chromium: a file or an archive's entry over the game's size for it is
// refused, naming it and its size, before it is read or unpacked (an entry
// that unpacks past it, whatever its archive states, as soon as it does); a
// damaged or padded deflated entry, 5,000 entries of one name and a dropped
// folder each get one sentence of their cause; a first visit with 1 KB of
// storage says the storage is full; a newer build's copy of the page, opened
// while an ended tab keeps the stored files open, is handed them (and while
// an older copy without the hand-over holds them, waits for it, then plays).
//
// Environment: as browser_test.mjs (SNAKE_WEB_PAGE, SNAKE_WEB_FRAMES,
// SNAKE_DATA, WEB_OUT); LIMITS_ONLY, when set, runs only the checks whose
// names hold it. Ends with "N passed, N failed".
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {checkNoPageErrors, checks, crc32, expect, expectFrame, kWaitMs, launch, makeFrames, pageKey,
        pageShippedData, serve, storedFile, tempDir, waitForState, watch} from './lib.mjs';

const pageDir = path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web');
const framesTool = process.env.SNAKE_WEB_FRAMES || 'build/tests/web/web_frames';
const desktopData = path.resolve(process.env.SNAKE_DATA || 'data');
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-web-out-'));
const seed = 20240611;
const gameFiles = ['high sco.txt', 'settings.dat', 'labirint.dat', 'help.txt'];
const pageData = pageShippedData(desktopData, path.join(outDir, 'limits-shipped'));

const {check, finish} = checks(process.env.LIMITS_ONLY);
const errors = [];

// The main menu, then Down four times to Exit and Enter.
const exitKeys = ['down', 'down', 'down', 'down', 'enter'];
const menu = makeFrames(framesTool, pageData, path.join(outDir, 'limits-menu'), seed,
                        [{keys: exitKeys}]);
const palette = new Uint8Array(fs.readFileSync(path.join(menu, 'palette.rgba')));
const menuFrame = (step) => path.join(menu, `0-${step}.frame`);

function same(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

// Whether `text` is the sentence `want` (a string) or matches it (a RegExp).
function says(want, text) {
  return typeof want === 'string' ? text === want : want.test(text);
}

async function showsMenu(page, report) {
  await expectFrame(page, menuFrame(0), palette, path.join(outDir, `limits-${report}`));
}

// Plays the menu down to Exit, each key once the frame before it is shown.
async function exitGame(page, report) {
  for (let i = 0; i < exitKeys.length; i++) {
    await expectFrame(page, menuFrame(i), palette, path.join(outDir, `limits-${report}-${i}`));
    await page.keyboard.press(pageKey(exitKeys[i]));
  }
  await waitForState(page, 'ended');
}

async function storedFiles(page) {
  const files = {};
  for (const name of gameFiles) files[name] = await storedFile(page, name);
  return files;
}

// ---- Zip archives made here, as a crafted one could be ----

// An entry `name` holding `content`, deflated (or stored when `stored`);
// `packed` replaces the packed bytes and `size` the size the archive states.
function entry(name, content, {stored = false, packed, size} = {}) {
  const bytes = Buffer.from(content);
  return {name, method: stored ? 0 : 8, crc: crc32(bytes), size: size ?? bytes.length,
          packed: packed ?? (stored ? bytes : zlib.deflateRawSync(bytes))};
}

// The archive of `entries`, each with its local header, then the list.
function zip(entries) {
  const parts = [];
  const list = [];
  let offset = 0;
  for (const e of entries) {
    const name = Buffer.from(e.name);
    const fields = (head, at) => {
      head.writeUInt16LE(20, at);
      head.writeUInt16LE(0, at + 2);
      head.writeUInt16LE(e.method, at + 4);
      head.writeUInt32LE(e.crc, at + 10);
      head.writeUInt32LE(e.packed.length, at + 14);
      head.writeUInt32LE(e.size, at + 18);
      head.writeUInt16LE(name.length, at + 22);
    };
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    fields(local, 4);
    parts.push(local, name, e.packed);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    fields(central, 6);
    central.writeUInt32LE(offset, 42);
    list.push(central, name);
    offset += 30 + name.length + e.packed.length;
  }
  const listBytes = Buffer.concat(list);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(listBytes.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...parts, listBytes, end]);
}

// ---- Files handed to the page ----

// Installed in every page: what the files handed to it cost the page since
// the test last cleared them: the most bytes one read of a file (a Blob)
// took, the reads, the inflaters made and the bytes they gave out.
function recordReads() {
  const read = Blob.prototype.arrayBuffer;
  const Inflater = window.DecompressionStream;
  window.testCosts = () => ({largest: 0, reads: 0, inflaters: 0, inflated: 0});
  window.testCost = window.testCosts();
  Blob.prototype.arrayBuffer = function (...args) {
    window.testCost.largest = Math.max(window.testCost.largest, this.size);
    window.testCost.reads++;
    return read.apply(this, args);
  };
  window.DecompressionStream = class {
    constructor(format) {
      window.testCost.inflaters++;
      const inflater = new Inflater(format);
      this.writable = inflater.writable;
      this.readable = inflater.readable.pipeThrough(new TransformStream({
        transform(chunk, out) {
          window.testCost.inflated += chunk.length;
          out.enqueue(chunk);
        },
      }));
    }
  };
}

// Drops files on the page: [{name, base64}] or [{name, zeros: N}] (a file
// of N zero bytes, made in the page), or [{name, text, repeat}].
async function dropFiles(page, files) {
  const transfer = await page.evaluateHandle((list) => {
    const data = new DataTransfer();
    for (const file of list) {
      let parts;
      if (file.zeros !== undefined) parts = [new Uint8Array(file.zeros)];
      else if (file.text !== undefined) parts = [file.text.repeat(file.repeat || 1)];
      else parts = [Uint8Array.from(atob(file.base64), (c) => c.charCodeAt(0))];
      data.items.add(new File(parts, file.name));
    }
    return data;
  }, files.map((file) => (file.bytes ? {name: file.name, base64: file.bytes.toString('base64')}
                                     : file)));
  await page.dispatchEvent('body', 'drop', {dataTransfer: transfer});
}

// What the page's note says after `action`.
async function noteAfter(page, action) {
  await page.evaluate(() => {
    document.getElementById('page-note').hidden = true;
    window.testCost = window.testCosts();
  });
  await action();
  await page.waitForFunction(() => !document.getElementById('page-note').hidden, null,
                             {timeout: kWaitMs});
  return page.locator('#page-note').innerText();
}

const {server, url} = await serve(pageDir);
const open = [];
try {
  const browser = await launch(tempDir('snake-limits-profile-'));
  open.push(browser);
  await browser.addInitScript(recordReads);
  const page = watch(browser.pages()[0] || await browser.newPage(), errors);
  await page.goto(url);
  await showsMenu(page, 'menu');
  const shipped = await storedFiles(page);

  // Each case: the files dropped, what the note must say, the most bytes
  // one read may take.
  const line = '9'.repeat(255) + '\r\n';
  const tooLarge = [
    {files: [{name: 'labirint.dat', zeros: 600}], most: 4,
     says: 'Nothing was loaded: labirint.dat is 600 bytes long; the game reads at most 400 ' +
           'bytes of it (2 labyrinths of 200 bytes).'},
    {files: [{name: 'settings.dat', zeros: 3}], most: 4,
     says: /settings\.dat is 3 bytes long; the game reads at most 2 bytes/},
    {files: [{name: 'high sco.txt', text: line + line.repeat(10) + '1'}], most: 4,
     says: 'Nothing was loaded: high sco.txt is 2,828 bytes long; the game reads at most ' +
           '2,827 bytes of it (11 lines of 255 characters).'},
    {files: [{name: 'help.txt', text: '9'.repeat(65536)}], most: 4,
     says: /help\.txt is 65,536 bytes long; the game reads at most 65,535 bytes of it \(255 /},
    {files: [{name: 'labirint.dat', zeros: 16 << 20}], most: 4,
     says: /labirint\.dat is 16,777,216 bytes long; the game reads at most 400/},
  ];
  await check('a file larger than the game can use is refused, naming it and its size, before ' +
              'it is read; one at the game\'s size is read', async () => {
    for (const c of tooLarge) {
      const text = await noteAfter(page, () => dropFiles(page, c.files));
      expect(says(c.says, text), `${c.files[0].name}: the page says "${text}"`);
      const {largest} = await page.evaluate(() => window.testCost);
      expect(largest <= c.most, `${c.files[0].name}: a read of ${largest} bytes`);
      expect(same(await storedFiles(page), shipped), `${c.files[0].name} changed the store`);
    }
    // At the sizes the game reads, the files are read and checked as ever.
    const atLimit = [
      {name: 'high sco.txt', text: line, repeat: 11},
      {name: 'help.txt', text: line, repeat: 255},
      {name: 'settings.dat', bytes: Buffer.from([2, 5])},
    ];
    const text = await noteAfter(page, () => dropFiles(page, atLimit));
    expect(/^Loaded high sco\.txt, help\.txt, settings\.dat;/.test(text),
           `the files at the game's sizes: "${text}"`);
    const stored = await storedFiles(page);
    expect(stored['high sco.txt'].length === 2827 && stored['help.txt'].length === 65535 &&
           same(stored['settings.dat'], [2, 5]), 'the files at the game\'s sizes were not stored');
  });

  // Each case: the archive's entries, what the note must say (and never
  // "Failed to fetch"), and a test of what unpacking it cost the page.
  const levels = fs.readFileSync(path.join(desktopData, 'labirint.dat'));
  const deflated = zlib.deflateRawSync(levels);
  const archives = [
    {what: 'an entry stating 16 MB', entries: [entry('labirint.dat', Buffer.alloc(16 << 20))],
     says: 'Nothing was loaded: labirint.dat in a.zip is 16,777,216 bytes long; the game ' +
           'reads at most 400 bytes of it (2 labyrinths of 200 bytes).',
     cost: (c) => c.inflaters === 0},
    {what: 'an entry of 400,000 bytes stating 400',
     entries: [entry('labirint.dat', Buffer.alloc(400000), {size: 400})],
     says: 'Nothing was loaded: labirint.dat in a.zip unpacks to more than 400 bytes, though ' +
           'its archive states 400.',
     cost: (c) => c.inflaters === 1},
    {what: 'an entry of 60 MB stating 1,000',
     entries: [entry('help.txt', Buffer.alloc(60 << 20), {size: 1000})],
     says: 'Nothing was loaded: help.txt in a.zip unpacks to more than 65,535 bytes, though ' +
           'its archive states 1,000.',
     cost: (c) => c.inflaters === 1 && c.inflated < 1 << 20},
    {what: 'an entry packed into more than its file can take',
     entries: [entry('settings.dat', Buffer.from([1, 5]), {packed: Buffer.alloc(4096)})],
     says: /settings\.dat in a\.zip is packed into 4,096 bytes, more than a file of at most 2 /,
     cost: (c) => c.inflaters === 0},
    {what: 'damaged deflated data',
     entries: [entry('labirint.dat', levels, {packed: Buffer.from([0x07, 0x12, 0x34, 0x56])})],
     says: /labirint\.dat in a\.zip is damaged: its packed data cannot be unpacked/,
     cost: () => true},
    {what: 'deflated data cut short',
     entries: [entry('labirint.dat', levels, {packed: deflated.subarray(0, deflated.length - 4)})],
     says: /labirint\.dat in a\.zip is damaged: its packed data cannot be unpacked/,
     cost: () => true},
    {what: 'bytes after the deflated data',
     entries: [entry('labirint.dat', levels,
                     {packed: Buffer.concat([deflated, Buffer.from([1, 2, 3])])})],
     says: /labirint\.dat in a\.zip has bytes after the end of its packed data/,
     cost: () => true},
    {what: 'a stored entry of another length than it states',
     entries: [entry('labirint.dat', levels, {stored: true, size: 200})],
     says: /labirint\.dat in a\.zip is damaged: it is stored in 400 bytes, not the 200/,
     cost: () => true},
    {what: '5,000 entries of one name',
     entries: Array.from({length: 5000}, () => entry('high sco.txt', '500\r\n', {stored: true})),
     says: 'Nothing was loaded: high sco.txt is given 5,000 times.',
     // Its head, end and list, the first entry's header and bytes.
     cost: (c) => c.reads <= 5},
  ];
  await check('an archive\'s entry larger than the game can use is refused before it is ' +
              'unpacked, or as soon as it unpacks past that; damaged or padded deflated data, a ' +
              'wrong length and 5,000 entries of one name each get one sentence', async () => {
    const before = await storedFiles(page);
    for (const c of archives) {
      const bytes = zip(c.entries);
      const text = await noteAfter(page, () => dropFiles(page, [{name: 'a.zip', bytes}]));
      expect(says(c.says, text) && !/fetch/i.test(text), `${c.what}: the page says "${text}"`);
      const cost = await page.evaluate(() => window.testCost);
      expect(c.cost(cost), `${c.what}: unpacking it cost ${JSON.stringify(cost)}`);
      expect(same(await storedFiles(page), before), `${c.what} changed the store`);
    }
    // An archive of the game's files at their sizes is taken.
    const good = zip([entry('labirint.dat', levels),
                      entry('settings.dat', Buffer.from([1, 7]), {stored: true})]);
    const text = await noteAfter(page, () => dropFiles(page, [{name: 'good.zip', bytes: good}]));
    expect(/^Loaded labirint\.dat, settings\.dat;/.test(text), `a good archive: "${text}"`);
    expect(same(await storedFile(page, 'settings.dat'), [1, 7]), 'the good archive was not stored');
  });

  // A folder dropped on the page, as the browser gives it (an entry that
  // says it is a folder), and a folder's File with nothing to say so.
  const dropped = tempDir('snake-limits-folder-');
  fs.writeFileSync(path.join(dropped, 'labirint.dat'), levels);
  await check('a folder dropped on the page, or picked, is named as a folder, with no script ' +
              'error', async () => {
    const before = await storedFiles(page);
    const cdp = await browser.newCDPSession(page);
    const text = await noteAfter(page, async () => {
      for (const type of ['dragEnter', 'dragOver', 'drop']) {
        await cdp.send('Input.dispatchDragEvent', {
          type, x: 200, y: 200, data: {items: [], files: [dropped], dragOperationsMask: 1}});
      }
    });
    const name = path.basename(dropped);
    expect(text === `Nothing was loaded: ${name} is a folder; load the files in it, or a zip ` +
                    'archive of them.', `the drop: "${text}"`);
    const picked = await noteAfter(page, async () => {
      const {root} = await cdp.send('DOM.getDocument');
      const {nodeId} = await cdp.send('DOM.querySelector', {nodeId: root.nodeId,
                                                            selector: '#file-picker'});
      await cdp.send('DOM.setFileInputFiles', {nodeId, files: [dropped]});
    });
    expect(picked === `Nothing was loaded: ${name} could not be read (a folder, or a file moved ` +
                      'or removed since it was chosen).', `the picker: "${picked}"`);
    expect(same(await storedFiles(page), before), 'the folder changed the store');
  });

  await check('a first visit with 1 KB of storage says that the storage is full, and offers ' +
              'play without keeping', async () => {
    const small = await launch(tempDir('snake-limits-quota-'));
    open.push(small);
    const tab = watch(small.pages()[0] || await small.newPage(), errors);
    const cdp = await small.newCDPSession(tab);
    await cdp.send('Storage.overrideQuotaForOrigin', {origin: new URL(url).origin,
                                                      quotaSize: 1024});
    await tab.goto(url);
    await waitForState(tab, 'refused');
    const text = await tab.locator('#message').innerText();
    expect(/storage for this page is full, or it allows the page too little room/.test(text) &&
           !/private window/i.test(text), `the page says "${text}"`);
    const play = tab.getByRole('button', {name: 'Play without keeping scores and settings'});
    expect(await play.count() === 1, 'no choice to play without keeping');
    await small.close();
  });

  // Two builds of the page on one site (one origin: one store, one lock): the
  // page as built, and a later build whose store has the next version.
  const site = tempDir('snake-limits-site-');
  fs.cpSync(pageDir, path.join(site, 'now'), {recursive: true});
  fs.cpSync(pageDir, path.join(site, 'later'), {recursive: true});
  const module = path.join(site, 'later', 'folder_store.js');
  const code = fs.readFileSync(module, 'utf8');
  const version = /kStoreVersion\s*=\s*(\d+)/.exec(code);
  expect(version, 'folder_store.js names no store version');
  fs.writeFileSync(module, code.replace(version[0], `kStoreVersion = ${Number(version[1]) + 1}`));
  const builds = await serve(site);

  await check('a later build opened while an ended tab keeps the store open: the old tab lets ' +
              'go and says so, the new one plays', async () => {
    const both = await launch(tempDir('snake-limits-builds-'));
    open.push(both);
    const old = watch(both.pages()[0] || await both.newPage(), errors);
    await old.goto(`${builds.url}now/`);
    await exitGame(old, 'handover-exit');
    const later = watch(await both.newPage(), errors);
    await later.goto(`${builds.url}later/`);
    await showsMenu(later, 'handover-later');
    await waitForState(old, 'handed-over');
    const text = await old.locator('#message').innerText();
    expect(/newer version of the game has opened in another tab or window, so this page has /
               .test(text),
           `the old tab says "${text}"`);
    expect(await later.evaluate(() => document.body.dataset.state) === 'playing',
           'the new tab does not play');
    await both.close();
  });

  await check('a later build opened while an older copy without the hand-over holds the store: ' +
              'it says so, and plays once that copy is closed', async () => {
    const both = await launch(tempDir('snake-limits-held-'));
    open.push(both);
    const first = watch(both.pages()[0] || await both.newPage(), errors);
    await first.goto(`${builds.url}now/`);
    await exitGame(first, 'held-exit');
    // A copy that holds the store open and never hands it over.
    const holder = await both.newPage();
    await holder.goto(`${builds.url}now/notices.txt`);
    await holder.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('/snake');
      request.onsuccess = () => {
        window.testHeld = request.result;
        resolve();
      };
      request.onerror = () => reject(new Error('cannot open the store'));
    }));
    await first.close();
    const later = watch(await both.newPage(), errors);
    await later.goto(`${builds.url}later/`);
    await waitForState(later, 'waiting');
    const text = await later.locator('#message').innerText();
    expect(/older copy of this page, open in another tab or window, still holds/.test(text),
           `the new tab says "${text}"`);
    await holder.close();
    await showsMenu(later, 'held-later');
    expect(await later.evaluate(() => document.body.dataset.state) === 'playing',
           'the new tab does not play');
    await both.close();
  });
  builds.server.close();

  await checkNoPageErrors(check, errors);
} finally {  for (const browser of open) await browser.close().catch(() => {});
  server.close();
}
finish();
