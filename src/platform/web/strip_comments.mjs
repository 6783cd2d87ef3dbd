// Writes one of the page's modules as the page serves it: without its
// comments, which the reader of the source needs and the browser does not
// (the scripts inside snake.js lose theirs to Emscripten's minifier). A
// comment alone on its lines goes with those lines; one after code takes
// the spaces before it; one inside a line leaves a space (a line break
// when it held one). The build fails
// when the result does not hold the same tokens, on the same lines' breaks,
// as the source. Run by the page's build (CMakeLists.txt) with Debian's
// acorn, which Emscripten uses too.
// Usage: node strip_comments.mjs SOURCE OUT
import fs from 'node:fs';
import {createRequire} from 'node:module';

const require = createRequire(import.meta.url);
let acorn;
try {
  acorn = require('acorn');
} catch {
  acorn = require('/usr/share/nodejs/acorn');
}
const kOptions = {ecmaVersion: 'latest', sourceType: 'module'};

// The source without its comments.
export function stripComments(text) {
  const comments = [];
  acorn.parse(text, {
    ...kOptions,
    onComment: (block, body, start, end) => comments.push([start, end]),
  });
  let out = '';
  let at = 0;
  for (const [start, end] of comments) {
    const lineStart = text.lastIndexOf('\n', start - 1) + 1;
    let lineEnd = text.indexOf('\n', end);
    if (lineEnd < 0) lineEnd = text.length;
    const before = text.slice(Math.max(lineStart, at), start);
    if (!/^\s*$/.test(text.slice(end, lineEnd))) {
      out +=
        text.slice(at, start) + (/[\n\r\u2028\u2029]/.test(text.slice(start, end)) ? '\n' : ' ');
      at = end;
      continue;
    }
    if (lineStart >= at && /^\s*$/.test(before)) {
      out += text.slice(at, lineStart);
      lineEnd = Math.min(lineEnd + 1, text.length);
    } else {
      out = (out + text.slice(at, start)).replace(/[ \t]+$/, '');
    }
    at = lineEnd;
  }
  return out + text.slice(at);
}

// The tokens of `text` with, for each, whether a line break stands before it.
function tokens(text) {
  const list = [];
  let last = 0;
  for (const token of acorn.tokenizer(text, kOptions)) {
    // (Comments between tokens break a line where they hold a line break.)
    const broken = list.length > 0 && /[\n\r\u2028\u2029]/.test(text.slice(last, token.start));
    list.push(`${broken ? '\n' : ''}${token.type.label}:${text.slice(token.start, token.end)}`);
    last = token.end;
  }
  return list;
}

if (process.argv[1] === new URL(import.meta.url).pathname) {
  const [source, target] = process.argv.slice(2);
  const text = fs.readFileSync(source, 'utf8');
  const stripped = stripComments(text);
  const want = tokens(text);
  const got = tokens(stripped);
  const at = want.findIndex((token, i) => token !== got[i]);
  if (at >= 0 || want.length !== got.length) {
    console.error(
      `strip_comments.mjs: ${source} changes without its comments at token ${at}: ` +
        `${JSON.stringify(want[at])} became ${JSON.stringify(got[at])}`,
    );
    process.exit(1);
  }
  fs.writeFileSync(`${target}.new`, stripped);
  fs.renameSync(`${target}.new`, target);
}
