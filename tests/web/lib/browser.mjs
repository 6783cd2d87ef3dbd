// The browsers of the tests: Debian's Chromium (or the one CHROMIUM names)
// through playwright-core, with a profile of its own, kept from the network,
// or where SNAKE_ENGINE=firefox Debian's Firefox ESR (or the one FIREFOX
// names) through playwright-core over WebDriver BiDi; the picture's size and
// how long a check waits for the page.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {chromium, firefox} from 'playwright-core';

// Playwright's Chromium driver, for a script that launches its own.
export {chromium};

export const kWidth = 640;
export const kHeight = 480;
// How long a check waits for the page before it fails: generous, since a
// loaded machine with two cores runs the page many times slower; a page
// that is right is seen at once, whatever the limit.
export const kWaitMs = 30000;

// Debian's Chromium, or the one CHROMIUM names, or the first on PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  return '/usr/bin/chromium';
}

// The engine the tests drive: "chromium" or "firefox".
export const kEngine = process.env.SNAKE_ENGINE || 'chromium';

// Debian's Firefox ESR, or the one FIREFOX names.
export function firefoxPath() {
  return process.env.FIREFOX || '/usr/bin/firefox-esr';
}

// Firefox over WebDriver BiDi, as playwright-core drives a browser it did
// not bring (its "moz-" channels), headless.
const firefoxOptions = () => ({channel: 'moz-firefox', executablePath: firefoxPath(),
                               headless: true});

// Chromium without the services that reach out to the network, with the
// shared-memory folder left alone (Debian's wrapper misjudges a large one).
const kBrowserArgs = [
  '--disable-dev-shm-usage',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
  '--disable-gpu',
];

// A browser with a profile of its own in `profile` (kept across restarts).
export function launch(profile, viewport = {width: 1400, height: 1000}) {
  if (kEngine === 'firefox') return firefox.launchPersistentContext(profile, {...firefoxOptions(), viewport});
  return chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: kBrowserArgs,
    viewport,
  });
}

// A browser with a profile of its own in `profile` whose settings keep every
// site from storing data (cookies blocked), as a player may set it.
export function launchSiteDataBlocked(profile) {
  if (kEngine === 'firefox') {
    return firefox.launchPersistentContext(profile, {
      ...firefoxOptions(),
      viewport: {width: 1400, height: 1000},
      firefoxUserPrefs: {'network.cookie.cookieBehavior': 2},
    });
  }
  fs.mkdirSync(path.join(profile, 'Default'), {recursive: true});
  fs.writeFileSync(path.join(profile, 'Default', 'Preferences'),
                   JSON.stringify({profile: {default_content_setting_values: {cookies: 2}}}));
  return launch(profile);
}

// A browser with a fresh profile that it drops at the end; `marker`, an
// argument Chromium ignores, tells its process from others.
export function launchFresh(marker) {
  if (kEngine === 'firefox') return firefox.launch(firefoxOptions());
  return chromium.launch({executablePath: chromiumPath(), headless: true,
                          args: [...kBrowserArgs, marker]});
}

// The folders tempDir made (browser profiles, pictures, served copies): a
// test that ends well removes them as it exits; one that failed leaves them
// for a look, as its messages name the pictures in them.
const madeDirs = [];
process.on('exit', (code) => {
  if (code !== 0) return;
  for (const dir of madeDirs) fs.rmSync(dir, {recursive: true, force: true});
});

// A new folder of the test's own in the system's temporary folder.
export function tempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  madeDirs.push(dir);
  return dir;
}
