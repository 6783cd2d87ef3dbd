// The view's pixels (src/platform/web/view_scale.js) against pictures really
// built: at sizes between whole scales, each device pixel of a picture of
// random colours within 2 (of 255, per channel) of the picture enlarged to
// the next whole multiple and sampled bilinearly in floating point at the
// pixel's centre, or, below the picture's size, of the mean of the picture
// pixels its share covers; and a changed picture row changes no device row
// outside the span the view redraws for it, and a changed block redrawn
// within its spans leaves the pixels of the whole picture drawn afresh.
// From lib/page_module.mjs itself, not lib.mjs: this test needs no npm package.
import {importPageModule} from './lib/page_module.mjs';

const {axisTaps, deviceArea, scaleLine, scaleRow} = await importPageModule('view_scale');

let failed = 0;
function check(ok, text) {
  if (!ok) {
    failed++;
    console.log(`FAIL: ${text}`);
  }
}

// A picture of random opaque colours, as 0xAABBGGRR words, from a fixed seed.
function randomPicture(seed) {
  const words = new Uint32Array(640 * 480);
  let state = seed;
  for (let i = 0; i < words.length; i++) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    words[i] = (state >>> 8) | 0xff000000;
  }
  return words;
}

// The view's pixels of `picture` at `width` x `height`.
function viewPixels(picture, width, height) {
  const columns = axisTaps(640, width);
  const rows = axisTaps(480, height);
  const lines = new Uint32Array(480 * width);
  for (let y = 0; y < 480; y++) scaleLine(picture, y, columns, lines, 0, width);
  const out = new Uint32Array(width * height);
  for (let r = 0; r < height; r++) scaleRow(lines, r, rows, width, 0, width, out, r * width);
  return {out, rows};
}

const channel = (word, k) => (word >>> (8 * k)) & 255;

// Per device pixel of an axis, the picture pixels the reference reads and
// their weights: bilinear from the enlargement, or the covered share's mean.
function referenceTaps(from, to) {
  const taps = [];
  if (to >= from) {
    const k = Math.ceil(to / from);
    const big = k * from;
    for (let i = 0; i < to; i++) {
      const u = Math.min(Math.max(((i + 0.5) * big) / to - 0.5, 0), big - 1);
      const j = Math.floor(u);
      const f = u - j;
      taps.push([
        [Math.floor(j / k), 1 - f],
        [Math.floor(Math.min(j + 1, big - 1) / k), f],
      ]);
    }
  } else {
    for (let i = 0; i < to; i++) {
      const lo = (i * from) / to;
      const hi = ((i + 1) * from) / to;
      const parts = [];
      for (let p = Math.floor(lo); p < Math.min(Math.ceil(hi), from); p++) {
        parts.push([p, (Math.min(hi, p + 1) - Math.max(lo, p)) / (hi - lo)]);
      }
      taps.push(parts);
    }
  }
  return taps;
}

// The window sizes' areas between whole scales: 1400 x 1000 and 1280 x 800
// windows, 1366 x 768 (one and a half), the phones' (upright and wide, at 3
// device pixels to the CSS pixel), and two below the picture's size.
const kSizes = [
  [1268, 951],
  [1000, 750],
  [960, 720],
  [1168, 876],
  [1368, 1026],
  [468, 351],
  [328, 246],
];
const picture = randomPicture(7);
for (const [width, height] of kSizes) {
  const {out, rows} = viewPixels(picture, width, height);
  const across = referenceTaps(640, width);
  const down = referenceTaps(480, height);
  let worst = 0;
  let where = '';
  for (let r = 0; r < height; r++) {
    for (let c = 0; c < width; c++) {
      for (let k = 0; k < 3; k++) {
        let want = 0;
        for (const [py, wy] of down[r]) {
          for (const [px, wx] of across[c]) want += wy * wx * channel(picture[py * 640 + px], k);
        }
        const off = Math.abs(channel(out[r * width + c], k) - want);
        if (off > worst) {
          worst = off;
          where = `(${c}, ${r}) channel ${k}`;
        }
      }
    }
  }
  check(
    worst <= 2,
    `${width} x ${height}: a pixel ${worst.toFixed(2)} off the reference at ${where}`,
  );

  // Each of these picture rows changed: the device rows that change lie in
  // its span, which the view redraws.
  for (const y of [0, 1, 2, 239, 240, 478, 479]) {
    const changed = picture.slice();
    for (let x = 0; x < 640; x++) changed[y * 640 + x] ^= 0x00ffffff;
    const after = viewPixels(changed, width, height).out;
    for (let r = 0; r < height; r++) {
      let same = true;
      for (let c = 0; c < width && same; c++) same = after[r * width + c] === out[r * width + c];
      const inSpan = r >= rows.first[y] && r < rows.end[y];
      check(
        same || inSpan,
        `${width} x ${height}: picture row ${y} changes device row ${r}, ` +
          `outside its span [${rows.first[y]}, ${rows.end[y]})`,
      );
    }
  }
}

// A block of the picture changed and only its spans redrawn, as the view
// redraws a put (view.js): the same pixels as the whole changed picture
// drawn afresh.
for (const [width, height] of kSizes) {
  const columns = axisTaps(640, width);
  const rows = axisTaps(480, height);
  for (const [left, top, right, bottom] of [
    [0, 0, 1, 1],
    [100, 37, 113, 50],
    [639, 479, 640, 480],
    [5, 200, 600, 201],
  ]) {
    const changed = picture.slice();
    for (let y = top; y < bottom; y++) {
      for (let x = left; x < right; x++) changed[y * 640 + x] ^= 0x00ffffff;
    }
    const lines = new Uint32Array(480 * width);
    for (let y = 0; y < 480; y++) scaleLine(picture, y, columns, lines, 0, width);
    const out = new Uint32Array(width * height);
    for (let r = 0; r < height; r++) scaleRow(lines, r, rows, width, 0, width, out, r * width);
    const {from, to, first, end} = deviceArea(columns, rows, left, top, right, bottom);
    for (let y = top; y < bottom; y++) scaleLine(changed, y, columns, lines, from, to);
    for (let r = first; r < end; r++) {
      scaleRow(lines, r, rows, width, from, to, out, r * width + from);
    }
    const fresh = viewPixels(changed, width, height).out;
    let wrong = 0;
    for (let i = 0; i < out.length; i++) if (out[i] !== fresh[i]) wrong++;
    check(
      wrong === 0,
      `${width} x ${height}: picture [${left}, ${right}) x [${top}, ${bottom}) ` +
        `changed and redrawn, ${wrong} pixels differ from the whole drawn afresh`,
    );
  }
}

if (failed) {
  console.log(`${failed} failed`);
  process.exit(1);
}
console.log('all passed');
