// What the browser tests and the page's measurements share: a static server
// for the built page on 127.0.0.1, Debian's Chromium through playwright-core,
// the expected frames made by web_frames, the canvas compared with them in the
// page, and PNG files of both for a failure's report.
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

// The bytes of the file `name` of the game's folder as IndexedDB holds it
// (an array of numbers), or null.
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
