// Slow saves on the page, in Debian's Chromium. A score save whose IndexedDB
// commit is held back until the game's timer has fired, with Enter typed
// ahead during the game: the menu after it still reaches the canvas with no
// key. A score merge that yields in the middle of a table over 16 MB (the
// yield held until the test lets it go) while Load files brings a table: the
// load waits for the game to close its files, then the loaded table is the
// one kept, in the folder and in the store; and a load while the high-score
// screen has the table open waits for Esc.
//
// Environment: as browser_test.mjs. Ends with "N passed, N failed".
import fs from 'node:fs';
import path from 'node:path';

import {checkNoPageErrors, checks, expect, expectFrame, kWaitMs, launch, makeFrames,
        pageShippedData, putStoredFile, serve, storedFile, tempDir, watch} from './lib.mjs';

const pageDir = path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web');
const framesTool = process.env.SNAKE_WEB_FRAMES || 'build/tests/web/web_frames';
const desktopData = path.resolve(process.env.SNAKE_DATA || 'data');
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-web-out-'), 'slow-saves');
const seed = 20240611;
const pageData = pageShippedData(desktopData, path.join(outDir, 'shipped'));

// A game steered down into a wall of the shipped labyrinth: the board after
// Enter, 13 ticks that each take in one key, the crash, Enter, the menu.
const frames = makeFrames(framesTool, pageData, path.join(outDir, 'frames'), seed,
                          [{keys: ['enter', 'down', 'enter']}]);
const palette = new Uint8Array(fs.readFileSync(path.join(frames, 'palette.rgba')));
const frame = (step) => path.join(frames, `0-${step}.frame`);
const kTicksBeforeCrash = 13;
const kTypeAhead = 15;
// The table that Load files brings while the merge yields.
const kLoaded = Buffer.from('700\r\n600\r\n500\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n');

const {check, finish} = checks();
const errors = [];

// In every page before its scripts. Timers are followed: testTimers holds
// those armed and not yet fired or cleared. While testHoldCommits is set, a
// read-write transaction's completion reaches the page only once every timer
// under a second that was armed when it completed has fired (the game's tick
// timer among them): testCommits counts the commits held. testTimersOutwaited
// counts those whose last short timer armed before the transaction began (the
// game's, re-armed at the end of its last tick) had fired by then: held back
// until it fired, or fired before the transaction began, while a slow machine
// was still drawing the game's end. Either way the game's timer fired while
// the game was not sleeping on it. While testHoldYields is set, the game's
// yields (a message of 0 on its channel) are held in testYields until released.
function slowStore() {
  const setTimer = window.setTimeout;
  const clearTimer = window.clearTimeout;
  const timers = new Map();
  window.testTimers = timers;
  // The last timer under a second armed, and those of them that fired.
  let lastShort = 0;
  const firedShort = new Set();
  window.setTimeout = (callback, ms, ...args) => {
    const id = setTimer(() => {
      timers.delete(id);
      if ((ms || 0) < 1000) firedShort.add(id);
      if (typeof callback === 'function') callback(...args);
    }, ms);
    timers.set(id, ms || 0);
    if ((ms || 0) < 1000) lastShort = id;
    return id;
  };
  window.clearTimeout = (id) => {
    timers.delete(id);
    clearTimer(id);
  };
  window.testCommits = 0;
  window.testTimersOutwaited = 0;
  const complete = Object.getOwnPropertyDescriptor(IDBTransaction.prototype, 'oncomplete');
  Object.defineProperty(IDBTransaction.prototype, 'oncomplete', {
    configurable: true,
    get() {
      return complete.get.call(this);
    },
    set(handler) {
      if (typeof handler !== 'function') {
        complete.set.call(this, handler);
        return;
      }
      const armedBefore = lastShort;
      complete.set.call(this, function (event) {
        if (!window.testHoldCommits || this.mode !== 'readwrite') {
          handler.call(this, event);
          return;
        }
        window.testCommits++;
        const waitFor = [...timers].filter(([, ms]) => ms < 1000).map(([id]) => id);
        const release = () => {
          if (waitFor.some((id) => timers.has(id))) {
            setTimer(release, 1);
            return;
          }
          if (firedShort.has(armedBefore)) window.testTimersOutwaited++;
          handler.call(this, event);
        };
        release();
      });
    },
  });
  window.testYields = [];
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (message, ...rest) {
    if (window.testHoldYields && message === 0) {
      window.testYields.push(() => post.call(this, message, ...rest));
      return;
    }
    post.call(this, message, ...rest);
  };
  window.testReleaseYields = () => {
    window.testHoldYields = false;
    for (const yieldNow of window.testYields.splice(0)) yieldNow();
  };
}

// In the page: `keys` typed in one go, before the game takes in any.
function typeAll(keys) {
  for (const key of keys) {
    window.dispatchEvent(new KeyboardEvent('keydown', {key, code: key, bubbles: true}));
    window.dispatchEvent(new KeyboardEvent('keyup', {key, code: key, bubbles: true}));
  }
}

// In the page: the stored high-score table becomes `lines`, the second of
// them followed by `padding` spaces (a table of that size, as an old page's
// Load files took in; its first line, which the board shows, stays short).
function storeBigTable({lines, padding}) {
  const encoder = new TextEncoder();
  const head = encoder.encode(`${lines.slice(0, 2).join('\r\n')}`);
  const tail = encoder.encode(`\r\n${lines.slice(2).join('\r\n')}\r\n`);
  const bytes = new Uint8Array(head.length + padding + tail.length);
  bytes.set(head, 0);
  bytes.fill(32, head.length, head.length + padding);
  bytes.set(tail, head.length + padding);
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/snake');
    open.onerror = () => reject(new Error('cannot open the stored folder'));
    open.onsuccess = () => {
      const transaction = open.result.transaction('FILE_DATA', 'readwrite');
      transaction.objectStore('FILE_DATA').put(
          {timestamp: new Date(), mode: 0o100666, contents: bytes}, '/snake/high sco.txt');
      transaction.oncomplete = () => {
        open.result.close();
        resolve(bytes.length);
      };
      transaction.onabort = () => reject(new Error('cannot store the table'));
    };
  });
}

const note = (page) => page.locator('#page-note').innerText();

async function waitForNote(page, pattern) {
  try {
    await page.waitForFunction((source) => new RegExp(source).test(
        document.getElementById('page-note').textContent), pattern.source, {timeout: kWaitMs});
  } catch (error) {
    throw new Error(`the page's note is "${await note(page)}", not ${pattern}`);
  }
}

const {server, url} = await serve(pageDir);
const profile = tempDir('snake-web-slow-profile-');
const browser = await launch(profile);
await browser.addInitScript(slowStore);
const page = watch(browser.pages()[0] || await browser.newPage(), errors);

try {
  await check('Enter typed ahead and a score save whose commit outlasts the game\'s tick timer: ' +
              'the menu reaches the canvas with no key after it', async () => {
    await page.goto(`${url}?seed=${seed}`);
    await expectFrame(page, frame(0), palette, path.join(outDir, 'menu'));
    await page.keyboard.press('Enter');
    await expectFrame(page, frame(1), palette, path.join(outDir, 'board'));
    await page.evaluate(() => { window.testHoldCommits = true; });
    // Down, a key for each tick before the crash, and Enter for the game over.
    const keys = Array(1 + kTicksBeforeCrash).fill('ArrowDown');
    keys.push('Enter');
    expect(keys.length <= kTypeAhead, 'more keys than the type-ahead holds');
    await page.evaluate(typeAll, keys);
    await expectFrame(page, frame(3), palette, path.join(outDir, 'menu-after-save'));
    const held = await page.evaluate(() => [window.testCommits, window.testTimersOutwaited]);
    expect(held[0] > 0, 'no commit of the save was held back');
    expect(held[1] > 0, 'the game\'s timer armed before the save began had not fired when its ' +
           'commit reached the page');
    await page.evaluate(() => { window.testHoldCommits = false; });
  });

  await check('Load files while a score merge yields in the middle of a 20 MB table: the load ' +
              'waits for the game to close its files, then its table is the one kept', async () => {
    const size = await page.evaluate(storeBigTable,
                                     {lines: ['90', '72', '63', '54', '45', '36', '27', '18', '9', '0', ''],
                                      padding: 20 * 1024 * 1024});
    expect(size > 16 * 1024 * 1024, `the table is only ${size} bytes`);
    await page.reload();
    await expectFrame(page, frame(0), palette, path.join(outDir, 'menu-big'));
    await page.keyboard.press('Enter');
    await expectFrame(page, frame(1), palette, path.join(outDir, 'board-big'));
    await page.keyboard.press('ArrowDown');
    await expectFrame(page, frame(2), palette, path.join(outDir, 'game-over-big'));
    // Enter at "Game Over": the merge reads the table and yields within it.
    await page.evaluate(() => { window.testHoldYields = true; });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.testYields.length > 0, null, {timeout: kWaitMs});
    await page.setInputFiles('#file-picker', {name: 'high sco.txt', mimeType: 'text/plain',
                                              buffer: kLoaded});
    await waitForNote(page, /^(Loaded|The files are loaded once the game has closed)/);
    const waiting = await note(page);
    await page.evaluate(() => window.testReleaseYields());
    expect(/high sco\.txt/.test(waiting) && !waiting.startsWith('Loaded'),
           `while the merge had the table open the page said "${waiting}"`);
    await waitForNote(page, /^Loaded high sco\.txt/);
    await expectFrame(page, frame(3), palette, path.join(outDir, 'menu-after-merge'));
    const stored = await storedFile(page, 'high sco.txt');
    expect(stored && Buffer.from(stored).equals(kLoaded),
           `the stored table is ${stored ? `${stored.length} bytes` : 'missing'}, not the one loaded`);
    await page.reload();
    const stillStored = await storedFile(page, 'high sco.txt');
    expect(Buffer.from(stillStored).equals(kLoaded), 'after a reload the table is not the loaded one');
  });

  await check('Load files while the high-score screen shows the table: the load waits, naming ' +
              'it, until Esc closes it; then the new table is stored', async () => {
    const shown = makeFrames(framesTool, pageData, path.join(outDir, 'table-frames'), seed,
                             [{keys: ['down', 'down', 'enter', 'esc'],
                               puts: {'high sco.txt': kLoaded.toString('hex')}}]);
    const shownFrame = (step) => path.join(shown, `0-${step}.frame`);
    await putStoredFile(page, 'high sco.txt', kLoaded);
    await page.reload();
    await expectFrame(page, shownFrame(0), palette, path.join(outDir, 'menu-table'));
    for (const key of ['ArrowDown', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
    await expectFrame(page, shownFrame(3), palette, path.join(outDir, 'table'));
    const next = Buffer.from('650\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n');
    await page.setInputFiles('#file-picker', {name: 'high sco.txt', mimeType: 'text/plain',
                                              buffer: next});
    await waitForNote(page, /^(Loaded|The files are loaded once the game has closed)/);
    const waiting = await note(page);
    expect(waiting === 'The files are loaded once the game has closed high sco.txt.',
           `while the screen showed the table the page said "${waiting}"`);
    expect(Buffer.from(await storedFile(page, 'high sco.txt')).equals(kLoaded),
           'the table was replaced while the screen had it open');
    await page.keyboard.press('Escape');
    await waitForNote(page, /^Loaded high sco\.txt/);
    await expectFrame(page, shownFrame(4), palette, path.join(outDir, 'menu-after-table'));
    expect(Buffer.from(await storedFile(page, 'high sco.txt')).equals(next),
           'the table loaded after Esc is not the one stored');
  });

  await checkNoPageErrors(check, errors);
} finally {
  await browser.close().catch(() => {});
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}

finish();
