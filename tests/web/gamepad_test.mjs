// The game's page played with a gamepad alone, through a stand-in
// navigator.getGamepads (a pad with the standard mapping whose buttons and
// stick the test moves): the menu, the settings with a digit from the
// shoulder button's picker (kept over a reload), and a game steered by the
// stick into a wall; every frame after a move is the one the headless backend
// draws for the same keys. Environment as browser_test.mjs.
import fs from 'node:fs';
import path from 'node:path';

import {checkNoPageErrors, checks, expect, expectFrame, holdClock, launch, makeFrames, passTime,
        serve, tempDir, testPageDir} from './lib.mjs';

const pageDir = path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web');
const framesTool = process.env.SNAKE_WEB_FRAMES || 'build/tests/web/web_frames';
const dataDir = process.env.SNAKE_DATA || 'data';
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-web-out-'), 'gamepad');
const seed = 20240611;

// The visits' keys, each typed with the pad: the arrows by the d-pad (or the
// stick where a visit says so), Enter by A (or Start), Esc by B (or Back), a
// digit by the picker.
const sessions = [
  // 0: the menu's Down and Up, Settings, speed 7 from the picker, saved.
  {keys: ['down', 'down', 'up', 'enter', 'down', 'enter', '7', 'esc']},
  // 1: after a reload the speed is still 7; labyrinth 1 from the picker; a
  // game steered down into a wall by the stick; "Game Over" left.
  {keys: ['down', 'enter', 'enter', '1', 'esc', 'enter', 'down', 'enter'], stick: true,
   enter: 'start', esc: 'back'},
];

// Standard mapping button numbers.
const kButton = {a: 0, b: 1, x: 2, lb: 4, back: 8, start: 9, up: 12, down: 13, left: 14, right: 15};

// In the page before its scripts: one pad whose state the test sets.
function standInPad() {
  const buttons = Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
  const pad = {id: 'stand-in pad', index: 0, connected: true, mapping: 'standard',
               timestamp: 0, axes: [0, 0, 0, 0], buttons};
  // The page's gamepadconnected listeners and getGamepads calls, counted.
  const listeners = new Set();
  window.testPadCalls = 0;
  navigator.getGamepads = () => {
    window.testPadCalls += 1;
    return [pad, null, null, null];
  };
  const add = window.addEventListener.bind(window);
  const remove = window.removeEventListener.bind(window);
  window.addEventListener = (type, listener, ...rest) => {
    if (type === 'gamepadconnected') listeners.add(listener);
    return add(type, listener, ...rest);
  };
  window.removeEventListener = (type, listener, ...rest) => {
    if (type === 'gamepadconnected') listeners.delete(listener);
    return remove(type, listener, ...rest);
  };
  const frames = (n) => new Promise((resolve) => {
    const step = () => (n-- <= 0 ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  });
  window.testPad = {
    async set(index, pressed) {
      buttons[index] = {pressed, touched: pressed, value: pressed ? 1 : 0};
      pad.timestamp = performance.now();
      await frames(3);
    },
    async stick(x, y) {
      pad.axes = [x, y, 0, 0];
      pad.timestamp = performance.now();
      await frames(3);
    },
    plug() {
      window.dispatchEvent(new Event('gamepadconnected'));
    },
    frames,
    listeners: () => listeners.size,
    // The page hidden (as by another tab in front) or shown again.
    show(shown) {
      if (shown) delete document.visibilityState;
      else Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    },
  };
}

const {check, finish} = checks();

const frames = makeFrames(framesTool, dataDir, path.join(outDir, 'frames'), seed, sessions);
const palette = new Uint8Array(fs.readFileSync(path.join(frames, 'palette.rgba')));
const frameFile = (session, step) => path.join(frames, `${session}-${step}.frame`);
// The main menu of fresh storage and its highlight moved down once, twice
// and three times, for the held direction's repeats.
const menuFrames = makeFrames(framesTool, dataDir, path.join(outDir, 'menu-frames'), seed,
                              [{keys: ['down', 'down', 'down']}]);
const menuFrame = (step) => path.join(menuFrames, `0-${step}.frame`);

async function tap(page, button) {
  await page.evaluate((b) => window.testPad.set(b, true), button);
  await page.evaluate((b) => window.testPad.set(b, false), button);
}

// Types one key name of a visit with the pad.
async function typeWithPad(page, session, name) {
  if (/^[0-9]$/.test(name)) {
    await page.evaluate((b) => window.testPad.set(b, true), kButton.lb);
    for (let i = 0; i < Number(name); i++) await tap(page, kButton.up);
    const note = await page.locator('#gamepad-digit').innerText();
    expect(note.startsWith(`Digit ${name}`), `the picker's note says "${note}"`);
    await page.screenshot({path: path.join(outDir, `picker-${name}.png`)});
    await page.evaluate((b) => window.testPad.set(b, false), kButton.lb);
    expect(await page.locator('#gamepad-digit').isHidden(), 'the note stays after the release');
    return;
  }
  if (name === 'enter') return tap(page, kButton[session.enter || 'a']);
  if (name === 'esc') return tap(page, kButton[session.esc || 'b']);
  if (session.stick) {
    const [x, y] = {up: [0, -1], down: [0, 1], left: [-1, 0], right: [1, 0]}[name];
    await page.evaluate(([sx, sy]) => window.testPad.stick(sx, sy), [x * 0.9, y * 0.9]);
    await page.evaluate(() => window.testPad.stick(0, 0));
    return;
  }
  return tap(page, kButton[name]);
}

// Plays visit `s` with the pad, each move once the frame before it shows.
async function play(page, s) {
  await expectFrame(page, frameFile(s, 0), palette, path.join(outDir, `${s}-0`));
  await page.evaluate(() => window.testPad.plug());
  const keys = sessions[s].keys;
  for (let i = 0; i < keys.length; i++) {
    await typeWithPad(page, sessions[s], keys[i]);
    await expectFrame(page, frameFile(s, i + 1), palette, path.join(outDir, `${s}-${i + 1}`));
  }
}

const {server, url} = await serve(pageDir);
const address = `${url}?seed=${seed}`;
// The test build's page, whose clock the test holds (the repeats' times);
// served from another origin, it starts on storage of its own.
const testServer = await serve(testPageDir(pageDir));
const profile = tempDir('snake-web-pad-profile-');
const browser = await launch(profile);
await browser.addInitScript(standInPad);
const page = browser.pages()[0] || await browser.newPage();
const pageErrors = [];
page.on('pageerror', (error) => pageErrors.push(error.message));

try {
  await check('the menu and the settings by gamepad alone, a digit from the shoulder ' +
              'button\'s picker', async () => {
    await page.goto(address);
    await play(page, 0);
  });

  await check('after a reload the speed chosen by gamepad is kept; a game steered by the ' +
              'stick, Start and Back for Enter and Esc', async () => {
    await page.reload();
    await play(page, 1);
  });

  await check('a held d-pad direction repeats as a held key does: first after half a second ' +
              'of the game\'s clock, then every 92 ms, until released', async () => {
    // In the menu on the held clock, Down held moves the highlight once at
    // once and then once at each repeat; a key typed at each moment just
    // before a repeat is due shows that none came early.
    await page.goto(`${testServer.url}?seed=${seed}`);
    await expectFrame(page, menuFrame(0), palette, path.join(outDir, 'repeat-0'));
    await page.evaluate(() => window.testPad.plug());
    await holdClock(page);
    const shows = (step, report) => expectFrame(page, menuFrame(step), palette,
                                                path.join(outDir, `repeat-${report}`));
    await page.evaluate((b) => window.testPad.set(b, true), kButton.down);
    await shows(1, 'pressed');
    await passTime(page, 499);
    await page.keyboard.press('ArrowUp');
    await shows(0, 'before-delay');
    await passTime(page, 1);
    await shows(1, 'first-repeat');
    await passTime(page, 91);
    await page.keyboard.press('ArrowDown');
    await shows(2, 'before-period');
    await passTime(page, 1);
    await shows(3, 'second-repeat');
    await page.evaluate((b) => window.testPad.set(b, false), kButton.down);
    await passTime(page, 1000);
    await page.keyboard.press('ArrowUp');
    await shows(2, 'released');
  });

  await check('hidden, the page neither listens for pads nor reads them (what keeps the ' +
              'browser polling them); shown again, a pad plays at once', async () => {
    await page.goto(address);
    await expectFrame(page, menuFrame(0), palette, path.join(outDir, 'shown-0'));
    await page.evaluate(() => window.testPad.plug());
    expect(await page.evaluate(() => window.testPad.listeners()) === 1,
           'the shown page does not listen for gamepadconnected');
    await page.evaluate(() => window.testPad.show(false));
    const hidden = await page.evaluate(async () => {
      const before = window.testPadCalls;
      await window.testPad.frames(5);
      return {listeners: window.testPad.listeners(), calls: window.testPadCalls - before};
    });
    expect(hidden.listeners === 0 && hidden.calls === 0,
           `hidden, the page keeps ${hidden.listeners} listener(s) and read the pads ` +
               `${hidden.calls} time(s) in 5 frames`);
    await page.evaluate(() => window.testPad.show(true));
    expect(await page.evaluate(() => window.testPad.listeners()) === 1,
           'shown again, the page does not listen for gamepadconnected');
    await tap(page, kButton.down);
    await expectFrame(page, menuFrame(1), palette, path.join(outDir, 'shown-1'));
  });

  await checkNoPageErrors(check, pageErrors);
} finally {
  await browser.close().catch(() => {});
  server.close();
  testServer.server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}

finish();
