// Between whole scales the view redraws only what a frame changed: each
// tick of a game moves the snake by a cell, and the screenshot shows the
// rows that changed as the canvas holds them, each of their device pixels
// as the view works it out, at two sizes (the view
// enlarging twice, and the picture shrunk, fewer device rows than picture
// rows), tick by tick across the view's strips. Played on the test build's
// page (SNAKE_WEB_TEST_PAGE, or web-test beside SNAKE_WEB_PAGE) with its
// clock held, in the engine SNAKE_ENGINE names; and where the view's
// strips get no 2D context, the game's canvas shown instead. Environment as
// browser_test.mjs.
import fs from 'node:fs';
import path from 'node:path';

import {advance, checkNoPageErrors, checks, expect, expectFrame, expectShownPicture, framesIn,
        holdClock, importPageModule, kWaitMs, launch, makeFrames, serve, shownPicture, tempDir,
        testPageDir, waitForClock, writePng} from './lib.mjs';

const {axisTaps, scaleLine, scaleRow} = await importPageModule('view_scale');

const pageDir = testPageDir(path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web'));
const framesTool = process.env.SNAKE_WEB_FRAMES || 'build/tests/web/web_frames';
const dataDir = process.env.SNAKE_DATA || 'data';
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-web-out-'), 'view-rows');
fs.mkdirSync(outDir, {recursive: true});
const seed = 1;

const {check, finish} = checks();

// The main menu, the board after Enter, and the ticks of a game steered down.
const frames = framesIn(makeFrames(framesTool, dataDir, path.join(outDir, 'frames'), seed,
                                   [{keys: ['enter', 'down']}]));
const tick = (k) => path.join(outDir, 'frames', `0-2-t${k}.frame`);

// The picture rows in which two frames differ.
function changedRows(before, after) {
  const a = fs.readFileSync(before);
  const b = fs.readFileSync(after);
  const rows = new Set();
  for (let i = 0; i < 640 * 480; i++) {
    if (a[i] !== b[i]) rows.add(Math.floor(i / 640));
  }
  return rows;
}

// The device rows that show any of picture `rows` in the screenshot's
// pixels, each against the view's pixels of the canvas's picture worked out
// afresh: none may differ (a column or a strip left stale does).
async function expectViewPixels(page, rows, report) {
  const {source, shown, width, height} = await shownPicture(page, 1);
  const picture = new Uint32Array(source.buffer, source.byteOffset, 640 * 480);
  const columns = axisTaps(640, width);
  const down = axisTaps(480, height);
  const lines = new Uint32Array(480 * width);
  for (let y = 0; y < 480; y++) scaleLine(picture, y, columns, lines, 0, width);
  const want = new Uint32Array(width);
  const bytes = new Uint8Array(want.buffer);
  let wrong = 0;
  for (const y of rows) {
    for (let r = down.first[y]; r < down.end[y]; r++) {
      scaleRow(lines, r, down, width, 0, width, want, 0);
      for (let i = 0; i < width * 4; i++) {
        if (i % 4 !== 3 && Math.abs(shown[r * width * 4 + i] - bytes[i]) > 1) wrong++;
      }
    }
  }
  writePng(`${report}-shown.png`, shown, width, height);
  expect(wrong === 0, `${wrong} channels of the rows shown differ from the view's pixels ` +
                      `(${report}-shown.png)`);
}

// Waits until the screenshot shows `rows` as the canvas holds them; on a
// timeout fails as the last look did.
async function expectShownRows(page, rows, report) {
  const end = Date.now() + kWaitMs;
  for (;;) {
    try {
      await expectShownPicture(page, 1, report, rows);
      await expectViewPixels(page, rows, report);
      return;
    } catch (error) {
      if (Date.now() > end) throw error;
    }
  }
}

// The view's multiple, or 0 while the canvas shows the picture itself.
function viewMultiple() {
  const view = document.getElementById('screen-view');
  return view && !view.hidden ? Number(view.dataset.multiple) : 0;
}

const {server, url} = await serve(pageDir);
const profile = tempDir('snake-web-view-profile-');
const browser = await launch(profile);
const page = browser.pages()[0] || await browser.newPage();
const pageErrors = [];
page.on('pageerror', (error) => pageErrors.push(error.message));

try {
  // Window sizes between whole scales and the view's multiple there.
  const sizes = [[{width: 1400, height: 1000}, 2], [{width: 600, height: 400}, 1]];
  const ticksEach = 6;
  expect(fs.existsSync(tick(sizes.length * ticksEach + 1)),
         'the frame maker\'s game ends before the ticks looked at');
  let started = false;
  for (const [size, multiple] of sizes) {
    await check(`at ${size.width} x ${size.height} each tick's changed rows are shown`,
                async () => {
      await page.setViewportSize(size);
      if (!started) {
        started = true;
        await page.goto(`${url}?seed=${seed}`);
        await expectFrame(page, frames.file(0, 0), frames.palette, path.join(outDir, 'menu'));
        await holdClock(page);
        await page.keyboard.press('Enter');
        await waitForClock(page, 'key 1');
        await page.keyboard.press('ArrowDown');
        await waitForClock(page, 'tick 1');
      }
      // The game waits for tick k + 1, tick k shown (also after a check
      // that failed on the way).
      let k = await page.evaluate(() => window.snakeTestClock.ticks()) + 1;
      // The page fits the picture to the new size at its resize event.
      await page.waitForFunction(`(${viewMultiple})() === ${multiple}`, null,
                                 {timeout: kWaitMs}).catch(() => {});
      const shown = await page.evaluate(viewMultiple);
      expect(shown === multiple, `the view's multiple is ${shown}, not ${multiple}`);
      // The resize redrew the whole view; from now on each tick redraws its rows.
      for (const last = k + ticksEach; k < last; k++) {
        await advance(page);
        const report = path.join(outDir, `tick-${k + 1}`);
        await expectFrame(page, tick(k + 1), frames.palette, report);
        const rows = changedRows(tick(k), tick(k + 1));
        expect(rows.size > 0, `tick ${k + 1} changes nothing`);
        await expectShownRows(page, rows, report);
      }
    });
  }

  await check('where the view\'s strips cannot be drawn on, the game\'s canvas shows the ' +
              'picture itself', async () => {
    await page.close();  // the tab that plays: one copy of the game plays at a time
    const lame = await browser.newPage();
    lame.on('pageerror', (error) => pageErrors.push(error.message));
    await lame.addInitScript(() => {
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (...args) {
        return this.id === 'screen' ? real.apply(this, args) : null;
      };
    });
    await lame.setViewportSize(sizes[0][0]);
    await lame.goto(`${url}?seed=${seed}`);
    await expectFrame(lame, frames.file(0, 0), frames.palette, path.join(outDir, 'lame-menu'));
    const state = await lame.evaluate(() => ({
      opacity: getComputedStyle(document.getElementById('screen')).opacity,
      view: document.getElementById('screen-view').hidden ? 'hidden' : 'shown',
    }));
    expect(state.opacity === '1' && state.view === 'hidden',
           `the canvas at opacity ${state.opacity}, the view ${state.view}`);
    await expectShownPicture(lame, 1, path.join(outDir, 'lame-menu'));
    await lame.close();
  });

  await checkNoPageErrors(check, pageErrors);
} finally {
  await browser.close().catch(() => {});
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}

finish();
