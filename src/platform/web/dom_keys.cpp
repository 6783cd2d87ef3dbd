// The page's key map: DOM key names of the keys without a character, letters
// with Ctrl or Alt, and typed characters, each to its PC keystroke, with the
// choice of which keys the page takes from the browser.
#include "platform/web/dom_keys.h"

#include <array>
#include <optional>
#include <utility>

namespace {

// DOM key values of the keys without a printable character.
constexpr std::array<std::pair<std::string_view, PcKey>, 25> kNamedKeys{{
    {"ArrowUp", PcKey::Up},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"ArrowDown", PcKey::Down},
    {"Home", PcKey::Home},
    {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},
    {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
    {"F1", PcKey::F1},
    {"F2", PcKey::F2},
    {"F3", PcKey::F3},
    {"F4", PcKey::F4},
    {"F5", PcKey::F5},
    {"F6", PcKey::F6},
    {"F7", PcKey::F7},
    {"F8", PcKey::F8},
    {"F9", PcKey::F9},
    {"F10", PcKey::F10},
    {"Enter", PcKey::Enter},
    {"Escape", PcKey::Esc},
    {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},
    {"PrintScreen", PcKey::PrintScreen},
}};

// The physical keys of the main block's punctuation that Ctrl or Alt change.
constexpr std::array<std::pair<std::string_view, char>, 5> kPunctuationCodes{{
    {"BracketLeft", '['},
    {"BracketRight", ']'},
    {"Backslash", '\\'},
    {"Minus", '-'},
    {"Equal", '='},
}};

// The keypad's digit keys 0 to 9 and its period key (10) by physical key.
int KeypadKey(std::string_view code) {
    if (code == "NumpadDecimal") return 10;
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9') {
        return code[6] - '0';
    }
    return -1;
}

bool IsFunctionKey(PcKey key) {
    return key >= PcKey::F1 && key <= PcKey::F10;
}

// The unshifted character of a key held with Ctrl or Alt: the key value when
// it is one ASCII character, else the physical key's ("KeyA", "BracketLeft"),
// since a layout may type something else there; 0 for neither.
char CharacterOf(std::string_view key, std::string_view code) {
    if (key.size() == 1 && static_cast<unsigned char>(key[0]) < 128) return key[0];
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        return code[3];
    }
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
        return code[5];
    }
    for (const auto& [name, character] : kPunctuationCodes) {
        if (name == code) return character;
    }
    return 0;
}

// True when `key` is one UTF-8 character (a key value that types something).
bool OneCharacter(std::string_view key) {
    if (key.empty()) return false;
    const auto lead = static_cast<unsigned char>(key[0]);
    std::size_t length = 1;
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    return key.size() == length;
}

constexpr DomKeyResult kNothing{false, {0, 0}, false, -1};

}  // namespace

DomKeyResult MapDomKey(std::string_view key, std::string_view code, unsigned modifiers) {
    if ((modifiers & kDomMeta) != 0) return kNothing;
    // AltGr types the layout's character, whatever Ctrl and Alt say.
    const bool altGraph = (modifiers & kDomAltGraph) != 0;
    const KeyModifiers held{(modifiers & kDomShift) != 0, !altGraph && (modifiers & kDomCtrl) != 0,
                            !altGraph && (modifiers & kDomAlt) != 0};
    const bool modified = held.ctrl || held.alt;
    const int keypad = KeypadKey(code);
    if (keypad >= 0) {
        if (held.alt) return {false, {0, 0}, false, keypad < 10 ? keypad : -1};
        // The key value tells what Num Lock and Shift made of the key.
        const bool numeric = OneCharacter(key);
        const std::optional<MappedKey> stroke =
            KeypadKeystroke(keypad, numeric != held.shift, held);
        if (!stroke) return kNothing;
        return {true, *stroke, !modified, -1};
    }
    for (const auto& [name, pcKey] : kNamedKeys) {
        if (name != key) continue;
        const std::optional<MappedKey> stroke = PcKeystroke(pcKey, held);
        if (!stroke) return kNothing;
        return {true, *stroke, !modified && !IsFunctionKey(pcKey), -1};
    }
    if (modified) {
        const std::optional<MappedKey> stroke =
            ModifiedCharacterKey(CharacterOf(key, code), held.alt);
        if (!stroke) return kNothing;
        return {true, *stroke, false, -1};
    }
    if (!OneCharacter(key)) return kNothing;
    const std::vector<MappedKey> typed = MapText(key);
    if (typed.empty()) return kNothing;
    return {true, typed.front(), true, -1};
}

bool IsDomAltRelease(std::string_view key) {
    return key == "Alt";
}
