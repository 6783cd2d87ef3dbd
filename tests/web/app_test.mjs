// The page as an app, in Debian's Chromium: its manifest and icons, the
// service worker (a reload plays offline after one visit; a new build is
// taken whole or not at all, and an open page keeps working until reloaded),
// "Full screen", the page inside another site's frame, the one request to
// keep the storage, the page's own help page, and the game's files carried
// out ("Save files") and in ("Load files", a picker or a drop) to and from the
// headless game that the desktop program is built from.
//
// Environment: as browser_test.mjs (SNAKE_WEB_PAGE, SNAKE_WEB_FRAMES,
// SNAKE_DATA, WEB_OUT); APP_ONLY, when set, runs only the checks whose names
// hold it. Ends with "N passed, N failed".
import {execFileSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

import {checkNoPageErrors, checks, expect, expectFrame, expectShownPicture, holdClock, kEngine, kWaitMs,
        launch, launchSiteDataBlocked, makeFrames, pageKey, pageShippedData, passTime, putStoredFile, serve, storedFile,
        tempDir, testPageDir, waitForClock} from './lib.mjs';

const pageDir = path.resolve(process.env.SNAKE_WEB_PAGE || 'build-web/web');
const framesTool = process.env.SNAKE_WEB_FRAMES || 'build/tests/web/web_frames';
const desktopData = path.resolve(process.env.SNAKE_DATA || 'data');
const outDir = path.resolve(process.env.WEB_OUT || tempDir('snake-web-out-'));
const seed = 20240611;
const gameFiles = ['high sco.txt', 'settings.dat', 'labirint.dat', 'help.txt'];
const pageData = pageShippedData(desktopData, path.join(outDir, 'app-shipped'));
const pageHelp = fs.readFileSync(path.join(pageData, 'help.txt'));

const {check, finish} = checks(process.env.APP_ONLY);

function same(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

const pageErrors = [];
// Records the page's errors; `browsersOwn` matches those that the browser
// reports of its own refusals, which the page has caught (Firefox reports the
// service worker it refuses where the site may keep no data).
function watched(page, browsersOwn = null) {
  page.on('pageerror', (error) => {
    if (browsersOwn && browsersOwn.test(error.message)) return;
    pageErrors.push(`${page.url()}: ${error.message}`);
  });
  return page;
}

// The frames of the menu: the main menu, then after Down, Down, Up; and the
// high-score screen of the shipped files after Down, Down, Enter.
const menu = makeFrames(framesTool, pageData, path.join(outDir, 'app-menu'), seed,
                        [{keys: ['down', 'down', 'up']}, {keys: ['down', 'down', 'enter']}]);
const palette = new Uint8Array(fs.readFileSync(path.join(menu, 'palette.rgba')));
const menuFrame = (step) => path.join(menu, `0-${step}.frame`);
const shippedScores = path.join(menu, '1-3.frame');
const saves = makeFrames(framesTool, pageData, path.join(outDir, 'app-saves'), seed,
                         [{keys: ['down', 'enter', 'enter', '1', 'esc', 'down', 'enter', 'enter', '1', 'esc']}]);

// Speed 9 set in Settings and saved, from the main menu.
const kSpeedNine = ['down', 'enter', 'down', 'enter', '9', 'esc'];
const speedNine = makeFrames(framesTool, pageData, path.join(outDir, 'app-speed-nine'), seed,
                             [{keys: kSpeedNine}]);

async function showsFrame(page, file, report) {
  await expectFrame(page, file, palette, path.join(outDir, `app-${report}`));
}

async function press(page, keys) {
  for (const key of keys) await page.keyboard.press(pageKey(key));
}

async function waitForState(page, state) {
  await page.waitForFunction((want) => document.body.dataset.state === want, state,
                             {timeout: kWaitMs});
}

// What the page's note (#page-note) says after `action`.
async function noteAfter(page, action) {
  await page.evaluate(() => { document.getElementById('page-note').hidden = true; });
  await action();
  await page.waitForFunction(() => !document.getElementById('page-note').hidden, null,
                             {timeout: kWaitMs});
  return page.locator('#page-note').innerText();
}

// Presses `keys`, each once the page shows the frame before it (frames
// `frames`/S-N.frame of web_frames), and waits for the last one's frame.
async function playKeys(page, frames, s, keys) {
  for (let i = 0; i < keys.length; i++) {
    await showsFrame(page, path.join(frames, `${s}-${i}.frame`), `${s}-${i}`);
    await press(page, [keys[i]]);
  }
  await showsFrame(page, path.join(frames, `${s}-${keys.length}.frame`), `${s}-${keys.length}`);
}

// Waits until `test` (run in the page, may be async) holds; returns its last
// value when it does not in time. A page that is loading anew is waited for.
async function until(page, test, arg) {
  const deadline = Date.now() + kWaitMs;
  for (;;) {
    const value = await page.evaluate(test, arg).catch((error) => {
      if (/context was destroyed|navigat/.test(error.message)) return false;
      throw error;
    });
    if (value || Date.now() > deadline) return value;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function storedFiles(page) {
  const files = {};
  for (const name of gameFiles) files[name] = await storedFile(page, name);
  return files;
}

// Files handed to the page as "Load files" gets them: through its file
// picker, or dropped on the page ([{name, bytes}]).
// (Over WebDriver BiDi playwright-core sees no file picker open: in
// Firefox the files go to the page's file input after the button's click.)
async function pickFiles(page, files) {
  const payload = files.map(({name, bytes}) => ({
    name, mimeType: 'application/octet-stream', buffer: Buffer.from(bytes),
  }));
  if (kEngine === 'firefox') {
    await page.getByRole('button', {name: 'Load files'}).click();
    await page.setInputFiles('#file-picker', payload);
    return;
  }
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', {name: 'Load files'}).click();
  await (await chooser).setFiles(payload);
}

async function dropFiles(page, files) {
  const transfer = await page.evaluateHandle((list) => {
    const data = new DataTransfer();
    for (const {name, bytes} of list) data.items.add(new File([new Uint8Array(bytes)], name));
    return data;
  }, files.map(({name, bytes}) => ({name, bytes: Array.from(bytes)})));
  await page.dispatchEvent('body', 'drop', {dataTransfer: transfer});
}

// A fresh browser profile with the page open at its main menu.
// The archive that `save` has the page download: the browser's download, or
// in Firefox, whose downloads playwright-core cannot see over WebDriver BiDi
// (none even reaches the disk), the link that the page clicks, read in the page.
async function savedArchive(page, save) {
  if (kEngine !== 'firefox') {
    const download = page.waitForEvent('download');
    await save();
    return {name: (await download).suggestedFilename(),
            bytes: fs.readFileSync(await (await download).path())};
  }
  await page.evaluate(() => {
    window.testLink = null;
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (this.download) window.testLink = {href: this.href, name: this.download};
      else click.call(this);
    };
  });
  await save();
  await page.waitForFunction(() => window.testLink !== null, null, {timeout: kWaitMs});
  const {name, text} = await page.evaluate(async () => {
    const bytes = new Uint8Array(await (await fetch(window.testLink.href)).arrayBuffer());
    let text = '';
    for (const byte of bytes) text += String.fromCharCode(byte);
    return {name: window.testLink.name, text};
  });
  return {name, bytes: Buffer.from(text, 'latin1')};
}

async function openPage(address, init) {
  const browser = await launch(tempDir('snake-app-profile-'));
  if (init) await browser.addInitScript(init);
  const page = watched(browser.pages()[0] || await browser.newPage());
  await page.goto(address);
  await showsFrame(page, menuFrame(0), 'menu');
  return {browser, page};
}

// ---- PNG pictures (the page's icons: 8-bit RGBA, unfiltered rows) ----

function readPng(bytes) {
  let at = 8;
  let width = 0;
  let height = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      expect(body[8] === 8 && body[9] === 6, 'an icon is not 8-bit RGBA');
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    expect(raw[y * (width * 4 + 1)] === 0, 'an icon row is filtered');
    raw.copy(rgba, y * width * 4, y * (width * 4 + 1) + 1, (y + 1) * (width * 4 + 1));
  }
  return {width, height, rgba};
}

// ---- Zip archives, read here as any unzip tool would ----

function unzip(bytes) {
  const entries = {};
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 5, 6]));
  expect(end >= 0, 'the archive has no end record');
  const count = bytes.readUInt16LE(end + 10);
  let at = bytes.readUInt32LE(end + 16);
  for (let k = 0; k < count; k++) {
    expect(bytes.readUInt32LE(at) === 0x02014b50, 'a central directory entry is broken');
    const method = bytes.readUInt16LE(at + 10);
    const size = bytes.readUInt32LE(at + 20);
    const nameLength = bytes.readUInt16LE(at + 28);
    const local = bytes.readUInt32LE(at + 42);
    const name = bytes.toString('latin1', at + 46, at + 46 + nameLength);
    expect(method === 0, `${name} is not stored`);
    const start = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    entries[name] = {bytes: bytes.subarray(start, start + size), crc: bytes.readUInt32LE(at + 16)};
    at += 46 + nameLength + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
  }
  return entries;
}

const {server, url} = await serve(pageDir);
const address = `${url}?seed=${seed}`;
// The test build's page, whose clock the test holds (the Esc held down).
const testServer = await serve(testPageDir(pageDir));
const testAddress = `${testServer.url}?seed=${seed}`;
const open = [];
// A page of another origin that shows the game in a frame, above a long text.
const host = http.createServer((request, response) => {
  response.writeHead(200, {'content-type': 'text/html; charset=utf-8'});
  response.end(`<!doctype html><title>Host</title><body style="margin:0">
    <p>A page about other things.</p>
    <iframe src="${address}" width="700" height="560" allow="fullscreen"></iframe>
    <div style="height:5000px"></div>
    <script>window.scrolls = 0; addEventListener('scroll', () => window.scrolls++);</script>
    </body>`);
});
await new Promise((resolve) => host.listen(0, '127.0.0.1', resolve));
const hostPort = host.address().port;

try {
  await check('the manifest: names, standalone, black, the page as start, icons of 192 and ' +
              '512 pixels, maskable ones black to the edge; the favicon', async () => {
    const {browser, page} = await openPage(address);
    open.push(browser);
    const link = await page.evaluate(() => document.querySelector('link[rel=manifest]').href);
    const manifest = JSON.parse(fs.readFileSync(path.join(pageDir, new URL(link).pathname)));
    expect(manifest.name === 'Wriggle' && manifest.short_name === 'Wriggle', 'names');
    expect(manifest.display === 'standalone', `display ${manifest.display}`);
    expect(manifest.theme_color === '#000000' && manifest.background_color === '#000000',
           'not black');
    expect(new URL(manifest.start_url, link).href === url, `start_url ${manifest.start_url}`);
    for (const [size, purpose] of [[192, 'any'], [512, 'any'], [192, 'maskable'],
                                   [512, 'maskable']]) {
      const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}` &&
                                              i.purpose === purpose);
      expect(icon, `no ${purpose} icon of ${size}`);
      const png = readPng(fs.readFileSync(path.join(pageDir, icon.src)));
      expect(png.width === size && png.height === size, `${icon.src} is ${png.width} wide`);
      // A mask may cut all but the middle circle of 80 %: the board lies in it.
      let outside = 0;
      let clear = 0;
      for (let y = 0; y < size; y++) {
        for (let x = 0; x < size; x++) {
          const p = (y * size + x) * 4;
          const black = png.rgba[p] === 0 && png.rgba[p + 1] === 0 && png.rgba[p + 2] === 0;
          if (png.rgba[p + 3] !== 255) clear++;
          if (Math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) > 0.4 * size && !black) outside++;
        }
      }
      if (purpose === 'maskable') {
        expect(clear === 0 && outside === 0,
               `${icon.src}: ${clear} clear pixels, ${outside} of the board outside the circle`);
      } else {
        expect(clear > 0 && clear < size * size / 2, `${icon.src}: ${clear} clear pixels`);
      }
    }
    const favicon = await page.evaluate(() => document.querySelector('link[rel=icon]').href);
    const response = await page.request.get(favicon);
    expect(response.ok() && readPng(await response.body()).width === 32, `favicon ${favicon}`);
    await browser.close();
  });

  await check('after one visit the page plays offline: a reload shows the menu and takes keys',
              async () => {
    const {browser, page} = await openPage(address);
    open.push(browser);
    await page.waitForFunction(() => navigator.serviceWorker.controller, null, {timeout: kWaitMs});
    // A first visit's worker fills its cache while the page plays: offline
    // once it holds the whole build.
    const worker = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8');
    const build = worker.match(/kBuild = '(.+)'/)[1];
    const files = [...worker.matchAll(/^ {2}'([^']+)': '[0-9a-f]{64}',?$/gm)].length;
    expect(files > 0, 'sw.js names no file of the build');
    const filled = await until(page, async ([cache, count]) => {
      const held = await caches.open(cache).then((opened) => opened.keys());
      return held.length === count;
    }, [`snake-${build}`, files]);
    expect(filled, 'the cache of the build does not hold its files');
    await browser.setOffline(true);
    const online = await page.evaluate((at) => fetch(at).then(() => true, () => false),
                                       `${url}not-kept-${Date.now()}`);
    expect(!online, 'the page still reaches the server');
    await page.reload();
    await showsFrame(page, menuFrame(0), 'offline-menu');
    await press(page, ['down', 'down', 'up']);
    await showsFrame(page, menuFrame(3), 'offline-keys');
    await browser.close();
  });

  await check('a first visit takes each file across the network once, into the worker\'s ' +
              'cache, whether the server lets the browser keep its files or not', async () => {
    const worker = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8');
    const build = worker.match(/kBuild = '(.+)'/)[1];
    const names = [...worker.matchAll(/^ {2}'([^']+)': '[0-9a-f]{64}',?$/gm)].map((m) => m[1]);
    expect(names.includes('snake.wasm') && names.includes('index.html'), `the build: ${names}`);
    // Loaded before the page's first module runs, so before the worker serves
    // it, or by the browser for itself (the manifest's icons): a server that
    // lets the browser keep nothing sends them again.
    const early = new Set(['index.html', 'start.js', 'manifest.json',
                           ...names.filter((name) => name.startsWith('icons/'))]);
    for (const cacheControl of ['max-age=3600', 'no-store']) {
      const counted = await serve(pageDir, cacheControl);
      const {browser, page} = await openPage(`${counted.url}?seed=${seed}`);
      try {
        const filled = await until(page, async ([cache, count]) => {
          const held = await caches.open(cache).then((opened) => opened.keys());
          return held.length === count;
        }, [`snake-${build}`, names.length]);
        expect(filled, `the cache of the build lacks files (${cacheControl})`);
        expect(await page.evaluate(() => navigator.serviceWorker.controller !== null),
               'the worker does not serve the page');
        const times = {};
        for (const {name} of counted.served) times[name] = (times[name] || 0) + 1;
        const twice = names.filter((name) => (times[name] || 0) > 1 &&
                                             (cacheControl !== 'no-store' || !early.has(name)));
        const never = names.filter((name) => !times[name]);
        expect(twice.length === 0 && never.length === 0,
               `${cacheControl}: served more than once: ${twice.map((n) => `${n} ${times[n]}`)}; ` +
               `never: ${never}`);
        const most = Math.max(...[...early].map((name) => times[name] || 0));
        expect(most <= 2, `${cacheControl}: a file loaded before the worker came ${most} times`);
      } finally {
        await browser.close();
        counted.server.close();
      }
    }
  });

  await check('a new build is taken whole: an open page plays on, a reload starts the new ' +
              'build and drops the old cache; a build whose files do not match is not taken',
              async () => {
    // The page in a folder of its own, which the test rebuilds under it.
    const root = tempDir('snake-app-builds-');
    for (const name of fs.readdirSync(pageDir, {recursive: true})) {
      const from = path.join(pageDir, name);
      if (fs.statSync(from).isDirectory()) fs.mkdirSync(path.join(root, name), {recursive: true});
      else fs.copyFileSync(from, path.join(root, name));
    }
    const builds = await serve(root);
    const at = `${builds.url}?seed=${seed}`;
    const {browser, page} = await openPage(at);
    open.push(browser);
    try {
      await page.waitForFunction(() => navigator.serviceWorker.controller, null,
                                 {timeout: kWaitMs});
      // A build that differs in index.html: its hash and a new build name.
      const rebuild = (marker, claimed) => {
        const html = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8')
                         .replace('<title>', `<meta name="build" content="${marker}">\n<title>`);
        fs.writeFileSync(path.join(root, 'index.html'), html);
        const hash = crypto.createHash('sha256').update(claimed ? html + ' ' : html).digest('hex');
        const worker = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8')
                           .replace(/kBuild = '[^']+'/, `kBuild = 'test-${marker}'`)
                           .replace(/'index.html': '[0-9a-f]+'/, `'index.html': '${hash}'`);
        fs.writeFileSync(path.join(root, 'sw.js'), worker);
      };
      const markerOf = (p) => p.evaluate(() => {
        const meta = document.querySelector('meta[name=build]');
        return meta ? meta.content : 'first';
      });
      rebuild('second', false);
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
      });
      expect(await until(page, async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return registration.waiting !== null;
      }), 'the new build does not wait');
      // The open page plays on with its own build.
      await press(page, ['down', 'down', 'up']);
      await showsFrame(page, menuFrame(3), 'old-build-plays');
      expect(await markerOf(page) === 'first', 'the open page changed');
      await page.reload();
      expect(await until(page, () => document.querySelector('meta[name=build]') !== null),
             'the reload did not start the new build');
      await showsFrame(page, menuFrame(0), 'new-build-menu');
      expect(await markerOf(page) === 'second', 'the reload started another build');
      const kept = await until(page, async () => {
        const names = await caches.keys();
        return names.length === 1 && names[0] === 'snake-test-second' && names;
      });
      expect(kept, `the caches are ${await page.evaluate(() => caches.keys())}`);
      // The server half-way to a third build: its index.html is not the one
      // its worker names, so the worker is not taken and the page stays.
      rebuild('third', true);
      const outcome = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        try {
          await registration.update();
        } catch (error) {
          return 'refused';
        }
        const worker = registration.installing;
        if (!worker) return registration.waiting ? 'waiting' : 'refused';
        return new Promise((resolve) => {
          worker.addEventListener('statechange', () => {
            if (worker.state === 'redundant') resolve('refused');
            if (worker.state === 'installed') resolve('waiting');
          });
        });
      });
      expect(outcome === 'refused', `the mismatched build is ${outcome}`);
      await page.reload();
      await showsFrame(page, menuFrame(0), 'kept-build-menu');
      expect(await markerOf(page) === 'second', 'a mismatched build was started');
    } finally {
      await browser.close();
      builds.server.close();
      fs.rmSync(root, {recursive: true, force: true});
    }
  });

  await check('"Full screen" shows the picture in full screen with Esc kept for the game, and ' +
              'says how to leave; without the keyboard lock it says that Esc leaves',
              async () => {
    const spy = () => {
      window.testLocks = [];
      window.testScreenLog = [];
      document.addEventListener('fullscreenchange', () => {
        window.testScreenLog.push(`${Math.round(performance.now())} ms: ` +
                                  (document.fullscreenElement ? 'full screen' : 'left full screen'));
      });
      if (navigator.keyboard) {
        const lock = navigator.keyboard.lock.bind(navigator.keyboard);
        navigator.keyboard.lock = (keys) => {
          window.testLocks.push(keys);
          return lock(keys);
        };
      }
    };
    const {browser, page} = await openPage(testAddress, spy);
    open.push(browser);
    await holdClock(page);
    const button = page.getByRole('button', {name: 'Full screen'});
    await button.click();
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement,
                               null, {timeout: kWaitMs});
    // Firefox and WebKit have no keyboard lock: there Esc leaves full screen.
    const hasLock = await page.evaluate(() => !!navigator.keyboard && !!navigator.keyboard.lock);
    expect(same(await page.evaluate(() => window.testLocks), hasLock ? [['Escape']] : []),
           'the keyboard lock was not asked for Esc, or asked of a browser without it');
    await page.waitForFunction(() => !document.getElementById('page-note').hidden, null,
                               {timeout: kWaitMs});
    const escape = await page.evaluate(() => document.body.dataset.escape);
    const text = await page.locator('#page-note').innerText();
    expect(escape === 'game' ? /hold Esc down to leave full screen/.test(text)
                             : /Esc leaves full screen/.test(text), `${escape}: "${text}"`);
    // The picture is shown whole in full screen, fitted and scaled as in the
    // window (the screen's size is no whole multiple of it here).
    // (The note is put away first: it stands over the picture's foot for a while.)
    if (!hasLock) {
      // Headless Firefox keeps the window's size in full screen: the
      // picture's fit there is left to the Chromium run.
      expect(escape !== 'game', 'without the keyboard lock the page says it keeps Esc');
      await page.evaluate(() => document.exitFullscreen());
      await browser.close();
      return;
    }
    await page.waitForFunction(() => innerHeight === screen.height, null, {timeout: kWaitMs});
    await page.evaluate(() => { document.getElementById('page-note').hidden = true; });
    await expectShownPicture(page, 1, path.join(outDir, 'full-screen'));
    // Esc held down for the hold's second on the game's clock, as the
    // browser asks for leaving full screen, with its repeats, never reaches
    // the game: Down, typed after it, moves the menu's highlight (an Esc
    // before it would have ended the game). Held a millisecond less, it is a
    // tap, which reaches the game: from the main menu it ends the game.
    expect(escape === 'game', `the page does not keep Esc for the game in full screen (${escape})`);
    // The hold is typed inside the page in one go, on the game's clock: keys
    // sent from here take real time between them, and Chromium leaves full
    // screen by itself once Esc has been down for its own real-time hold,
    // which a loaded machine reaches while the game's clock still stands
    // short of the page's second.
    const held = await page.evaluate(() => {
      const seen = [];
      const look = (what) => seen.push(`${what}: ${document.fullscreenElement ? 'full screen' : 'not full screen'}, ` +
                                       `escape ${document.body.dataset.escape}, ${document.body.dataset.state}, ` +
                                       `${document.hidden ? 'hidden' : 'shown'}, at ${Math.round(performance.now())} ms`);
      const escape = (type, repeat) =>
        window.dispatchEvent(new KeyboardEvent(type, {key: 'Escape', code: 'Escape', repeat, cancelable: true}));
      // The hold starts at an instant where a second reckoned in floating
      // point milliseconds falls short of 1000 (about one instant in eight).
      const now = window.snakeTestClock.now();
      let at = now;
      while ((at + 1e6) / 1000 - at / 1000 >= 1000) at++;
      window.snakeTestClock.pass((at - now) / 1000);
      look('before the hold');
      escape('keydown', false);
      for (let i = 0; i < 4; i++) {
        window.snakeTestClock.pass(250);
        escape('keydown', true);
      }
      escape('keyup', false);
      look('after it');
      return seen.concat(window.testScreenLog).join('; ');
    });
    await page.keyboard.press('ArrowDown');
    await showsFrame(page, menuFrame(1), 'held-escape').catch((error) => {
      throw new Error(`after Esc held 1000 ms of the game's clock and Down: ${error.message} (${held})`);
    });
    await waitForClock(page, 'key 1');
    await page.keyboard.down('Escape');
    await passTime(page, 999);
    await page.keyboard.up('Escape');
    await waitForState(page, 'ended').catch(() => {
      throw new Error('Esc held 999 ms of the game\'s clock, a tap, did not end the game');
    });
    await page.evaluate(() => document.exitFullscreen());

    const unlocked = watched(await browser.newPage());
    await unlocked.addInitScript(() => { delete Navigator.prototype.keyboard; });
    await unlocked.goto(address);
    await showsFrame(unlocked, menuFrame(0), 'no-lock-menu');
    const told = await noteAfter(unlocked, async () => {
      await unlocked.getByRole('button', {name: 'Full screen'}).click();
    });
    expect(await unlocked.evaluate(() => document.fullscreenElement === document.documentElement),
           'without the lock the page is not in full screen');
    expect(/Esc leaves full screen/.test(told), `without the lock the page says "${told}"`);
    await unlocked.evaluate(() => document.exitFullscreen());
    await browser.close();
  });


  await check('in another origin\'s frame: "Click to play" until a click, then the game\'s keys ' +
              'play and never scroll the host page, also once the game has ended', async () => {
    const browser = await launch(tempDir('snake-app-profile-'));
    open.push(browser);
    const page = watched(browser.pages()[0] || await browser.newPage());
    await page.goto(`http://127.0.0.1:${hostPort}/`);
    const frame = await (await page.waitForSelector('iframe')).contentFrame();
    await showsFrame(frame, menuFrame(0), 'framed-menu');
    await frame.waitForFunction(() => !document.getElementById('focus-cover').hidden, null,
                                {timeout: kWaitMs});
    expect(await frame.locator('#focus-cover').innerText() === 'Click to play',
           'the cover does not say "Click to play"');
    await page.locator('iframe').click();
    await frame.waitForFunction(() => document.getElementById('focus-cover').hidden, null,
                                {timeout: kWaitMs});
    expect(await frame.evaluate(() => document.hasFocus()), 'the frame lacks the keyboard');
    await press(page, ['down', 'down', 'up']);
    await showsFrame(frame, menuFrame(3), 'framed-keys');
    for (const key of ['ArrowDown', 'PageDown', 'End', 'Space']) await page.keyboard.press(key);
    await page.keyboard.press('Escape');
    await waitForState(frame, 'ended');
    for (const key of ['ArrowDown', 'PageDown', 'End', 'ArrowUp']) await page.keyboard.press(key);
    // A scroll that began shows in the host's next frames.
    const scrolled = () => page.evaluate(() => new Promise((resolve) => {
      requestAnimationFrame(() => requestAnimationFrame(() => {
        resolve({scrolls: window.scrolls, y: window.scrollY});
      }));
    }));
    const after = await scrolled();
    expect(after.scrolls === 0 && after.y === 0, `the host page scrolled to ${after.y}`);
    // A click on the host takes the keyboard away: the cover is back while a
    // game plays.
    await frame.getByRole('button', {name: 'Play again'}).click();
    await waitForState(frame, 'playing');
    await showsFrame(frame, menuFrame(0), 'framed-again');
    await page.locator('p').click();
    await frame.waitForFunction(() => !document.getElementById('focus-cover').hidden, null,
                                {timeout: kWaitMs});
    const end = await scrolled();
    expect(end.scrolls === 0 && end.y === 0, `the host page scrolled to ${end.y}`);
    await browser.close();
  });

  // The page whose storage the browser refuses, played with nothing kept
  // (`typist`: the page whose keyboard reaches it): the notice stays, the
  // settings changed live in memory, "Save files" carries them out, and
  // nothing says they were kept.
  async function playUnkept(page, report, typist = page) {
    await page.getByRole('button', {name: 'Play without keeping scores and settings'}).click();
    await showsFrame(page, menuFrame(0), `${report}-menu`);
    const notice = page.locator('#unkept');
    expect(/^Nothing is kept: scores and settings stay in this page's memory only/.test(
        await notice.innerText()), `the notice says "${await notice.innerText()}"`);
    for (let i = 0; i < kSpeedNine.length; i++) {
      await showsFrame(page, path.join(speedNine, `0-${i}.frame`), `${report}-${i}`);
      await typist.keyboard.press(pageKey(kSpeedNine[i]));
    }
    await showsFrame(page, path.join(speedNine, `0-${kSpeedNine.length}.frame`), `${report}-end`);
    const save = () => page.getByRole('button', {name: 'Save files'}).click();
    let archive;
    if (kEngine === 'firefox') {
      archive = (await savedArchive(page, save)).bytes;
    } else {
      const download = typist.waitForEvent('download');
      await save();
      archive = fs.readFileSync(await (await download).path());
    }
    const entries = unzip(archive);
    expect(same(Array.from(entries['settings.dat'].bytes), [1, 9]),
           `the saved settings.dat is ${Array.from(entries['settings.dat'].bytes)}`);
    expect(await notice.isVisible() && await page.locator('#page-note').isVisible(),
           'the notice or the note about the archive is not shown');
    const noteBox = await page.locator('#page-note').boundingBox();
    const noticeBox = await notice.boundingBox();
    expect(noteBox.y + noteBox.height <= noticeBox.y + 0.5, 'the note covers the notice');
    expect(await page.evaluate(() => document.body.dataset.state) === 'playing',
           'the page does not play');
  }

  await check('with site data blocked in the browser\'s settings the page says so, in its own ' +
              'tab, and plays with nothing kept', async () => {
    const browser = await launchSiteDataBlocked(tempDir('snake-app-blocked-'));
    open.push(browser);
    const page = watched(browser.pages()[0] || await browser.newPage(),
                         kEngine === 'firefox' ? /^Storage access is restricted in this context/ : null);
    await page.goto(address);
    await waitForState(page, 'refused');
    const text = await page.locator('#message').innerText();
    expect(/browser's settings do not let this site keep data/.test(text) &&
           !/another site/.test(text), `the page says "${text}"`);
    expect(await page.getByRole('link').count() === 0, 'a link to a tab of its own');
    expect(await page.getByRole('button', {name: /Let the game keep/}).count() === 0,
           'storage access asked for in its own tab');
    await playUnkept(page, 'blocked');
    await browser.close();
  });

  await check('in another site\'s frame the page plays, or, where the browser refuses the ' +
              'storage there, says so, asks for it on a click, links to the game in its own ' +
              'tab and plays with nothing kept', async () => {
    const browser = await launch(tempDir('snake-app-profile-'));
    open.push(browser);
    const page = watched(browser.pages()[0] || await browser.newPage());
    // localhost is another site than the page's 127.0.0.1.
    await page.goto(`http://localhost:${hostPort}/`);
    const frame = await (await page.waitForSelector('iframe')).contentFrame();
    await frame.waitForFunction(() => document.body.dataset.state === 'refused' ||
                                          !document.getElementById('screen').hidden,
                                null, {timeout: kWaitMs});
    if (await frame.evaluate(() => document.body.dataset.state) !== 'refused') {
      await showsFrame(frame, menuFrame(0), 'cross-site-menu');
    } else {
      const text = await frame.locator('#message').innerText();
      expect(/shown inside another site's page, and the browser does not let it keep/.test(text),
             `the frame says "${text}"`);
      // Asked on a click; this browser, headless, refuses it.
      const ask = frame.getByRole('button', {name: 'Let the game keep its scores and settings'});
      const said = await noteAfter(frame, () => ask.click());
      expect(said === 'The browser did not let the game keep its scores and settings here.',
             `after the request the page says "${said}"`);
      expect(await frame.evaluate(() => document.body.dataset.state) === 'refused',
             'a refused request left the message');
      const link = frame.getByRole('link', {name: 'Open the game in a tab of its own'});
      expect(await link.getAttribute('href') === address, 'the link leads elsewhere');
      const tab = page.context().waitForEvent('page');
      await link.click();
      const own = watched(await tab);
      await own.waitForLoadState();
      await showsFrame(own, menuFrame(0), 'own-tab-menu');
      await own.close();
      await playUnkept(frame, 'framed-unkept', page);
    }
    await browser.close();
  });

  await check('the browser is asked once in a visit to keep the page\'s storage', async () => {
    const spy = () => {
      window.testPersist = 0;
      const storage = navigator.storage;
      // Firefox runs init scripts in its about:blank too, which has no storage.
      if (!storage) return;
      storage.persisted = () => Promise.resolve(false);
      storage.persist = () => {
        window.testPersist++;
        return Promise.resolve(false);
      };
    };
    const {browser, page} = await openPage(address, spy);
    open.push(browser);
    // Two saves: Settings, Labirint 1, Esc, twice.
    await playKeys(page, saves, 0, ['down', 'enter', 'enter', '1', 'esc', 'down', 'enter', 'enter', '1', 'esc']);
    expect(await page.evaluate(() => window.testPersist) === 1, 'not asked exactly once');
    expect(await page.evaluate(() => document.body.dataset.storage) === 'best-effort',
           'the answer was not taken');
    await browser.close();
  });

  await check('the page\'s help: shipped to a new store, put in place of the desktop\'s never ' +
              'edited copy, and a player\'s own help file is kept', async () => {
    const {browser, page} = await openPage(address);
    open.push(browser);
    const desktopHelp = fs.readFileSync(path.join(desktopData, 'help.txt'));
    expect(same(await storedFile(page, 'help.txt'), Array.from(pageHelp)),
           'a new store did not get the page\'s help');
    expect(!pageHelp.equals(desktopHelp), 'the page ships the desktop\'s help');
    const cases = [
      ['the desktop\'s help, copied on an earlier visit', desktopHelp, pageHelp],
      ['the desktop\'s help with a line of the player\'s',
       Buffer.concat([desktopHelp, Buffer.from('My own line\r\n')]), null],
      ['a help file of the player\'s', Buffer.from('Mine\r\n'), null],
    ];
    for (const [what, held, after] of cases) {
      await putStoredFile(page, 'help.txt', held);
      await page.reload();
      await showsFrame(page, menuFrame(0), 'help-menu');
      expect(same(await storedFile(page, 'help.txt'), Array.from(after || held)),
             `${what}: the store holds another help.txt`);
    }
    await browser.close();
  });

  await check('every help page a build has shipped is known to the page as never edited',
              async () => {
    // The help pages in the main line of this checkout's history (a branch's
    // drafts never shipped), against the list in page_files.js (the one
    // shipped now is compared byte for byte).
    const source = fs.readFileSync(new URL('../../src/platform/web/page_files.js',
                                           import.meta.url), 'utf8');
    const list = source.match(/export const kShippedHelps = \[([^;]*)\];/);
    expect(list, 'page_files.js has no list of shipped help pages');
    const known = new Set([...list[1].matchAll(/\[(\d+), 0x([0-9a-f]+)\]/g)]
                              .map(([, length, hash]) => `${length} ${parseInt(hash, 16)}`));
    const repo = path.dirname(desktopData);
    const git = (...args) => execFileSync('git', ['-C', repo, ...args], {encoding: 'buffer',
                                                                          stdio: 'pipe'});
    let commits;
    try {
      commits = git('log', '--first-parent', '--format=%H', '--', 'data/help.txt',
                    'src/platform/web/help.txt')
                    .toString().split('\n').filter(Boolean);
    } catch (error) {
      console.log('skip - the history of the help pages: not a git checkout');
      return;
    }
    const current = [fs.readFileSync(path.join(desktopData, 'help.txt')), pageHelp];
    const missing = [];
    for (const commit of commits) {
      for (const file of ['data/help.txt', 'src/platform/web/help.txt']) {
        let bytes;
        try {
          bytes = git('show', `${commit}:${file}`);
        } catch (error) {
          continue;  // not in that commit
        }
        if (current.some((now) => now.equals(bytes))) continue;
        let hash = 0x811c9dc5;
        for (const b of bytes) hash = Math.imul(hash ^ b, 0x01000193) >>> 0;
        if (!known.has(`${bytes.length} ${hash}`)) {
          const pair = `[${bytes.length}, 0x${hash.toString(16).padStart(8, '0')}]`;
          missing.push(`${pair} (${file} of ${commit.slice(0, 7)})`);
          known.add(`${bytes.length} ${hash}`);  // named once, at its newest commit
        }
      }
    }
    expect(missing.length === 0,
           'a player whose browser holds a help page that an older build shipped goes on ' +
           'seeing it: add ' +
           `${missing.join(', ')} to kShippedHelps in src/platform/web/page_files.js`);
  });

  let saved = null;
  await check('"Save files" downloads one zip archive of the game\'s files but the help page, as ' +
              'stored, that unzip accepts; the desktop game plays on them and keeps its help',
              async () => {
    const {browser, page} = await openPage(address);
    open.push(browser);
    // Speed 9, saved.
    await press(page, ['down', 'enter', 'down', 'enter', '9', 'esc']);
    const deadline = Date.now() + kWaitMs;
    while (!same(await storedFile(page, 'settings.dat'), [1, 9]) && Date.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const {name, bytes} = await savedArchive(page, () =>
      page.getByRole('button', {name: 'Save files'}).click());
    expect(name === 'wriggle-files.zip', `the download's name ${name}`);
    saved = bytes;
    const entries = unzip(bytes);
    const carried = gameFiles.filter((name) => name !== 'help.txt');
    expect(same(Object.keys(entries), carried), `the archive holds ${Object.keys(entries)}`);
    const stored = await storedFiles(page);
    for (const name of carried) {
      expect(same(Array.from(entries[name].bytes), stored[name]), `${name} differs from the store`);
    }
    expect(same(stored['settings.dat'], [1, 9]), `settings.dat is ${stored['settings.dat']}`);
    // unzip checks every entry's CRC; the files go into a desktop folder.
    const folder = tempDir('snake-app-desktop-');
    const desktopHelp = fs.readFileSync(path.join(desktopData, 'help.txt'));
    fs.writeFileSync(path.join(folder, 'help.txt'), desktopHelp);
    fs.writeFileSync(path.join(folder, 'wriggle-files.zip'), bytes);
    execFileSync('unzip', ['-t', '-q', 'wriggle-files.zip'], {cwd: folder});
    execFileSync('unzip', ['-q', 'wriggle-files.zip'], {cwd: folder});
    fs.rmSync(path.join(folder, 'wriggle-files.zip'));
    expect(same(Array.from(fs.readFileSync(path.join(folder, 'help.txt'))), Array.from(desktopHelp)),
           'unpacking the archive changed the desktop\'s help page');
    // A game on them: down into a wall, Enter, the scores.
    const played = makeFrames(framesTool, folder, path.join(outDir, 'app-desktop'), seed,
                              [{keys: ['enter', 'down', 'enter', 'down', 'down', 'enter']}]);
    const table = fs.readFileSync(path.join(played, 'folder', 'high sco.txt'), 'latin1');
    expect(table.split('\r\n').length === 12, `the game wrote the table "${table}"`);
    expect(same(Array.from(fs.readFileSync(path.join(played, 'folder', 'settings.dat'))), [1, 9]),
           'the desktop game lost the settings');
    await browser.close();
  });

  await check('"Load files" takes the desktop game\'s files, and the page shows them; a saved ' +
              'archive dropped on the page is taken whole, and so is one that zip packed',
              async () => {
    const desktop = path.join(outDir, 'app-desktop', 'folder');
    const files = gameFiles.map((name) => ({name, bytes: fs.readFileSync(path.join(desktop, name))}));
    const scores = makeFrames(framesTool, desktop, path.join(outDir, 'app-desktop-scores'), seed,
                              [{keys: ['down', 'down', 'enter']}]);
    const {browser, page} = await openPage(address);
    open.push(browser);
    const text = await noteAfter(page, () => pickFiles(page, files));
    expect(text === 'Loaded high sco.txt, settings.dat, labirint.dat, help.txt; the game reads ' +
                   'them from its next screen on.', `"${text}"`);
    const stored = await storedFiles(page);
    for (const {name, bytes} of files) {
      expect(same(stored[name], Array.from(bytes)), `the store holds another ${name}`);
    }
    // One file is "it".
    const one = await noteAfter(page, () => pickFiles(page, [files[1]]));
    expect(one === 'Loaded settings.dat; the game reads it from its next screen on.', `"${one}"`);
    await press(page, ['down', 'down', 'enter']);
    await showsFrame(page, path.join(scores, '0-3.frame'), 'loaded-scores');
    await press(page, ['esc']);
    // The archive the page saved before, under the name that earlier builds
    // saved it by: the shipped table again.
    expect(saved, 'no archive was saved');
    const dropped = await noteAfter(page, () => {
      return dropFiles(page, [{name: 'snake-files.zip', bytes: saved}]);
    });
    expect(/^Loaded/.test(dropped), `the drop: "${dropped}"`);
    const back = await storedFiles(page);
    const entries = unzip(saved);
    for (const name of Object.keys(entries)) {
      expect(same(back[name], Array.from(entries[name].bytes)), `the drop left another ${name}`);
    }
    await press(page, ['down', 'down', 'enter']);
    await showsFrame(page, shippedScores, 'dropped-scores');
    await press(page, ['esc']);
    // The desktop folder packed by zip (deflated, in a folder of its own).
    const packing = tempDir('snake-app-zip-');
    fs.cpSync(desktop, path.join(packing, 'snake'), {recursive: true});
    execFileSync('zip', ['-q', '-r', 'packed.zip', 'snake'], {cwd: packing});
    const packed = fs.readFileSync(path.join(packing, 'packed.zip'));
    const listing = execFileSync('unzip', ['-v', 'packed.zip'], {cwd: packing, encoding: 'utf8'});
    expect(/Defl/.test(listing), `zip deflated nothing: ${listing}`);
    const unpacked = await noteAfter(page, () => {
      return dropFiles(page, [{name: 'packed.zip', bytes: packed}]);
    });
    expect(/^Loaded/.test(unpacked), `the deflated archive: "${unpacked}"`);
    const again = await storedFiles(page);
    for (const {name, bytes} of files) {
      expect(same(again[name], Array.from(bytes)), `the deflated archive left another ${name}`);
    }
    fs.rmSync(packing, {recursive: true, force: true});
    await browser.close();
  });

  await check('"Load files" refuses, naming it, a file the game would fail on, and changes ' +
              'nothing; a store that refuses the files keeps the old ones', async () => {
    const {browser, page} = await openPage(address);
    open.push(browser);
    const before = await storedFiles(page);
    const levels = fs.readFileSync(path.join(desktopData, 'labirint.dat'));
    // The page is built with data/labirint.dat: Settings offers its labyrinths.
    const unoffered = levels.length / 200 + 1;
    const scores = {name: 'high sco.txt', bytes: Buffer.from('500\r\n')};
    const cases = [
      [[{name: 'settings.dat', bytes: Buffer.from([1])}], /settings\.dat is one byte/],
      [[{name: 'settings.dat', bytes: Buffer.from([unoffered, 5])}],
       new RegExp(`settings\\.dat names labyrinth ${unoffered}`)],
      [[{name: 'settings.dat', bytes: Buffer.from([0, 5])}], /settings\.dat names labyrinth 0/],
      [[{name: 'labirint.dat', bytes: levels.subarray(0, 399)}],
       /labirint\.dat is 399 bytes long, not whole labyrinths/],
      [[{name: 'labirint.dat', bytes: levels.subarray(0, 200)}],
       /labirint\.dat holds one labyrinth/],
      [[scores, {name: 'help.txt', bytes: Buffer.from([72, 0, 105])}], /help\.txt is not a text/],
      [[scores, {name: 'notes.txt', bytes: Buffer.from('x')}], /notes\.txt is not one of/],
      [[{name: 'snake-files.zip', bytes: saved.subarray(0, saved.length - 30)}],
       /snake-files\.zip is not a whole zip archive/],
    ];
    for (const [files, pattern] of cases) {
      const text = await noteAfter(page, () => pickFiles(page, files));
      expect(pattern.test(text) && /^Nothing was loaded/.test(text),
             `${files.map((f) => f.name)}: the page says "${text}"`);
      expect(same(await storedFiles(page), before), `${files.map((f) => f.name)} changed the store`);
    }
    // Storage that refuses (full): the old files stay, stored and shown.
    await page.evaluate(() => {
      window.testPut = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = () => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    });
    const text = await noteAfter(page, () => pickFiles(page, [scores]));
    expect(/storage refused the files.*nothing was changed/.test(text), `the page says "${text}"`);
    await page.evaluate(() => { IDBObjectStore.prototype.put = window.testPut; });
    expect(same(await storedFiles(page), before), 'the refused files changed the store');
    await press(page, ['down', 'down', 'enter']);
    await showsFrame(page, shippedScores, 'refused-scores');
    await browser.close();
  });

  await checkNoPageErrors(check, pageErrors);
} finally {
  for (const browser of open) await browser.close().catch(() => {});
  server.close();
  testServer.server.close();
  host.close();
}

finish();
