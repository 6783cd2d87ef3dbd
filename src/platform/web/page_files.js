// The game's folder as the page opens it and as the player's files reach it:
// filled from the shipped files on the first visit, with the page's own help
// page in place of the desktop's; read by "Save files" and written by "Load
// files" (page_tools.js) between two file operations of the game.
import {betweenFiles, files, kFolder, kPageHelp, kShipped, openGameFiles} from './game.js';
import {kHelpFile, kLevelFile, kLevelRecordSize} from './game_numbers.js';
import {loadFolder, shippedNames, storeFolder} from './folder_store.js';

// The help pages that builds of the game have shipped, as [length, FNV-1a
// hash]: a folder's help.txt equal to one of them is a copy never edited by
// the player. When data/help.txt or help.txt beside this file changes, the old
// text's pair is added here, so that its copies are brought up to date too.
export const kShippedHelps = [
  // data/help.txt
  [2430, 0x36509738],
  [2282, 0xda783735],
  [2190, 0xf51fd3d5],
  [2117, 0xc29b1f00],
  [2486, 0x33eb3c3c],
  [2561, 0x7dabe139],
  [2559, 0x9caec1cc],
  [2636, 0x9d4466eb],
  // help.txt of the page
  [2493, 0x508f51c0],
  [2484, 0xe382c8f4],
  [2501, 0x2e13e978],
];

function hash(bytes) {
  let sum = 0x811c9dc5;
  for (const byte of bytes) sum = Math.imul(sum ^ byte, 0x01000193) >>> 0;
  return sum;
}

const sameBytes = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);

// Before the folder is filled: the page's help is the one to ship, and a
// help.txt the folder holds goes only when it is a shipped one the player
// never edited (the desktop's, copied on an earlier visit), so that the fill
// puts the page's in its place. A player's own help file is always kept.
function renewHelp() {
  const fs = files();
  const shipped = `${kShipped}/${kHelpFile}`;
  const held = `${kFolder}/${kHelpFile}`;
  const desktop = fs.readFile(shipped);
  const page = fs.readFile(kPageHelp);
  fs.writeFile(shipped, page);
  if (!fs.analyzePath(held).exists) return;
  const bytes = fs.readFile(held);
  const sum = hash(bytes);
  const known =
    sameBytes(bytes, desktop) ||
    kShippedHelps.some(([length, pairHash]) => length === bytes.length && pairHash === sum);
  if (known && !sameBytes(bytes, page)) fs.unlink(held);
}

// Copies each shipped file the folder lacks; a file the player has is kept
// (the help page: see renewHelp). True when any was copied.
function fillFolder() {
  const fs = files();
  renewHelp();
  let added = false;
  for (const name of shippedNames()) {
    const target = `${kFolder}/${name}`;
    if (fs.analyzePath(target).exists) continue;
    fs.writeFile(target, fs.readFile(`${kShipped}/${name}`));
    added = true;
  }
  return added;
}

// Reads the folder from IndexedDB, gives it the shipped files it lacks (and
// stores them) and makes it the game's working folder. Resolves to null when
// the game can start, or to the first stored entry that it cannot use
// ({key, name, why, shipped}, for mendEntry); rejects when IndexedDB refuses.
// `events`: as loadFolder's.
export async function openFolder(events) {
  const bad = await loadFolder(events);
  if (bad) return bad;
  if (fillFolder()) await storeFolder();
  files().chdir(kFolder);
  return null;
}

// The labyrinths that Settings offers: those of the shipped labirint.dat.
export const offeredLabyrinths = () =>
  Math.floor(files().stat(`${kShipped}/${kLevelFile}`).size / kLevelRecordSize);

// The files `names` as the folder holds them now: name -> bytes (null for
// one it lacks).
export function readFiles(names) {
  const fs = files();
  const held = {};
  for (const name of names) {
    const path = `${kFolder}/${name}`;
    held[name] = fs.analyzePath(path).exists ? fs.readFile(path) : null;
  }
  return held;
}

// Writes `held` (name -> bytes, null: no such file) into the folder.
function putFiles(held) {
  const fs = files();
  for (const [name, bytes] of Object.entries(held)) {
    const path = `${kFolder}/${name}`;
    if (bytes) {
      fs.writeFile(path, bytes);
    } else if (fs.analyzePath(path).exists) {
      fs.unlink(path);
    }
  }
}

// Puts `taken` (name -> bytes) in the folder between two file operations of
// the game, when it holds none of its files open, and stores the folder (all
// or nothing); resolves once the browser holds them, rejects with the folder
// as it was, in memory and stored. When the game is not between files,
// `waiting(names)` is called once first with the names of the files it holds
// open (none: it is between two steps of a save).
export async function takeFiles(taken, waiting) {
  if (!betweenFiles()) waiting(openGameFiles());
  while (!betweenFiles()) await new Promise((resolve) => setTimeout(resolve, 10));
  const before = readFiles(Object.keys(taken));
  putFiles(taken);
  try {
    await storeFolder();
  } catch (error) {
    putFiles(before);
    throw error || new Error('the folder was not stored');
  }
}
