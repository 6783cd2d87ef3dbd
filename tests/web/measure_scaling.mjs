// Measures how sharp and how true the page's picture is at scales between
// whole numbers (not a test; figures for the design notes): at each window
// size the game's board is shown, the canvas's screenshot taken as drawn with
// nearest-neighbour scaling (image-rendering: pixelated), with smooth scaling
// (auto), and as the page draws it (between whole scales nearest neighbour
// to the next whole multiple, then one smooth downscale, as the window
// does), and each is compared with the exact picture, every device pixel the
// area-weighted mean of the picture pixels it covers. Usage (after
// scripts/web --build-only and npm ci in tests/web):
//   node tests/web/measure_scaling.mjs [build-web/web]
import path from 'node:path';
import zlib from 'node:zlib';

import {chromium} from 'playwright-core';

import {chromiumPath, kWaitMs, serve} from './lib.mjs';

const pageDir = path.resolve(process.argv[2] || 'build-web/web');
const sizes = [
  {name: 'laptop 1280 x 800', width: 1280, height: 800, scale: 1, touch: false},
  {name: 'laptop 1366 x 768', width: 1366, height: 768, scale: 1, touch: false},
  {name: 'phone 390 x 844 at 3', width: 390, height: 844, scale: 3, touch: true},
  {name: 'phone 844 x 390 at 3', width: 844, height: 390, scale: 3, touch: true},
];

// The RGBA pixels of a PNG file of 8-bit RGB or RGBA (what Chromium writes).
function decodePng(png) {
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
function areaResample(source, width, height) {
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

// How far a shot is from the exact picture (root mean square, 0 to 255), how
// much of the exact picture's edge contrast it keeps (1 is as crisp as
// exact, below 1 blurred, above 1 harder steps than exact), and the share of
// its pixels that are one of the picture's own colours.
function compare(shot, exact, width, height, colours) {
  let squares = 0;
  let contrast = 0;
  let exactContrast = 0;
  let own = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = y * width + x;
      const key = (shot[i * 4] << 16) | (shot[i * 4 + 1] << 8) | shot[i * 4 + 2];
      if (colours.has(key)) own++;
      for (let k = 0; k < 3; k++) {
        const d = shot[i * 4 + k] - exact[i * 3 + k];
        squares += d * d;
        if (x + 1 < width) {
          contrast += Math.abs(shot[i * 4 + 4 + k] - shot[i * 4 + k]);
          exactContrast += Math.abs(exact[i * 3 + 3 + k] - exact[i * 3 + k]);
        }
        if (y + 1 < height) {
          contrast += Math.abs(shot[(i + width) * 4 + k] - shot[i * 4 + k]);
          exactContrast += Math.abs(exact[(i + width) * 3 + k] - exact[i * 3 + k]);
        }
      }
    }
  }
  return {rms: Math.sqrt(squares / (width * height * 3)), contrast: contrast / exactContrast,
          own: own / (width * height)};
}

// In the page: the game's canvas shown by itself with `rendering`, or (for
// null) the page's own choice again.
function showScaling(rendering) {
  const screen = document.getElementById('screen');
  const view = document.getElementById('screen-view');
  if (!rendering) {
    screen.style.imageRendering = '';
    window.dispatchEvent(new Event('resize'));
    return view && !view.hidden ? view.width / 640 : 0;
  }
  screen.style.opacity = '';
  screen.style.imageRendering = rendering;
  if (view) view.hidden = true;
  return 0;
}

const {server, url} = await serve(pageDir);
const browser = await chromium.launch({executablePath: chromiumPath(), headless: true,
                                       args: ['--disable-gpu', '--disable-dev-shm-usage']});
try {
  for (const size of sizes) {
    const context = await browser.newContext({viewport: {width: size.width, height: size.height},
                                              deviceScaleFactor: size.scale,
                                              hasTouch: size.touch, isMobile: size.touch});
    const page = await context.newPage();
    await page.goto(`${url}?seed=1`);
    await page.waitForFunction(() => performance.getEntriesByName('snake-first-frame').length > 0,
                               null, {timeout: kWaitMs});
    // The board, waiting for the game's first key.
    await page.keyboard.press('Enter');
    await page.waitForTimeout(1000);
    const picture = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const r = canvas.getBoundingClientRect();
      return {rect: [r.x, r.y, r.width, r.height],
              pixels: Array.from(canvas.getContext('2d').getImageData(0, 0, 640, 480).data)};
    });
    const source = Uint8Array.from(picture.pixels);
    const colours = new Set();
    for (let i = 0; i < source.length; i += 4) {
      colours.add((source[i] << 16) | (source[i + 1] << 8) | source[i + 2]);
    }
    const [x, y, w, h] = picture.rect.map((v) => Math.round(v * size.scale));
    const exact = areaResample(source, w, h);
    const shoot = async () => {
      const shot = decodePng(await page.screenshot({scale: 'device'}));
      const crop = new Uint8Array(w * h * 4);
      for (let row = 0; row < h; row++) {
        crop.set(shot.pixels.subarray(((y + row) * shot.width + x) * 4,
                                      ((y + row) * shot.width + x + w) * 4), row * w * 4);
      }
      return crop;
    };
    const results = [];
    for (const rendering of ['pixelated', 'auto']) {
      await page.evaluate(showScaling, rendering);
      results.push([`image-rendering: ${rendering}`, compare(await shoot(), exact, w, h, colours)]);
    }
    const k = await page.evaluate(showScaling, null);
    results.push([k ? `the page: nearest to ${k}x, smooth down` : 'the page: whole scale',
                  compare(await shoot(), exact, w, h, colours)]);
    console.log(`${size.name}: the picture is ${w} x ${h} device pixels (${(w / 640).toFixed(4)}x)`);
    for (const [name, r] of results) {
      console.log(`  ${name.padEnd(38)} rms ${r.rms.toFixed(2)}  edge contrast ${
                  r.contrast.toFixed(3)}  own colours ${(100 * r.own).toFixed(1)} %`);
    }
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
