// The page's key map: a DOM keydown's `key` and `code` names and its modifier
// keys to the PC keystroke the game reads, and whether the page keeps the
// browser from acting on the key. A pure function, built and tested natively.
#pragma once

#include <string_view>

#include "platform/keymap.h"

// Modifier bits of a DOM key event, as the page's listener passes them.
constexpr unsigned kDomCtrl = 1;
constexpr unsigned kDomAlt = 2;
constexpr unsigned kDomMeta = 4;
// AltGr held (getModifierState("AltGraph")): the key types its character.
constexpr unsigned kDomAltGraph = 8;
constexpr unsigned kDomShift = 16;

struct DomKeyResult {
    // True when `key` goes to the keyboard queue.
    bool pushed;
    MappedKey key;
    // True when the page takes the key from the browser (preventDefault), so
    // that it neither scrolls the page nor starts a browser shortcut.
    bool claimed;
    // A keypad digit (0 to 9) typed with Alt held, for AltDigitTyped; else -1.
    int altDigit;
};

// Maps one keydown (repeats of a held key included): `key` is the event's key
// value ("ArrowUp", "Enter", "p", "é"), `code` its physical key ("KeyP"),
// `modifiers` the kDom bits. The keys without a character and typed
// characters follow the PC's rules (platform/keymap.h); Ctrl and Alt with a
// character key give their PC keystrokes, found by the physical key when the
// layout types something else. A keypad key (code "Numpad8") is a digit when
// its key value is one (the browser has applied Num Lock and Shift), else its
// cursor key. Plain keys the game may read are claimed; keys held with Ctrl,
// Alt or Meta and the function keys stay the browser's (reload, close,
// history), and Meta keys are not passed on at all.
DomKeyResult MapDomKey(std::string_view key, std::string_view code, unsigned modifiers);

// True for a keyup of Alt (key value "Alt"), which ends a number typed on the
// keypad with Alt held (AltReleased).
bool IsDomAltRelease(std::string_view key);
