// The page as an app: the tool bar (#page-tools) with "Full screen", "Save
// files" and "Load files", files dropped on the page, "Click to play" while
// the page lacks the keyboard (in another site's frame, say), keys that never
// scroll a page around it, the one request to keep the storage, and the
// service worker that keeps the page for offline play (sw.js).
import {check, gameName, limit, names, sizeFault} from './file_checks.js';
import {offeredLabyrinths, readFiles, takeFiles} from './page_files.js';
import {isZip, list as listEntries, unpack as unpackEntry, write} from './zip.js';

const kArchive = 'wriggle-files.zip';
let canvas = null;
// True once the game's folder is open.
let folderOpen = false;
let noteTimer = 0;

function element(id) {
  return document.getElementById(id);
}

// A plain message at the foot of the page, for a while.
function note(text) {
  const box = element('page-note');
  box.textContent = text;
  box.hidden = false;
  clearTimeout(noteTimer);
  noteTimer = setTimeout(() => {
    box.hidden = true;
  }, 30000);
}

// ---- Full screen ----

const kLockedNote =
  'In full screen a tap of Esc goes to the game: hold Esc down to leave ' + 'full screen.';
const kUnlockedNote =
  'In full screen this browser keeps Esc for itself: Esc leaves full ' +
  "screen, and the game's Esc works again outside it.";

async function fullScreen() {
  if (document.fullscreenElement) {
    await document.exitFullscreen();
    return;
  }
  const page = document.documentElement;
  if (!document.fullscreenEnabled || !page.requestFullscreen) {
    note(
      window.top !== window
        ? 'The site that shows this game does not let it use full screen.'
        : 'This browser does not show pages in full screen.',
    );
    return;
  }
  try {
    await page.requestFullscreen({navigationUI: 'hide'});
  } catch {
    note('The browser did not show the game in full screen.');
    return;
  }
  let locked = false;
  if (navigator.keyboard && navigator.keyboard.lock) {
    try {
      await navigator.keyboard.lock(['Escape']);
      locked = true;
    } catch {
      locked = false;
    }
  }
  document.body.dataset.escape = locked ? 'game' : 'browser';
  note(locked ? kLockedNote : kUnlockedNote);
}

function fullScreenChanged() {
  const on = document.fullscreenElement === document.documentElement;
  element('full-screen').setAttribute('aria-pressed', String(on));
  if (!on && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
}

// ---- Keyboard focus ----

// "Click to play" covers the picture while the game plays without the
// keyboard; a click or tap anywhere on the page takes it.
function showFocus() {
  const cover = element('focus-cover');
  const hidden = document.hasFocus() || document.body.dataset.state !== 'playing' || canvas.hidden;
  if (cover.hidden !== hidden) cover.hidden = hidden;
}

// The keys that scroll a page, kept from scrolling a page that holds this
// one (a key the game takes is kept already; this also covers the times
// the game does not run). Space and Enter still press a focused button.
const kScrollKeys = new Set([
  'ArrowUp',
  'ArrowDown',
  'ArrowLeft',
  'ArrowRight',
  'PageUp',
  'PageDown',
  'Home',
  'End',
  ' ',
]);
function keepScrollKeys(event) {
  if (event.ctrlKey || event.altKey || event.metaKey || !kScrollKeys.has(event.key)) return;
  if (event.key === ' ' && event.target instanceof HTMLButtonElement) return;
  event.preventDefault();
}

// ---- The player's files ----

// The help page stays out of the archive: the page's speaks of the browser
// and the desktop's of the desktop, and each side keeps its own.
function saveFiles() {
  const carried = names.filter((name) => name !== 'help.txt');
  const held = readFiles(carried);
  const files = carried.filter((name) => held[name]).map((name) => ({name, bytes: held[name]}));
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([write(files)], {type: 'application/zip'}));
  link.download = kArchive;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  note(
    `${kArchive} holds ${files.map((file) => file.name).join(', ')}. Unpack it into ` +
      "the game's directory on a desktop, or load it into the page in another browser.",
  );
}

// Why `file` (a File of the list) could not be read: a folder dropped on
// the page is a File that cannot be read.
function unreadable(file, error) {
  return error && error.name === 'NotFoundError'
    ? `${file.name} could not be read (a folder, or a file moved or removed since ` +
        'it was chosen)'
    : `${file.name} could not be read (${error && error.message})`;
}

// The files of `list` (File objects; those in the set `folders` were
// dropped folders), a zip archive's entries in its place, for a game whose
// Settings offers `offered` labyrinths; resolves to {files: [{name, bytes}],
// refused: [text]}. Only the first of each of the game's files is read, and
// only when it is no larger than the game can use (its bytes are null
// otherwise: see check in file_checks.js).
async function unpack(list, folders, offered) {
  const files = [];
  const refused = [];
  const seen = new Set();
  // The game's file `name` (as `label` names it), read by `read()` when
  // it is the first of its name and `size` bytes are not too many.
  async function take(label, name, size, read) {
    if (seen.has(name)) {
      files.push({name, bytes: null});
      return;
    }
    seen.add(name);
    const large = sizeFault(label, name, size, offered);
    if (large) refused.push(large);
    files.push({name, bytes: large ? null : await read()});
  }
  for (const file of list) {
    if (folders.has(file)) {
      refused.push(`${file.name} is a folder; load the files in it, or a zip archive of them`);
      continue;
    }
    try {
      const head = new Uint8Array(await file.slice(0, 4).arrayBuffer());
      if (!isZip(head) && !/\.zip$/i.test(file.name)) {
        const name = gameName(file.name);
        if (!name) {
          files.push({name: file.name, bytes: null});
          continue;
        }
        await take(name, name, file.size, async () => new Uint8Array(await file.arrayBuffer()));
        continue;
      }
    } catch (error) {
      refused.push(unreadable(file, error));
      continue;
    }
    // An archive: its entries of the game's names, each read only when taken.
    let entries;
    try {
      entries = (await listEntries(file)).filter((entry) => {
        return gameName(entry.name);
      });
    } catch (error) {
      refused.push(
        error.name === 'NotFoundError' ? unreadable(file, error) : `${file.name} ${error.message}`,
      );
      continue;
    }
    if (entries.length === 0) refused.push(`${file.name} holds none of the game's files`);
    for (const entry of entries) {
      const name = gameName(entry.name);
      const label = `${name} in ${file.name}`;
      const most = limit(name, offered).bytes;
      try {
        await take(label, name, entry.size, () => unpackEntry(file, entry, most));
      } catch (error) {
        refused.push(`${label} ${error.message}`);
        files.push({name, bytes: null});
      }
    }
  }
  return {files, refused};
}

async function loadFiles(list, folders = new Set()) {
  if (list.length === 0) return;
  if (!folderOpen) {
    note('The files can be loaded once the game has started in this tab.');
    return;
  }
  const offered = offeredLabyrinths();
  const {files, refused} = await unpack(list, folders, offered);
  const checked = check(files, readFiles(names), offered);
  refused.push(...checked.refused);
  if (refused.length > 0) {
    note(`Nothing was loaded: ${refused.join('; ')}.`);
    return;
  }
  const taken = Object.keys(checked.take);
  try {
    await takeFiles(checked.take);
  } catch {
    note("The browser's storage refused the files (it may be full); nothing was changed.");
    return;
  }
  note(`Loaded ${taken.join(', ')}; the game reads them from its next screen on.`);
}

// A link that opens the page in a tab of its own, after the message `box`.
export function offerOwnTab(box) {
  const link = document.createElement('a');
  link.href = window.location.href;
  link.target = '_blank';
  link.rel = 'noopener';
  link.textContent = 'Open the game in a tab of its own';
  link.style.color = '#8cf';
  box.appendChild(document.createElement('br'));
  box.appendChild(link);
}

// ---- Start ----

// At once: the tool bar, the focus cover, the keys, the service worker.
export function start(screen) {
  canvas = screen;
  element('full-screen').addEventListener('click', fullScreen);
  element('save-files').addEventListener('click', saveFiles);
  const picker = element('file-picker');
  element('load-files').addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    loadFiles(Array.from(picker.files));
    picker.value = '';
  });
  // A tool button gives the keyboard back to the game once it is used.
  element('page-tools').addEventListener('click', (event) => {
    if (event.target instanceof HTMLButtonElement) event.target.blur();
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  // A dropped folder comes as a File too; its entry tells it from a file.
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    const list = [];
    const folders = new Set();
    for (const item of Array.from(event.dataTransfer.items)) {
      const file = item.kind === 'file' ? item.getAsFile() : null;
      if (!file) continue;
      const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      if (entry && entry.isDirectory) folders.add(file);
      list.push(file);
    }
    loadFiles(list, folders);
  });
  document.addEventListener('fullscreenchange', fullScreenChanged);

  document.addEventListener('pointerdown', () => window.focus());
  window.addEventListener('focus', showFocus);
  window.addEventListener('blur', showFocus);
  const shown = new MutationObserver(showFocus);
  shown.observe(document.body, {attributeFilter: ['data-state']});
  shown.observe(canvas, {attributeFilter: ['hidden']});
  window.addEventListener('keydown', keepScrollKeys);

  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch(() => {});
    });
  }
}

// Once this tab has the game's turn: the browser is asked, once, to keep
// the page's storage when it runs short of space.
export function playing() {
  element('page-tools').hidden = false;
  const storage = navigator.storage;
  if (!storage || !storage.persist) return;
  storage
    .persisted()
    .then((kept) => kept || storage.persist())
    .then((kept) => {
      document.body.dataset.storage = kept ? 'kept' : 'best-effort';
    })
    .catch(() => {});
}

// Once the game's folder is open: its files can be saved and loaded.
export function ready() {
  folderOpen = true;
  element('save-files').disabled = false;
  element('load-files').disabled = false;
}
