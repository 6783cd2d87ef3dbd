// What the browser tests and the page's measurements share: a static server
// for the built page on 127.0.0.1, Debian's Chromium through playwright-core,
// the expected frames made by web_frames, the canvas compared with them in the
// page, PNG files of both for a failure's report, the checks and the session
// player of the tests, and screenshots of the picture read back.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {chromium} from 'playwright-core';

export const kWidth = 640;
export const kHeight = 480;
// How long a check waits for the page before it fails: generous, since a
// loaded machine with two cores runs the page many times slower; a page
// that is right is seen at once, whatever the limit.
export const kWaitMs = 30000;

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves `root` on 127.0.0.1 at a port the system picks; resolves to the
// server and the page's address.
export async function serve(root) {
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'content-type': kTypes[path.extname(file)] || 'application/octet-stream',
        'cache-control': 'no-store',
      });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

// Debian's Chromium, or the one CHROMIUM names, or the first on PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  return '/usr/bin/chromium';
}

// Chromium without the services that reach out to the network, with the
// shared-memory folder left alone (Debian's wrapper misjudges a large one).
const kBrowserArgs = [
  '--disable-dev-shm-usage',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
  '--disable-gpu',
];

// A browser with a profile of its own in `profile` (kept across restarts).
export function launch(profile, viewport = {width: 1400, height: 1000}) {
  return chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: kBrowserArgs,
    viewport,
  });
}

// A browser with a fresh profile that it drops at the end; `marker`, an
// argument Chromium ignores, tells its process from others.
export function launchFresh(marker) {
  return chromium.launch({executablePath: chromiumPath(), headless: true,
                          args: [...kBrowserArgs, marker]});
}

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Runs web_frames for `sessions` ([{keys: [...], puts: {name: hex}}]) and
// returns where it wrote the frames.
export function makeFrames(tool, data, out, seed, sessions) {
  fs.rmSync(out, {recursive: true, force: true});
  const args = [data, out, String(seed)];
  for (const session of sessions) {
    for (const [name, hex] of Object.entries(session.puts || {})) args.push('--put', name, hex);
    args.push('--session', session.keys.join(','));
  }
  execFileSync(tool, args, {stdio: 'inherit'});
  return out;
}

// The key playwright presses for a key name of the scripts.
export function pageKey(name) {
  const named = {up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight',
                 enter: 'Enter', esc: 'Escape'};
  return named[name] || name;
}

// ---- PNG files of frames ----

const kCrcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = kCrcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// Writes an RGBA picture as a PNG file.
export function writePng(file, rgba, width = kWidth, height = kHeight) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) {
    raw[y * (width * 4 + 1)] = 0;
    Buffer.from(rgba.buffer, rgba.byteOffset + y * width * 4, width * 4)
        .copy(raw, y * (width * 4 + 1) + 1);
  }
  fs.writeFileSync(file, Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
  ]));
}

// The RGBA picture of a frame of palette indices.
export function frameRgba(indices, palette) {
  const rgba = new Uint8Array(indices.length * 4);
  for (let i = 0; i < indices.length; i++) rgba.set(palette.subarray(indices[i] * 4, indices[i] * 4 + 4), i * 4);
  return rgba;
}

// ---- Every frame the page shows ----

// FNV-1a over the bytes of a picture: the page and the tests hash alike.
export function pictureHash(bytes) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
  return hash;
}

// Installed in every page before its own scripts: after each frame the page
// puts on its canvas (one or more puts in one turn of the event loop), the
// hash of the whole canvas goes to window.testFrames.
export function recordFrames() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  let pending = false;
  window.testFrames = [];
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (pending) return;
    pending = true;
    queueMicrotask(() => {
      pending = false;
      const bytes = this.getImageData(0, 0, 640, 480).data;
      let hash = 0x811c9dc5;
      for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
      window.testFrames.push(hash);
    });
  };
}

// ---- The canvas against an expected frame ----

// In the page: how many canvas pixels differ from the frame of palette
// indices (base64) and the rectangle that holds them.
function compareInPage({frame, palette}) {
  const indices = Uint8Array.from(atob(frame), (c) => c.charCodeAt(0));
  const colours = Uint8Array.from(atob(palette), (c) => c.charCodeAt(0));
  const canvas = document.getElementById('screen');
  if (!canvas || canvas.hidden) return {count: -1};
  const pixels = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
  let count = 0;
  let box = null;
  for (let i = 0; i < indices.length; i++) {
    const c = indices[i] * 4;
    const p = i * 4;
    if (pixels[p] === colours[c] && pixels[p + 1] === colours[c + 1] &&
        pixels[p + 2] === colours[c + 2] && pixels[p + 3] === colours[c + 3]) {
      continue;
    }
    const x = i % 640;
    const y = Math.floor(i / 640);
    box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x),
                 Math.max(box[3], y)]
              : [x, y, x, y];
    count++;
  }
  return {count, box};
}

function canvasRgba(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
}

// Waits until the page's canvas shows `frameFile` pixel for pixel; on a
// timeout writes the canvas and the frame as PNGs beside `report` and throws.
export async function expectFrame(page, frameFile, palette, report, timeoutMs = kWaitMs) {
  const indices = fs.readFileSync(frameFile);
  const args = {frame: indices.toString('base64'), palette: Buffer.from(palette).toString('base64')};
  const deadline = Date.now() + timeoutMs;
  let result;
  for (;;) {
    result = await page.evaluate(compareInPage, args);
    if (result.count === 0) return;
    if (Date.now() > deadline) break;
    await new Promise((resolve) => setTimeout(resolve, 40));
  }
  let saved = '';
  if (result.count > 0) {
    const got = Buffer.from(await canvasRgba(page), 'base64');
    writePng(`${report}-canvas.png`, got);
    writePng(`${report}-expected.png`, frameRgba(indices, palette));
    saved = ` (pictures: ${report}-canvas.png, ${report}-expected.png)`;
  }
  const what = result.count < 0 ? 'no canvas is shown'
                                : `${result.count} pixels differ in [${result.box}]`;
  throw new Error(`the canvas is not ${path.basename(frameFile)}: ${what}${saved}`);
}

// ---- The page as an app ----

// A folder of the files the page ships: the data files of `data`, with the
// page's own help page in place of the desktop's help.txt.
export function pageShippedData(data, out) {
  fs.rmSync(out, {recursive: true, force: true});
  fs.mkdirSync(out, {recursive: true});
  for (const name of fs.readdirSync(data)) fs.copyFileSync(path.join(data, name), path.join(out, name));
  const help = new URL('../../src/platform/web/help.txt', import.meta.url);
  fs.copyFileSync(help, path.join(out, 'help.txt'));
  return out;
}

// Unregisters the page's service worker and drops its caches, so that the
// next pages opened load from the server (and from the test's routes).
export function dropServiceWorker(page) {
  return page.evaluate(async () => {
    for (const registration of await navigator.serviceWorker.getRegistrations()) {
      await registration.unregister();
    }
    for (const name of await caches.keys()) await caches.delete(name);
  });
}


// ---- Checks and visits shared by the browser tests ----

// Named checks, counted: `check` runs one and logs "ok" or "FAIL" with its
// error; `finish` logs "N passed, N failed" and sets the exit status. With
// `only`, just the checks whose names hold that text run.
export function checks(only = '') {
  let passed = 0;
  let failed = 0;
  return {
    async check(name, body) {
      if (only && !name.includes(only)) return;
      try {
        await body();
        passed++;
        console.log(`ok - ${name}`);
      } catch (error) {
        failed++;
        console.log(`FAIL - ${name}: ${error.message}`);
      }
    },
    finish() {
      console.log(`${passed} passed, ${failed} failed`);
      process.exitCode = failed === 0 ? 0 : 1;
    },
  };
}

export function expect(condition, what) {
  if (!condition) throw new Error(what);
}

// The last check of a browser test: no page watched into `errors` (see
// watch) had a script error or logged one.
export function checkNoPageErrors(check, errors) {
  return check('no page error', async () => {
    expect(errors.length === 0, errors.join('; '));
  });
}

// Collects `page`'s script errors and console errors into `errors`.
export function watch(page, errors) {
  page.on('pageerror', (error) => errors.push(`${page.url()}: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`${page.url()}: ${message.text()}`);
  });
  return page;
}

export async function waitForState(page, state) {
  await page.waitForFunction((want) => document.body.dataset.state === want, state,
                             {timeout: kWaitMs});
}

// Writes `bytes` as the stored file `name` of the game's folder, as a
// player's tools could; resolves once the write is committed.
export function putStoredFile(page, name, bytes) {
  return page.evaluate(([key, contents]) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/snake');
    open.onerror = () => reject(new Error('cannot open the stored folder'));
    open.onsuccess = () => {
      const transaction = open.result.transaction('FILE_DATA', 'readwrite');
      transaction.objectStore('FILE_DATA').put(
          {timestamp: new Date(), mode: 0o100666, contents: new Uint8Array(contents)}, key);
      transaction.oncomplete = () => {
        open.result.close();
        resolve();
      };
      transaction.onabort = () => reject(new Error(`cannot write ${key}`));
    };
  }), [`/snake/${name}`, Array.from(bytes)]);
}

// The bytes of a file of the game's folder as IndexedDB holds it, or null.
export function storedFile(page, name) {
  return page.evaluate((key) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/snake');
    open.onerror = () => reject(new Error('cannot open the stored folder'));
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get(key);
      get.onsuccess = () => resolve(get.result ? Array.from(get.result.contents) : null);
      get.onerror = () => reject(new Error(`cannot read ${key}`));
    };
  }), `/snake/${name}`);
}

function distinct(hashes) {
  return hashes.filter((hash, i) => i === 0 || hash !== hashes[i - 1]);
}

// The frames web_frames wrote into `dir`: their palette, the frame of each
// wait, what a session's end left, and the hashes of the frames shown after
// a key (those before the next wait for a key, a game's ticks, then the one
// of that wait; a frame equal to the one before it is not shown anew).
export function framesIn(dir) {
  const palette = new Uint8Array(fs.readFileSync(path.join(dir, 'palette.rgba')));
  const file = (session, step) => path.join(dir, `${session}-${step}.frame`);
  return {
    palette,
    file,
    end(session) {
      const name = path.join(dir, `${session}.end`);
      if (!fs.existsSync(name)) return null;
      const text = fs.readFileSync(name, 'latin1');
      const cut = text.indexOf('\n');
      return {status: Number(text.slice(0, cut)), console: text.slice(cut + 1)};
    },
    afterKey(session, step) {
      const ticks = [];
      for (let k = 1; fs.existsSync(path.join(dir, `${session}-${step}-t${k}.frame`)); k++) {
        ticks.push(path.join(dir, `${session}-${step}-t${k}.frame`));
      }
      ticks.push(file(session, step));
      return distinct(ticks.map((f) => pictureHash(frameRgba(fs.readFileSync(f), palette))));
    },
  };
}

// Plays session `s` of `frames` on `page` (which records its frames, see
// recordFrames) from its first frame: `press(i)` gives key i of `keys`, then
// every frame up to the next wait for a key is checked, the last pixel for
// pixel; at the session's end, the page's end message. A failure's pictures
// go to `report`-N-canvas.png and -expected.png. Resolves to the session's end.
export async function playSession(page, frames, s, keys, press, report) {
  const end = frames.end(s);
  await expectFrame(page, frames.file(s, 0), frames.palette, `${report}-0`);
  for (let i = 0; i < keys.length; i++) {
    await page.evaluate(() => { window.testFrames = []; });
    await press(i);
    if (end && i === keys.length - 1) {
      await waitForState(page, 'ended');
      return end;
    }
    await expectFrame(page, frames.file(s, i + 1), frames.palette, `${report}-${i + 1}`);
    // A key that changes nothing shows no frame: the one shown stays.
    const before = pictureHash(frameRgba(fs.readFileSync(frames.file(s, i)), frames.palette));
    const shown = distinct([before, ...await page.evaluate(() => window.testFrames)]).slice(1);
    const want = distinct([before, ...frames.afterKey(s, i + 1)]).slice(1);
    expect(JSON.stringify(shown) === JSON.stringify(want),
           `after key ${i + 1} (${keys[i]}) of visit ${s} the page showed ${shown.length} ` +
           `frames, ${shown.filter((h, k) => h !== want[k]).length} of them not the ` +
           `${want.length} expected`);
  }
  return end;
}

// ---- Screenshots against the picture ----

// The RGBA pixels of a PNG file of 8-bit RGB or RGBA (what Chromium writes).
export function decodePng(png) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 4;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('ascii', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = new Uint8Array(width * height * 4);
  const prev = new Uint8Array(stride);
  const row = new Uint8Array(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let p = line[i];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c;
        const pa = Math.abs(e - a);
        const pb = Math.abs(e - b);
        const pc = Math.abs(e - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = p & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) out[(y * width + x) * 4 + k] = row[x * channels + k];
      out[(y * width + x) * 4 + 3] = 255;
    }
    prev.set(row);
  }
  return {width, height, pixels: out};
}

// The exact picture at `width` x `height`: each output pixel the mean of the
// source pixels it covers, weighted by area (one channel at a time).
export function areaResample(source, width, height) {
  const weights = (from, to) => {
    const table = [];
    for (let o = 0; o < to; o++) {
      const start = (o * from) / to;
      const end = ((o + 1) * from) / to;
      const parts = [];
      for (let s = Math.floor(start); s < Math.min(Math.ceil(end), from); s++) {
        parts.push([s, (Math.min(end, s + 1) - Math.max(start, s)) * to / from]);
      }
      table.push(parts);
    }
    return table;
  };
  const wx = weights(640, width);
  const wy = weights(480, height);
  const rows = new Float64Array(width * 480 * 3);
  for (let y = 0; y < 480; y++) {
    for (let x = 0; x < width; x++) {
      for (const [s, w] of wx[x]) {
        for (let k = 0; k < 3; k++) rows[(y * width + x) * 3 + k] += w * source[(y * 640 + s) * 4 + k];
      }
    }
  }
  const out = new Float64Array(width * height * 3);
  for (let y = 0; y < height; y++) {
    for (const [s, w] of wy[y]) {
      for (let i = 0; i < width * 3; i++) out[y * width * 3 + i] += w * rows[s * width * 3 + i];
    }
  }
  return out;
}


// The canvas's own picture (640 x 480 RGBA) and a screenshot, in device
// pixels, of the area the page shows it in (`scale` device pixels per CSS
// pixel), with that area's size.
export async function shownPicture(page, scale) {
  const rect = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return [r.x, r.y, r.width, r.height];
  });
  const source = Buffer.from(await canvasRgba(page), 'base64');
  const [x, y, width, height] = rect.map((v) => Math.round(v * scale));
  // The whole CSS pixels around the area, cut to it in device pixels.
  const left = Math.floor(x / scale);
  const top = Math.floor(y / scale);
  const clip = {x: left, y: top, width: Math.ceil((x + width) / scale) - left,
                height: Math.ceil((y + height) / scale) - top};
  const shot = decodePng(await page.screenshot({scale: 'device', clip}));
  const shown = new Uint8Array(width * height * 4);
  for (let row = 0; row < height; row++) {
    const from = ((y - top * scale + row) * shot.width + x - left * scale) * 4;
    shown.set(shot.pixels.subarray(from, from + width * 4), row * width * 4);
  }
  return {source: new Uint8Array(source), shown, width, height};
}

// The screenshot of the picture against the canvas: every picture pixel in
// a 3 x 3 block of one colour shows that colour exactly at its middle, and
// the whole is close to the exact picture (each device pixel the mean of the
// picture pixels it covers), as a blank, stale or shifted picture is not.
export async function expectShownPicture(page, scale, report) {
  const {source, shown, width, height} = await shownPicture(page, scale);
  let wrong = 0;
  for (let y = 1; y < 479; y++) {
    for (let x = 1; x < 639; x++) {
      const at = (y * 640 + x) * 4;
      let uniform = true;
      for (let dy = -1; dy <= 1 && uniform; dy++) {
        for (let dx = -1; dx <= 1 && uniform; dx++) {
          const other = ((y + dy) * 640 + x + dx) * 4;
          uniform = source[other] === source[at] && source[other + 1] === source[at + 1] &&
                    source[other + 2] === source[at + 2];
        }
      }
      if (!uniform) continue;
      const sx = Math.floor((x + 0.5) * width / 640);
      const sy = Math.floor((y + 0.5) * height / 480);
      const got = (sy * width + sx) * 4;
      if (Math.abs(shown[got] - source[at]) > 2 || Math.abs(shown[got + 1] - source[at + 1]) > 2 ||
          Math.abs(shown[got + 2] - source[at + 2]) > 2) {
        wrong++;
      }
    }
  }
  const exact = areaResample(source, width, height);
  let squares = 0;
  let black = 0;
  for (let i = 0; i < width * height; i++) {
    for (let k = 0; k < 3; k++) {
      squares += (shown[i * 4 + k] - exact[i * 3 + k]) ** 2;
      black += exact[i * 3 + k] ** 2;
    }
  }
  const rms = Math.sqrt(squares / (width * height * 3));
  const blankRms = Math.sqrt(black / (width * height * 3));
  writePng(`${report}-shown.png`, shown, width, height);
  expect(wrong === 0, `${wrong} picture pixels inside blocks of one colour are shown in ` +
                      `another colour (${report}-shown.png)`);
  expect(rms < blankRms / 3, `the shown picture is ${rms.toFixed(1)} (root mean square) from ` +
                             `the exact one, a blank one ${blankRms.toFixed(1)} (${report}-shown.png)`);
}

// ---- The held clock of the page's test build (build-web/web-test) ----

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
