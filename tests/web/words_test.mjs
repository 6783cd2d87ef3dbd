// The screen's words on the page, from the text layer the game hands over:
// read out by the polite live region as whole phrases (the highlighted menu
// item, each settings value as it changes, the score table and the help page,
// the game screen, the score after a meal, "Game Over", a runtime error),
// seen through Chromium's accessibility tree, and nothing read out while the
// words stand still; shown in readable type below the picture upright on a
// phone (under the on-screen pad) and over it at the "Words" button turned, with screenshots at
// 360 x 640, 390 x 844 and 844 x 390. Played on the test build's page with
// its clock held through the game. Environment as browser_test.mjs.
import fs from 'node:fs';
import path from 'node:path';

import {checkNoPageErrors, checks, chromium, chromiumPath, expect, grantTick, holdClock, kWaitMs,
        launch, putStoredFile, recordSaid, serve, tempDir, testPageDir, waitForClock,
        watch} from './lib.mjs';

const pageDir = testPageDir(path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web'));
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-web-out-'), 'words');
fs.mkdirSync(outDir, {recursive: true});
const seed = 1;

const {check, finish} = checks();
const pageErrors = [];


const saidSoFar = (page) => page.evaluate(() => window.said.slice());

// Waits until the live region has taken `count` phrases; returns them all.
async function waitForSaid(page, count, what) {
  try {
    await page.waitForFunction((n) => window.said.length >= n, count, {timeout: kWaitMs});
  } catch {
    throw new Error(`no phrase for ${what}; read out so far: ${JSON.stringify(await saidSoFar(page))}`);
  }
  return saidSoFar(page);
}

// Presses `key` and returns the one phrase it brings.
async function pressAndHear(page, key) {
  const before = (await saidSoFar(page)).length;
  await page.keyboard.press(key);
  const said = await waitForSaid(page, before + 1, key);
  return said[before];
}

// Chromium's accessibility tree (CDP): its nodes, unignored.
async function axNodes(page) {
  const cdp = await page.context().newCDPSession(page);
  const {nodes} = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  return nodes.filter((node) => !node.ignored);
}

const property = (node, name) =>
  (node.properties || []).find((p) => p.name === name)?.value.value;

// The text of the tree's polite live region, as a screen reader gets it.
async function liveText(page) {
  const nodes = await axNodes(page);
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const roots = nodes.filter((node) => node.role?.value !== 'StaticText' &&
                                       node.role?.value !== 'InlineTextBox' &&
                                       property(node, 'live') === 'polite');
  expect(roots.length === 1, `${roots.length} polite live regions in the accessibility tree`);
  const texts = [];
  const walk = (node) => {
    if (node.role?.value === 'StaticText') texts.push(node.name?.value || '');
    for (const id of node.childIds || []) if (byId.has(id)) walk(byId.get(id));
  };
  walk(roots[0]);
  return texts.join('');
}

const {server, url} = await serve(pageDir);
const profile = tempDir('snake-web-words-profile-');
const browser = await launch(profile);
await browser.addInitScript(recordSaid);
const page = watch(browser.pages()[0] || await browser.newPage(), pageErrors);

try {
  await check('the canvas is an image with a name; the live region is polite and reads the ' +
              'highlighted item', async () => {
    await page.goto(`${url}?seed=${seed}`);
    const said = await waitForSaid(page, 1, 'the main menu');
    expect(JSON.stringify(said) === '["Start Game"]', `read out: ${JSON.stringify(said)}`);
    const nodes = await axNodes(page);
    const image = nodes.find((node) => node.role?.value === 'image');
    expect(image && /picture/.test(image.name?.value || ''), 'no named image for the canvas');
    expect(await liveText(page) === 'Start Game', `the live region holds "${await liveText(page)}"`);
  });

  await check('each move of the highlight reads out the item it lands on', async () => {
    for (const [key, item] of [['ArrowDown', 'Settings'], ['ArrowDown', 'High score'],
                               ['ArrowUp', 'Settings']]) {
      const heard = await pressAndHear(page, key);
      expect(heard === item, `${key}: "${heard}", not "${item}"`);
    }
    expect(await liveText(page) === 'Settings', 'the tree\'s live region is not "Settings"');
  });

  await check('the settings read out both values, then each value as it changes', async () => {
    const screen = await pressAndHear(page, 'Enter');
    expect(screen === 'Labirint 1\nSpeed 5', `the settings screen: ${JSON.stringify(screen)}`);
    const waiting = await pressAndHear(page, 'Enter');
    expect(waiting === 'Labirint', `waiting for a digit: ${JSON.stringify(waiting)}`);
    const changed = await pressAndHear(page, '2');
    expect(changed === 'Labirint 2', `after "2": ${JSON.stringify(changed)}`);
    expect(await liveText(page) === 'Labirint 2', 'the tree\'s live region is not "Labirint 2"');
    // A key but Esc goes back to the menu; the labyrinth set back to 1.
    const menu = await pressAndHear(page, 'x');
    expect(menu === 'Labirint', `back in the menu: ${JSON.stringify(menu)}`);
    await pressAndHear(page, 'Enter');
    const again = await pressAndHear(page, '1');
    expect(again === 'Labirint 1', `after "1": ${JSON.stringify(again)}`);
    // The second item, chosen, is read as itself: the item above it is no
    // label of it.
    expect(await pressAndHear(page, 'x') === 'Labirint', 'the menu is not back on "Labirint"');
    const speed = await pressAndHear(page, 'ArrowDown');
    expect(speed === 'Speed', `the highlight on the second item: ${JSON.stringify(speed)}`);
    const waitingSpeed = await pressAndHear(page, 'Enter');
    expect(waitingSpeed === 'Speed', `waiting for the speed's digit: ${JSON.stringify(waitingSpeed)}`);
    const speedChanged = await pressAndHear(page, '7');
    expect(speedChanged === 'Speed 7', `after "7": ${JSON.stringify(speedChanged)}`);
    await pressAndHear(page, 'x');
    await pressAndHear(page, 'ArrowDown');
    await pressAndHear(page, 'Enter');
    const speedBack = await pressAndHear(page, '5');
    expect(speedBack === 'Speed 5', `after "5": ${JSON.stringify(speedBack)}`);
    const back = await pressAndHear(page, 'Escape');
    expect(back === 'Start Game', `after Esc: ${JSON.stringify(back)}`);
  });

  await check('the score table and the help page are read out whole when shown', async () => {
    await pressAndHear(page, 'ArrowDown');
    await pressAndHear(page, 'ArrowDown');
    const table = (await pressAndHear(page, 'Enter')).split('\n');
    expect(table.length === 10, `the table is read as ${table.length} lines`);
    table.forEach((line, i) => {
      expect(line.startsWith(`${i + 1} `) && line.length > `${i + 1} `.length,
             `line ${i + 1}: "${line}"`);
    });
    await pressAndHear(page, 'Escape');
    for (let i = 0; i < 3; i++) await pressAndHear(page, 'ArrowDown');
    const help = await pressAndHear(page, 'Enter');
    // The page shows its own help page.
    const pageHelp = new URL('../../src/platform/web/help.txt', import.meta.url);
    const shipped = fs.readFileSync(pageHelp, 'latin1').split(/\r?\n/).map((line) => line.trim()).filter((line) => line);
    expect(help === shipped.join('\n'), `the help page reads "${help.slice(0, 80)}..."`);
    await pressAndHear(page, 'Escape');
  });

  await check('a game: its screen read out; while the snake moves nothing more, but each new ' +
              'score; then "Game Over"', async () => {
    const screen = (await pressAndHear(page, 'Enter')).split('\n');
    for (const line of ['score', '0', 'hight score', 'speed level', '"Esc" - quit']) {
      expect(screen.includes(line), `the game screen reads ${JSON.stringify(screen)}`);
    }
    await holdClock(page);
    await page.keyboard.press('ArrowDown');
    await waitForClock(page, 'tick 1');
    const start = (await saidSoFar(page)).length;
    // Down into a wall of the first labyrinth, one tick at a time.
    let ticks = 0;
    for (let waiting = 'tick'; waiting === 'tick'; ticks++) {
      expect(ticks < 1000, 'the game does not end');
      waiting = await grantTick(page);
    }
    const during = (await saidSoFar(page)).slice(start);
    expect(during[during.length - 1] === 'Game Over', `the game ends with ${JSON.stringify(during)}`);
    // Before it, only new values: each score a meal's, higher than the last.
    let last = 0;
    for (const phrase of during.slice(0, -1)) {
      const score = /^score (\d+)$/.exec(phrase);
      if (score) {
        expect(Number(score[1]) > last, `"${phrase}" after score ${last}`);
        last = Number(score[1]);
      } else {
        expect(/^(hight score|speed level) \d+$/.test(phrase), `"${phrase}" read out in play`);
      }
    }
    console.log(`# ${ticks} ticks, read out: ${JSON.stringify(during)}`);
  });

  await check('fed a layer, the words module reads a score with its label above it, and the ' +
              'same layer again not at all',
              async () => {
    // The page's words module as the game feeds it: the status panel's label
    // and a score written under it, then a meal's new score in its place.
    const heard = await page.evaluate(async () => {
      const words = await import('./words.js');
      const text = (w, x1, y1, serial) =>
        ({words: w, x1, y1, x2: x1 + 8 * w.length - 1, y2: y1 + 7, rgb: 0xffffff, font: 0,
          size: 1, serial});
      // Hands a layer over; returns the phrase it brought ('' for none).
      const region = document.getElementById('say');
      const hand = (screen, texts) => {
        const before = region.dataset.phrases;
        words.wordsBegin(screen);
        texts.forEach((t) => words.word(t));
        words.wordsEnd();
        return region.dataset.phrases === before ? '' : region.textContent;
      };
      return [
        hand(1000, [text('score', 420, 20, 10001), text('0', 433, 41, 10002)]),
        hand(1000, [text('score', 420, 20, 10001), text('9', 433, 41, 10003)]),
        hand(1000, [text('score', 420, 20, 10001), text('9', 433, 41, 10003)]),
      ];
    });
    expect(JSON.stringify(heard) === JSON.stringify(['score\n0', 'score 9', '']),
           `read out: ${JSON.stringify(heard)}`);
  });

  await check('a runtime error is read out', async () => {
    await putStoredFile(page, 'settings.dat', [0, 9]);
    await page.reload();
    await waitForSaid(page, 1, 'the main menu after the reload');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.said.some((p) => p.startsWith('Runtime error')), null,
                               {timeout: kWaitMs});
    const error = (await saidSoFar(page)).find((p) => p.startsWith('Runtime error'));
    expect(/^Runtime error \d{3} at \w+\.$/.test(error.trim()), `read out: "${error}"`);
  });

  // Phone sizes: the words below the picture upright, over it at the button
  // turned, in 12 CSS px or more, the picture at the size it has without them.
  const sizes = [
    {name: '360x640', width: 360, height: 640, below: true},
    {name: '390x844', width: 390, height: 844, below: true},
    {name: '844x390', width: 844, height: 390, below: false},
  ];
  const phone = await chromium.launch({executablePath: chromiumPath(), headless: true,
                                       args: ['--disable-gpu', '--no-first-run']});
  try {
    for (const size of sizes) {
      await check(`${size.name}: the words stand readable where the player sees them`, async () => {
        const context = await phone.newContext({viewport: {width: size.width, height: size.height},
                                                deviceScaleFactor: 3, hasTouch: true,
                                                isMobile: true});
        await context.addInitScript(recordSaid);
        const tab = watch(await context.newPage(), pageErrors);
        await tab.goto(`${url}?seed=${seed}`);
        await waitForSaid(tab, 1, 'the main menu');
        const keys = (await axNodes(tab)).filter((node) => node.role?.value === 'button')
          .map((node) => node.name?.value);
        for (const name of ['Up', 'Down', 'Left', 'Right', 'Enter', 'Esc', 'Pause', '5']) {
          expect(keys.includes(name), `no key named "${name}" in the tree: ${keys.join(', ')}`);
        }
        if (!size.below) {
          expect(await tab.locator('#words').isHidden(), 'the words cover the picture unasked');
          await tab.getByRole('button', {name: 'Words'}).tap();
        }
        const shown = await tab.evaluate(() => {
          const box = (id) => document.getElementById(id).getBoundingClientRect();
          const words = document.getElementById('words');
          const lines = [...words.querySelectorAll('span')].map((span) => ({
            text: span.textContent, px: parseFloat(getComputedStyle(span).fontSize),
            box: span.getBoundingClientRect()}));
          return {words: box('words'), screen: box('screen'), lines,
                  visible: words.checkVisibility(), height: innerHeight, width: innerWidth};
        });
        await tab.screenshot({path: path.join(outDir, `${size.name}.png`)});
        expect(shown.visible, 'the words are not shown');
        const item = shown.lines.find((line) => line.text === 'Start Game');
        expect(item, `the words hold ${JSON.stringify(shown.lines.map((l) => l.text))}`);
        for (const line of shown.lines) {
          expect(line.px >= 12, `"${line.text}" stands ${line.px} CSS px high`);
          expect(line.box.bottom <= shown.height && line.box.right <= shown.width + 0.5 &&
                 line.box.top >= 0, `"${line.text}" lies outside the window`);
        }
        if (size.below) {
          expect(shown.words.top >= shown.screen.bottom - 0.5, 'the words are not below the picture');
          expect(shown.screen.width >= size.width - 1, `the picture is ${shown.screen.width} px wide`);
        } else {
          expect(shown.words.left < shown.screen.right && shown.words.right > shown.screen.left &&
                 shown.words.top < shown.screen.bottom, 'the words are not over the picture');
          await tab.locator('#words').tap();
          expect(await tab.locator('#words').isHidden(), 'a tap on the words leaves them shown');
        }
        await context.close();
      });
    }
  } finally {
    await phone.close().catch(() => {});
  }

  await checkNoPageErrors(check, pageErrors);
} finally {
  await browser.close().catch(() => {});
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}

finish();
