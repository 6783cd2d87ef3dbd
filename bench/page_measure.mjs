// Measures the page in Debian's Chromium (not a test; figures for the notes):
// the time from navigation to the first menu frame over fresh loads, the
// download's gzipped size, the main thread's CPU while the menu waits
// (against a blank page), and at speed level 9 the tick period and the main
// thread's share of a core, playing, paused, and hidden during a game. Usage (after scripts/web --build-only and npm ci
// in tests/web):  node bench/page_measure.mjs [build-web/web]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {launch, launchFresh, serve, tempDir} from '../tests/web/lib.mjs';

const pageDir = path.resolve(process.argv[2] || 'build-web/web');
const kLoads = 5;
const kIdleSeconds = 5;
const kPlaySeconds = 5;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const round = (value, digits = 2) => Number(value.toFixed(digits));

const {server, url} = await serve(pageDir);

// The CPU seconds that the renderers' main threads (each renderer process's
// first thread) of the browser whose process is `pid` have used, from /proc.
function rendererMainSeconds(pid) {
  const ticks = 100;  // USER_HZ
  let total = 0;
  const children = (parent) => fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p)).filter((p) => {
    try {
      return fs.readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ')[1] === String(parent);
    } catch {
      return false;
    }
  });
  const all = [];
  const walk = (p) => children(p).forEach((c) => { all.push(c); walk(c); });
  walk(pid);
  for (const proc of all) {
    let cmdline = '';
    try {
      cmdline = fs.readFileSync(`/proc/${proc}/cmdline`, 'utf8');
    } catch {
      continue;
    }
    if (!cmdline.includes('--type=renderer')) continue;
    try {
      const fields = fs.readFileSync(`/proc/${proc}/task/${proc}/stat`, 'utf8').split(') ')[1].split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / ticks;
    } catch {
      // a renderer that ended
    }
  }
  return total;
}

// The main thread's busy time (seconds) of a page, from the DevTools protocol.
async function taskSeconds(cdp) {
  const {metrics} = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

// The page's main thread's share of a core over `seconds`: its tasks' time
// (DevTools) and its thread's CPU time (/proc).
async function busyShare(page, pid, seconds) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const before = await taskSeconds(cdp);
  const cpuBefore = rendererMainSeconds(pid);
  const start = Date.now();
  await sleep(seconds * 1000);
  const wall = (Date.now() - start) / 1000;
  const share = {
    tasks: round((await taskSeconds(cdp) - before) / wall * 100, 2) + '%',
    threadCpu: round((rendererMainSeconds(pid) - cpuBefore) / wall * 100, 2) + '%',
  };
  await cdp.detach();
  return share;
}

async function firstFrame(page) {
  await page.waitForFunction(() => performance.getEntriesByName('snake-first-frame').length > 0,
                             null, {timeout: 10000});
  return page.evaluate(() => performance.getEntriesByName('snake-first-frame')[0].startTime);
}

const report = {};

// Sizes of what a visitor downloads.
const gz = (name) => zlib.gzipSync(fs.readFileSync(path.join(pageDir, name)), {level: 9}).length;
report.bytes = {
  'snake.js': fs.statSync(path.join(pageDir, 'snake.js')).size,
  'snake.wasm': fs.statSync(path.join(pageDir, 'snake.wasm')).size,
  'index.html': fs.statSync(path.join(pageDir, 'index.html')).size,
  gzipped: {'snake.js': gz('snake.js'), 'snake.wasm': gz('snake.wasm'),
            'snake.js + snake.wasm': gz('snake.js') + gz('snake.wasm')},
};

// First visits (empty storage, a browser of their own) and visits again.
const first = [];
const again = [];
for (let i = 0; i < kLoads; i++) {
  const profile = tempDir('snake-measure-');
  const browser = await launch(profile);
  const page = browser.pages()[0] || await browser.newPage();
  await page.goto(url);
  first.push(await firstFrame(page));
  await page.reload();
  again.push(await firstFrame(page));
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
report.firstFrameMs = {
  firstVisits: first.map((v) => round(v, 1)), firstVisitMedian: round(median(first), 1),
  visitsAgain: again.map((v) => round(v, 1)), visitAgainMedian: round(median(again), 1),
};

const marker = `--snake-measure=${process.pid}`;
const browser = await launchFresh(marker);
const pid = fs.readdirSync('/proc').find((p) => {
  try {
    return /^\d+$/.test(p) && fs.readFileSync(`/proc/${p}/cmdline`, 'utf8').split('\0').includes(marker);
  } catch {
    return false;
  }
});
const context = await browser.newContext({viewport: {width: 1400, height: 1000}});
const page = await context.newPage();

// A blank page of the same server, then the menu waiting for a key.
await page.goto(url + 'notices.txt');
await sleep(1000);
const blank = await busyShare(page, pid, kIdleSeconds);
await page.goto(url);
await firstFrame(page);
await sleep(1000);
const menu = await busyShare(page, pid, kIdleSeconds);
report.mainThreadIdle = {blankPage: blank, menu};

// Speed 9 saved in Settings, then a game running right along the free row.
for (const key of ['ArrowDown', 'Enter', 'ArrowDown', 'Enter', '9', 'Escape']) {
  await page.keyboard.press(key);
  await sleep(150);
}
await page.evaluate(() => {
  window.measurePuts = [];
  const ctx = document.getElementById('screen').getContext('2d');
  const put = ctx.putImageData.bind(ctx);
  ctx.putImageData = (...args) => {
    window.measurePuts.push(performance.now());
    put(...args);
  };
});
await page.keyboard.press('Enter');
await sleep(300);
await page.keyboard.press('ArrowRight');
await sleep(500);
const playing = await busyShare(page, pid, kPlaySeconds);
const puts = await page.evaluate(() => window.measurePuts);
// The puts of one frame come within a millisecond of each other.
const frames = puts.filter((t, i) => i === 0 || t - puts[i - 1] > 1);
const periods = frames.slice(1).map((t, i) => t - frames[i]).slice(10);
const sorted = [...periods].sort((a, b) => a - b);
report.level9 = {
  ticks: periods.length,
  medianPeriodMs: round(median(periods), 3),
  p10Ms: round(sorted[Math.floor(sorted.length * 0.1)], 3),
  p90Ms: round(sorted[Math.floor(sorted.length * 0.9)], 3),
  meanPeriodMs: round(periods.reduce((a, b) => a + b, 0) / periods.length, 3),
  mainThread: playing,
};
// The pause: "p", then nothing until a key.
await page.keyboard.press('p');
await sleep(500);
report.paused = {mainThread: await busyShare(page, pid, kIdleSeconds)};
// A game going on (Right), then the page hidden as another tab in front
// hides it: the game pauses.
await page.keyboard.press('ArrowRight');
await sleep(500);
await page.evaluate(() => {
  Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
  document.dispatchEvent(new Event('visibilitychange'));
});
await sleep(500);
report.hiddenGame = {firstSeconds: await busyShare(page, pid, kIdleSeconds),
                     nextSeconds: await busyShare(page, pid, kIdleSeconds)};
await browser.close();
server.close();

console.log(JSON.stringify(report, null, 2));
