// Firefox's accessibility tree, read as a screen reader on Linux reads it:
// Firefox ESR in a real window on an Xvfb display of the test's own, with a
// session bus of its own whose AT-SPI bus (at-spi2-core's launcher) Firefox
// joins with accessibility on, driven over WebDriver BiDi; atspi_reader.py,
// run by Debian's python3 (or the one ATSPI_PYTHON names) on that bus,
// hears the page's live regions and reads its nodes.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import readline from 'node:readline';

import {firefox} from 'playwright-core';

import {firefoxPath, kWaitMs} from './browser.mjs';
import {startXvfb} from './xvfb.mjs';

const kPython = process.env.ATSPI_PYTHON || '/usr/bin/python3';
const kReader = new URL('./atspi_reader.py', import.meta.url).pathname;
const kBusLauncher = '/usr/libexec/at-spi-bus-launcher';

// What the tree needs that is missing, by the Debian package that brings it.
export function atspiMissing() {
  const onPath = (name) =>
    (process.env.PATH || '').split(':').some((dir) => fs.existsSync(`${dir}/${name}`));
  const missing = [];
  if (!fs.existsSync(firefoxPath())) missing.push(`${firefoxPath()} (Debian package firefox-esr)`);
  if (!onPath('Xvfb')) missing.push('Xvfb (Debian package xvfb)');
  if (!onPath('dbus-daemon')) missing.push('dbus-daemon (Debian package dbus-daemon)');
  if (!fs.existsSync(kBusLauncher)) missing.push(`${kBusLauncher} (Debian package at-spi2-core)`);
  if (!fs.existsSync(kPython)) missing.push(`${kPython} (Debian package python3)`);
  return missing;
}

// A session bus of its own (dbus-daemon, which starts the AT-SPI bus when
// asked); resolves to it and its address.
function startSessionBus(display) {
  return new Promise((resolve, reject) => {
    const child = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'],
                        {env: {...process.env, DISPLAY: display}, stdio: ['ignore', 'pipe', 'ignore']});
    let output = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
      if (output.includes('\n')) resolve({child, address: output.trim()});
    });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`dbus-daemon ended (${code})`)));
  });
}

// The reader on the bus: its messages, one a line; resolves once it listens.
function startReader(env) {
  const child = spawn(kPython, [kReader], {env, stdio: ['pipe', 'pipe', 'pipe']});
  // ended: whether it has ended (on a signal, its exitCode stays null).
  const reader = {child, ended: false, heard: [], waiters: [], trees: [], errors: [], stderr: ''};
  child.stderr.on('data', (chunk) => {
    reader.stderr += chunk;
  });
  const wake = () => {
    for (const waiter of reader.waiters.splice(0)) waiter();
  };
  child.on('exit', () => {
    reader.ended = true;
    wake();
    for (const asked of reader.trees.splice(0)) asked.reject(new Error('the AT-SPI reader ended'));
  });
  return new Promise((resolve, reject) => {
    readline.createInterface({input: child.stdout}).on('line', (line) => {
      const message = JSON.parse(line);
      if (message.error) reader.errors.push(message.error);
      if (message.ready) resolve(reader);
      if (message.heard !== undefined) reader.heard.push(message);
      if (message.tree) reader.trees.shift().resolve(message.tree);
      wake();
    });
    child.on('exit', (code) => {
      reject(new Error(`the AT-SPI reader ended (${code}): ${reader.errors.join('; ')} ${reader.stderr}`));
    });
  });
}

// Waits until `done()` holds, woken by each message of the reader; throws
// `what()` when the reader ends or at a limit only a hang reaches.
async function waitForReader(reader, done, what) {
  const deadline = Date.now() + kWaitMs;
  while (!done()) {
    if (reader.ended) throw new Error(`${what()}; the AT-SPI reader ended`);
    const left = deadline - Date.now();
    if (left <= 0) throw new Error(what());
    await new Promise((resolve) => {
      const timer = setTimeout(resolve, left);
      reader.waiters.push(() => {
        clearTimeout(timer);
        resolve();
      });
    });
  }
}

// Xvfb, the buses, the reader and Firefox with accessibility on; resolves to
// {browser, heard, waitForHeard, waitUntilHeard, tree, waitForTree,
// close}:
//   heard: the phrases heard so far ({heard, live, region}), in order;
//   waitForHeard(count, what): waits until `count` phrases are heard;
//   waitUntilHeard(done, what): waits until done(the texts heard) holds;
//   tree(): the nodes of the pages in the tree now ({depth, role, name, id,
//     live, text});
//   waitForTree(done, what): reads the tree until done(nodes) holds.
export async function openFirefoxTree() {
  const started = [];
  // A script that ends early (a closed output, an uncaught error) ends them too.
  const end = () => {
    for (const child of started.reverse().splice(0)) child.kill();
  };
  process.once('exit', end);
  try {
    const xvfb = await startXvfb();
    started.push(xvfb.child);
    const bus = await startSessionBus(xvfb.display);
    started.push(bus.child);
    const env = {...process.env, DISPLAY: xvfb.display, DBUS_SESSION_BUS_ADDRESS: bus.address,
                 GNOME_ACCESSIBILITY: '1'};
    delete env.AT_SPI_BUS_ADDRESS;
    const reader = await startReader(env);
    started.push(reader.child);
    // Firefox learns at its start which events the reader listens to.
    const browser = await firefox.launch({
      channel: 'moz-firefox', executablePath: firefoxPath(), headless: false, env,
      firefoxUserPrefs: {'accessibility.force_disabled': -1},
    });
    const tree = () => new Promise((resolve, reject) => {
      if (reader.ended) {
        reject(new Error('the AT-SPI reader ended'));
        return;
      }
      reader.trees.push({resolve, reject});
      reader.child.stdin.write('tree\n');
    });
    return {
      browser,
      heard: reader.heard,
      waitForHeard(count, what) {
        return this.waitUntilHeard((texts) => texts.length >= count, what);
      },
      async waitUntilHeard(done, what) {
        const texts = () => reader.heard.map((h) => h.heard);
        await waitForReader(reader, () => done(texts()), () =>
          `not heard in Firefox's accessibility tree: ${what}; heard so far: ` +
          JSON.stringify(texts()));
      },
      tree,
      async waitForTree(done, what) {
        const deadline = Date.now() + kWaitMs;
        for (let nodes = await tree(); !done(nodes); nodes = await tree()) {
          if (Date.now() > deadline) throw new Error(what(nodes));
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      },
      async close() {
        await browser.close().catch(() => {});
        end();
      },
    };
  } catch (error) {
    end();
    throw error;
  }
}
