// The held clock of the page's test build (build-web/web-test): held,
// granted ticks, passed time, and the picture's hash read on it.
import path from 'node:path';

import {kWaitMs} from './browser.mjs';

// The test build's page: SNAKE_WEB_TEST_PAGE, or web-test beside the page.
export function testPageDir(pageDir) {
  return path.resolve(process.env.SNAKE_WEB_TEST_PAGE || path.join(path.dirname(pageDir), 'web-test'));
}

// Holds the game's clock on a test build's page whose game runs (its first
// frame shown): from now on each tick waits for a grant (advance).
export function holdClock(page) {
  return page.evaluate(() => window.snakeTestClock.hold());
}

// In the page: the wait the game is in on the held clock, "tick K" while a
// tick waits for its grant, "key K" while the game waits for a key (K: ticks
// passed + 1), or "running"; with `want`, whether that is it.
function clockState(want) {
  const data = document.documentElement.dataset;
  const now = data.clockWait !== undefined ? `tick ${data.clockWait}`
              : data.keyWait !== undefined ? `key ${data.keyWait}` : 'running';
  return want ? now === want : now;
}

// Waits until the game waits on the held clock as `want` says ("tick K" or
// "key K"); on a timeout says where it is instead.
export async function waitForClock(page, want) {
  try {
    await page.waitForFunction(clockState, want, {timeout: kWaitMs});
  } catch (error) {
    const now = await page.evaluate(clockState).catch(() => 'gone');
    throw new Error(`the game does not come to wait for "${want}" on the held clock; it is ` +
                    `at "${now}" (${error.message.split('\n')[0]})`);
  }
}

// Grants `count` ticks and waits until the game waits again after them: for
// the next tick ("tick"), or for a key ("key") when `then` says so.
export async function advance(page, count = 1, then = 'tick') {
  const next = await page.evaluate((n) => {
    const want = window.snakeTestClock.ticks() + n + 1;
    window.snakeTestClock.advance(n);
    return want;
  }, count);
  await waitForClock(page, `${then} ${next}`);
}

// Grants one tick; resolves to the wait the game is in after it: "tick"
// for the next tick, "key" when it has come to wait for a key (its end, say).
export async function grantTick(page) {
  const want = await page.evaluate(() => {
    const next = String(window.snakeTestClock.ticks() + 2);
    window.snakeTestClock.advance(1);
    return next;
  });
  const handle = await page.waitForFunction((w) => {
    const data = document.documentElement.dataset;
    return data.clockWait === w ? 'tick' : data.keyWait === w ? 'key' : false;
  }, want, {timeout: kWaitMs});
  return handle.jsonValue();
}

// Moves the held clock on by `ms` milliseconds.
export function passTime(page, ms) {
  return page.evaluate((m) => window.snakeTestClock.pass(m), ms);
}

// The hash of the canvas's picture (pictureHash of its RGBA bytes).
export function canvasHash(page) {
  return page.evaluate(() => {
    const bytes = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let hash = 0x811c9dc5;
    for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
    return hash;
  });
}
