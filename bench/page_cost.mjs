// Measures what the page costs in Debian's Chromium against pages that do
// nothing or only the least (not a test; figures for the notes), in rounds
// that take turns so that the machine's load falls on both alike:
// - idle: the menu waiting for a key, against a blank page of the same
//   server, and the menu told that the page is hidden: the CPU of the
//   browser process, of all processes, and of the browser's threads named
//   "Gamepad polling";
// - level 9: a game at speed 9 against the floor, a page that puts a
//   640 x 480 canvas 100 times a second, at two sizes between whole scales
//   and at a whole scale: the renderer's main thread and all processes (the
//   ratios of the medians, and the median and range of each round's ratio);
//   between whole scales also against a floor of 1280 x 960 (the next whole
//   multiple, scaled down by the browser, as the view once was).
// Usage (after scripts/web --build-only and npm ci in tests/web):
//   node bench/page_cost.mjs [build-web/web] [rounds] [idle|between|whole|between3]
// (the last: that part alone; between3 is a size between whole scales whose
// view is three times the picture).
import fs from 'node:fs';
import path from 'node:path';

import {launchFresh, serve} from '../tests/web/lib.mjs';

const pageDir = path.resolve(process.argv[2] || 'build-web/web');
const kRounds = Number(process.argv[3] || 3);
const kSeconds = 4;
const kOnly = process.argv[4] || '';
const kTicks = 100;  // USER_HZ

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const round = (value, digits = 2) => Number(value.toFixed(digits));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const read = (file) => {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch {
    return '';
  }
};
const statFields = (text) => (text ? text.split(') ')[1].split(' ') : null);
const cpu = (fields) => (fields ? (Number(fields[11]) + Number(fields[12])) / kTicks : 0);

// The browser's process and all below it.
function tree(pid) {
  const parents = new Map();
  for (const p of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    const fields = statFields(read(`/proc/${p}/stat`));
    if (fields) parents.set(p, fields[1]);
  }
  const all = [pid];
  for (let i = 0; i < all.length; ++i) {
    for (const [p, parent] of parents) if (parent === all[i]) all.push(p);
  }
  return all;
}

// CPU seconds so far: the browser process, all processes, the renderers'
// main threads, and the threads named "Gamepad polling" (with their count).
function sample(pid) {
  const all = tree(pid);
  const out = {browser: cpu(statFields(read(`/proc/${pid}/stat`))), all: 0, main: 0, gamepad: 0,
               gamepadThreads: 0};
  for (const p of all) {
    out.all += cpu(statFields(read(`/proc/${p}/stat`)));
    if (read(`/proc/${p}/cmdline`).includes('--type=renderer'))
      out.main += cpu(statFields(read(`/proc/${p}/task/${p}/stat`)));
    for (const t of fs.existsSync(`/proc/${p}/task`) ? fs.readdirSync(`/proc/${p}/task`) : []) {
      if (read(`/proc/${p}/task/${t}/comm`).trim() !== 'Gamepad polling') continue;
      out.gamepadThreads += 1;
      out.gamepad += cpu(statFields(read(`/proc/${p}/task/${t}/stat`)));
    }
  }
  return out;
}

// Shares of a core (percent) over `kSeconds`.
async function share(pid) {
  const before = sample(pid);
  const start = Date.now();
  await sleep(kSeconds * 1000);
  const wall = (Date.now() - start) / 1000;
  const after = sample(pid);
  const out = {};
  for (const key of ['browser', 'all', 'main', 'gamepad']) out[key] = ((after[key] - before[key]) / wall) * 100;
  out.gamepadThreads = after.gamepadThreads;
  return out;
}

const {server, url} = await serve(pageDir);
const floorHtml = `<!doctype html><canvas id=c width=640 height=480 style="width:100%;height:100%"></canvas>
<script>
const c = document.getElementById('c');
const fit = () => { const u = Math.floor(Math.min(innerWidth / 4, (innerHeight - 40) / 3));
  c.style.width = 4 * u + 'px'; c.style.height = 3 * u + 'px'; };
fit();
const ctx = c.getContext('2d');
const image = new ImageData(640, 480);
let n = 0;
setInterval(() => { image.data[(n++ % 307200) * 4 + 3] = 255; ctx.putImageData(image, 0, 0); }, 10);
</script>`;
// The floor's twin at the view's size between whole scales: a 1280 x 960
// canvas shown smoothly scaled down, of which a band of 40 rows is put 100
// times a second (as the view takes the changed rows only).
const viewFloorHtml = `<!doctype html><canvas id=c width=1280 height=960 style="image-rendering:auto"></canvas>
<script>
const c = document.getElementById('c');
const u = Math.floor(Math.min(innerWidth / 4, (innerHeight - 48) / 3));
c.style.width = 4 * u + 'px'; c.style.height = 3 * u + 'px';
const ctx = c.getContext('2d', {alpha: false});
const image = new ImageData(1280, 960);
let n = 0;
setInterval(() => { n = (n + 1) % 24; image.data[n * 40 * 1280 * 4 + 3] = 255;
  ctx.putImageData(image, 0, 0, 0, n * 40, 1280, 40); }, 10);
</script>`;

async function browserWithPage(marker) {
  const browser = await launchFresh(marker);
  const pid = fs.readdirSync('/proc').find(
    (p) => /^\d+$/.test(p) && read(`/proc/${p}/cmdline`).split('\0').includes(marker));
  return {browser, pid};
}

async function atMenu(page) {
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('snake-first-frame').length > 0);
  await sleep(500);
}

async function atLevel9(page) {
  await atMenu(page);
  for (const key of ['ArrowDown', 'Enter', 'ArrowDown', 'Enter', '9', 'Escape']) {
    await page.keyboard.press(key);
    await sleep(150);
  }
  await page.keyboard.press('Enter');
  await sleep(300);
  await page.keyboard.press('ArrowRight');
  await sleep(500);
}

const summary = (list) => {
  const out = {};
  for (const key of Object.keys(list[0])) out[key] = round(median(list.map((s) => s[key])), 3);
  return out;
};

const report = {};
// Idle: blank and menu take turns in one browser, one tab.
if (!kOnly || kOnly === 'idle') {
  const {browser, pid} = await browserWithPage(`--snake-cost=${process.pid}-idle`);
  const page = await (await browser.newContext({viewport: {width: 1400, height: 1000}})).newPage();
  const blank = [];
  const menu = [];
  const hidden = [];
  for (let r = 0; r < kRounds; ++r) {
    await page.goto(url + 'notices.txt');
    await sleep(500);
    blank.push(await share(pid));
    await atMenu(page);
    menu.push(await share(pid));
    // The page told it is hidden, as another tab in front tells it.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await sleep(500);
    hidden.push(await share(pid));
  }
  report.idle = {blankPage: summary(blank), menu: summary(menu), menuHidden: summary(hidden)};
  await browser.close();
}
// Level 9 against the floor, at each size.
const kSizes = [['between', {width: 1400, height: 1000}], ['whole', {width: 1290, height: 1010}],
                ['between3', {width: 1900, height: 1400}]];
for (const [name, viewport] of kSizes) {
  if (kOnly && kOnly !== name) continue;
  const floor = [];
  const game = [];
  const viewFloor = [];
  for (let r = 0; r < kRounds; ++r) {
    for (const which of name === 'between' ? ['floor', 'game', 'viewFloor'] : ['floor', 'game']) {
      const {browser, pid} = await browserWithPage(`--snake-cost=${process.pid}-${name}-${which}-${r}`);
      const page = await (await browser.newContext({viewport})).newPage();
      if (which !== 'game') {
        const body = which === 'floor' ? floorHtml : viewFloorHtml;
        await page.route(url + 'floor.html', (route) => route.fulfill({contentType: 'text/html', body}));
        await page.goto(url + 'floor.html');
        await sleep(500);
        (which === 'floor' ? floor : viewFloor).push(await share(pid));
      } else {
        await atLevel9(page);
        const scale = await page.evaluate(() => {
          const view = document.getElementById('screen-view');
          return {css: getComputedStyle(document.getElementById('screen')).width,
                  view: view && !view.hidden ? `${view.dataset.multiple} times` : 'none'};
        });
        game.push(await share(pid));
        report[`level9_${name}_shown`] = scale;
      }
      await browser.close();
    }
  }
  const f = summary(floor);
  const g = summary(game);
  // Each round's game against the floor measured just before it.
  const rounds = (key) => {
    const ratios = game.map((s, i) => s[key] / floor[i][key]);
    return {median: round(median(ratios)), min: round(Math.min(...ratios)), max: round(Math.max(...ratios))};
  };
  report[`level9_${name}`] = {floor: f, level9: g, mainRatio: round(g.main / f.main), allRatio: round(g.all / f.all),
                              mainRatioByRound: rounds('main'), allRatioByRound: rounds('all')};
  if (viewFloor.length) {
    const v = summary(viewFloor);
    report[`level9_${name}`].viewSizedFloor = v;
    report[`level9_${name}`].mainRatioToViewSizedFloor = round(g.main / v.main);
  }
}
server.close();
console.log(JSON.stringify(report, null, 2));
