// The game's page at the window sizes of phones, laptops and desktops, and
// on a touch screen played by touch alone, in Debian's Chromium served from
// 127.0.0.1. At each size: where the picture stands and how large it is, the
// on-screen keys around it (or none without touch), no scrolling, and the
// screenshot of the picture against the canvas's own pixels. By touch: the
// menu, the settings kept over a reload and a game, taps on the keys found by
// role and name and swipes on the picture, every frame compared with the
// frames the headless backend draws for the same keys (web_frames).
//
// Environment: SNAKE_WEB_PAGE (the built page's folder), SNAKE_WEB_FRAMES (the
// web_frames program), SNAKE_DATA (the shipped data files), WEB_OUT (a folder
// for the frames, the screenshots and a failure's pictures); TOUCH_ONLY, when
// set, runs only the checks whose names hold it. Ends with "N passed, N
// failed".
import fs from 'node:fs';
import path from 'node:path';

import {chromium} from 'playwright-core';

import {checkNoPageErrors, checks, chromiumPath, expect, expectFrame, expectShownPicture, framesIn,
        kWaitMs, makeFrames, playSession, recordFrames, serve, storedFile, tempDir,
        watch} from './lib.mjs';

const pageDir = path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web');
const framesTool = process.env.SNAKE_WEB_FRAMES || 'build/tests/web/web_frames';
const dataDir = process.env.SNAKE_DATA || 'data';
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-touch-out-'));
const seed = 20240612;

// The on-screen keys by accessible name, and the key each types (as the
// frame maker names it).
const kButtons = {Up: 'up', Down: 'down', Left: 'left', Right: 'right', Enter: 'enter',
                  Esc: 'esc', Pause: 'p'};
for (let d = 0; d <= 9; d++) kButtons[String(d)] = String(d);
const kTapName = Object.fromEntries(Object.entries(kButtons).map(([name, key]) => [key, name]));

// The visits by touch: each step a tap on a key or a swipe on the picture,
// taken once the page shows the frame before it.
const visits = [
  // 0, at each window size on fresh storage: Start Game by tap (or Enter on
  // the keyboard), the board waiting for the first key.
  [['tap', 'enter']],
  // 1, first visit by touch: Down by swipe and by tap, Up by swipe,
  // Settings, the speed set to 3 and saved with Esc.
  [['swipe', 'down'], ['tap', 'down'], ['swipe', 'up'], ['tap', 'enter'], ['tap', 'down'],
   ['tap', 'enter'], ['tap', '3'], ['tap', 'esc']],
  // 2, after a reload: the settings show speed 3; speed 7 saved, back at
  // "Start Game", a game whose first key, a swipe down, runs the snake into
  // the wall, Enter after "Game Over".
  [['tap', 'down'], ['tap', 'enter'], ['tap', 'down'], ['tap', 'enter'], ['tap', '7'],
   ['tap', 'esc'], ['tap', 'enter'], ['swipe', 'down'], ['tap', 'enter']],
  // 3, Left as a game's first key: "Game Over" at once, Enter.
  [['tap', 'enter'], ['tap', 'left'], ['tap', 'enter']],
];

// Window sizes: CSS pixels, device pixels per CSS pixel, touch or not, and
// the picture's CSS size there (the largest 4:3 area of whole device pixels
// in what the 48-px toolbar and the keys leave).
const kSizes = [
  {name: 'phone upright', width: 390, height: 844, scale: 3, touch: true, picture: [1168 / 3, 292]},
  {name: 'phone turned', width: 844, height: 390, scale: 3, touch: true, picture: [456, 342]},
  {name: 'laptop 1280 x 800', width: 1280, height: 800, scale: 1, touch: false, picture: [1000, 750]},
  {name: 'laptop 1024 x 600', width: 1024, height: 600, scale: 1, touch: false, picture: [736, 552]},
  {name: 'desktop 1920 x 1080', width: 1920, height: 1080, scale: 1, touch: false,
   picture: [1376, 1032]},
];

const {check, finish} = checks(process.env.TOUCH_ONLY);
const frames = framesIn(makeFrames(framesTool, dataDir, path.join(outDir, 'frames'), seed,
                                   visits.map((steps) => ({keys: steps.map(([, key]) => key)}))));
const pageErrors = [];

// A swipe on the picture: a finger down at its middle, moved 80 CSS pixels
// the way of `arrow` in steps, then lifted, as touch events.
async function swipe(page, arrow) {
  const box = await page.locator('#screen').boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  const [dx, dy] = {up: [0, -1], down: [0, 1], left: [-1, 0], right: [1, 0]}[arrow];
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
  for (let step = 1; step <= 8; step++) {
    await cdp.send('Input.dispatchTouchEvent', {
      type: 'touchMove', touchPoints: [{x: x + dx * 10 * step, y: y + dy * 10 * step}],
    });
  }
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await cdp.detach();
}

function key(name) {
  return (page) => page.getByRole('button', {name, exact: true});
}

// Plays visit `v` by touch alone.
function playByTouch(page, v) {
  const steps = visits[v];
  return playSession(page, frames, v, steps.map(([, k]) => k), (i) => {
    const [way, k] = steps[i];
    return way === 'swipe' ? swipe(page, k) : key(kTapName[k])(page).tap();
  }, path.join(outDir, `touch-${v}`));
}

// Where the page's parts stand, in CSS pixels ([x, y, width, height], null
// when not shown), and whether it can scroll.
function layoutOf(page, names) {
  return page.evaluate((names) => {
    const box = (element) => {
      if (!element || element.getClientRects().length === 0) return null;
      const r = element.getBoundingClientRect();
      return [r.x, r.y, r.width, r.height];
    };
    const buttons = {};
    for (const name of names) {
      const found = [...document.querySelectorAll('.touch-keys button')]
          .filter((b) => (b.getAttribute('aria-label') || b.textContent) === name);
      buttons[name] = found.length === 1 ? box(found[0]) : `${found.length} buttons`;
    }
    window.scrollTo(10000, 10000);
    const scrolled = [window.scrollX, window.scrollY];
    window.scrollTo(0, 0);
    const page = document.documentElement;
    return {canvas: box(document.getElementById('screen')),
            tools: box(document.getElementById('page-tools')),
            buttons, scrolled, wider: page.scrollWidth > page.clientWidth,
            taller: page.scrollHeight > page.clientHeight,
            pixels: [document.getElementById('screen').width,
                     document.getElementById('screen').height]};
  }, names);
}

const overlaps = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] &&
                           a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
const inside = (a, width, height) => a[0] >= 0 && a[1] >= 0 && a[0] + a[2] <= width + 0.01 &&
                                     a[1] + a[3] <= height + 0.01;

const {server, url} = await serve(pageDir);
const address = `${url}?seed=${seed}`;
const browser = await chromium.launch({executablePath: chromiumPath(), headless: true,
                                       args: ['--disable-gpu', '--disable-dev-shm-usage']});
function context(size) {
  return browser.newContext({viewport: {width: size.width, height: size.height},
                             deviceScaleFactor: size.scale, hasTouch: size.touch,
                             isMobile: size.touch});
}

try {
  for (const size of kSizes) {
    await check(`${size.name} (${size.width} x ${size.height} at ${size.scale}): the picture ` +
                `${size.touch ? 'beside the on-screen keys' : 'alone'}, as large as fits, ` +
                'no scrolling, the screenshot true to the canvas', async () => {
      const browsing = await context(size);
      await browsing.addInitScript(recordFrames);
      const page = watch(await browsing.newPage(), pageErrors);
      await page.goto(address);
      await expectFrame(page, frames.file(0, 0), frames.palette, path.join(outDir, `${size.name}-0`));
      if (size.touch) {
        await key('Enter')(page).tap();
      } else {
        await page.keyboard.press('Enter');
      }
      await expectFrame(page, frames.file(0, 1), frames.palette, path.join(outDir, `${size.name}-1`));
      const names = Object.keys(kButtons);
      const at = await layoutOf(page, names);
      const [wantWidth, wantHeight] = size.picture;
      const [x, y, width, height] = at.canvas;
      expect(Math.abs(width - wantWidth) < 0.02 && Math.abs(height - wantHeight) < 0.02,
             `the picture is ${width} x ${height}, not ${wantWidth} x ${wantHeight}`);
      expect(at.pixels[0] === 640 && at.pixels[1] === 480, `the canvas holds ${at.pixels}`);
      expect(inside(at.canvas, size.width, size.height), `the picture at ${at.canvas} is cut`);
      expect(at.tools && at.tools[1] + at.tools[3] <= y + 0.01 && at.tools[3] === 48,
             `the toolbar at ${at.tools} is not a 48-px row above the picture`);
      expect(JSON.stringify(at.scrolled) === '[0,0]' && !at.wider && !at.taller,
             `the page scrolls (to ${at.scrolled}; wider ${at.wider}, taller ${at.taller})`);
      const boxes = Object.entries(at.buttons);
      if (!size.touch) {
        const shown = boxes.filter(([, box]) => box !== null).map(([name]) => name);
        expect(shown.length === 0, `on-screen keys without touch: ${shown}`);
        expect(Math.abs(x - (size.width - width) / 2) <= 0.5 &&
                   Math.abs(y - 48 - (size.height - 48 - height) / 2) <= 0.5,
               `the picture at (${x}, ${y}) is not centred under the toolbar`);
      } else {
        const upright = size.height > size.width;
        for (const [name, box] of boxes) {
          expect(Array.isArray(box), `the key "${name}": ${box}`);
          expect(inside(box, size.width, size.height), `the key "${name}" at ${box} is cut`);
          expect(!overlaps(box, at.canvas), `the key "${name}" at ${box} covers the picture`);
          expect(box[2] >= 36 && box[3] >= 36, `the key "${name}" is only ${box[2]} x ${box[3]}`);
          // Upright, every key is below the picture; wide, the pad is left of
          // it and the other keys right of it.
          const pad = ['Up', 'Down', 'Left', 'Right'].includes(name);
          const placed = upright ? box[1] >= y + height
                                 : pad ? box[0] + box[2] <= x : box[0] >= x + width;
          expect(placed, `the key "${name}" at ${box} is not ${upright ? 'below' : 'beside'} ` +
                         `the picture at ${at.canvas}`);
        }
        for (let i = 0; i < boxes.length; i++) {
          for (let j = i + 1; j < boxes.length; j++) {
            expect(!overlaps(boxes[i][1], boxes[j][1]),
                   `the keys "${boxes[i][0]}" and "${boxes[j][0]}" overlap`);
          }
        }
        if (upright) {
          expect(Math.abs(x - (size.width - width) / 2) <= 0.5 && Math.abs(y - 48) <= 0.01,
                 `the picture at (${x}, ${y}) is not centred under the toolbar`);
        }
      }
      await page.screenshot({path: path.join(outDir, `${size.name}.png`)});
      await expectShownPicture(page, size.scale, path.join(outDir, size.name));
      await browsing.close();
    });
  }

  await check('every on-screen key\'s label fits its key on the narrowest phones, upright ' +
              'and turned', async () => {
    const phones = [[320, 568], [360, 640], [390, 844], [568, 320], [640, 360]];
    const overflows = [];
    for (const [width, height] of phones) {
      const browsing = await context({width, height, scale: 2, touch: true});
      const page = watch(await browsing.newPage(), pageErrors);
      await page.goto(address);
      await expectFrame(page, frames.file(0, 0), frames.palette,
                        path.join(outDir, `labels-${width}x${height}`));
      const wide = await page.evaluate(() => [...document.querySelectorAll('.touch-keys button')]
          .filter((b) => b.clientWidth === 0 || b.scrollWidth > b.clientWidth ||
                         b.scrollHeight > b.clientHeight)
          .map((b) => `${b.textContent} (${b.scrollWidth} x ${b.scrollHeight} in ` +
                      `${b.clientWidth} x ${b.clientHeight})`));
      if (wide.length > 0) overflows.push(`${width} x ${height}: ${wide.join(', ')}`);
      await browsing.close();
    }
    expect(overflows.length === 0, `labels wider than their keys: ${overflows.join('; ')}`);
  });

  await check('a screen without a coarse pointer shows the keys from the first touch, and ' +
              'fits the picture beside them', async () => {
    const size = kSizes[2];
    const browsing = await context(size);
    const page = watch(await browsing.newPage(), pageErrors);
    await page.goto(address);
    await expectFrame(page, frames.file(0, 0), frames.palette, path.join(outDir, 'first-touch-0'));
    expect(await key('Up')(page).isHidden(), 'the keys are shown before any touch');
    await page.evaluate(() => {
      const touch = new Touch({identifier: 1, target: document.body, clientX: 5, clientY: 5});
      document.body.dispatchEvent(new TouchEvent('touchstart', {touches: [touch],
                                                                changedTouches: [touch],
                                                                bubbles: true}));
    });
    await key('Up')(page).waitFor({state: 'visible', timeout: kWaitMs});
    const at = await layoutOf(page, Object.keys(kButtons));
    const [, , width, height] = at.canvas;
    expect(width < size.picture[0] && Math.abs(width * 3 - height * 4) < 0.05,
           `the picture is ${width} x ${height} beside the keys`);
    for (const [name, box] of Object.entries(at.buttons)) {
      expect(Array.isArray(box) && inside(box, size.width, size.height) &&
                 !overlaps(box, at.canvas), `the key "${name}" at ${box}`);
    }
    expect(JSON.stringify(at.scrolled) === '[0,0]', `the page scrolls to ${at.scrolled}`);
    await browsing.close();
  });

  await check('each on-screen key types what its keyboard key types; a swipe types one arrow ' +
              'for each way it goes', async () => {
    const browsing = await context(kSizes[0]);
    // The module, kept when the page makes it, so that the key map's calls
    // can be watched: each call's key value, physical key, modifiers and result.
    await browsing.addInitScript(() => {
      let make;
      Object.defineProperty(window, 'createSnake', {
        configurable: true,
        get: () => make,
        set: (real) => {
          make = (options) => real(options).then((module) => {
            let map = module._WebKeyDown;
            window.testTyped = [];
            const watched = (modifiers) => {
              const at = module._WebKeyText();
              const text = (from) => {
                let read = '';
                for (let i = from; module.HEAPU8[i]; i++) read += String.fromCharCode(module.HEAPU8[i]);
                return read;
              };
              const result = map(modifiers);
              // The module's first call puts the function itself in its place.
              if (module._WebKeyDown !== watched) {
                map = module._WebKeyDown;
                module._WebKeyDown = watched;
              }
              window.testTyped.push([text(at), text(at + 32), modifiers, result]);
              return result;
            };
            module._WebKeyDown = watched;
            return module;
          });
        },
      });
    });
    const page = watch(await browsing.newPage(), pageErrors);
    await page.goto(address);
    await expectFrame(page, frames.file(0, 0), frames.palette, path.join(outDir, 'typed-0'));
    const typed = async (action) => {
      await page.evaluate(() => { window.testTyped = []; });
      await action();
      await page.waitForFunction(() => window.testTyped.length > 0, null, {timeout: kWaitMs});
      return page.evaluate(() => window.testTyped);
    };
    // One finger in the menu: down 120 px, then right 120 px, then up 80 px.
    const box = await page.locator('#screen').boundingBox();
    const trail = [[0, 0], [0, 40], [0, 80], [0, 120], [40, 120], [80, 120], [120, 120], [120, 80],
                  [120, 40]];
    await page.evaluate(() => { window.testTyped = []; });
    const cdp = await browsing.newCDPSession(page);
    for (let i = 0; i < trail.length; i++) {
      const point = {x: box.x + 100 + trail[i][0], y: box.y + 60 + trail[i][1]};
      await cdp.send('Input.dispatchTouchEvent', {type: i ? 'touchMove' : 'touchStart',
                                                  touchPoints: [point]});
    }
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await cdp.detach();
    const arrows = (await page.evaluate(() => window.testTyped)).map(([k]) => k);
    expect(JSON.stringify(arrows) === '["ArrowDown","ArrowRight","ArrowUp"]',
           `the swipe typed ${JSON.stringify(arrows)}`);
    // Esc last: in the main menu it ends the game.
    const keyboard = {Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight',
                      Pause: 'p', Enter: 'Enter', Esc: 'Escape'};
    const names = ['Up', 'Down', 'Left', 'Right', 'Pause', '0', '1', '2', '3', '4', '5', '6', '7',
                   '8', '9', 'Enter', 'Esc'];
    for (const name of names) {
      const tapped = await typed(() => key(name)(page).tap());
      const pressed = await typed(() => page.keyboard.press(keyboard[name] || name));
      expect(tapped.length === 1 && JSON.stringify(tapped) === JSON.stringify(pressed) &&
                 (tapped[0][3] & 2) !== 0,
             `"${name}" typed ${JSON.stringify(tapped)}, its keyboard key ${JSON.stringify(pressed)}`);
    }
    await browsing.close();
  });

  const profile = tempDir('snake-touch-profile-');
  const phone = kSizes[0];
  const playing = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), headless: true, args: ['--disable-gpu', '--disable-dev-shm-usage'],
    viewport: {width: phone.width, height: phone.height}, deviceScaleFactor: phone.scale,
    hasTouch: true, isMobile: true,
  });
  await playing.addInitScript(recordFrames);
  const page = watch(playing.pages()[0] || await playing.newPage(), pageErrors);
  try {
    await check('by touch on a phone: the menu by swipes and taps, the settings saved and in ' +
                'IndexedDB', async () => {
      await page.goto(address);
      await playByTouch(page, 1);
      const stored = await storedFile(page, 'settings.dat');
      expect(JSON.stringify(stored) === '[1,3]', `IndexedDB holds settings.dat ${stored}`);
    });

    await check('by touch after a reload: the settings kept and changed, a game steered by a ' +
                'swipe into the wall, Enter after "Game Over", a game ended by Left', async () => {
      await page.reload();
      await playByTouch(page, 2);
      const stored = await storedFile(page, 'settings.dat');
      expect(JSON.stringify(stored) === '[1,7]', `IndexedDB holds settings.dat ${stored}`);
      await playByTouch(page, 3);
    });

    await check('the page neither zooms at a double tap nor scrolls or selects at a drag',
                async () => {
      const style = await page.evaluate(() => {
        const of = (e) => getComputedStyle(e);
        return [of(document.documentElement).touchAction, of(document.body).touchAction,
                of(document.documentElement).overscrollBehaviorY, of(document.body).userSelect];
      });
      expect(JSON.stringify(style) === '["none","none","none","none"]',
             `touch-action, overscroll-behavior and user-select: ${style}`);
      const cdp = await playing.newCDPSession(page);
      // A double tap between the keys, and a drag down over the keys.
      const spot = {x: phone.width / 2, y: phone.height - 10};
      for (let tap = 0; tap < 2; tap++) {
        await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [spot]});
        await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
      }
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: 20, y: 420}]});
      for (let step = 1; step <= 10; step++) {
        await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove',
                                                    touchPoints: [{x: 20 + step * 30, y: 420 + step * 40}]});
      }
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
      await cdp.detach();
      const after = await page.evaluate(() => [visualViewport.scale, window.scrollX, window.scrollY,
                                               String(getSelection())]);
      expect(JSON.stringify(after) === '[1,0,0,""]',
             `zoom, scroll and selection after the taps and the drag: ${after}`);
      // The menu (the frame after visit 3) is as it was: neither touch typed a key.
      await expectFrame(page, frames.file(3, visits[3].length), frames.palette,
                        path.join(outDir, 'after-drag'));
    });
  } finally {
    await playing.close().catch(() => {});
    fs.rmSync(profile, {recursive: true, force: true});
  }

  await checkNoPageErrors(check, pageErrors);
} finally {
  await browser.close().catch(() => {});
  server.close();
}

finish();
