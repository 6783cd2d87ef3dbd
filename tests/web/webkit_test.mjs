// The page's main paths in WebKitGTK (Debian's WebKitWebDriver and its
// MiniBrowser under an Xvfb display of the test's own, lib/webkit.mjs): a
// first visit's menu and settings by keys, the settings kept over a reload,
// a game by keys to "Game Over" and the score table, the toolbar's buttons
// painted, a second tab, the on-screen keys, an offline reload, and "Save
// files". Every frame after a key is the one the headless backend draws for
// the same keys. Environment as browser_test.mjs.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {By, Key} from 'selenium-webdriver';

import {checks, decodePng, expect, expectFrame, makeFrames, serve, tempDir} from './lib.mjs';
import {openWebKit, webkitMissing} from './lib/webkit.mjs';

const pageDir = path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web');
const framesTool = process.env.SNAKE_WEB_FRAMES || 'build/tests/web/web_frames';
const dataDir = process.env.SNAKE_DATA || 'data';
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-web-out-'), 'webkit');
const seed = 20240611;

const sessions = [
  // 0: the menu's Down and Up, Settings, speed 7, saved with Esc.
  {keys: ['down', 'up', 'down', 'enter', 'down', 'enter', '7', 'esc']},
  // 1: after a reload: the settings show speed 7; back; a game run down into
  // the wall, "Game Over" left, the score table.
  {keys: ['down', 'enter', 'esc', 'up', 'enter', 'down', 'enter']},
];
const kKeys = {up: Key.ARROW_UP, down: Key.ARROW_DOWN, left: Key.ARROW_LEFT, right: Key.ARROW_RIGHT,
               enter: Key.ENTER, esc: Key.ESCAPE};

const missing = webkitMissing();
if (missing.length) {
  console.log(`FAIL - WebKit cannot run; missing: ${missing.join(', ')}`);
  console.log('0 passed, 1 failed');
  process.exit(1);
}

const {check, finish} = checks();
const frames = makeFrames(framesTool, dataDir, path.join(outDir, 'frames'), seed, sessions);
const palette = new Uint8Array(fs.readFileSync(path.join(frames, 'palette.rgba')));
const frameFile = (session, step) => path.join(frames, `${session}-${step}.frame`);

// Plays visit `s` from its first frame, each key once the frame before it shows.
async function play(page, s, last = sessions[s].keys.length) {
  await expectFrame(page, frameFile(s, 0), palette, path.join(outDir, `${s}-0`));
  const keys = sessions[s].keys;
  for (let i = 0; i < last; i++) {
    await page.press(kKeys[keys[i]] || keys[i]);
    await expectFrame(page, frameFile(s, i + 1), palette, path.join(outDir, `${s}-${i + 1}`));
  }
}

// The page's toolbar buttons as the screen shows them: for each, whether
// its box holds pixels of more than one colour (a label on a face).
async function paintedButtons(page) {
  const boxes = await page.evaluate(() => [...document.querySelectorAll('#page-tools button')]
    .filter((b) => !b.hidden && b.offsetWidth > 0)
    .map((b) => {
      const r = b.getBoundingClientRect();
      return {name: b.textContent, x: r.x, y: r.y, w: r.width, h: r.height,
              scale: window.devicePixelRatio || 1};
    }));
  const shot = decodePng(Buffer.from(await page.driver.takeScreenshot(), 'base64'));
  return boxes.map((box) => {
    const colours = new Set();
    for (let y = Math.ceil(box.y * box.scale); y < Math.floor((box.y + box.h) * box.scale); y++) {
      for (let x = Math.ceil(box.x * box.scale); x < Math.floor((box.x + box.w) * box.scale); x++) {
        const at = (y * shot.width + x) * 4;
        colours.add((shot.pixels[at] << 16) | (shot.pixels[at + 1] << 8) | shot.pixels[at + 2]);
      }
    }
    return {name: box.name, colours: colours.size};
  });
}

const {server, url} = await serve(pageDir);
const address = `${url}?seed=${seed}`;
let page = null;

try {
  page = await openWebKit();

  await check('first visit: the main menu, Up and Down, the settings saved with Esc', async () => {
    await page.goto(address);
    await play(page, 0);
    await page.waitFor(() => document.body.dataset.state === 'playing', null, 'the game playing');
  });

  await check('after a reload the toolbar\'s buttons are painted', async () => {
    await page.reload();
    await expectFrame(page, frameFile(1, 0), palette, path.join(outDir, 'reload-menu'));
    const buttons = await paintedButtons(page);
    expect(buttons.length >= 3 && buttons.every((b) => b.colours > 1),
           `buttons and the colours on them: ${JSON.stringify(buttons)}`);
  });

  await check('after a reload the saved settings are shown; a game by keys to "Game Over" ' +
              'and the score table', async () => {
    await page.reload();
    await play(page, 1);
  });

  await check('a second tab says the game is open elsewhere, and plays once that one closes',
              async () => {
    await page.reload();
    await expectFrame(page, frameFile(1, 0), palette, path.join(outDir, 'first-tab'));
    const first = await page.driver.getWindowHandle();
    await page.driver.switchTo().newWindow('tab');
    await page.goto(address);
    await page.waitFor(() => document.body.dataset.state === 'busy', null, 'the "busy" state');
    const text = await page.evaluate(() => document.getElementById('message').innerText);
    expect(text.includes('already open in another tab'), `the message is "${text}"`);
    const second = await page.driver.getWindowHandle();
    await page.driver.switchTo().window(first);
    await page.driver.close();
    await page.driver.switchTo().window(second);
    await page.waitFor(() => document.body.dataset.state === 'playing', null, 'the "playing" state');
    await expectFrame(page, frameFile(1, 0), palette, path.join(outDir, 'second-tab'));
  });

  await check('the on-screen keys type what the keyboard\'s keys type', async () => {
    // Shown from a first touch on, as on any screen; pressed by the mouse
    // (WebDriver in WebKitGTK has no touch pointer).
    await page.evaluate(() => window.dispatchEvent(new Event('touchstart')));
    for (const [i, selector] of [[1, '#touch-pad button[aria-label="Down"]'],
                                 [2, '#touch-more button[data-key="Enter"]']]) {
      await page.driver.findElement(By.css(selector)).click();
      await expectFrame(page, frameFile(1, i), palette, path.join(outDir, `keys-${i}`));
    }
    await page.press(Key.ESCAPE);
    await expectFrame(page, frameFile(1, 3), palette, path.join(outDir, 'keys-3'));
  });

  await check('after one visit the page plays offline: a reload shows the menu and takes keys',
              async () => {
    await page.waitFor(() => !!navigator.serviceWorker.controller, null, 'the service worker');
    await new Promise((resolve) => server.close(resolve));
    server.closeAllConnections();
    await page.reload();
    await play(page, 1, 3);
  });

  await check('"Save files" gives one zip archive of the game\'s files that unzip accepts',
              async () => {
    // The link the page clicks, read in the page (WebDriver sees no download).
    await page.evaluate(() => {
      window.testLink = null;
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () {
        if (this.download) window.testLink = {href: this.href, name: this.download};
        else click.call(this);
      };
    });
    await page.evaluate(() => [...document.querySelectorAll('#page-tools button')]
      .find((b) => b.textContent === 'Save files').click());
    await page.waitFor(() => window.testLink !== null, null, 'the archive\'s link');
    const {name, bytes} = await page.evaluate(async () => {
      const data = new Uint8Array(await (await fetch(window.testLink.href)).arrayBuffer());
      return {name: window.testLink.name, bytes: Array.from(data)};
    });
    expect(name === 'wriggle-files.zip', `the archive's name ${name}`);
    const folder = tempDir('snake-webkit-saved-');
    fs.writeFileSync(path.join(folder, name), Buffer.from(bytes));
    execFileSync('unzip', ['-t', '-q', name], {cwd: folder});
    execFileSync('unzip', ['-q', name], {cwd: folder});
    expect(Array.from(fs.readFileSync(path.join(folder, 'settings.dat'))).join() === '1,7',
           'the archive\'s settings.dat is not speed 7');
    expect(fs.existsSync(path.join(folder, 'high sco.txt')), 'the archive holds no score table');
  });
} catch (error) {
  console.log(`FAIL - WebKit: ${error.message}`);
  process.exitCode = 1;
} finally {
  if (page) await page.close();
  server.close();
}

finish();
