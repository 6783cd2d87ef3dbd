// Screenshots of the shown picture against the canvas's exact picture,
// resampled by area to the shown size.
import {expect} from './checks.mjs';
import {canvasRgba} from './frames.mjs';
import {decodePng, writePng} from './png.mjs';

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
// With `rows` (picture rows), those rows alone are looked at: each block's
// middle in them, and the device pixels whose middle falls in them.
export async function expectShownPicture(page, scale, report, rows = null) {
  const {source, shown, width, height} = await shownPicture(page, scale);
  const looked = (y) => !rows || rows.has(y);
  let wrong = 0;
  for (let y = 1; y < 479; y++) {
    if (!looked(y)) continue;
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
  let count = 0;
  for (let i = 0; i < width * height; i++) {
    if (!looked(Math.floor(((Math.floor(i / width) + 0.5) * 480) / height))) continue;
    count++;
    for (let k = 0; k < 3; k++) {
      squares += (shown[i * 4 + k] - exact[i * 3 + k]) ** 2;
      black += exact[i * 3 + k] ** 2;
    }
  }
  const rms = Math.sqrt(squares / (count * 3));
  const blankRms = Math.sqrt(black / (count * 3));
  writePng(`${report}-shown.png`, shown, width, height);
  expect(wrong === 0, `${wrong} picture pixels inside blocks of one colour are shown in ` +
                      `another colour (${report}-shown.png)`);
  expect(rms < blankRms / 3, `the shown picture is ${rms.toFixed(1)} (root mean square) from ` +
                             `the exact one, a blank one ${blankRms.toFixed(1)} (${report}-shown.png)`);
}
