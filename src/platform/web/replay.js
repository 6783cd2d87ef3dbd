// Replays and the game of the day on the page: reads the page's fragment
// (#run=... plays a run, with day=YYYY-MM-DD for a game of the day; #daily
// starts today's game), gives the program its arguments and the run's file,
// makes the replay link of each game that ends ("Copy replay link", the
// system's share sheet), and the replay's controls (pause, one step, 2x and
// 4x, from the start).
import {kDailyLabyrinth, kDailySpeed} from './game_numbers.js';
import {files, replayControl} from './game.js';
import {note} from './note.js';

// Where the played run's text waits for the program: outside the game's
// folder, so never among the stored files.
const kRunPath = '/replay-run.txt';
// The controls' codes (WebReplayControl in viewer_clock.cpp).
const kPlay = 0;
const kPause = 1;
const kStep = 2;
const kRates = {2: 3, 4: 4, 1: 5};

const element = (id) => document.getElementById(id);

// Today's date as days since 1970-01-01, UTC.
export const dayUtc = () => Math.floor(Date.now() / 86400000);

// Day `day` as YYYY-MM-DD.
export const dayText = (day) => new Date(day * 86400000).toISOString().slice(0, 10);

// What the page's address asks for: {kind: 'replay', text, day} (day: the
// date the link names, or ''), {kind: 'daily'}, or {kind: 'game'}.
export function pageMode() {
  const fragment = window.location.hash.replace(/^#/, '');
  if (fragment === 'daily') return {kind: 'daily'};
  const fields = new URLSearchParams(fragment);
  if (fields.has('run'))
    return {kind: 'replay', text: fields.get('run'), day: fields.get('day') || ''};
  return {kind: 'game'};
}

// The program's arguments for `mode` (none for the game).
export function programArguments(mode) {
  if (mode.kind === 'replay') return [kRunPath];
  if (mode.kind === 'daily') return ['--daily'];
  return [];
}

// Before the program starts: the played run's file.
export function writeRun(mode) {
  if (mode.kind === 'replay') files().writeFile(kRunPath, mode.text);
}

// The page's address with nothing after it.
const pageAddress = () => window.location.origin + window.location.pathname;

// Starts the page again as `fragment` asks ('' for the game), a new entry
// of the tab's history: the address is set first and then loaded, since a
// new address that differs only in its fragment loads nothing by itself.
function restart(fragment) {
  window.history.pushState(null, '', pageAddress() + (fragment ? `#${fragment}` : ''));
  window.location.reload();
}

// The tool bar's buttons of this mode.
export function startReplayTools(mode) {
  element('daily-game').addEventListener('click', () => restart('daily'));
  element('copy-run').addEventListener('click', copyLink);
  element('share-run').addEventListener('click', shareLink);
  if (mode.kind === 'daily') {
    const today = dayText(dayUtc());
    element('mode-note').textContent =
      `Today's game, ${today}: labyrinth ${kDailyLabyrinth}, speed ${kDailySpeed}`;
    element('mode-note').hidden = false;
  }
  if (mode.kind !== 'replay') return;
  element('mode-note').textContent = mode.day ? `Replay of the game of ${mode.day}` : 'Replay';
  element('mode-note').hidden = false;
  element('replay-tools').hidden = false;
  element('replay-pause').addEventListener('click', togglePause);
  element('replay-step').addEventListener('click', () => showControl(replayControl(kStep)));
  for (const rate of [1, 2, 4]) {
    element(`replay-${rate}x`).addEventListener('click', () =>
      showControl(replayControl(kRates[rate])),
    );
  }
  element('replay-restart').addEventListener('click', () => window.location.reload());
  showControl(1);
}

// The controls as the clock now stands (`state`: the speed, negated while
// paused), also on the body (data-replay) for the page's tests.
function showControl(state) {
  const paused = state < 0;
  element('replay-pause').textContent = paused ? 'Play' : 'Pause';
  for (const rate of [1, 2, 4]) {
    element(`replay-${rate}x`).setAttribute('aria-pressed', String(Math.abs(state) === rate));
  }
  document.body.dataset.replay = paused ? 'paused' : `${Math.abs(state)}x`;
}

function togglePause() {
  showControl(replayControl(document.body.dataset.replay === 'paused' ? kPlay : kPause));
}

// The replay link of the last game, once one has ended.
let link = '';

// A game ended: `text` is its run, `day` its day (a game of the day) or -1.
export function keepRun(text, day) {
  link = `${pageAddress()}#${day >= 0 ? `day=${dayText(day)}&` : ''}run=${text}`;
  const anchor = element('replay-link');
  anchor.href = link;
  anchor.hidden = false;
  element('copy-run').hidden = false;
  element('share-run').hidden = typeof navigator.share !== 'function';
}

function copyLink() {
  if (!navigator.clipboard || !navigator.clipboard.writeText) {
    note('This browser does not let the page copy: the link "Replay link" holds the run.');
    return;
  }
  navigator.clipboard.writeText(link).then(
    () => note('The replay link of the last game is copied: paste it to anyone to watch it.'),
    () => note('The browser did not let the page copy: the link "Replay link" holds the run.'),
  );
}

function shareLink() {
  navigator.share({title: 'Wriggle replay', url: link}).catch(() => {});
}

// After a replay's end (`ended`) or its refusal, in the message `box`:
// after its end a button that plays it again, and in either case one that
// starts a game of the player's own (the page without the run, on the
// player's stored files, as a visit to the page starts it).
export function offerGame(mode, box, ended) {
  if (mode.kind !== 'replay') return;
  const button = (label, click) => {
    const made = document.createElement('button');
    made.textContent = label;
    made.addEventListener('click', click);
    return made;
  };
  const own = button('Play a game of your own', () => restart(''));
  if (!ended) {
    box.append(document.createElement('br'), own);
    own.focus();
    return;
  }
  const again = button('Watch it again', () => window.location.reload());
  box.append(document.createElement('br'), again, ' ', own);
  again.focus();
}

// The text the page shows at the program's end in `mode`: the final score
// of a replay, the sentence that refused it; '' for the usual words.
export function endWords(mode, status, score, written) {
  if (mode.kind !== 'replay') return '';
  if (status === 0 && score >= 0) return `The replay has ended. Final score: ${score}.`;
  return written.trim() || 'This run cannot be played.';
}
