// Turns the window's key events into the PC keyboard's keystrokes: non-character
// keys by key symbol (so the player's layout holds), printable characters from
// the text the window system composed (MapText). Pure functions, no display
// needed.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/keymap.h"

// What a key press means to the backend.
enum class KeyDownKind {
    Ignore,            // a printable key (its text follows) or a key the PC lacks
    Keystroke,         // `key` goes to the keyboard queue
    ToggleFullScreen,  // F11: handled by the window, not passed on
    ToggleWholeScale,  // F12: whole-number scales only, or not; not passed on
    AltDigit,          // a keypad digit with Alt held: `key.ch` (0 to 9) goes to AltDigitTyped
};

struct KeyDownResult {
    KeyDownKind kind;
    MappedKey key;
    // True when the text the window system sends for this press must be
    // dropped (Alt+letter and Ctrl+letter also produce a text event).
    bool dropText;
};

// Maps a SDL_KEYDOWN's key symbol and modifier state (SDL_Keymod bits). Called
// by the event loop for every press, repeats of a held key included.
KeyDownResult MapKeyDown(SDL_Keycode sym, uint16_t mod);

// True for a SDL_KEYUP of either Alt key, which ends a number typed on the
// keypad with Alt held (AltReleased).
bool IsAltRelease(SDL_Keycode sym);
