// The game's page in Debian's Chromium, served from 127.0.0.1: every frame
// the page shows after a key is compared with the frame the headless backend
// draws for the same keys and seed (web_frames), the one that waits for the
// next key pixel for pixel, those before it (a game's ticks) by their hashes. Visits: a first one
// on fresh storage, a reload, a browser restart with a whole game, a failure,
// Esc in the menu, a second tab, the fit to the window, the keys kept from the
// browser, and browsers that lack what the page needs.
//
// Environment: SNAKE_WEB_PAGE (the built page's folder), SNAKE_WEB_FRAMES (the
// web_frames program), SNAKE_DATA (the shipped data files), WEB_OUT (a folder
// for the frames and a failure's pictures). Ends with "N passed, N failed".
import fs from 'node:fs';
import path from 'node:path';

import {dropServiceWorker, expectFrame, frameRgba, launch, makeFrames, pageKey,
        pageShippedData, pictureHash, recordFrames, serve, storedFile, tempDir,
        kWaitMs} from './lib.mjs';

const pageDir = path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web');
const framesTool = process.env.SNAKE_WEB_FRAMES || 'build/tests/web/web_frames';
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-web-out-'));
const dataDir = pageShippedData(process.env.SNAKE_DATA || 'data', path.join(outDir, 'shipped'));
const seed = 20240611;

// The visits' keys. Each key is pressed once the page shows the frame before
// it, as the frame maker gives each key only once the program waits.
const sessions = [
  // 0, first visit: the menu's Up and Down, Settings, speed 9 saved with Esc.
  {keys: ['down', 'down', 'up', 'enter', 'down', 'enter', '9', 'esc']},
  // 1, after a reload: the speed is still 9; labyrinth 2 saved.
  {keys: ['down', 'enter', 'enter', '2', 'esc']},
  // 2, after a browser restart: labyrinth 2 and speed 9 are still there;
  // labyrinth 1 again, a game down into a wall, Enter after "Game Over", the
  // high-score screen, the help screen, Exit.
  {
    keys: ['down', 'enter', 'enter', '1', 'esc', 'enter', 'down', 'enter', 'down', 'down',
           'enter', 'esc', 'down', 'down', 'down', 'enter', 'esc', 'down', 'down', 'down', 'down',
           'enter'],
  },
  // 3, a settings file naming labyrinth 0, which no labirint.dat holds.
  {puts: {'settings.dat': '0009'}, keys: ['enter']},
  // 4, Esc in the main menu.
  {keys: ['esc']},
  // 5, a menu to look at: Down and Up.
  {keys: ['down', 'up']},
];

let passed = 0;
let failed = 0;
async function check(name, body) {
  try {
    await body();
    passed++;
    console.log(`ok - ${name}`);
  } catch (error) {
    failed++;
    console.log(`FAIL - ${name}: ${error.message}`);
  }
}

function expect(condition, what) {
  if (!condition) throw new Error(what);
}

const frames = makeFrames(framesTool, dataDir, path.join(outDir, 'frames'), seed, sessions);
const palette = new Uint8Array(fs.readFileSync(path.join(frames, 'palette.rgba')));
const frameFile = (session, step) => path.join(frames, `${session}-${step}.frame`);
const endOf = (session) => {
  const file = path.join(frames, `${session}.end`);
  if (!fs.existsSync(file)) return null;
  const text = fs.readFileSync(file, 'latin1');
  const cut = text.indexOf('\n');
  return {status: Number(text.slice(0, cut)), console: text.slice(cut + 1)};
};

const pageErrors = [];
function watch(page) {
  page.on('pageerror', (error) => pageErrors.push(`${page.url()}: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') pageErrors.push(`${page.url()}: ${message.text()}`);
  });
  return page;
}

function stateOf(page) {
  return page.evaluate(() => document.body.dataset.state);
}

async function waitForState(page, state) {
  await page.waitForFunction((want) => document.body.dataset.state === want, state,
                             {timeout: kWaitMs});
}

// The hashes of the frames the page must show after key `step` of session
// `s`: those shown before the next wait for a key (a game's ticks), then the
// one of that wait; a frame equal to the one before it is not shown anew.
function framesAfterKey(s, step) {
  const ticks = [];
  for (let k = 1; fs.existsSync(path.join(frames, `${s}-${step}-t${k}.frame`)); k++) {
    ticks.push(path.join(frames, `${s}-${step}-t${k}.frame`));
  }
  ticks.push(frameFile(s, step));
  return distinct(ticks.map((file) => pictureHash(frameRgba(fs.readFileSync(file), palette))));
}

function distinct(hashes) {
  return hashes.filter((hash, i) => i === 0 || hash !== hashes[i - 1]);
}

// Plays session `s` on `page` from its first frame: each key, then every
// frame up to the next wait for a key, the last pixel for pixel; at the
// session's end, the page's end message.
async function play(page, s) {
  const end = endOf(s);
  await expectFrame(page, frameFile(s, 0), palette, path.join(outDir, `${s}-0`));
  const keys = sessions[s].keys;
  for (let i = 0; i < keys.length; i++) {
    await page.evaluate(() => { window.testFrames = []; });
    await page.keyboard.press(pageKey(keys[i]));
    if (end && i === keys.length - 1) {
      await waitForState(page, 'ended');
      return end;
    }
    await expectFrame(page, frameFile(s, i + 1), palette, path.join(outDir, `${s}-${i + 1}`));
    const shown = distinct(await page.evaluate(() => window.testFrames));
    const want = framesAfterKey(s, i + 1);
    expect(JSON.stringify(shown) === JSON.stringify(want),
           `after key ${i + 1} (${keys[i]}) of visit ${s} the page showed ${shown.length} ` +
           `frames, ${shown.filter((h, k) => h !== want[k]).length} of them not the ` +
           `${want.length} expected`);
  }
  return end;
}

const {server, url} = await serve(pageDir);
const address = `${url}?seed=${seed}`;
const profile = tempDir('snake-web-profile-');
async function start() {
  const started = await launch(profile);
  await started.addInitScript(recordFrames);
  return started;
}
let browser = await start();
let page = watch(browser.pages()[0] || await browser.newPage());

try {
  await check('first visit: the main menu, Up and Down, the settings saved with Esc and in ' +
              'IndexedDB by the time the menu is back', async () => {
    await page.goto(address);
    await play(page, 0);
    const stored = await storedFile(page, 'settings.dat');
    expect(JSON.stringify(stored) === '[1,9]', `IndexedDB holds settings.dat ${stored}`);
  });

  await check('after a reload the saved settings are shown', async () => {
    await page.reload();
    await play(page, 1);
  });

  await check('after a browser restart: settings kept, a game to "Game Over" and Enter, ' +
              'the high-score and help screens, Exit', async () => {
    await browser.close();
    browser = await start();
    page = watch(browser.pages()[0] || await browser.newPage());
    await page.goto(address);
    const end = await play(page, 2);
    expect(end && end.status === 0, 'the frame maker did not see Exit end the program');
    // The score table's rewrite is stored whole, its scratch file gone.
    const table = Array.from(fs.readFileSync(path.join(frames, 'folder', 'high sco.txt')));
    const stored = await storedFile(page, 'high sco.txt');
    expect(JSON.stringify(stored) === JSON.stringify(table),
           'IndexedDB holds another score table than the game wrote');
    expect(await storedFile(page, 'temp.txt') === null, 'IndexedDB still holds temp.txt');
  });

  await check('Exit: the page says the game has ended and offers to start it again', async () => {
    expect(await stateOf(page) === 'ended', 'the page does not say that the game ended');
    const text = await page.locator('#message').innerText();
    expect(text.includes('The game has ended.'), `the message is "${text}"`);
    expect(await page.locator('#screen').isHidden(), 'the canvas is still shown');
    await page.getByRole('button', {name: 'Play again'}).click();
    await waitForState(page, 'playing');
    await expectFrame(page, frameFile(0, 0), palette, path.join(outDir, 'again'));
  });

  await check('a runtime failure shows its "Runtime error" text on the page', async () => {
    // The stored settings file is changed as a player's tools could.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/snake');
      open.onerror = () => reject(new Error('cannot open the stored folder'));
      open.onsuccess = () => {
        const db = open.result;
        const store = db.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
        const put = store.put({timestamp: new Date(), mode: 0o100666,
                               contents: new Uint8Array([0, 9])}, '/snake/settings.dat');
        put.onsuccess = () => resolve();
        put.onerror = () => reject(new Error('cannot change settings.dat'));
      };
    }));
    await page.reload();
    const end = await play(page, 3);
    expect(end && end.status !== 0, 'the frame maker saw no failure');
    const shown = await page.locator('#console').innerText();
    expect(shown.trim() === end.console.trim(), `the page shows "${shown}", not "${end.console}"`);
    expect(/^Runtime error \d{3} at \w+\.$/.test(shown.trim()), `"${shown}" is no failure report`);
    expect((await page.locator('#message').innerText()).includes('The game has ended.'),
           'no end message');
  });

  await check('Esc in the main menu ends the game', async () => {
    await page.reload();
    const end = await play(page, 4);
    expect(end && end.status === 0, 'the frame maker did not see Esc end the program');
    expect(await page.locator('#console').isHidden(), 'a console text is shown');
  });

  let second = null;
  await check('a second tab says the game is open elsewhere, and plays once that one closes',
              async () => {
    await page.reload();
    await expectFrame(page, frameFile(5, 0), palette, path.join(outDir, 'first-tab'));
    second = watch(await browser.newPage());
    await second.goto(address);
    await waitForState(second, 'busy');
    const text = await second.locator('#message').innerText();
    expect(text.includes('already open in another tab'), `the message is "${text}"`);
    expect(await second.locator('#screen').isHidden(), 'the second tab shows a canvas');
    await page.close();
    page = second;
    await waitForState(page, 'playing');
    await expectFrame(page, frameFile(5, 0), palette, path.join(outDir, 'second-tab'));
  });

  await check('only the changed rows are put on the canvas', async () => {
    await page.evaluate(() => {
      window.testPuts = [];
      const ctx = document.getElementById('screen').getContext('2d');
      const put = ctx.putImageData.bind(ctx);
      ctx.putImageData = (image, dx, dy, x, y, w, h) => {
        window.testPuts.push([y, h]);
        put(image, dx, dy, x, y, w, h);
      };
    });
    await play(page, 5);
    const puts = await page.evaluate(() => window.testPuts);
    const rows = puts.reduce((sum, [, h]) => sum + h, 0);
    expect(puts.length > 0, 'nothing was put on the canvas');
    expect(rows < 200, `${rows} rows were put for two highlight moves`);
  });

  await check('the game\'s keys neither scroll the page nor reach the browser\'s shortcuts',
              async () => {
    await page.evaluate(() => {
      window.testKeys = [];
      window.addEventListener('keydown', (e) => window.testKeys.push([e.key, e.defaultPrevented]));
    });
    for (const key of ['ArrowDown', 'ArrowUp', 'Space', 'PageDown', 'End', 'Tab', 'Backspace',
                       'Slash', 'Quote', 'F1']) {
      await page.keyboard.press(key);
    }
    // Keys with Ctrl, Alt or Meta stay the browser's (reload, back, close).
    await page.evaluate(() => {
      for (const init of [{key: 'r', code: 'KeyR', ctrlKey: true},
                          {key: 'ArrowLeft', code: 'ArrowLeft', altKey: true},
                          {key: 'w', code: 'KeyW', metaKey: true}]) {
        window.dispatchEvent(new KeyboardEvent('keydown', {...init, cancelable: true}));
      }
    });
    const seen = await page.evaluate(() => window.testKeys);
    const want = [['ArrowDown', true], ['ArrowUp', true], [' ', true], ['PageDown', true],
                  ['End', true], ['Tab', true], ['Backspace', true], ['/', true], ["'", true],
                  ['F1', false], ['r', false], ['ArrowLeft', false], ['w', false]];
    expect(JSON.stringify(seen) === JSON.stringify(want), `keys and their claims: ${
                                                              JSON.stringify(seen)}`);
    expect(await page.evaluate(() => window.scrollY === 0 && window.scrollX === 0),
           'the page scrolled');
    // Down then Up, and keys the menu ignores: the menu is as it started.
    await expectFrame(page, frameFile(5, 0), palette, path.join(outDir, 'after-keys'));
  });

  await check('the picture: the largest whole-number scale that fits, crisp, centred, ' +
              're-fitted on resize', async () => {
    const sizes = [[1400, 1000, 2], [700, 500, 1], [2000, 1500, 3], [1279, 959, 1],
                   [1280, 960, 2], [600, 400, 1]];
    for (const [width, height, scale] of sizes) {
      await page.setViewportSize({width, height});
      await page.waitForFunction(([w, s]) => {
        return document.getElementById('screen').getBoundingClientRect().width === 640 * s;
      }, [width, scale], {timeout: kWaitMs}).catch(() => {});
      const box = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const r = canvas.getBoundingClientRect();
        return {x: r.x, y: r.y, w: r.width, h: r.height, pixels: [canvas.width, canvas.height],
                rendering: getComputedStyle(canvas).imageRendering};
      });
      const at = `${width} x ${height}`;
      expect(box.w === 640 * scale && box.h === 480 * scale,
             `${at}: shown ${box.w} x ${box.h}, not at scale ${scale}`);
      expect(Math.abs(box.x - (width - box.w) / 2) <= 0.5 &&
                 Math.abs(box.y - (height - box.h) / 2) <= 0.5,
             `${at}: not centred (${box.x}, ${box.y})`);
      expect(box.pixels[0] === 640 && box.pixels[1] === 480, `${at}: canvas of ${box.pixels}`);
      expect(box.rendering === 'pixelated', `${at}: image-rendering ${box.rendering}`);
    }
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(background === 'rgb(0, 0, 0)', `the page around the picture is ${background}`);
  });

  await check('a browser without WebAssembly or IndexedDB is told so in plain words', async () => {
    const cases = [['WebAssembly', () => { delete window.WebAssembly; }],
                   ['IndexedDB', () => {
                     Object.defineProperty(window, 'indexedDB', {get: () => undefined});
                   }]];
    for (const [lacking, remove] of cases) {
      const lame = watch(await browser.newPage());
      await lame.addInitScript(remove);
      await lame.goto(address);
      await waitForState(lame, 'unsupported');
      const text = await lame.locator('#message').innerText();
      expect(text.includes(lacking), `without ${lacking} the page says "${text}"`);
      await lame.close();
    }
  });

  await check('a page whose program cannot be loaded says so', async () => {
    // Not from the service worker's cache, which the routes do not reach.
    await dropServiceWorker(page);
    const broken = await browser.newPage();  // its failed load is the point, not a page error
    await broken.route('**/snake.wasm', (route) => route.abort());
    await broken.goto(address);
    await waitForState(broken, 'failed');
    const text = await broken.locator('#message').innerText();
    expect(text.includes('fault in its program or its files'), `the page says "${text}"`);
    await broken.close();
  });

  await check('a page whose canvas cannot draw says "Graphics hardware not detected", and Enter ' +
              'ends the game', async () => {
    await page.close();  // the tab that plays
    const blind = watch(await browser.newPage());
    await blind.addInitScript(() => {
      HTMLCanvasElement.prototype.getContext = () => null;
    });
    await blind.goto(address);
    await blind.waitForFunction(() => !document.getElementById('console').hidden, null,
                                {timeout: kWaitMs});
    const shown = await blind.locator('#console').innerText();
    expect(shown === 'Graphics hardware not detected', `the page shows "${shown}"`);
    await blind.keyboard.press('Enter');
    await waitForState(blind, 'ended');
    await blind.close();
  });

  await check('no page error', async () => {
    expect(pageErrors.length === 0, pageErrors.join('; '));
  });
} finally {
  await browser.close().catch(() => {});
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}

console.log(`${passed} passed, ${failed} failed`);
process.exitCode = failed === 0 ? 0 : 1;
