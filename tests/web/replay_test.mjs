// Replay links and the game of the day on the page's test build (its clock
// held from the start with ?hold-clock, so that every tick waits for the
// test's grant): a run recorded on the headless backend plays on the page
// frame for frame and ends on its final score; a game played on the page
// gives a replay link that plays the same frames and writes no stored file;
// after it "Watch it again" and "Play a game of your own"; pause, one step,
// 4x and "From the start"; a tampered, cut and other-files link each
// refused with its sentence, offering a game of one's own; on the shipped
// page, the browser timers a replay's ticks sleep on at 1x, 2x and 4x (the
// page's clock held in the test's hands); the game of the day the same for
// two browsers on one day and another the next, its scores in its own
// table. Environment as browser_test.mjs.
import fs from 'node:fs';
import path from 'node:path';

import {advance, canvasHash, checkNoPageErrors, checks, expect, expectFrame, frameRgba,
        framesIn, holdClock, launch, launchFresh, makeFrames, passTime, pictureHash, putStoredFile,
        recordFrames, serve, storedFile, tempDir, testPageDir, waitForClock, waitForState,
        watch} from './lib.mjs';

const pageDir = testPageDir(path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web'));
const framesTool = process.env.SNAKE_WEB_FRAMES || 'build/tests/web/web_frames';
const dataDir = process.env.SNAKE_DATA || 'data';
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-web-out-'), 'replay');
fs.mkdirSync(outDir, {recursive: true});
const seed = 1;
const kStoredFiles = ['high sco.txt', 'settings.dat', 'labirint.dat', 'help.txt', 'daily.txt'];
// The sentences of the run's decoder and of the replay (run_code.cpp, replay.h).
const kCut = 'This run is cut short: part of it is missing, so it cannot be played.';
const kAltered = 'This run has been altered since it was recorded, so it cannot be played.';
const kForeign =
  'This run was played on other game files: the labyrinth it needs is not the one here.';

const {check, finish} = checks();

// A game steered down into a wall on the headless backend, Game Over left
// with Enter: its frames, and the run it kept (last-run.txt).
const framesDir = path.join(outDir, 'frames');
const frames = framesIn(makeFrames(framesTool, dataDir, framesDir, seed,
                                   [{keys: ['enter', 'down', 'enter']}]));
const desktopRun = fs.readFileSync(path.join(framesDir, 'folder', 'last-run.txt'), 'latin1').trim();
const tick = (k) => path.join(framesDir, `0-2-t${k}.frame`);
const hashOf = (file) => pictureHash(frameRgba(fs.readFileSync(file), frames.palette));
// The frames the player saw from the board to "Game Over".
const played = [frames.file(0, 1)];
for (let k = 1; fs.existsSync(tick(k)); k++) played.push(tick(k));
played.push(frames.file(0, 2));
const playedHashes = played.map(hashOf).filter((h, i, all) => i === 0 || h !== all[i - 1]);

// The same game on a labyrinth file with one byte of its first record changed.
const otherData = path.join(outDir, 'other-data');
fs.rmSync(otherData, {recursive: true, force: true});
fs.cpSync(dataDir, otherData, {recursive: true});
const labyrinth = fs.readFileSync(path.join(otherData, 'labirint.dat'));
labyrinth[199] ^= 1;
fs.writeFileSync(path.join(otherData, 'labirint.dat'), labyrinth);
const otherDir = path.join(outDir, 'other-frames');
makeFrames(framesTool, otherData, otherDir, seed, [{keys: ['enter', 'down', 'enter']}]);
const foreignRun = fs.readFileSync(path.join(otherDir, 'folder', 'last-run.txt'), 'latin1').trim();

const distinct = (hashes) => hashes.filter((h, i) => i === 0 || h !== hashes[i - 1]);
const shownFrames = async (page) => distinct(await page.evaluate(() => window.testFrames));

// Grants ticks until the game waits for a key (its "Game Over").
async function playToKeyWait(page) {
  // The program runs once the page's first module has let it load (on a
  // first visit, once the service worker serves the page): its held clock
  // then says what it waits for.
  await page.waitForFunction(() => document.documentElement.dataset.clockWait !== undefined ||
                                   document.documentElement.dataset.keyWait !== undefined,
                             null, {timeout: 30000});
  await page.evaluate(() => window.snakeTestClock.advance(100000));
  await page.waitForFunction(() => document.documentElement.dataset.keyWait !== undefined,
                             null, {timeout: 30000});
}

// The labels of the buttons under the page's message.
const choices = (page) => page.locator('#message button').allTextContents();

async function storedFiles(page) {
  const all = {};
  for (const name of kStoredFiles) all[name] = JSON.stringify(await storedFile(page, name));
  return all;
}

const {server, url} = await serve(pageDir);
const replayUrl = (fragment) => `${url}?hold-clock#${fragment}`;
const profile = tempDir('snake-web-replay-profile-');
const browser = await launch(profile);
await browser.addInitScript(recordFrames);
const pageErrors = [];
let page = watch(browser.pages()[0] || await browser.newPage(), pageErrors);

// Opens `address` in a fresh tab of the browser, the last one closed first
// (one tab plays at a time).
async function reopen(address) {
  await page.close();
  page = watch(await browser.newPage(), pageErrors);
  await page.goto(address);
  return page;
}

try {
  let pageLink = '';
  let before = null;
  await check('a game played on the page gives a replay link of its run', async () => {
    await page.goto(`${url}?seed=${seed}`);
    await expectFrame(page, frames.file(0, 0), frames.palette, path.join(outDir, 'menu'));
    await holdClock(page);
    await page.keyboard.press('Enter');
    await waitForClock(page, 'key 1');
    await page.keyboard.press('ArrowDown');
    await playToKeyWait(page);
    await expectFrame(page, frames.file(0, 2), frames.palette, path.join(outDir, 'game-over'));
    expect(await page.locator('#copy-run').isHidden(), 'a replay link is offered before the game ended');
    await page.keyboard.press('Enter');
    await page.locator('#copy-run').waitFor({state: 'visible'});
    pageLink = await page.locator('#replay-link').getAttribute('href');
    expect(pageLink.startsWith(`${url}#run=`), `the link ${pageLink} is not the page's with a run`);
    // The same seed and keys: the page kept the run the headless game kept.
    expect(pageLink.slice(pageLink.indexOf('#run=') + 5) === desktopRun,
           `the page's run ${pageLink} is not the headless game's ${desktopRun}`);
    // A table with line feeds alone: any save of it, even of a score that
    // ranks nowhere, writes it anew with CR LF.
    await putStoredFile(page, 'high sco.txt',
                        Buffer.from('90\n72\n63\n54\n45\n36\n27\n18\n9\n1\n'));
    before = await storedFiles(page);
  });

  await check('the page\'s replay link plays the frames the player saw, then the final score; ' +
              'it writes no stored file', async () => {
    await reopen(replayUrl(pageLink.slice(pageLink.indexOf('#') + 1)));
    await playToKeyWait(page);
    await expectFrame(page, frames.file(0, 2), frames.palette, path.join(outDir, 'replay-end'));
    const shown = await shownFrames(page);
    expect(JSON.stringify(shown) === JSON.stringify(playedHashes),
           `the replay showed ${shown.length} frames, ` +
           `${shown.filter((h, k) => h !== playedHashes[k]).length} of them not the ` +
           `${playedHashes.length} the player saw`);
    await page.keyboard.press('Enter');
    await waitForState(page, 'ended');
    const words = await page.locator('#message').textContent();
    expect(/^The replay has ended\. Final score: 0\./.test(words), `the page says "${words}"`);
    const after = await storedFiles(page);
    for (const name of kStoredFiles) {
      expect(after[name] === before[name], `the replay changed the stored file ${name}`);
    }
  });

  await check('after a replay "Watch it again" plays it again; "Play a game of your own" ' +
              'starts the game, without the run, on the player\'s files, which it keeps',
              async () => {
    await reopen(replayUrl(pageLink.slice(pageLink.indexOf('#') + 1)));
    await playToKeyWait(page);
    await page.keyboard.press('Enter');
    await waitForState(page, 'ended');
    expect(JSON.stringify(await choices(page)) ===
           JSON.stringify(['Watch it again', 'Play a game of your own']),
           `after a replay the page offers ${JSON.stringify(await choices(page))}`);
    await page.click('#message button:text("Watch it again")');
    await waitForClock(page, 'tick 1');
    await playToKeyWait(page);
    const shown = await shownFrames(page);
    expect(JSON.stringify(shown) === JSON.stringify(playedHashes),
           `played again, the replay showed ${shown.length} frames, ` +
           `${shown.filter((h, k) => h !== playedHashes[k]).length} of them not the ` +
           `${playedHashes.length} the player saw`);
    await page.keyboard.press('Enter');
    await waitForState(page, 'ended');
    await page.click('#message button:text("Play a game of your own")');
    await expectFrame(page, frames.file(0, 0), frames.palette, path.join(outDir, 'own-menu'));
    expect(page.url() === url, `the player's own game is at ${page.url()}, not ${url}`);
    expect(await page.locator('#replay-tools').isHidden(), 'the replay\'s controls are shown');
    const stored = await storedFiles(page);
    for (const name of kStoredFiles) {
      expect(stored[name] === before[name], `the player's ${name} is not the one kept before`);
    }
    // The player's game goes as any: its score merged into the stored
    // table (written anew with CR LF), its own replay link given.
    await holdClock(page);
    await page.keyboard.press('Enter');
    await waitForClock(page, 'key 1');
    await page.keyboard.press('ArrowDown');
    await playToKeyWait(page);
    await page.keyboard.press('Enter');
    await page.locator('#copy-run').waitFor({state: 'visible'});
    const table = Buffer.from(await storedFile(page, 'high sco.txt')).toString('latin1');
    expect(table.startsWith('90\r\n72\r\n'), `the table after the game is ${JSON.stringify(table)}`);
  });

  await check('a run recorded on the headless backend plays on the page frame for frame',
              async () => {
    await reopen(replayUrl(`run=${desktopRun}`));
    await playToKeyWait(page);
    await expectFrame(page, frames.file(0, 2), frames.palette, path.join(outDir, 'desktop-end'));
    const shown = await shownFrames(page);
    expect(JSON.stringify(shown) === JSON.stringify(playedHashes),
           `the replay showed ${shown.length} frames, ` +
           `${shown.filter((h, k) => h !== playedHashes[k]).length} of them not the ` +
           `${playedHashes.length} played`);
  });

  await check('pause holds the replay while time passes; one step moves one tick; 4x ends a ' +
              'tick in a quarter of its time; "From the start" plays it again', async () => {
    // The frame of tick K is shown while the game waits for tick K.
    await reopen(replayUrl(`run=${desktopRun}`));
    await waitForClock(page, 'tick 1');
    await advance(page, 2);
    await expectFrame(page, tick(3), frames.palette, path.join(outDir, 'before-pause'));
    await page.click('#replay-pause');
    await page.waitForFunction(() => document.body.dataset.replay === 'paused');
    await passTime(page, 1000);
    await page.click('#replay-step');
    await expectFrame(page, tick(4), frames.palette, path.join(outDir, 'step-1'));
    await passTime(page, 1000);
    await page.click('#replay-step');
    await expectFrame(page, tick(5), frames.palette, path.join(outDir, 'step-2'));
    // Played again at 4x: a quarter of a tick (speed 5: 90 ms) ends one.
    await page.click('#replay-4x');
    await page.click('#replay-pause');
    await page.waitForFunction(() => document.body.dataset.replay === '4x');
    for (const k of [6, 7, 8]) {
      await passTime(page, 23);
      await expectFrame(page, tick(k), frames.palette, path.join(outDir, `fast-${k}`));
    }
    await page.click('#replay-restart');
    await page.waitForFunction(() => document.body.dataset.replay === '1x');
    await waitForClock(page, 'tick 1');
    await expectFrame(page, tick(1), frames.palette, path.join(outDir, 'restarted'));
  });

  const refusals = [
    {what: 'a cut link', run: desktopRun.slice(0, -3), sentence: kCut},
    {what: 'a tampered link',
     run: desktopRun.slice(0, 8) + (desktopRun[8] === 'A' ? 'B' : 'A') + desktopRun.slice(9),
     sentence: kAltered},
    {what: 'a link made on other game files', run: foreignRun, sentence: kForeign},
  ];
  for (const {what, run, sentence} of refusals) {
    await check(`${what} is refused with its sentence`, async () => {
      expect(run !== desktopRun, 'the link is the played one');
      await reopen(replayUrl(`run=${run}`));
      await waitForState(page, 'refused');
      const words = await page.locator('#message').textContent();
      expect(words.startsWith(sentence), `the page says "${words}", not "${sentence}"`);
      expect(JSON.stringify(await choices(page)) === JSON.stringify(['Play a game of your own']),
             `after the refusal the page offers ${JSON.stringify(await choices(page))}`);
      await page.click('#message button');
      await expectFrame(page, frames.file(0, 0), frames.palette, path.join(outDir, 'refused-own'));
      expect(page.url() === url, `the player's own game is at ${page.url()}, not ${url}`);
    });
  }
  await checkNoPageErrors(check, pageErrors);
} finally {
  await browser.close().catch(() => {});
}

// ---- The page's real sleeps at each speed, on the shipped page ----

// Installed before the page's scripts: the page's clock (performance.now)
// stands still but where the game moves it. A timer the game (snake.js)
// arms waits until the test lets it fire (testTimers.allow(n)), and then
// fires at once with the clock set to its due time; each turn of the event
// loop that the game yields takes 0.1 ms. Recorded: each timer fired, as
// [ms, the replay's speed], in window.testSleeps, and the clock at each
// frame put, as [ms, speed], in window.testShown.
function gateGameTimers() {
  const fromGame = () => /snake\.js/.test(new Error().stack || '');
  const realSetTimeout = window.setTimeout.bind(window);
  const realClearTimeout = window.clearTimeout.bind(window);
  const realPost = MessagePort.prototype.postMessage;
  const realPut = CanvasRenderingContext2D.prototype.putImageData;
  const speed = () => (document.body ? document.body.dataset.replay || '' : '');
  let now = performance.now();
  let allowed = 0;
  let fired = 0;
  let nextId = 1e9;
  // The game's timers not yet let fire, and those let fire but not run yet.
  const waiting = new Map();
  const firing = new Map();
  const release = () => {
    for (const [id, timer] of waiting) {
      if (allowed === 0) return;
      allowed--;
      waiting.delete(id);
      firing.set(id, timer);
      realSetTimeout(() => {
        if (!firing.delete(id)) {
          // Cleared in the meantime: the grant goes to the next timer.
          allowed++;
          release();
          return;
        }
        fired++;
        now = Math.max(now, timer.due);
        window.testSleeps.push([timer.ms, speed()]);
        timer.fn();
      }, 0);
    }
  };
  window.testSleeps = [];
  window.testShown = [];
  performance.now = () => now;
  window.setTimeout = (fn, ms, ...args) => {
    if (!fromGame()) return realSetTimeout(fn, ms, ...args);
    const id = nextId++;
    waiting.set(id, {ms, due: now + ms, fn: () => fn(...args)});
    release();
    return id;
  };
  window.clearTimeout = (id) => {
    if (!waiting.delete(id) && !firing.delete(id)) realClearTimeout(id);
  };
  MessagePort.prototype.postMessage = function (...args) {
    if (fromGame()) now += 0.1;
    return realPost.apply(this, args);
  };
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    realPut.apply(this, args);
    if (this.canvas.id !== 'screen') return;
    const last = window.testShown[window.testShown.length - 1];
    if (!last || last[0] !== now) window.testShown.push([now, speed()]);
  };
  window.testTimers = {
    allow(n) {
      allowed += n;
      release();
    },
    fired: () => fired,
    waiting: () => waiting.size,
  };
}

// The tick of the runs here (speed 5), in ms.
const kTickMs = 90;
const shippedDir = path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web');

await check('a replay\'s ticks sleep on the browser\'s timer for the tick\'s length at 1x, half ' +
            'of it at 2x and a quarter at 4x, and last that long on the page\'s clock',
            async () => {
  const shipped = await serve(shippedDir);
  const fresh = await launchFresh('--replay-test-sleeps');
  try {
    const context = await fresh.newContext();
    await context.addInitScript(gateGameTimers);
    const viewer = watch(await context.newPage(), pageErrors);
    await viewer.goto(`${shipped.url}#run=${desktopRun}`);
    // Lets `count` of the game's timers fire, until it sleeps on the next.
    const letTicks = async (count) => {
      const want = await viewer.evaluate((n) => {
        window.testTimers.allow(n);
        return window.testTimers.fired() + n;
      }, count);
      await viewer.waitForFunction(
        (n) => window.testTimers.fired() >= n && window.testTimers.waiting() > 0, want,
        {timeout: 30000});
    };
    await viewer.waitForFunction(() => window.testTimers.waiting() > 0, null, {timeout: 30000});
    await letTicks(4);
    for (const rate of [2, 4]) {
      await viewer.click(`#replay-${rate}x`);
      await viewer.waitForFunction((r) => document.body.dataset.replay === `${r}x`, rate);
      await letTicks(4);
    }
    const {sleeps, shown} = await viewer.evaluate(() => ({sleeps: window.testSleeps,
                                                          shown: window.testShown}));
    for (const rate of [1, 2, 4]) {
      const tick = kTickMs / rate;
      // The timer keeps whole ms: a tick sleeps on one of the whole ms
      // around its length, and yields the rest.
      const slept = sleeps.filter(([, at]) => at === `${rate}x`).map(([ms]) => ms);
      expect(slept.length === 4 && slept.every((ms) => ms >= Math.ceil(tick) - 1 &&
                                                       ms <= Math.ceil(tick)),
             `at ${rate}x (a tick of ${tick} ms) the page slept on timers of ${slept} ms`);
      // From frame to frame, the last four ticks at that speed.
      const lengths = [];
      for (let i = 1; i < shown.length; i++) {
        if (shown[i][1] === `${rate}x`) lengths.push(shown[i][0] - shown[i - 1][0]);
      }
      const last = lengths.slice(-4).map((ms) => Math.round(ms * 10) / 10);
      expect(last.length === 4 && last.every((ms) => Math.abs(ms - tick) < 0.1),
             `at ${rate}x (a tick of ${tick} ms) the ticks lasted ${last} ms on the page's clock`);
    }
  } finally {
    await fresh.close().catch(() => {});
    shipped.server.close();
  }
});

// ---- The game of the day, in browsers of their own with the date set ----

const kDay = 20820;
// The first frames of the game of day `day` on a fresh browser: the board,
// then a tick after Down. Plays it to its end when `play` is set, returning
// the stored tables and the replay link as well.
async function dailyGame(day, marker, play) {
  const fresh = await launchFresh(marker);
  try {
    const context = await fresh.newContext({viewport: {width: 1400, height: 1000}});
    await context.addInitScript((ms) => {
      Date.now = () => ms;
    }, day * 86400000 + 12 * 3600000);
    const daily = watch(await context.newPage(), pageErrors);
    await daily.goto(replayUrl('daily'));
    await waitForClock(daily, 'key 1');
    const note = await daily.locator('#mode-note').textContent();
    await daily.keyboard.press('ArrowDown');
    await waitForClock(daily, 'tick 1');
    await advance(daily, 1);
    const first = await canvasHash(daily);
    if (!play) return {first, note};
    const tables = {high: JSON.stringify(await storedFile(daily, 'high sco.txt'))};
    await playToKeyWait(daily);
    await daily.keyboard.press('Enter');
    await daily.locator('#copy-run').waitFor({state: 'visible'});
    const link = await daily.locator('#replay-link').getAttribute('href');
    tables.highAfter = JSON.stringify(await storedFile(daily, 'high sco.txt'));
    const dailyTable = await storedFile(daily, 'daily.txt');
    tables.daily = dailyTable ? Buffer.from(dailyTable).toString('latin1') : '';
    return {first, note, link, tables};
  } finally {
    await fresh.close().catch(() => {});
  }
}

await check('the game of the day: the same first food for two browsers on one day, another ' +
            'the next; named on the page; its score in its own table; its link says the day',
            async () => {
  const one = await dailyGame(kDay, '--replay-test-a', true);
  const two = await dailyGame(kDay, '--replay-test-b', false);
  const next = await dailyGame(kDay + 1, '--replay-test-c', false);
  expect(one.first === two.first, 'two browsers got different games on the same day');
  expect(one.first !== next.first, 'the next day plays the same game');
  expect(one.note === "Today's game, 2027-01-02: labyrinth 1, speed 5",
         `the page names the game "${one.note}"`);
  expect(one.tables.high === one.tables.highAfter, 'the game of the day changed high sco.txt');
  expect(one.tables.daily.startsWith('2027-01-02'), `daily.txt holds "${one.tables.daily}"`);
  expect(one.link.includes('#day=2027-01-02&run='), `the link ${one.link} names no day`);
});

await checkNoPageErrors(check, pageErrors);
server.close();
fs.rmSync(profile, {recursive: true, force: true});
finish();
