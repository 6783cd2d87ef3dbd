// Checks counted by name, and what a visit watches: the page's errors and
// its state (data-state on the body).
import {kWaitMs} from './browser.mjs';

// Named checks, counted: `check` runs one and logs "ok" or "FAIL" with its
// error; `finish` logs "N passed, N failed" and sets the exit status. With
// `only`, just the checks whose names hold that text run.
export function checks(only = '') {
  let passed = 0;
  let failed = 0;
  return {
    async check(name, body) {
      if (only && !name.includes(only)) return;
      try {
        await body();
        passed++;
        console.log(`ok - ${name}`);
      } catch (error) {
        failed++;
        console.log(`FAIL - ${name}: ${error.message}`);
      }
    },
    finish() {
      console.log(`${passed} passed, ${failed} failed`);
      process.exitCode = failed === 0 ? 0 : 1;
    },
  };
}

export function expect(condition, what) {
  if (!condition) throw new Error(what);
}

// The last check of a browser test: no page watched into `errors` (see
// watch) had a script error or logged one.
export function checkNoPageErrors(check, errors) {
  return check('no page error', async () => {
    expect(errors.length === 0, errors.join('; '));
  });
}

// Collects `page`'s script errors and console errors into `errors`.
export function watch(page, errors) {
  page.on('pageerror', (error) => errors.push(`${page.url()}: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`${page.url()}: ${message.text()}`);
  });
  return page;
}

export async function waitForState(page, state) {
  await page.waitForFunction((want) => document.body.dataset.state === want, state,
                             {timeout: kWaitMs});
}
