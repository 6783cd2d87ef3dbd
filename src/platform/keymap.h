// The PC keyboard's rules that every backend's key map follows: the keystroke
// of each key without a character with Shift, Ctrl and Alt, the keypad with
// Num Lock, Ctrl and Alt with a character key, Alt with keypad digits, and
// typed text in the code page of the game's bitmap font.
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
    Enter,
    Esc,
    Backspace,
    Tab,
    PrintScreen,
};

// The modifier keys held with a key.
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The keystroke of `key` as the PC BIOS key read gives it, or none where it
// drops the key: 0 and the scan code for the cursor and function keys (Up 0,
// 72), Enter 13, 28, Esc 27, 1, Backspace 8, 14 and Tab 9, 15. Alt wins over
// Ctrl, Ctrl over Shift: F1 to F10 give 84 to 93 with Shift, 94 to 103 with
// Ctrl and 104 to 113 with Alt; Shift+Tab 0, 15; Ctrl with Enter 10, 28, with
// Backspace 127, 14, with Left 115, Right 116, Home 119, End 117, PgUp 132 and
// PgDn 118, with PrtSc 0, 114 (PrtSc alone or with Shift prints the screen
// on the PC, and with Alt is SysRq: none is a keystroke). Alt with any key
// but an F-key, and Ctrl with Up, Down, Insert, Delete and Tab, are the
// enhanced keyboard's and give nothing.
std::optional<MappedKey> PcKeystroke(PcKey key, KeyModifiers held = {});

// The keypad's digit keys 0 to 9 and its period key (10), without Alt (Alt
// with a keypad digit is AltDigitTyped's): a character when Num Lock is on or
// Shift is held, but not both ('8', '.'), else the cursor key printed on it
// as if no modifier were held (keypad 8 is Up); with Ctrl always the cursor
// key with Ctrl. Keypad 5 as a cursor key gives nothing.
std::optional<MappedKey> KeypadKeystroke(int key, bool numLock, KeyModifiers held);

// The number typed on the keypad while Alt is held, kept by a backend.
struct AltNumber {
    int value = 0;       // modulo 256
    bool typed = false;  // a digit came since Alt went down
};
// Adds a keypad digit typed with Alt held; called for each such press.
void AltDigitTyped(AltNumber& number, int digit);
// Called when Alt is released: the character of the number typed (its code
// modulo 256; a number of 0 gives nothing) and a fresh start for the next.
std::optional<MappedKey> AltReleased(AltNumber& number);

// The keystroke of a letter key (`letter` 0 for A to 25 for Z) held with Ctrl
// or Alt: Alt gives 0 and the letter key's scan code (Alt+N 0, 49), Ctrl alone
// the control character 1 to 26 and the scan code. Alt wins when both are held.
MappedKey ModifiedLetter(int letter, bool alt);

// The keystroke of the main block's key whose unshifted character is `c`,
// held with Ctrl or Alt: a letter as ModifiedLetter (either case); with Alt
// the digit row 1 to 0, - and = (0 and 120 to 131); with Ctrl alone [ (27,
// 26), backslash (28, 43), ] (29, 27), 2 (0, 3), 6 (30, 7) and - (31, 12); the
// space bar with either a space (32, 57); none for any other key.
std::optional<MappedKey> ModifiedCharacterKey(char c, bool alt);

// Maps typed UTF-8 text to character keystrokes: ASCII 32 to 126 as is; a
// character the code page 437 font has (é, ü, £, ½, box drawing...) as its
// code-page byte; anything else (control characters, malformed bytes) is
// dropped.
std::vector<MappedKey> MapText(std::string_view utf8);
