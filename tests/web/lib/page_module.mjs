// A module of the page (src/platform/web/NAME.js) for a test that runs in
// node. Debian's node 18 takes a .js file outside a package of type "module"
// for CommonJS, so the test imports a copy named NAME.mjs, made in a folder
// of its own and removed once loaded. For the page's modules that import
// nothing; this file imports no npm package, so a test of the sources alone
// can use it.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const kPageSources = path.resolve(path.dirname(fileURLToPath(import.meta.url)),
                                  '../../../src/platform/web');

// The exports of the page's module NAME.
export async function importPageModule(name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'snake-page-module-'));
  try {
    const copy = path.join(dir, `${name}.mjs`);
    fs.copyFileSync(path.join(kPageSources, `${name}.js`), copy);
    return await import(pathToFileURL(copy).href);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}
