// The game's page in Debian's Chromium, served from 127.0.0.1: every frame
// the page shows after a key is compared with the frame the headless backend
// draws for the same keys and seed (web_frames), the one that waits for the
// next key pixel for pixel, those before it (a game's ticks) by their hashes. Visits: a first one
// on fresh storage, a reload, a browser restart with a whole game, a failure,
// Esc in the menu, a second tab, a game whose ticks run late, the fit to the
// window, the keys kept from the browser, and browsers that lack what the page
// needs.
//
// Environment: SNAKE_WEB_PAGE (the built page's folder), SNAKE_WEB_FRAMES (the
// web_frames program), SNAKE_DATA (the shipped data files), WEB_OUT (a folder
// for the frames and a failure's pictures). Ends with "N passed, N failed".
import fs from 'node:fs';
import path from 'node:path';

import {checkNoPageErrors, checks, dropServiceWorker, expect, expectFrame, frameRgba, framesIn,
        kWaitMs, launch, makeFrames, pageKey, pageShippedData, pictureHash, playSession,
        putStoredFile, recordFrames, serve, storedFile, tempDir, waitForState,
        watch as watchErrors} from './lib.mjs';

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
  // 6, labyrinth 1 at speed 9 again: a game down into a wall, and Enter after
  // "Game Over" back to the menu.
  {puts: {'settings.dat': '0109'}, keys: ['enter', 'down', 'enter']},
];

const {check, finish} = checks();

const frames = makeFrames(framesTool, dataDir, path.join(outDir, 'frames'), seed, sessions);
const played = framesIn(frames);
const palette = played.palette;
const frameFile = played.file;

const pageErrors = [];
const watch = (page) => watchErrors(page, pageErrors);

function stateOf(page) {
  return page.evaluate(() => document.body.dataset.state);
}

// Plays session `s` on `page` with the keyboard.
function play(page, s) {
  const keys = sessions[s].keys;
  return playSession(page, played, s, keys, (i) => page.keyboard.press(pageKey(keys[i])),
                     path.join(outDir, String(s)));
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
    await putStoredFile(page, 'settings.dat', [0, 9]);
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
                       'Slash', "'", 'F1']) {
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

  await check('a tick that runs past its delay still shows its frame before the next tick',
              async () => {
    await putStoredFile(page, 'settings.dat', [1, 9]);
    await page.reload();
    await expectFrame(page, frameFile(6, 0), palette, path.join(outDir, 'late-0'));
    // Each put now takes longer than a tick at speed 9 lasts (10 ms), as on a
    // loaded machine or a slow phone: no tick's delay is left to sleep in.
    await page.evaluate(() => {
      const ctx = document.getElementById('screen').getContext('2d');
      const put = ctx.putImageData.bind(ctx);
      ctx.putImageData = (...args) => {
        put(...args);
        for (const end = performance.now() + 12; performance.now() < end;) {}
      };
    });
    await play(page, 6);
  });

  await check('the picture: the largest 4:3 area under the toolbar, crisp, centred, ' +
              're-fitted on resize', async () => {
    // Window sizes and the picture's width there: the largest 4:3 area of
    // whole pixels in the window less the toolbar's 48 px on top. Between
    // whole scales the view shows the picture, worked out at the area's
    // device pixels, on strips that cover the area, each canvas pixel on one
    // device pixel; at a whole scale the canvas shows it with square pixels.
    const sizes = [[1400, 1000, 1268], [700, 500, 600], [2000, 1500, 1936], [1279, 959, 1212],
                   [1280, 960, 1216], [600, 400, 468], [1280, 1008, 1280], [640, 528, 640]];
    for (const [width, height, shownWidth] of sizes) {
      await page.setViewportSize({width, height});
      await page.waitForFunction((w) => {
        return document.getElementById('screen').getBoundingClientRect().width === w;
      }, shownWidth, {timeout: kWaitMs}).catch(() => {});
      const box = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const view = document.getElementById('screen-view');
        const r = canvas.getBoundingClientRect();
        const v = view.getBoundingClientRect();
        return {x: r.x, y: r.y, w: r.width, h: r.height, pixels: [canvas.width, canvas.height],
                rendering: getComputedStyle(canvas).imageRendering,
                opacity: getComputedStyle(canvas).opacity, viewShown: !view.hidden,
                view: [v.x, v.y, v.width, v.height], multiple: Number(view.dataset.multiple),
                ratio: window.devicePixelRatio,
                strips: [...view.children].map((strip) => {
                  const b = strip.getBoundingClientRect();
                  return [b.x, b.y, b.width, b.height, strip.width, strip.height];
                }),
                scrolls: document.documentElement.scrollWidth > window.innerWidth ||
                         document.documentElement.scrollHeight > window.innerHeight};
      });
      const at = `${width} x ${height}`;
      const shownHeight = shownWidth * 3 / 4;
      expect(box.w === shownWidth && box.h === shownHeight,
             `${at}: shown ${box.w} x ${box.h}, not ${shownWidth} x ${shownHeight}`);
      expect(Math.abs(box.x - (width - box.w) / 2) <= 0.5 &&
                 Math.abs(box.y - 48 - (height - 48 - box.h) / 2) <= 0.5,
             `${at}: not centred under the toolbar (${box.x}, ${box.y})`);
      expect(box.pixels[0] === 640 && box.pixels[1] === 480, `${at}: canvas of ${box.pixels}`);
      expect(!box.scrolls, `${at}: the page is larger than the window`);
      if (shownWidth % 640 === 0) {
        expect(box.rendering === 'pixelated' && box.opacity === '1' && !box.viewShown,
               `${at}: a whole scale shown by the canvas with ${box.rendering} at opacity ` +
               `${box.opacity}, the view ${box.viewShown ? 'shown' : 'hidden'}`);
      } else {
        const multiple = Math.ceil(shownWidth / 640);
        expect(box.viewShown && box.opacity === '0',
               `${at}: the view is ${box.viewShown ? 'shown' : 'hidden'}, the canvas at ` +
               `opacity ${box.opacity}`);
        expect(JSON.stringify(box.view) === JSON.stringify([box.x, box.y, box.w, box.h]),
               `${at}: the view stands at ${box.view}, the canvas at ${[box.x, box.y, box.w, box.h]}`);
        expect(box.multiple === multiple, `${at}: the view enlarges ${box.multiple} times, ` +
                                          `not ${multiple}`);
        // The strips, top to bottom with no row between them or twice, each
        // at whole device pixels, as many canvas pixels as device pixels;
        // together they cover the area.
        const device = (v) => Math.abs(v * box.ratio - Math.round(v * box.ratio)) < 1e-6;
        let below = box.strips.length ? box.strips[0][1] : box.y;
        for (const [x, y, w, h, columns, rows] of box.strips) {
          expect(y === below && device(x) && device(y) && device(w) && device(h) &&
                     w * box.ratio === columns && h * box.ratio === rows,
                 `${at}: a strip of ${columns} x ${rows} pixels at ${[x, y, w, h]}, the one ` +
                 `before it ending at ${below}`);
          below = y + h;
        }
        // The area at the device pixels a screenshot shows it at.
        const [x, y] = [box.x, box.y].map((v) => Math.round(v * box.ratio) / box.ratio);
        expect(box.strips.length > 1 && box.strips[0][1] <= y && below >= y + box.h &&
                   box.strips.every(([left, , w]) => left <= x && left + w >= x + box.w),
               `${at}: ${box.strips.length} strips from ${box.strips[0]?.[1]} to ${below}, ` +
               `the area at ${x}, ${y}`);
      }
    }
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(background === 'rgb(0, 0, 0)', `the page around the picture is ${background}`);
  });

  await check('a browser without WebAssembly or IndexedDB is told so in plain words; without ' +
              'IndexedDB the game plays with nothing kept', async () => {
    const cases = [['WebAssembly', 'unsupported', () => { delete window.WebAssembly; }],
                   ['IndexedDB', 'refused', () => {
                     Object.defineProperty(window, 'indexedDB', {get: () => undefined});
                   }]];
    for (const [lacking, state, remove] of cases) {
      const lame = watch(await browser.newPage());
      await lame.addInitScript(remove);
      await lame.goto(address);
      await waitForState(lame, state);
      const text = await lame.locator('#message').innerText();
      expect(text.includes(lacking), `without ${lacking} the page says "${text}"`);
      if (state === 'refused') {
        await lame.getByRole('button', {name: 'Play without keeping scores and settings'}).click();
        await expectFrame(lame, frameFile(0, 0), palette, path.join(outDir, 'no-idb'));
        const notice = await lame.locator('#unkept').innerText();
        expect(/^Nothing is kept/.test(notice), `the notice says "${notice}"`);
      }
      await lame.close();
    }
  });

  await check('a page whose program cannot be loaded says so', async () => {
    // Not from the service worker, which the routes do not reach: its cache
    // is dropped, and the page sees no service workers, so that no worker
    // of a first visit fetches the program for it.
    await dropServiceWorker(page);
    const broken = await browser.newPage();  // its failed load is the point, not a page error
    await broken.addInitScript(() => {
      Object.defineProperty(Navigator.prototype, 'serviceWorker', {get: () => undefined});
    });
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

  await check('after a crash (the browser killed) the score table is kept and shown', async () => {
    // The browser's processes, found by the profile they run on, end at once.
    for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
      let args = [];
      try {
        args = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
      } catch {
        continue;
      }
      if (args.some((arg) => arg === profile || arg === `--user-data-dir=${profile}`)) {
        try {
          process.kill(Number(pid), 'SIGKILL');
        } catch {
          // ended already
        }
      }
    }
    await browser.close().catch(() => {});
    browser = await start();
    page = watch(browser.pages()[0] || await browser.newPage());
    await page.goto(address);
    // The menu's High score: the screen the game showed before the crash.
    await expectFrame(page, frameFile(2, 0), palette, path.join(outDir, 'crash-menu'));
    for (const key of ['ArrowDown', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
    await expectFrame(page, frameFile(2, 11), palette, path.join(outDir, 'crash-table'));
    const table = Array.from(fs.readFileSync(path.join(frames, 'folder', 'high sco.txt')));
    expect(JSON.stringify(await storedFile(page, 'high sco.txt')) === JSON.stringify(table),
           'IndexedDB holds another score table than the game wrote');
  });

  await checkNoPageErrors(check, pageErrors);
} finally {
  await browser.close().catch(() => {});
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}

finish();
