// The expected frames that web_frames makes, every frame the page shows
// recorded in the page, the canvas compared with an expected frame there,
// and sessions of keys played against the frames.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {kWaitMs} from './browser.mjs';
import {expect, waitForState} from './checks.mjs';
import {frameRgba, writePng} from './png.mjs';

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

// FNV-1a over the bytes of a picture: the page and the tests hash alike.
export function pictureHash(bytes) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
  return hash;
}

// Installed in every page before its own scripts: after each frame the page
// puts on its canvas (one or more puts in one turn of the event loop), the
// hash of the whole canvas goes to window.testFrames. The view's strips,
// drawn from the same puts, are not the game's canvas.
export function recordFrames() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  let pending = false;
  window.testFrames = [];
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (pending || this.canvas.id !== 'screen') return;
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

export function canvasRgba(page) {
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
  let what = `${result.count} pixels differ in [${result.box}]`;
  if (result.count < 0) {
    // What the page shows instead: its state and its message.
    const shown = await page.evaluate(() => {
      const message = document.getElementById('message');
      return `"${document.body.dataset.state}"` +
             (message && !message.hidden ? `, saying "${message.innerText.trim()}"` : '');
    }).catch(() => 'gone');
    what = `no canvas is shown; the page is ${shown}`;
  }
  throw new Error(`the canvas is not ${path.basename(frameFile)}: ${what}${saved}`);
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
