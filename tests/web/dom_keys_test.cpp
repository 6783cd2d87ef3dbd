// The page's key map: which PC keystroke each DOM keydown becomes, and which
// keys the page takes from the browser. Needs no browser.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/web/dom_keys.h"

namespace {

struct DomCase {
    const char* name;
    const char* key;
    const char* code;
    unsigned modifiers;
    bool pushed;
    uint8_t ch;
    uint8_t scan;
    bool claimed;
};

// The expected outcome in words, for test lists and failure reports.
void PrintTo(const DomCase& c, std::ostream* out) {
    if (c.pushed) {
        *out << "keystroke " << int{c.ch} << " " << int{c.scan};
    } else {
        *out << "no keystroke";
    }
    *out << (c.claimed ? ", claimed" : ", left to the browser");
}

constexpr unsigned kNone = 0;

const DomCase kDomCases[] = {
    // The game's keys: passed on and kept from the browser (no scrolling).
    {"Up", "ArrowUp", "ArrowUp", kNone, true, 0, 72, true},
    {"Left", "ArrowLeft", "ArrowLeft", kNone, true, 0, 75, true},
    {"Right", "ArrowRight", "ArrowRight", kNone, true, 0, 77, true},
    {"Down", "ArrowDown", "ArrowDown", kNone, true, 0, 80, true},
    {"Enter", "Enter", "Enter", kNone, true, 13, 28, true},
    {"KeypadEnter", "Enter", "NumpadEnter", kNone, true, 13, 28, true},
    {"Esc", "Escape", "Escape", kNone, true, 27, 1, true},
    {"Space", " ", "Space", kNone, true, ' ', 0, true},
    {"LetterP", "p", "KeyP", kNone, true, 'p', 0, true},
    {"ShiftH", "H", "KeyH", kNone, true, 'H', 0, true},
    {"Digit9", "9", "Digit9", kNone, true, '9', 0, true},
    {"Slash", "/", "Slash", kNone, true, '/', 0, true},
    {"Quote", "'", "Quote", kNone, true, '\'', 0, true},
    // The rest of the PC's keys without a character.
    {"Home", "Home", "Home", kNone, true, 0, 71, true},
    {"End", "End", "End", kNone, true, 0, 79, true},
    {"PgUp", "PageUp", "PageUp", kNone, true, 0, 73, true},
    {"PgDn", "PageDown", "PageDown", kNone, true, 0, 81, true},
    {"Ins", "Insert", "Insert", kNone, true, 0, 82, true},
    {"Del", "Delete", "Delete", kNone, true, 0, 83, true},
    {"Backspace", "Backspace", "Backspace", kNone, true, 8, 14, true},
    {"Tab", "Tab", "Tab", kNone, true, 9, 15, true},
    // The keypad with Num Lock off names the cursor keys; with it on, digits.
    {"KeypadUpNumLockOff", "ArrowUp", "Numpad8", kNone, true, 0, 72, true},
    {"KeypadDigitNumLockOn", "8", "Numpad8", kNone, true, '8', 0, true},
    // Function keys: passed on, and the browser keeps its own (reload, tools).
    {"F1", "F1", "F1", kNone, true, 0, 59, false},
    {"F5", "F5", "F5", kNone, true, 0, 63, false},
    {"F10", "F10", "F10", kNone, true, 0, 68, false},
    {"F12IsTheBrowsers", "F12", "F12", kNone, false, 0, 0, false},
    {"F11IsTheBrowsers", "F11", "F11", kNone, false, 0, 0, false},
    // Ctrl and Alt with letters: their PC keystrokes, the browser's shortcuts kept.
    {"CtrlA", "a", "KeyA", kDomCtrl, true, 1, 30, false},
    {"CtrlShiftZ", "Z", "KeyZ", kDomCtrl, true, 26, 44, false},
    {"CtrlR", "r", "KeyR", kDomCtrl, true, 18, 19, false},
    {"AltN", "n", "KeyN", kDomAlt, true, 0, 49, false},
    {"CtrlAltN", "n", "KeyN", kDomCtrl | kDomAlt, true, 0, 49, false},
    {"AltLetterTypingASymbol", "\xC3\x9F", "KeyS", kDomAlt, true, 0, 31, false},
    {"CtrlLetterOnAnotherLayout", "\xD1\x84", "KeyA", kDomCtrl, true, 1, 30, false},
    {"AltDigit", "5", "Digit5", kDomAlt, true, 0, 124, false},
    {"AltDigitTypingASymbol", "\xE2\x88\x9E", "Digit5", kDomAlt, true, 0, 124, false},
    {"AltLeftGivesNothing", "ArrowLeft", "ArrowLeft", kDomAlt, false, 0, 0, false},
    // Ctrl changes Enter, [, Left, Right and Home; Ctrl with Up and Down, and
    // Alt with Enter and the arrows, are dropped as the BIOS key read drops them.
    {"CtrlEnterIsLineFeed", "Enter", "Enter", kDomCtrl, true, 10, 28, false},
    {"CtrlLeftBracketIsEsc", "[", "BracketLeft", kDomCtrl, true, 27, 26, false},
    {"CtrlSpaceKeepsItsSpace", " ", "Space", kDomCtrl, true, 32, 57, false},
    {"AltSpaceKeepsItsSpace", " ", "Space", kDomAlt, true, 32, 57, false},
    {"CtrlPrtSc", "PrintScreen", "PrintScreen", kDomCtrl, true, 0, 114, false},
    {"PrtScGivesNothing", "PrintScreen", "PrintScreen", 0, false, 0, 0, false},
    {"CtrlLeftBracketOnAnotherLayout", "\xC3\xBC", "BracketLeft", kDomCtrl, true, 27, 26, false},
    {"AltLeftBracketGivesNothing", "[", "BracketLeft", kDomAlt, false, 0, 0, false},
    {"CtrlUpGivesNothing", "ArrowUp", "ArrowUp", kDomCtrl, false, 0, 0, false},
    {"CtrlLeft", "ArrowLeft", "ArrowLeft", kDomCtrl, true, 0, 115, false},
    {"CtrlRight", "ArrowRight", "ArrowRight", kDomCtrl, true, 0, 116, false},
    {"CtrlDownGivesNothing", "ArrowDown", "ArrowDown", kDomCtrl, false, 0, 0, false},
    {"CtrlKeypadUpNumLockOff", "ArrowUp", "Numpad8", kDomCtrl, false, 0, 0, false},
    {"CtrlKeypadLeftNumLockOn", "4", "Numpad4", kDomCtrl, true, 0, 115, false},
    {"CtrlHome", "Home", "Home", kDomCtrl, true, 0, 119, false},
    {"AltEnterGivesNothing", "Enter", "Enter", kDomAlt, false, 0, 0, false},
    {"CtrlAltEnterGivesNothing", "Enter", "NumpadEnter", kDomCtrl | kDomAlt, false, 0, 0, false},
    // AltGr types the layout's character, even when Ctrl and Alt are reported.
    {"AltGrAt", "@", "KeyQ", kDomCtrl | kDomAlt | kDomAltGraph, true, '@', 0, true},
    // Meta keys are the system's and the browser's.
    {"MetaR", "r", "KeyR", kDomMeta, false, 0, 0, false},
    {"MetaUp", "ArrowUp", "ArrowUp", kDomMeta, false, 0, 0, false},
    // Characters in the font's code page, and those it lacks.
    {"LatinToCodePage", "\xC3\xA9", "Digit2", kNone, true, 130, 0, true},
    {"PoundToCodePage", "\xC2\xA3", "Digit3", kNone, true, 156, 0, true},
    {"EuroHasNoGlyph", "\xE2\x82\xAC", "KeyE", kNone, false, 0, 0, false},
    // Keys that type nothing.
    {"ShiftAlone", "Shift", "ShiftLeft", kNone, false, 0, 0, false},
    {"DeadKey", "Dead", "BracketLeft", kNone, false, 0, 0, false},
    {"Unidentified", "Unidentified", "", kNone, false, 0, 0, false},
    {"CapsLock", "CapsLock", "CapsLock", kNone, false, 0, 0, false},
    {"Empty", "", "", kNone, false, 0, 0, false},
};

class DomKeyMap : public ::testing::TestWithParam<DomCase> {};

TEST_P(DomKeyMap, GivesThePcKeystroke) {
    const DomCase& c = GetParam();
    const DomKeyResult r = MapDomKey(c.key, c.code, c.modifiers);
    EXPECT_EQ(r.pushed, c.pushed);
    if (c.pushed) {
        EXPECT_EQ(r.key.ch, c.ch);
        EXPECT_EQ(r.key.scan, c.scan);
    }
    EXPECT_EQ(r.claimed, c.claimed);
}

INSTANTIATE_TEST_SUITE_P(Keys, DomKeyMap, ::testing::ValuesIn(kDomCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Alt with every letter gives 0 and the letter key's PC scan code (QWERTY
// rows), Ctrl the control character 1 to 26, as in the window.
TEST(DomKeyMapLetters, CtrlAndAltLettersGiveThePcKeystrokes) {
    const std::string order = "qwertyuiopasdfghjklzxcvbnm";
    const std::vector<int> scans = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                    33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
    for (size_t i = 0; i < order.size(); ++i) {
        const std::string key(1, order[i]);
        const std::string code = "Key" + std::string(1, static_cast<char>(order[i] - 'a' + 'A'));
        const DomKeyResult alt = MapDomKey(key, code, kDomAlt);
        EXPECT_EQ(alt.key.ch, 0) << key;
        EXPECT_EQ(alt.key.scan, scans[i]) << key;
        const DomKeyResult ctrl = MapDomKey(key, code, kDomCtrl);
        EXPECT_EQ(ctrl.key.ch, order[i] - 'a' + 1) << key;
        EXPECT_EQ(ctrl.key.scan, scans[i]) << key;
    }
}

}  // namespace
