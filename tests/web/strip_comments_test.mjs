// The page's modules as served (src/platform/web/strip_comments.mjs): each
// case's source loses exactly its comments; text that only looks like a
// comment (in a string, a template, a regular expression) stays, and so do
// the line breaks that the code's meaning hangs on. Then every module of the
// page, stripped, must hold the same tokens as its source, as the build
// checks.
import fs from 'node:fs';
import {execFileSync} from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import {stripComments} from '../../src/platform/web/strip_comments.mjs';

const kCases = [
  ['a comment alone on its line', '// what it is\nconst a = 1;\n', 'const a = 1;\n'],
  ['a comment after code', 'const a = 1;  // one\nconst b = 2;\n', 'const a = 1;\nconst b = 2;\n'],
  [
    'a block over lines',
    'const a = 1;\n  /* one\n     two */\nconst b = 2;\n',
    'const a = 1;\nconst b = 2;\n',
  ],
  ['a block inside a line keeps a space', 'const a = 1/**/+2;\n', 'const a = 1 +2;\n'],
  [
    'comment-like text in strings, templates and regular expressions',
    "const s = '// no';\nconst t = `/* no */`;\nconst r = /\\/\\*x/;\n",
    "const s = '// no';\nconst t = `/* no */`;\nconst r = /\\/\\*x/;\n",
  ],
  [
    'the break after a return stays',
    'function f() {\n  return // nothing\n  1;\n}\n',
    'function f() {\n  return\n  1;\n}\n',
  ],
  ['two comments on one line', 'const a = 1; /* x */ // y\n', 'const a = 1;\n'],
  ['a block that breaks a line keeps the break', 'let a = b /* x\n */ c;\n', 'let a = b \n c;\n'],
];

let failed = 0;
const report = (ok, text) => {
  console.log(`${ok ? 'ok' : 'FAIL'} - ${text}`);
  if (!ok) failed++;
};

for (const [what, source, want] of kCases) {
  const got = stripComments(source);
  report(got === want, `${what}${got === want ? '' : `: got ${JSON.stringify(got)}`}`);
}

// Every module of the page through the tool as the build runs it.
const page = new URL('../../src/platform/web/', import.meta.url).pathname;
const tool = path.join(page, 'strip_comments.mjs');
const out = fs.mkdtempSync(path.join(os.tmpdir(), 'strip-comments-'));
const kInside = new Set(['bridge.js', 'test_clock.js', 'folder_sync.js']);
for (const name of fs.readdirSync(page).filter((n) => n.endsWith('.js') && !kInside.has(n))) {
  try {
    execFileSync('node', [tool, path.join(page, name), path.join(out, name)], {stdio: 'pipe'});
    const served = fs.readFileSync(path.join(out, name), 'utf8');
    report(
      !/\/\/ |\/\*/.test(served.replace(/'[^'\n]*'|`[^`]*`/g, '')),
      `${name} is served without comments`,
    );
  } catch (error) {
    report(false, `${name}: ${error.stderr || error.message}`);
  }
}
fs.rmSync(out, {recursive: true, force: true});
console.log(`${failed} failed`);
process.exit(failed ? 1 : 0);
