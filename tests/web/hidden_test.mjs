// A game on the page pauses while the page is hidden, as after "p": the
// canvas stays as it was, through the page being shown again, until a
// direction key, which the snake then follows; on the menu a hidden page
// changes nothing. Played on the test build's page (SNAKE_WEB_TEST_PAGE, or
// web-test beside SNAKE_WEB_PAGE) with its clock held: each tick passes when
// the test grants it, and a key the pause ignores, typed and taken in a tick,
// shows that nothing else happened. "p" pauses the game alike. Environment as browser_test.mjs.
import fs from 'node:fs';
import path from 'node:path';

import {advance, canvasHash, checkNoPageErrors, checks, expect, expectFrame, framesIn, holdClock,
        launch, makeFrames, pictureHash, frameRgba, serve, tempDir, testPageDir,
        waitForClock} from './lib.mjs';

const pageDir = testPageDir(path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web'));
const framesTool = process.env.SNAKE_WEB_FRAMES || 'build/tests/web/web_frames';
const dataDir = process.env.SNAKE_DATA || 'data';
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-web-out-'), 'hidden');
fs.mkdirSync(outDir, {recursive: true});
const seed = 1;

const {check, finish} = checks();

// The main menu, the board after Enter, and the ticks of a game steered
// down (into a wall of the shipped labyrinth, many ticks later).
const frames = framesIn(makeFrames(framesTool, dataDir, path.join(outDir, 'frames'), seed,
                                   [{keys: ['enter', 'down']}]));
const tick = (k) => path.join(outDir, 'frames', `0-2-t${k}.frame`);
const hashOf = (file) => pictureHash(frameRgba(fs.readFileSync(file), frames.palette));

// The page hidden (another tab in front) or shown again, as the browser
// tells it.
function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', {value: h ? 'hidden' : 'visible',
                                                         configurable: true});
    Object.defineProperty(document, 'hidden', {value: h, configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function showsFrame(page, file, report) {
  await expectFrame(page, file, frames.palette, path.join(outDir, report));
}

const {server, url} = await serve(pageDir);
const profile = tempDir('snake-web-hidden-profile-');
const browser = await launch(profile);
const page = browser.pages()[0] || await browser.newPage();
const pageErrors = [];
page.on('pageerror', (error) => pageErrors.push(error.message));

try {
  await check('a page hidden on the menu changes nothing: the game then moves at each tick',
              async () => {
    expect(fs.existsSync(tick(4)), 'the frame maker\'s game ends before its fourth tick');
    await page.goto(`${url}?seed=${seed}`);
    await showsFrame(page, frames.file(0, 0), 'menu');
    await holdClock(page);
    await setHidden(page, true);
    await setHidden(page, false);
    await page.keyboard.press('Enter');
    await waitForClock(page, 'key 1');
    await showsFrame(page, frames.file(0, 1), 'board');
    await page.keyboard.press('ArrowDown');
    await waitForClock(page, 'tick 1');
    await showsFrame(page, tick(1), 'tick-1');
    for (const k of [2, 3]) {
      await advance(page);
      await showsFrame(page, tick(k), `tick-${k}`);
    }
  });

  await check('hidden during a game: the tick under way ends, then nothing moves; shown again: ' +
              'still nothing, until Right', async () => {
    await setHidden(page, true);
    // Tick 3 ends: the game sees the page hidden and waits for a key.
    await advance(page, 1, 'key');
    await showsFrame(page, tick(3), 'hidden');
    // A key the pause ignores ends its wait for one tick; the game still stands.
    await page.keyboard.press('x');
    await waitForClock(page, 'tick 4');
    await advance(page, 1, 'key');
    await showsFrame(page, tick(3), 'hidden-after-x');
    await page.screenshot({path: path.join(outDir, 'paused.png')});
    await setHidden(page, false);
    await page.keyboard.press('x');
    await waitForClock(page, 'tick 5');
    await advance(page, 1, 'key');
    await showsFrame(page, tick(3), 'shown-after-x');
    // Right: the tick that takes it in, then a move to the right, not on down.
    await page.keyboard.press('ArrowRight');
    await waitForClock(page, 'tick 6');
    await advance(page);
    const moved = await canvasHash(page);
    expect(moved !== hashOf(tick(3)), 'the snake does not move after Right');
    expect(moved !== hashOf(tick(4)), 'the snake went on down after Right');
    await advance(page);
    expect(await canvasHash(page) !== moved, 'the snake does not go on after Right');
    await page.screenshot({path: path.join(outDir, 'after-right.png')});
  });

  await check('"p" pauses the game as a hidden page does: nothing moves until a direction key',
              async () => {
    // The game waits for tick 8, the snake heading right with room ahead.
    await page.keyboard.press('p');
    await advance(page, 1, 'key');
    const paused = await canvasHash(page);
    await page.keyboard.press('x');
    await waitForClock(page, 'tick 9');
    await advance(page, 1, 'key');
    expect(await canvasHash(page) === paused, 'the canvas changed while the game was paused');
    await page.keyboard.press('ArrowUp');
    await waitForClock(page, 'tick 10');
    await advance(page);
    expect(await canvasHash(page) !== paused, 'the snake does not move after Up');
  });

  await checkNoPageErrors(check, pageErrors);
} finally {
  await browser.close().catch(() => {});
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}

finish();
