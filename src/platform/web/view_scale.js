// The picture's device pixels between whole scales, worked out as the
// desktop window works them out: to a larger size, the picture repeated to
// the next whole multiple and sampled bilinearly at each device pixel's
// centre; to a smaller one, each device pixel the mean of the up to three
// picture pixels its share covers. Pure computation on RGBA words
// (0xAABBGGRR); view.js calls it.

// One axis's taps: for each device column (row), picture columns (rows)
// a, b and c, b weighing wb / 256 and c wc / 256, a the rest; and for each
// picture column (row), the first and one past the last device column (row)
// whose taps use it.
function makeAxis(size) {
  return {
    a: new Uint16Array(size),
    b: new Uint16Array(size),
    c: new Uint16Array(size),
    wb: new Uint16Array(size),
    wc: new Uint16Array(size),
  };
}

// Enlarging `from` picture pixels to `to` device pixels (to >= from).
function enlarging(from, to) {
  const taps = makeAxis(to);
  const k = Math.ceil(to / from);
  const big = k * from;
  for (let i = 0; i < to; i++) {
    // The centre of device pixel i in big pixels, less half a big pixel, as
    // a fraction over 2 to (exact in doubles at these sizes).
    const num = Math.max((2 * i + 1) * big - to, 0);
    const j = Math.floor(num / (2 * to));
    const frac = num % (2 * to);
    const a = Math.floor(j / k);
    const b = Math.floor(Math.min(j + 1, big - 1) / k);
    const weight = Math.floor((frac * 256 + to) / (2 * to));
    taps.a[i] = a;
    taps.b[i] = a === b || weight === 0 ? a : b;
    taps.c[i] = a;
    taps.wb[i] = a === b ? 0 : weight;
  }
  return taps;
}

// Shrinking `from` picture pixels to `to` device pixels (to < from): pixel
// p covers [p to, (p + 1) to) and device pixel i the share [i from,
// (i + 1) from), in units of 1 / to picture pixel. Below half size the
// three picture pixels at a share's middle stand for it.
function shrinking(from, to) {
  const taps = makeAxis(to);
  for (let i = 0; i < to; i++) {
    const lo = i * from;
    const hi = lo + from;
    let first = Math.floor(lo / to);
    if (Math.floor((hi - 1) / to) - first > 2)
      first = Math.floor(Math.floor((lo + hi) / 2) / to) - 1;
    const cover = [0, 1, 2].map((t) => {
      const p = first + t;
      return p > from - 1 ? 0 : Math.max(0, Math.min(hi, (p + 1) * to) - Math.max(lo, p * to));
    });
    const total = cover[0] + cover[1] + cover[2];
    const wb = Math.floor((cover[1] * 256 + Math.floor(total / 2)) / total);
    const wc = Math.floor((cover[2] * 256 + Math.floor(total / 2)) / total);
    taps.a[i] = first;
    taps.b[i] = wb > 0 ? first + 1 : first;
    taps.c[i] = wc > 0 ? first + 2 : first;
    taps.wb[i] = wb;
    taps.wc[i] = wc;
  }
  return taps;
}

// The taps of `to` device pixels showing an axis of `from` picture pixels,
// with each picture pixel's span of device pixels (a pixel no tap uses takes
// the first of the next used one and the end of the one before it).
export function axisTaps(from, to) {
  const taps = to >= from ? enlarging(from, to) : shrinking(from, to);
  taps.first = new Int32Array(from).fill(to);
  taps.end = new Int32Array(from);
  for (let i = 0; i < to; i++) {
    for (const p of [taps.a[i], taps.b[i], taps.c[i]]) {
      taps.first[p] = Math.min(taps.first[p], i);
      taps.end[p] = Math.max(taps.end[p], i + 1);
    }
  }
  for (let p = from - 2; p >= 0; p--) if (taps.first[p] === to) taps.first[p] = taps.first[p + 1];
  for (let p = 1; p < from; p++) if (taps.end[p] === 0) taps.end[p] = taps.end[p - 1];
  return taps;
}

// The device columns [from, to) and rows [first, end) whose pixels show any
// of picture columns [left, right) and rows [top, bottom).
export function deviceArea(columns, rows, left, top, right, bottom) {
  return {
    from: columns.first[left],
    to: columns.end[right - 1],
    first: rows.first[top],
    end: rows.end[bottom - 1],
  };
}

// The words a, b and c mixed by the weights of tap i of `taps`, each 8-bit
// channel on its own, rounded; opaque.
function mix(a, b, c, taps, i) {
  const wb = taps.wb[i];
  const wc = taps.wc[i];
  if (wb === 0 && wc === 0) return a;
  const wa = 256 - wb - wc;
  const rb = ((a & 0xff00ff) * wa + (b & 0xff00ff) * wb + (c & 0xff00ff) * wc + 0x800080) >>> 8;
  const g = ((a & 0xff00) * wa + (b & 0xff00) * wb + (c & 0xff00) * wc + 0x8000) >>> 8;
  return (rb & 0xff00ff) | (g & 0xff00) | 0xff000000;
}

// Writes picture row `y` of `picture` (640 words a row) along device
// columns [from, to) of `columns` into `lines` (one line of
// `columns.a.length` words per picture row).
export function scaleLine(picture, y, columns, lines, from, to) {
  const src = y * 640;
  const out = y * columns.a.length;
  for (let x = from; x < to; x++) {
    const a = picture[src + columns.a[x]];
    lines[out + x] =
      columns.wb[x] === 0 && columns.wc[x] === 0
        ? a
        : mix(a, picture[src + columns.b[x]], picture[src + columns.c[x]], columns, x);
  }
}

// Writes device columns [from, to) of device row `r` of the view, from the
// picture's `lines` (`width` words each), at word `at` of `out`.
export function scaleRow(lines, r, rows, width, from, to, out, at) {
  const a = rows.a[r] * width;
  if (rows.wb[r] === 0 && rows.wc[r] === 0) {
    out.set(lines.subarray(a + from, a + to), at);
    return;
  }
  const b = rows.b[r] * width;
  const c = rows.c[r] * width;
  for (let x = from; x < to; x++) {
    out[at + x - from] = mix(lines[a + x], lines[b + x], lines[c + x], rows, r);
  }
}
