// The words the game shows, made the page's: the text layer the game hands
// over at each change (words.cpp) is shown in readable type in #words (under
// the on-screen pad upright on a touch screen, else over it at the "Words" button),
// and what changed is read out in whole phrases by the polite live region
// #say. A runtime error written to the console is read out too.
import {DEFAULT_FONT, GOTHIC_FONT, SANS_SERIF_FONT} from './game_numbers.js';

// The layer being handed over, and the one standing: its screen's number and
// its texts ({words, x1, y1, x2, y2, rgb, font, size, serial}).
let incoming = [];
let incomingScreen = 0;
let layer = [];
// What has been read out: the screen, and the last text's serial.
let spoken = {screen: -1, serial: 0};

const box = () => document.getElementById('words');
const region = () => document.getElementById('say');

// The texts in reading order, in rows of the same top line.
function rowsOf(texts) {
  const sorted = [...texts].sort((a, b) => a.y1 - b.y1 || a.x1 - b.x1);
  const rows = [];
  for (const text of sorted) {
    const row = rows[rows.length - 1];
    if (row && row[0].y1 === text.y1) row.push(text);
    else rows.push([text]);
  }
  return rows;
}

// Phrases read out as one, a line each (the live region keeps the lines).
const joined = (phrases) =>
  phrases
    .map((phrase) => phrase.trim())
    .filter((phrase) => phrase)
    .join('\n');

// A whole screen: its rows, less the rows of menu items only (a menu is read
// out as its highlighted item, which stands in its own font).
function screenPhrase(texts) {
  return joined(
    rowsOf(texts)
      .filter((row) => row.some((text) => text.font !== GOTHIC_FONT))
      .map((row) => row.map((text) => text.words).join(' ')),
  );
}

// What names a value written later in the small font: the nearest older
// text on its row to its left, else the nearest older one just above it
// (within two of its lines) that spans some of its columns ('' when none).
// A chosen menu item redrawn in the small font stands far below the item
// above it, and is read as itself.
function labelOf(value, texts) {
  const older = texts.filter((text) => text.serial < value.serial && text !== value);
  const left = older
    .filter((text) => text.y1 === value.y1 && text.x2 < value.x1)
    .sort((a, b) => b.x2 - a.x2);
  if (left.length) return left[0].words;
  const reach = 2 * (value.y2 - value.y1 + 1);
  const above = older
    .filter(
      (text) =>
        text.y2 < value.y1 &&
        value.y1 - text.y2 <= reach &&
        text.x1 <= value.x2 &&
        value.x1 <= text.x2,
    )
    .sort((a, b) => b.y2 - a.y2);
  return above.length ? above[0].words : '';
}

// What was added to the screen standing: a value with its label, a newly
// highlighted item alone; menu items drawn back in their plain font are not.
function changePhrase(added, texts) {
  return joined(
    added
      .filter((text) => text.font !== GOTHIC_FONT)
      .map((text) =>
        text.font === DEFAULT_FONT ? `${labelOf(text, texts)} ${text.words}` : text.words,
      ),
  );
}

// Reads `phrase` out: a new paragraph in the live region, which counts the
// phrases in data-phrases (for the page's tests).
export function sayPhrase(phrase) {
  const text = phrase.trim();
  if (!text) return;
  const paragraph = document.createElement('p');
  paragraph.textContent = text;
  region().replaceChildren(paragraph);
  region().dataset.phrases = String(Number(region().dataset.phrases || 0) + 1);
}

// The standing texts in #words, row by row in their colours; the menu's
// highlighted item is marked.
function show() {
  const rows = rowsOf(layer).map((row) => {
    const line = document.createElement('div');
    for (const text of row) {
      const span = document.createElement('span');
      span.textContent = text.words;
      span.style.color = `#${text.rgb.toString(16).padStart(6, '0')}`;
      if (text.font === SANS_SERIF_FONT) span.className = 'chosen';
      line.append(span, ' ');
    }
    return line;
  });
  box().replaceChildren(...rows);
}

// The game's hand-over (words.cpp): the screen's number, each text, the end.
export function wordsBegin(screen) {
  incoming = [];
  incomingScreen = screen;
}

export function word(text) {
  incoming.push(text);
}

export function wordsEnd() {
  layer = incoming;
  show();
  const last = Math.max(spoken.serial, ...layer.map((text) => text.serial));
  const phrase =
    incomingScreen !== spoken.screen
      ? screenPhrase(layer)
      : changePhrase(
          layer.filter((text) => text.serial > spoken.serial),
          layer,
        );
  spoken = {screen: incomingScreen, serial: last};
  sayPhrase(phrase);
}

// The "Words" button shows the words over the picture, or hides them again;
// so does a tap on them.
export function startWords() {
  const button = document.getElementById('show-words');
  const toggle = () => {
    const over = document.body.classList.toggle('words-over');
    button.setAttribute('aria-pressed', String(over));
  };
  button.addEventListener('click', toggle);
  box().addEventListener('click', () => {
    if (document.body.classList.contains('words-over')) toggle();
  });
}
