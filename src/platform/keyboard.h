// The keyboard and console services: the 8-bit key code stream with its
// type-ahead queue of 15 keystrokes, the player's looking away from the
// window or page in its place among them, and the console's write and line
// read.
#pragma once

#include <cstdint>
#include <string_view>

// Scan codes of the keys the game uses, as they follow a 0 code.
constexpr uint8_t kKeyUp = 72;
constexpr uint8_t kKeyLeft = 75;
constexpr uint8_t kKeyRight = 77;
constexpr uint8_t kKeyDown = 80;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;
constexpr int kTypeAheadSize = 15;

// Waits (showing the screen, sleeping on the backend's events) for a key and
// returns one code. A key without a character gives 0, and the next call its
// scan code.
uint8_t ReadKey();
// True while a code is waiting, the second half of an extended key included.
// Consumes nothing; shows a changed screen and takes in the backend's events.
// A poll less than 1 ms after a poll that found nothing sleeps 1 ms, so a
// polling loop does not spin a core while one poll per game tick costs no time.
bool KeyPressed();
// Sleeps until a code is waiting, showing a changed screen first and taking in
// the backend's events, as ReadKey's wait does, but consumes nothing. The
// game's pause: it costs what a menu waiting for a key costs.
void WaitForKey();

// Called by backends when the player looks away from the game (the window
// lost focus or was minimised, the page was hidden). The look-away stands in
// the queue after the keystrokes typed before it, as a "p" typed at that
// moment would; it takes no room of the queue, so a full queue keeps it, and
// a second one with no keystroke between is the same look-away.
void MarkLookAway();
// True, once, when the next thing in the queue is a look-away: it is taken
// out. Called by the game loop after KeyPressed, which takes in the backend's
// events, and before it reads a key. ReadKey passes over the look-aways in
// front of the keystroke it reads, so menus and the line read ignore them.
bool TakeLookAway();
// Forgets the look-aways standing before the next keystroke (all of them when
// none is queued): called by the paused game when its pause ends, since a
// look-away during a pause has nothing more to pause.
void ForgetLookAway();

// Called by backends for each keystroke: `ch` is its character code (0 for a
// key without one), `scan` its PC scan code. Dropped when the queue is full.
void PushKeystroke(uint8_t ch, uint8_t scan);
// Empties the queue and any pending scan code; for tests and start-up.
void ClearKeyboard();
// Keystrokes waiting in the type-ahead queue (0 to kTypeAheadSize), the
// pending scan code not counted; for backends deciding whether a wait is over.
int QueuedKeystrokes();

// Shows the screen buffer through the backend when it changed since it was
// last shown and graphics are active. Called by every wait: ReadKey,
// KeyPressed, Delay and the console line read.
void ShowChangedScreen();

// Writes text to the console with no line end.
void ConsoleWrite(std::string_view text);
// Reads one line of console input up to Enter and discards it. While graphics
// are active the keys come from the type-ahead queue, so keys typed during a
// game count (the scan code after a 0 is no character, so only a 13 typed as
// a character ends the line); without graphics it reads standard input (end of
// input ends it).
void ConsoleReadLine();
// Reads key codes from the type-ahead queue until a 13 typed as a character
// (the scan code after a 0 never ends it). Called by ConsoleReadLine while
// graphics are active, and by a backend whose console has no input of its own.
void ReadQueuedLine();
