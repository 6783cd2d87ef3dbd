// What "Load files" takes into the game's folder: files of the game's four
// names (or a zip archive of them), each checked first against what the game
// needs of it, so that no file the game would fail on is taken.
import {
  kHelpFile,
  kLevelFile,
  kLevelRecordSize,
  kSettingsFile,
  kTableFile,
} from './game_numbers.js';

// The game's files, in the order "Save files" writes them.
export const names = [kTableFile, kSettingsFile, kLevelFile, kHelpFile];

export function gameName(name) {
  const base = name.slice(name.lastIndexOf('/') + 1).toLowerCase();
  return names.find((known) => known === base) || null;
}

function labyrinths(count) {
  return count === 1 ? 'one labyrinth' : `${count} labyrinths`;
}

// Why the game could not use `bytes` as its file `name`, or '' when it can;
// Settings offers the labyrinths 1 to `offered`.
function fault(name, bytes, offered) {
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
// when anything is refused, nothing is to be taken.
export function check(files, held, offered) {
  const take = {};
  const refused = [];
  for (const file of files) {
    const name = gameName(file.name);
    if (!name) {
      refused.push(`${file.name} is not one of the game's files (${names.join(', ')})`);
    } else if (Object.hasOwn(take, name)) {
      refused.push(`${name} is given twice`);
    } else {
      const why = fault(name, file.bytes, offered);
      if (why) refused.push(why);
      take[name] = file.bytes;
    }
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
