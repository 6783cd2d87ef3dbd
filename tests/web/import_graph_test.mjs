// The import graph's check (import_graph.mjs) on small folders of modules:
// a clean one passes, and a cycle, a missing module, a global snake* name
// and an import from outside the folder are each found and named. Then the
// page's own folder, which must pass.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {importGraph} from './import_graph.mjs';

const kCases = [
  {
    what: 'a clean graph',
    files: {
      'main.js': "import {a} from './a.js';\nimport {n} from './game_numbers.js';\n",
      'a.js': "// snakeWake in a comment, 'snakeWake' in a string\nexport const a = 1;\n",
    },
    finds: [],
  },
  {
    what: 'a cycle',
    files: {
      'main.js': "import {a} from './a.js';\n",
      'a.js': "import {b} from './b.js';\nexport const a = 1;\n",
      'b.js': "import {a} from './a.js';\nexport const b = 2;\n",
    },
    finds: ['a cycle: a.js -> b.js -> a.js'],
  },
  {
    what: 'a missing module',
    files: {'main.js': "import {a} from './gone.js';\n"},
    finds: ['main.js imports gone.js, which is not in'],
  },
  {
    what: 'global snake* names',
    files: {
      'main.js': "snakeWake();\nwindow['snakeTools'].start();\nconst x = window.snakeState;\n",
    },
    finds: [
      "main.js reaches the global window['snakeTools",
      'main.js reaches the global window.snakeState',
      'main.js names the global snakeWake',
    ],
  },
  {
    what: 'an import from outside the folder',
    files: {'main.js': "import x from '../lib.js';\n"},
    finds: ["main.js imports ../lib.js, not a module of the page's folder"],
  },
];

let failed = 0;
const report = (ok, text) => {
  console.log(`${ok ? 'ok' : 'FAIL'} - ${text}`);
  if (!ok) failed++;
};

for (const {what, files, finds} of kCases) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'import-graph-'));
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
  const {findings} = importGraph(dir);
  fs.rmSync(dir, {recursive: true, force: true});
  const missed = finds.filter((want) => !findings.some((found) => found.startsWith(want)));
  const extra = findings.filter((found) => !finds.some((want) => found.startsWith(want)));
  const wrong = [
    ...missed.map((want) => `missed "${want}"`),
    ...extra.map((found) => `found "${found}"`),
  ];
  report(wrong.length === 0, `${what}${wrong.length ? `: ${wrong.join(', ')}` : ''}`);
}

const page = new URL('../../src/platform/web', import.meta.url).pathname;
const {order, findings} = importGraph(page);
report(findings.length === 0, `the page's modules: ${findings.join('; ') || 'clean'}`);
report(
  order.at(-1)[0] === 'main.js' && order.some(([name]) => name === 'game.js'),
  "the page's graph runs from game.js up to main.js",
);
console.log(`${failed} failed`);
process.exit(failed ? 1 : 0);
