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

struct DomKeyResult {
    // True when `key` goes to the keyboard queue.
    bool pushed;
    MappedKey key;
    // True when the page takes the key from the browser (preventDefault), so
    // that it neither scrolls the page nor starts a browser shortcut.
    bool claimed;
};

// Maps one keydown (repeats of a held key included): `key` is the event's key
// value ("ArrowUp", "Enter", "p", "é"), `code` its physical key ("KeyP"),
// `modifiers` the kDom bits. The keys without a character and typed
// characters follow the PC's rules (platform/keymap.h); Ctrl and Alt with a
// letter (and Ctrl with [) give their PC keystrokes, found by the physical key
// when the layout types something else. Plain keys the game may read are claimed; keys held
// with Ctrl, Alt or Meta and the function keys stay the browser's (reload,
// close, history), and Meta keys are not passed on at all.
DomKeyResult MapDomKey(std::string_view key, std::string_view code, unsigned modifiers);
