// Measures what a first visit of the page takes from the server, in Debian's
// Chromium (not a test; figures for the notes): the responses, their bytes
// and their gzipped bytes, against the page's distinct files, once the
// service worker's cache holds the whole build; with a server that lets the
// browser keep nothing (no-store) and one that lets it keep its files
// (max-age). Also the gzipped size of the game's program (snake.js and
// snake.wasm). Usage (after scripts/web --build-only and npm ci in
// tests/web):  node bench/first_visit.mjs [build-web/web]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {kWaitMs, launch, serve, tempDir} from '../tests/web/lib.mjs';

const pageDir = path.resolve(process.argv[2] || 'build-web/web');
const worker = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8');
const build = worker.match(/kBuild = '(.+)'/)[1];
const names = [...worker.matchAll(/^ {2}'([^']+)': '[0-9a-f]{64}',?$/gm)].map((m) => m[1]);
const gzipped = new Map();
const gzipSize = (name) => {
  if (!gzipped.has(name)) {
    gzipped.set(name, zlib.gzipSync(fs.readFileSync(path.join(pageDir, name)), {level: 9}).length);
  }
  return gzipped.get(name);
};
const kb = (bytes) => (bytes / 1024).toFixed(1);

for (const cacheControl of ['no-store', 'max-age=3600']) {
  const {server, url, served} = await serve(pageDir, cacheControl);
  const browser = await launch(tempDir('snake-first-visit-'));
  const page = browser.pages()[0] || (await browser.newPage());
  await page.goto(url);
  const deadline = Date.now() + kWaitMs;
  for (;;) {
    const held = await page.evaluate((cache) => caches.open(cache).then((c) => c.keys()),
                                     `snake-${build}`);
    if (held.length === names.length) break;
    if (Date.now() > deadline) throw new Error(`the cache holds ${held.length} files`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await browser.close();
  server.close();
  const sent = served.filter(({name}) => fs.existsSync(path.join(pageDir, name)));
  const raw = sent.reduce((sum, {bytes}) => sum + bytes, 0);
  const zipped = sent.reduce((sum, {name}) => sum + gzipSize(name), 0);
  const distinct = [...new Set(sent.map(({name}) => name))];
  const twice = distinct.filter((name) => sent.filter((s) => s.name === name).length > 1);
  console.log(`${cacheControl}: ${sent.length} responses, ${kb(raw)} KB, ${kb(zipped)} KB ` +
              `gzipped, for ${distinct.length} distinct files of ` +
              `${kb(distinct.reduce((sum, name) => sum + gzipSize(name), 0))} KB gzipped; ` +
              `sent more than once: ${twice.join(', ') || 'none'}`);
}
const program = ['snake.js', 'snake.wasm'].map(gzipSize);
const all = names.reduce((sum, name) => sum + gzipSize(name), 0);
console.log(`the program: ${kb(program[0] + program[1])} KB gzipped (snake.js ${kb(program[0])}, ` +
            `snake.wasm ${kb(program[1])}); the build's ${names.length} files: ${kb(all)} KB gzipped`);
