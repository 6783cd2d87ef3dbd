// Runs across the page and the window, on the page's test build with its
// clock held, in two steps that ctest ties to e2e_replay_across by fixtures
// (REPLAY_ACROSS_STEP). "record": a game played on the page (right, down at
// tick 6, into the wall) leaves its run and the picture of each tick in
// REPLAY_ACROSS_DIR/page for the window's replay program. "play": the game
// that test recorded in the window (REPLAY_ACROSS_DIR/window) plays on the
// page, each tick the window's picture, and ends as recorded. Environment
// as browser_test.mjs.
import fs from 'node:fs';
import path from 'node:path';

import {canvasRgba, checkNoPageErrors, checks, decodePng, expect, launch, recordFrames, serve,
        tempDir, testPageDir, waitForClock, waitForState, watch, writePng} from './lib.mjs';

const pageDir = testPageDir(path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web'));
const step = process.env.REPLAY_ACROSS_STEP || '';
const acrossDir = process.env.REPLAY_ACROSS_DIR || '';
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-web-out-'), 'replay-across');
fs.mkdirSync(outDir, {recursive: true});
if (!['record', 'play'].includes(step) || !acrossDir) {
  console.error('FAIL: REPLAY_ACROSS_STEP (record or play) and REPLAY_ACROSS_DIR must be set');
  process.exit(1);
}
const pageSide = path.join(acrossDir, 'page');
const windowSide = path.join(acrossDir, 'window');

const {check, finish} = checks();

// The canvas's picture now, as RGBA bytes.
const canvasPixels = async (page) => new Uint8Array(Buffer.from(await canvasRgba(page), 'base64'));

// Fails unless the canvas shows the picture of the PNG file `file` (colours
// only); the canvas goes to `report`.png when it does not.
async function expectPicture(page, file, report) {
  const want = decodePng(fs.readFileSync(file)).pixels;
  const got = await canvasPixels(page);
  let differ = 0;
  for (let i = 0; i < want.length; i += 4) {
    if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) differ++;
  }
  if (differ > 0) writePng(`${report}.png`, got);
  expect(differ === 0, `${differ} pixels differ from ${file} (the page's: ${report}.png)`);
}

// Grants one tick; resolves to what the game waits for then: 'tick' (the
// next tick) or 'key' (it ended its ticks).
async function nextWait(page) {
  const k = await page.evaluate(() => {
    const next = window.snakeTestClock.ticks() + 2;
    window.snakeTestClock.advance(1);
    return next;
  });
  await page.waitForFunction(
    (want) => [document.documentElement.dataset.clockWait,
               document.documentElement.dataset.keyWait].includes(String(want)),
    k, {timeout: 30000});
  return page.evaluate(() => (document.documentElement.dataset.clockWait ? 'tick' : 'key'));
}

const {server, url} = await serve(pageDir);
const profile = tempDir('snake-web-across-profile-');
const browser = await launch(profile);
await browser.addInitScript(recordFrames);
const pageErrors = [];
const page = watch(browser.pages()[0] || await browser.newPage(), pageErrors);

try {
  if (step === 'record') {
    fs.rmSync(pageSide, {recursive: true, force: true});
    fs.mkdirSync(pageSide, {recursive: true});
    await check('a game played on the page keeps its run and the picture of every tick',
                async () => {
      await page.goto(`${url}?seed=7&hold-clock`);
      await waitForClock(page, 'key 1');
      // Enter leaves the menu; the board then waits for the first key.
      const shown = await page.evaluate(() => window.testFrames.length);
      await page.keyboard.press('Enter');
      await page.waitForFunction(
        (n) => window.testFrames.length > n && document.documentElement.dataset.keyWait === '1',
        shown, {timeout: 30000});
      await page.keyboard.press('ArrowRight');
      await waitForClock(page, 'tick 1');
      let k = 1;
      for (;;) {
        writePng(path.join(pageSide, `tick-${k}.png`), await canvasPixels(page));
        if (k === 6) await page.keyboard.press('ArrowDown');
        if (await nextWait(page) === 'key') break;
        k++;
        expect(k < 200, 'the game does not end: the snake meets no wall');
      }
      writePng(path.join(pageSide, 'end.png'), await canvasPixels(page));
      // What follows (the table's save) runs on time the clock need not hold.
      await page.evaluate(() => window.snakeTestClock.advance(100000));
      await page.keyboard.press('Enter');
      await page.locator('#copy-run').waitFor({state: 'visible'});
      const link = await page.locator('#replay-link').getAttribute('href');
      expect(link.includes('#run='), `the replay link ${link} holds no run`);
      // The run last: the window's side takes it as the sign that all is there.
      fs.writeFileSync(path.join(pageSide, 'run.txt'), `${link.slice(link.indexOf('#run=') + 5)}\n`);
      console.log(`the page's game: ${k} ticks kept in ${pageSide}`);
    });
  } else {
    await check('a run recorded in the window plays on the page with the window\'s picture at ' +
                'every tick, and ends as recorded', async () => {
      const runFile = path.join(windowSide, 'run.txt');
      expect(fs.existsSync(runFile), `no run from the window in ${windowSide} (e2e_replay_across)`);
      const run = fs.readFileSync(runFile, 'latin1').trim();
      let ticks = 0;
      while (fs.existsSync(path.join(windowSide, `tick-${ticks + 1}.png`))) ticks++;
      expect(ticks > 0, `no pictures of the window's ticks in ${windowSide}`);
      await page.goto(`${url}?hold-clock#run=${run}`);
      await waitForClock(page, 'tick 1');
      for (let k = 1; k <= ticks; k++) {
        await expectPicture(page, path.join(windowSide, `tick-${k}.png`),
                            path.join(outDir, `tick-${k}`));
        const then = await nextWait(page);
        expect(then === (k < ticks ? 'tick' : 'key'),
               `after tick ${k} of ${ticks} the replay waits for a ${then}`);
      }
      await expectPicture(page, path.join(windowSide, 'end.png'), path.join(outDir, 'end'));
      await page.keyboard.press('Enter');
      await waitForState(page, 'ended');
      const words = await page.locator('#message').textContent();
      expect(words.startsWith('The replay has ended.'), `the page says "${words}"`);
      console.log(`the window's run: ${ticks} ticks as the window showed them`);
    });
  }
  await checkNoPageErrors(check, pageErrors);
} finally {
  await browser.close().catch(() => {});
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
finish();
