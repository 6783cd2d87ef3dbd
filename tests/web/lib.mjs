// What the browser tests and the page's measurements share, one module of
// lib/ for each job: the browser (browser.mjs), the page's server
// (server.mjs), the expected frames and the canvas against them
// (frames.mjs), the page's own modules in node (page_module.mjs), PNG files
// (png.mjs), screenshots against the picture (resample.mjs), the page as an
// app and its stored files (app.mjs), the checks (checks.mjs), the test
// build's held clock (clock.mjs) and what the page's live region said
// (said.mjs). Tests import them from here.
export * from './lib/app.mjs';
export * from './lib/browser.mjs';
export * from './lib/checks.mjs';
export * from './lib/clock.mjs';
export * from './lib/frames.mjs';
export * from './lib/page_module.mjs';
export * from './lib/png.mjs';
export * from './lib/resample.mjs';
export * from './lib/said.mjs';
export * from './lib/server.mjs';
