// Measures how sharp and how true the page's picture is at scales between
// whole numbers (not a test; figures for the design notes): at each window
// size the game's board is shown, the canvas's screenshot taken as drawn with
// nearest-neighbour scaling (image-rendering: pixelated), with smooth scaling
// (auto), and as the page draws it (between whole scales nearest neighbour
// to the next whole multiple, then one smooth downscale, as the window
// does), and each is compared with the exact picture, every device pixel the
// area-weighted mean of the picture pixels it covers. Usage (after
// scripts/web --build-only and npm ci in tests/web):
//   node bench/page_scaling.mjs [build-web/web]
import path from 'node:path';

import {
  areaResample,
  chromium,
  chromiumPath,
  kWaitMs,
  serve,
  shownPicture,
} from '../tests/web/lib.mjs';

const pageDir = path.resolve(process.argv[2] || 'build-web/web');
const sizes = [
  {name: 'laptop 1280 x 800', width: 1280, height: 800, scale: 1, touch: false},
  {name: 'laptop 1366 x 768', width: 1366, height: 768, scale: 1, touch: false},
  {name: 'phone 390 x 844 at 3', width: 390, height: 844, scale: 3, touch: true},
  {name: 'phone 844 x 390 at 3', width: 844, height: 390, scale: 3, touch: true},
];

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
    return view && !view.hidden ? Number(view.dataset.multiple) : 0;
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
    const first = await shownPicture(page, size.scale);
    const {source, width: w, height: h} = first;
    const colours = new Set();
    for (let i = 0; i < source.length; i += 4) {
      colours.add((source[i] << 16) | (source[i + 1] << 8) | source[i + 2]);
    }
    const exact = areaResample(source, w, h);
    const shoot = async () => (await shownPicture(page, size.scale)).shown;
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
