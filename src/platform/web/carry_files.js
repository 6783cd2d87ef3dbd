// The player's files carried in and out: "Save files" downloads a zip
// archive of the game's files, "Load files" (a file picker, or files dropped
// on the page) takes files of the game's names or an archive of them, each
// checked first (file_checks.js), into the game's folder (page_files.js).
import {check, gameName, limit, names, sizeFault} from './file_checks.js';
import {note} from './note.js';
import {offeredLabyrinths, readFiles, takeFiles} from './page_files.js';
import {isZip, list as listEntries, unpack as unpackEntry, write} from './zip.js';

const kArchive = 'wriggle-files.zip';
// True once the game's folder is open.
let folderOpen = false;

const element = (id) => document.getElementById(id);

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
    await takeFiles(checked.take, (open) =>
      note(
        open.length > 0
          ? `The files are loaded once the game has closed ${open.join(', ')}.`
          : 'The files are loaded once the game has saved.',
      ),
    );
  } catch {
    note("The browser's storage refused the files (it may be full); nothing was changed.");
    return;
  }
  const them = taken.length === 1 ? 'it' : 'them';
  note(`Loaded ${taken.join(', ')}; the game reads ${them} from its next screen on.`);
}

// At once: the buttons, the file picker and files dropped on the page.
export function startCarrying() {
  element('save-files').addEventListener('click', saveFiles);
  const picker = element('file-picker');
  element('load-files').addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    loadFiles(Array.from(picker.files));
    picker.value = '';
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
}

// Once the game's folder is open: its files can be saved and loaded.
export function folderReady() {
  folderOpen = true;
  element('save-files').disabled = false;
  element('load-files').disabled = false;
}
