// WebKitGTK for the tests: Debian's WebKitWebDriver (webkit2gtk-driver)
// starting its MiniBrowser on an Xvfb display of its own, driven through
// selenium-webdriver's W3C client (told the driver's address, so it never
// looks for a driver of its own), and a page object whose evaluate() the
// frame checks (frames.mjs) take as they take a playwright page.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';

import {Builder, Capabilities} from 'selenium-webdriver';

import {kWaitMs} from './browser.mjs';
import {startXvfb} from './xvfb.mjs';

export const kWebKitDriver = process.env.WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
export const kMiniBrowser =
  process.env.WEBKIT_BROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// What WebKit needs that is missing: the names of Debian's packages.
export function webkitMissing() {
  const missing = [];
  if (!fs.existsSync(kWebKitDriver)) missing.push(`${kWebKitDriver} (Debian package webkit2gtk-driver)`);
  if (!fs.existsSync(kMiniBrowser)) missing.push(`${kMiniBrowser} (Debian package webkit2gtk-driver)`);
  return missing;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A TCP port that nothing listens on now.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Waits until the driver answers /status as ready (or it ends, or a limit
// that only a hang reaches).
async function driverReady(url, child) {
  const deadline = Date.now() + kWaitMs;
  while (Date.now() < deadline && child.exitCode === null) {
    try {
      const status = await (await fetch(`${url}/status`)).json();
      if (status.value && status.value.ready) return;
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  throw new Error(`${kWebKitDriver} did not become ready at ${url}`);
}

// The page object: a selenium session seen as the frame checks see a page.
function pageOf(driver) {
  return {
    driver,
    // Runs `fn(arg)` in the page (it may return a promise); its result.
    async evaluate(fn, arg) {
      const result = await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         Promise.resolve().then(() => (${fn})(arguments[0]))
           .then((value) => done({value}), (error) => done({error: String(error && error.stack || error)}));`,
        arg);
      if (result && result.error) throw new Error(`in the page: ${result.error}`);
      return result ? result.value : undefined;
    },
    // Waits until `fn(arg)` is true in the page.
    async waitFor(fn, arg, what) {
      const deadline = Date.now() + kWaitMs;
      while (!(await this.evaluate(fn, arg))) {
        if (Date.now() > deadline) throw new Error(`waited in vain for ${what}`);
        await sleep(40);
      }
    },
    goto: (url) => driver.get(url),
    reload: () => driver.navigate().refresh(),
    // Types `keys` (selenium's Key values or characters) into the page.
    press: (...keys) => driver.actions().sendKeys(...keys).perform(),
  };
}

// Xvfb, WebKitWebDriver and a session of it; `close()` ends all three.
export async function openWebKit() {
  const xvfb = await startXvfb();
  let child = null;
  try {
    const port = await freePort();
    child = spawn(kWebKitDriver, [`--port=${port}`], {env: {...process.env, DISPLAY: xvfb.display},
                                                    stdio: 'ignore'});
    const url = `http://127.0.0.1:${port}`;
    await driverReady(url, child);
    const capabilities = new Capabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': {binary: kMiniBrowser, args: ['--automation']},
    });
    const driver = await new Builder().usingServer(url).withCapabilities(capabilities).build();
    await driver.manage().window().setRect({width: 1400, height: 1000});
    const page = pageOf(driver);
    page.close = async () => {
      await driver.quit().catch(() => {});
      child.kill();
      xvfb.child.kill();
    };
    return page;
  } catch (error) {
    if (child) child.kill();
    xvfb.child.kill();
    throw error;
  }
}
