// The PC keyboard's rules that every backend's key map follows: the keystroke
// of each key without a character, Ctrl and Alt with a letter, and typed text
// in the code page of the game's bitmap font. Pure functions of their inputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// One keystroke for PushKeystroke: a character code, or 0 and a PC scan code.
struct MappedKey {
    uint8_t ch;
    uint8_t scan;
};

// The PC keys without a printable character that the backends pass on.
enum class PcKey {
    Up,
    Left,
    Right,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F12,
    Enter,
    Esc,
    Backspace,
    Tab,
};

// The keystroke of `key`: 0 and the scan code for the cursor and function keys
// (Up gives 0, 72), the control character and scan code for Enter (13, 28),
// Esc (27, 1), Backspace (8, 14) and Tab (9, 15). Held with Ctrl alone, Enter
// gives a line feed (10, 28) and the arrows 0 and codes of their own (Up 141,
// Left 115, Right 116, Down 145); Enter with Alt gives nothing; every other
// key is the same with the modifiers as without.
std::optional<MappedKey> PcKeystroke(PcKey key, bool ctrl = false, bool alt = false);

// The keystroke of a letter key (`letter` 0 for A to 25 for Z) held with Ctrl
// or Alt: Alt gives 0 and the letter key's scan code (Alt+N 0, 49), Ctrl alone
// the control character 1 to 26 and the scan code. Alt wins when both are held.
MappedKey ModifiedLetter(int letter, bool alt);

// The keystroke of the character key that types `c` held with Ctrl or Alt:
// a letter as ModifiedLetter (either case), Ctrl alone with [ an Esc (27, 26);
// none for any other key.
std::optional<MappedKey> ModifiedCharacterKey(char c, bool alt);

// Maps typed UTF-8 text to character keystrokes: ASCII 32 to 126 as is; a
// character the code page 437 font has (é, ü, £, ½, box drawing...) as its
// code-page byte; anything else (control characters, malformed bytes) is
// dropped.
std::vector<MappedKey> MapText(std::string_view utf8);
