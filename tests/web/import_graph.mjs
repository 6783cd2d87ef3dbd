// Prints the import graph of the page's modules, from main.js down, in the
// order they depend on each other (a module after everything it imports),
// and fails when the graph has a cycle, imports a file that is not there,
// or a module names a global snake* (the page's modules reach the game
// through game.js and the module's bridge only).
// Usage: node import_graph.mjs [PAGE_DIR]   (default: src/platform/web)
// game_numbers.js, which the build writes, stands as a leaf.
import fs from 'node:fs';
import path from 'node:path';

const kGenerated = new Set(['game_numbers.js']);

// The source without its comments and the contents of its strings.
function codeOnly(source) {
  return source.replace(
    /\/\*[\s\S]*?\*\/|\/\/[^\n]*|'(?:\\.|[^'\\\n])*'|"(?:\\.|[^"\\\n])*"|`(?:\\.|[^`\\])*`/g,
    (match) => (/^['"`]/.test(match) ? match[0] + match[0] : ''),
  );
}

// The modules that `source` imports ('./name.js' only; anything else is a
// finding), and the snake* globals it reaches.
export function readModule(source) {
  const imports = [];
  const findings = [];
  for (const [, from] of source.matchAll(/^\s*(?:import|export)\b[^;]*?\bfrom\s*'([^']+)'/gm)) {
    if (/^\.\/[\w-]+\.js$/.test(from)) imports.push(from.slice(2));
    else findings.push(`imports ${from}, not a module of the page's folder`);
  }
  for (const [name] of source.matchAll(/\bwindow\s*(?:\.\s*snake\w*|\[\s*['"`]snake\w*)/g)) {
    findings.push(`reaches the global ${name}`);
  }
  for (const [name] of codeOnly(source).matchAll(/(?<![\w$.])snake[A-Z_$]\w*/g)) {
    findings.push(`names the global ${name}`);
  }
  return {imports, findings};
}

// The graph from `top` in `dir`: {order: [[name, imports]], findings: [text]}.
export function importGraph(dir, top = 'main.js') {
  const findings = [];
  const order = [];
  const state = new Map(); // name -> 'open' while its imports are walked, then 'done'
  const walk = (name, trail) => {
    if (state.get(name) === 'done') return;
    if (state.get(name) === 'open') {
      findings.push(`a cycle: ${[...trail.slice(trail.indexOf(name)), name].join(' -> ')}`);
      return;
    }
    if (kGenerated.has(name)) {
      state.set(name, 'done');
      order.push([name, []]);
      return;
    }
    const file = path.join(dir, name);
    if (!fs.existsSync(file)) {
      findings.push(`${trail.at(-1)} imports ${name}, which is not in ${dir}`);
      state.set(name, 'done');
      return;
    }
    state.set(name, 'open');
    const module = readModule(fs.readFileSync(file, 'utf8'));
    for (const finding of module.findings) findings.push(`${name} ${finding}`);
    for (const imported of module.imports) walk(imported, [...trail, name]);
    state.set(name, 'done');
    order.push([name, module.imports]);
  };
  walk(top, []);
  return {order, findings};
}

if (process.argv[1] === new URL(import.meta.url).pathname) {
  const dir = process.argv[2] || path.join(path.dirname(process.argv[1]), '../../src/platform/web');
  const {order, findings} = importGraph(dir);
  for (const [name, imports] of order) {
    console.log(imports.length ? `${name} -> ${imports.join(', ')}` : name);
  }
  for (const finding of findings) console.error(`FAIL: ${finding}`);
  process.exit(findings.length ? 1 : 0);
}
