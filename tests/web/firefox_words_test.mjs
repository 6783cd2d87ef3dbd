// The screen's words as a screen reader hears them in Firefox ESR: its
// accessibility tree read over AT-SPI (lib/atspi.mjs), the page driven by
// keys over WebDriver BiDi: the canvas an image with a name, the polite live
// region; the highlighted menu item heard as the highlight moves, each
// settings value heard as it changes, and nothing heard while nothing
// changes (keys the menu ignores, a game's ticks without a meal); every
// phrase the page says heard once, in order. Played on the test build's
// page with its clock held through the game. Environment as
// browser_test.mjs.
import path from 'node:path';

import {checkNoPageErrors, checks, expect, grantTick, holdClock, recordSaid, serve,
        testPageDir, waitForClock, watch} from './lib.mjs';
import {atspiMissing, openFirefoxTree} from './lib/atspi.mjs';

const pageDir = testPageDir(path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web'));
const seed = 1;

const missing = atspiMissing();
if (missing.length) {
  console.log(`FAIL - Firefox's accessibility tree cannot be read; missing: ${missing.join(', ')}`);
  console.log('0 passed, 1 failed');
  process.exit(1);
}

const {check, finish} = checks();
const pageErrors = [];


const {server, url} = await serve(pageDir);
let firefox;
try {
  firefox = await openFirefoxTree();
} catch (error) {
  server.close();
  console.log(`FAIL - Firefox's accessibility tree cannot be read: ${error.message}`);
  console.log('0 passed, 1 failed');
  process.exit(1);
}
const heard = () => firefox.heard.map((h) => h.heard);

// Presses each key of `keys` in turn; returns the first phrase heard after
// them (a key that brings none adds nothing before the next key's).
async function pressAndHear(page, ...keys) {
  const before = firefox.heard.length;
  for (const key of keys) await page.keyboard.press(key);
  await firefox.waitForHeard(before + 1, keys.join(', '));
  return firefox.heard[before].heard;
}

try {
  const context = await firefox.browser.newContext({viewport: {width: 1400, height: 1000}});
  await context.addInitScript(recordSaid);
  const page = watch(await context.newPage(), pageErrors);

  await check('Firefox\'s tree: the canvas an image with a name, the live region polite and ' +
              'heard saying the highlighted item', async () => {
    await page.goto(`${url}?seed=${seed}`);
    let nodes = [];
    await firefox.waitForTree((tree) => {
      nodes = tree;
      return tree.some((node) => node.id === 'say');
    }, (tree) => `Firefox put no node of the page on the AT-SPI bus (${tree.length} nodes of ` +
                 'pages): its accessibility must be on (GNOME_ACCESSIBILITY=1, the pref ' +
                 'accessibility.force_disabled=-1) in a real window (not headless), and the ' +
                 'session bus must start the AT-SPI bus (Debian package at-spi2-core)');
    await firefox.waitForHeard(1, 'the main menu');
    expect(JSON.stringify(heard()) === '["Start Game"]', `heard: ${JSON.stringify(heard())}`);
    expect(firefox.heard[0].live === 'polite' && firefox.heard[0].region === 'say',
           `heard from ${JSON.stringify(firefox.heard[0])}`);
    // The canvas, hidden until the game's first frame, joins the tree later.
    await firefox.waitForTree((tree) => {
      nodes = tree;
      return tree.some((node) => node.id === 'screen');
    }, () => 'the canvas is not in the tree');
    const canvas = nodes.find((node) => node.id === 'screen');
    expect(canvas.role === 'image', `the canvas is "${canvas?.role}" in the tree`);
    expect(/picture/.test(canvas.name), `the canvas is named "${canvas.name}"`);
    const region = nodes.find((node) => node.id === 'say');
    expect(region.live === 'polite', `the live region is "${region.live}"`);
    const now = (await firefox.tree()).find((node) => node.id === 'say');
    expect(now.text === 'Start Game', `the live region's text is "${now.text}"`);
  });

  await check('each move of the highlight is heard as the item it lands on; a key the menu ' +
              'ignores, as nothing', async () => {
    for (const [keys, item] of [[['ArrowLeft', 'x', 'ArrowDown'], 'Settings'],
                                [['ArrowDown'], 'High score'], [['5', 'ArrowUp'], 'Settings']]) {
      const phrase = await pressAndHear(page, ...keys);
      expect(phrase === item, `${keys.join(', ')}: heard "${phrase}", not "${item}"`);
    }
  });

  await check('the settings are heard with both values, then each value as it changes',
              async () => {
    // A key but Esc leaves the digit's wait; the labyrinth set back to 1.
    for (const [key, want] of [['Enter', 'Labirint 1\nSpeed 5'], ['Enter', 'Labirint'],
                               ['2', 'Labirint 2'], ['x', 'Labirint'], ['Enter', 'Labirint'],
                               ['1', 'Labirint 1'], ['Escape', 'Start Game']]) {
      const phrase = await pressAndHear(page, key);
      expect(phrase === want, `${key}: heard ${JSON.stringify(phrase)}, not ${JSON.stringify(want)}`);
      const region = (await firefox.tree()).find((node) => node.id === 'say');
      expect(region.text === want, `after ${key} the live region's text is ${JSON.stringify(region.text)}`);
    }
  });

  // Seed 1's first game, run down, meets no meal before the wall.
  await check('a game: its screen heard; while the snake moves, nothing; then "Game Over"',
              async () => {
    const screen = (await pressAndHear(page, 'Enter')).split('\n');
    for (const line of ['score', '0', 'hight score', 'speed level', '"Esc" - quit']) {
      expect(screen.includes(line), `the game screen is heard as ${JSON.stringify(screen)}`);
    }
    await holdClock(page);
    await page.keyboard.press('ArrowDown');
    await waitForClock(page, 'tick 1');
    const start = firefox.heard.length;
    // Down into a wall of the first labyrinth, one tick at a time.
    let ticks = 0;
    for (let waiting = 'tick'; waiting === 'tick'; ticks++) {
      expect(ticks < 1000, 'the game does not end');
      waiting = await grantTick(page);
    }
    await firefox.waitUntilHeard((texts) => texts.slice(start).includes('Game Over'), '"Game Over"');
    const during = heard().slice(start);
    expect(JSON.stringify(during) === '["Game Over"]',
           `heard over the game's ${ticks} ticks: ${JSON.stringify(during)}`);
  });

  await check('every phrase the page says is heard once, in order', async () => {
    const said = await page.evaluate(() => window.said);
    await firefox.waitForHeard(said.length, 'the phrases the page said');
    expect(JSON.stringify(heard()) === JSON.stringify(said),
           `heard ${JSON.stringify(heard())}, said ${JSON.stringify(said)}`);
  });

  await checkNoPageErrors(check, pageErrors);
  await context.close();
} finally {
  await firefox.close();
  server.close();
}

finish();
