// A game on the page pauses while the page is hidden, as after "p": the
// canvas stays as it was, through the page being shown again, until a
// direction key, which the snake then follows; on the menu a hidden page
// changes nothing. Environment as browser_test.mjs (SNAKE_WEB_FRAMES unused).
import fs from 'node:fs';
import path from 'node:path';

import {checkNoPageErrors, checks, expect, kWaitMs, launch, recordFrames, serve, tempDir} from './lib.mjs';

const pageDir = path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web');
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-web-out-'), 'hidden');
fs.mkdirSync(outDir, {recursive: true});

const {check, finish} = checks();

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

// Frames the page put on its canvas since the last call.
function framesSince(page) {
  return page.evaluate(() => window.testFrames.splice(0).length);
}

async function newFrames(page) {
  await page.waitForFunction(() => window.testFrames.length > 0, null, {timeout: kWaitMs});
  return framesSince(page);
}

// Waits `ms`, which is at least a few ticks at every speed (190 ms at most).
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const {server, url} = await serve(pageDir);
const profile = tempDir('snake-web-hidden-profile-');
const browser = await launch(profile);
await browser.addInitScript(recordFrames);
const page = browser.pages()[0] || await browser.newPage();
const pageErrors = [];
page.on('pageerror', (error) => pageErrors.push(error.message));

try {
  await check('a page hidden on the menu changes nothing: the game then moves at once',
              async () => {
    await page.goto(`${url}?seed=1`);
    await page.waitForFunction(() => window.testFrames.length > 0, null, {timeout: kWaitMs});
    await setHidden(page, true);
    await setHidden(page, false);
    await framesSince(page);
    await page.keyboard.press('Enter');
    await newFrames(page);
    await page.keyboard.press('ArrowRight');
    await newFrames(page);
    await pause(600);
    expect(await framesSince(page) >= 2, 'the snake does not move on its own');
  });

  await check('hidden during a game: nothing moves, shown again: still nothing, until Down',
              async () => {
    await setHidden(page, true);
    // The tick under way may still be shown; then nothing.
    await pause(400);
    await framesSince(page);
    await pause(1500);
    expect(await framesSince(page) === 0, 'the canvas changed while the page was hidden');
    await page.screenshot({path: path.join(outDir, 'paused.png')});
    await setHidden(page, false);
    await pause(1000);
    expect(await framesSince(page) === 0, 'the canvas changed once the page was shown again');
    await page.keyboard.press('ArrowDown');
    await newFrames(page);
    await pause(600);
    expect(await framesSince(page) >= 2, 'the snake does not go on after Down');
    await page.screenshot({path: path.join(outDir, 'after-down.png')});
  });

  await checkNoPageErrors(check, pageErrors);
} finally {
  await browser.close().catch(() => {});
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}

finish();
