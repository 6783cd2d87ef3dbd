// What "Load files" takes into the game's folder: files of the game's four
// names (or a zip archive of them), each checked first against what the game
// needs of it, so that no file the game would fail on is taken, and none
// larger than the game can use is read at all.
import {
  kHelpFile,
  kLevelFile,
  kLevelRecordSize,
  kSettingsFile,
  kTableFile,
} from './game_numbers.js';

// The game's files, in the order "Save files" writes them.
export const names = [kTableFile, kSettingsFile, kLevelFile, kHelpFile];
// The longest line a text read of the game returns (255 characters), with
// its CR LF.
const kLine = 255 + 2;
// The high-score table: the ten ranked lines and the spare one the game
// writes after them.
const kTableLines = 11;
// The help screen's line counter is 8 bits wide: 255 lines, then it starts
// over at the top.
const kHelpLines = 255;

export function gameName(name) {
  const base = name.slice(name.lastIndexOf('/') + 1).toLowerCase();
  return names.find((known) => known === base) || null;
}

function labyrinths(count) {
  return count === 1 ? 'one labyrinth' : `${count} labyrinths`;
}

// The most bytes of the game's file `name` that the game reads, and what
// that is in its words, for a game whose Settings offers `offered`
// labyrinths.
export function limit(name, offered) {
  switch (name) {
    case kSettingsFile:
      return {bytes: 2, what: 'the labyrinth and the speed'};
    case kLevelFile:
      return {
        bytes: offered * kLevelRecordSize,
        what: `${labyrinths(offered)} of ${kLevelRecordSize} bytes`,
      };
    case kTableFile:
      return {bytes: kTableLines * kLine, what: `${kTableLines} lines of 255 characters`};
    default:
      return {bytes: kHelpLines * kLine, what: `${kHelpLines} lines of 255 characters`};
  }
}

// Why `size` bytes are too many for the game's file `name` (as `label`
// names it: "labirint.dat in x.zip", say), or '' when they are not.
export function sizeFault(label, name, size, offered) {
  const most = limit(name, offered);
  if (size <= most.bytes) return '';
  const told = size >= 0xffffffff ? 'at least 4 GB' : `${size.toLocaleString('en')} bytes`;
  return (
    `${label} is ${told} long; the game reads at most ${most.bytes.toLocaleString('en')} ` +
    `bytes of it (${most.what})`
  );
}

// Why the game could not use `bytes` as its file `name`, or '' when it can;
// Settings offers the labyrinths 1 to `offered`.
function fault(name, bytes, offered) {
  const large = sizeFault(name, name, bytes.length, offered);
  if (large) return large;
  if (name === kSettingsFile && bytes.length < 2) {
    return (
      `${kSettingsFile} is ${bytes.length === 1 ? 'one byte' : 'empty'}; the game needs two ` +
      '(the labyrinth and the speed)'
    );
  }
  if (name === kLevelFile) {
    if (bytes.length % kLevelRecordSize !== 0) {
      return (
        `${kLevelFile} is ${bytes.length} bytes long, not whole labyrinths of ` +
        `${kLevelRecordSize} bytes`
      );
    }
    if (bytes.length < offered * kLevelRecordSize) {
      return (
        `${kLevelFile} holds ${labyrinths(bytes.length / kLevelRecordSize)}; the game needs the ` +
        `${offered} that Settings offers`
      );
    }
  }
  // The text files: a zero byte is in no text a game or an editor writes.
  if (name.endsWith('.txt') && bytes.includes(0)) return `${name} is not a text file`;
  return '';
}

// Checks `files` ([{name, bytes}]) as the folder's files `held` (name ->
// bytes) would become with them, for a game whose Settings offers
// `offered` labyrinths: returns {take: {name: bytes}, refused: [text]};
// when anything is refused, nothing is to be taken. A file given again is
// named once, with how often it came; a file's bytes are null where the
// caller has refused it already or left a repeat unread.
export function check(files, held, offered) {
  const take = {};
  const refused = [];
  const given = {};
  for (const file of files) {
    const name = gameName(file.name);
    if (!name) {
      refused.push(`${file.name} is not one of the game's files (${names.join(', ')})`);
    } else if (Object.hasOwn(given, name)) {
      given[name]++;
    } else if (file.bytes) {
      const why = fault(name, file.bytes, offered);
      if (why) refused.push(why);
      take[name] = file.bytes;
      given[name] = 1;
    } else {
      given[name] = 1;
    }
  }
  for (const name of Object.keys(given)) {
    if (given[name] === 2) refused.push(`${name} is given twice`);
    if (given[name] > 2)
      refused.push(`${name} is given ${given[name].toLocaleString('en')} ` + 'times');
  }
  // The labyrinth that the settings name must be in the labyrinth file.
  const settings = take[kSettingsFile] || held[kSettingsFile];
  const levels = take[kLevelFile] || held[kLevelFile];
  if (refused.length === 0 && settings && levels && settings.length >= 2) {
    const chosen = settings[0];
    if (chosen < 1 || chosen * kLevelRecordSize > levels.length) {
      refused.push(
        take[kSettingsFile]
          ? `${kSettingsFile} names labyrinth ${chosen}, which ${kLevelFile} does ` + 'not hold'
          : `${kLevelFile} lacks labyrinth ${chosen}, which ${kSettingsFile} names`,
      );
    }
  }
  return {take: refused.length === 0 ? take : {}, refused};
}
