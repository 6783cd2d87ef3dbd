// The desktop key map: which PC keystroke each window key event becomes, and
// which text is typed or dropped. Needs no display.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/sdl/keymap.h"

namespace {

struct KeyCase {
    const char* name;
    SDL_Keycode sym;
    uint16_t mod;
    KeyDownKind kind;
    uint8_t ch;
    uint8_t scan;
    bool dropText;
};

constexpr KeyDownKind kStroke = KeyDownKind::Keystroke;
constexpr KeyDownKind kIgnore = KeyDownKind::Ignore;

// The expected outcome in words, for test lists and failure reports (ctest
// adds it to each test's name, so it must not change from run to run).
void PrintTo(const KeyCase& c, std::ostream* out) {
    switch (c.kind) {
        case KeyDownKind::Keystroke:
            *out << "keystroke " << int{c.ch} << " " << int{c.scan};
            break;
        case KeyDownKind::Ignore:
            *out << "no keystroke";
            break;
        case KeyDownKind::ToggleFullScreen:
            *out << "full screen";
            break;
        case KeyDownKind::ToggleWholeScale:
            *out << "whole-number scales";
            break;
        case KeyDownKind::AltDigit:
            *out << "Alt digit " << int{c.ch};
            break;
    }
    if (c.dropText) *out << ", text dropped";
}

const KeyCase kKeyCases[] = {
    {"Up", SDLK_UP, KMOD_NONE, kStroke, 0, 72, false},
    {"Left", SDLK_LEFT, KMOD_NONE, kStroke, 0, 75, false},
    {"Right", SDLK_RIGHT, KMOD_NONE, kStroke, 0, 77, false},
    {"Down", SDLK_DOWN, KMOD_NONE, kStroke, 0, 80, false},
    {"ShiftDown", SDLK_DOWN, KMOD_LSHIFT, kStroke, 0, 80, false},
    {"Home", SDLK_HOME, KMOD_NONE, kStroke, 0, 71, false},
    {"End", SDLK_END, KMOD_NONE, kStroke, 0, 79, false},
    {"PgUp", SDLK_PAGEUP, KMOD_NONE, kStroke, 0, 73, false},
    {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, kStroke, 0, 81, false},
    {"Ins", SDLK_INSERT, KMOD_NONE, kStroke, 0, 82, false},
    {"Del", SDLK_DELETE, KMOD_NONE, kStroke, 0, 83, false},
    {"F1", SDLK_F1, KMOD_NONE, kStroke, 0, 59, false},
    {"F5", SDLK_F5, KMOD_NONE, kStroke, 0, 63, false},
    {"F10", SDLK_F10, KMOD_NONE, kStroke, 0, 68, false},
    {"Enter", SDLK_RETURN, KMOD_NONE, kStroke, 13, 28, false},
    {"KeypadEnter", SDLK_KP_ENTER, KMOD_NUM, kStroke, 13, 28, false},
    {"Esc", SDLK_ESCAPE, KMOD_NONE, kStroke, 27, 1, false},
    {"Backspace", SDLK_BACKSPACE, KMOD_NONE, kStroke, 8, 14, false},
    {"Tab", SDLK_TAB, KMOD_NONE, kStroke, 9, 15, false},
    {"KeypadUpNumLockOff", SDLK_KP_8, KMOD_NONE, kStroke, 0, 72, true},
    {"KeypadDelNumLockOff", SDLK_KP_PERIOD, KMOD_NONE, kStroke, 0, 83, true},
    {"KeypadDigitNumLockOn", SDLK_KP_8, KMOD_NUM, kStroke, '8', 0, true},
    {"CtrlA", SDLK_a, KMOD_LCTRL, kStroke, 1, 30, true},
    {"CtrlZ", SDLK_z, KMOD_RCTRL, kStroke, 26, 44, true},
    {"AltN", SDLK_n, KMOD_LALT, kStroke, 0, 49, true},
    {"CtrlAltN", SDLK_n, KMOD_LALT | KMOD_LCTRL, kStroke, 0, 49, true},
    {"AltDigit", SDLK_5, KMOD_RALT, kStroke, 0, 124, true},
    {"CtrlLeftBracketIsEsc", SDLK_LEFTBRACKET, KMOD_LCTRL, kStroke, 27, 26, true},
    {"CtrlSpaceDropsItsText", SDLK_SPACE, KMOD_LCTRL, kStroke, 32, 57, true},
    {"AltSpaceDropsItsText", SDLK_SPACE, KMOD_LALT, kStroke, 32, 57, true},
    {"SpaceIsTyped", SDLK_SPACE, KMOD_NONE, kIgnore, 0, 0, false},
    {"CtrlPrtSc", SDLK_PRINTSCREEN, KMOD_LCTRL, kStroke, 0, 114, true},
    {"PrtScGivesNothing", SDLK_PRINTSCREEN, KMOD_NONE, kIgnore, 0, 0, true},
    {"LeftBracketIsText", SDLK_LEFTBRACKET, KMOD_NONE, kIgnore, 0, 0, false},
    {"CtrlEnterIsLineFeed", SDLK_RETURN, KMOD_LCTRL, kStroke, 10, 28, true},
    {"CtrlKeypadEnter", SDLK_KP_ENTER, KMOD_RCTRL | KMOD_NUM, kStroke, 10, 28, true},
    {"AltEnterGivesNothing", SDLK_RETURN, KMOD_LALT, kIgnore, 0, 0, true},
    {"AltKeypadEnterGivesNothing", SDLK_KP_ENTER, KMOD_RALT, kIgnore, 0, 0, true},
    {"CtrlAltEnterGivesNothing", SDLK_RETURN, KMOD_LCTRL | KMOD_LALT, kIgnore, 0, 0, true},
    {"CtrlUpGivesNothing", SDLK_UP, KMOD_LCTRL, kIgnore, 0, 0, true},
    {"CtrlLeft", SDLK_LEFT, KMOD_LCTRL, kStroke, 0, 115, true},
    {"CtrlRight", SDLK_RIGHT, KMOD_RCTRL, kStroke, 0, 116, true},
    {"CtrlDownGivesNothing", SDLK_DOWN, KMOD_LCTRL, kIgnore, 0, 0, true},
    {"ShiftCtrlLeft", SDLK_LEFT, KMOD_LSHIFT | KMOD_LCTRL, kStroke, 0, 115, true},
    {"CtrlKeypadUpNumLockOff", SDLK_KP_8, KMOD_LCTRL, kIgnore, 0, 0, true},
    {"CtrlKeypadLeftNumLockOff", SDLK_KP_4, KMOD_LCTRL, kStroke, 0, 115, true},
    {"CtrlKeypadRightNumLockOff", SDLK_KP_6, KMOD_LCTRL, kStroke, 0, 116, true},
    {"CtrlKeypadDownNumLockOff", SDLK_KP_2, KMOD_LCTRL, kIgnore, 0, 0, true},
    {"CtrlKeypadDigitNumLockOn", SDLK_KP_4, KMOD_LCTRL | KMOD_NUM, kStroke, 0, 115, true},
    {"PlainLetterIsText", SDLK_h, KMOD_NONE, kIgnore, 0, 0, false},
    {"ShiftLetterIsText", SDLK_p, KMOD_LSHIFT, kIgnore, 0, 0, false},
    {"DigitIsText", SDLK_7, KMOD_NONE, kIgnore, 0, 0, false},
    {"F11IsTheWindows", SDLK_F11, KMOD_NONE, KeyDownKind::ToggleFullScreen, 0, 0, false},
    {"F12IsTheWindows", SDLK_F12, KMOD_NONE, KeyDownKind::ToggleWholeScale, 0, 0, false},
    {"ShiftF12IsTheWindows", SDLK_F12, KMOD_LSHIFT, KeyDownKind::ToggleWholeScale, 0, 0, false},
    {"ShiftKeyAlone", SDLK_LSHIFT, KMOD_LSHIFT, kIgnore, 0, 0, false},
};

class KeyDownMap : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDownMap, GivesThePcKeystroke) {
    const KeyCase& c = GetParam();
    const KeyDownResult r = MapKeyDown(c.sym, c.mod);
    EXPECT_EQ(r.kind, c.kind);
    if (c.kind == kStroke) {
        EXPECT_EQ(r.key.ch, c.ch);
        EXPECT_EQ(r.key.scan, c.scan);
    }
    EXPECT_EQ(r.dropText, c.dropText);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDownMap, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Alt with every letter gives 0 and the letter key's PC scan code (QWERTY rows).
TEST(KeyDownMapLetters, AltLetterGivesTheLetterKeysScanCode) {
    const std::string order = "qwertyuiopasdfghjklzxcvbnm";
    const std::vector<int> scans = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                    33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
    for (size_t i = 0; i < order.size(); ++i) {
        const KeyDownResult alt = MapKeyDown(SDLK_a + (order[i] - 'a'), KMOD_LALT);
        EXPECT_EQ(alt.key.ch, 0) << order[i];
        EXPECT_EQ(alt.key.scan, scans[i]) << order[i];
        const KeyDownResult ctrl = MapKeyDown(SDLK_a + (order[i] - 'a'), KMOD_LCTRL);
        EXPECT_EQ(ctrl.key.ch, order[i] - 'a' + 1) << order[i];
    }
}

struct TextCase {
    const char* name;
    const char* utf8;
    std::vector<int> codes;
};

const TextCase kTextCases[] = {
    {"Ascii", "Hp7 ~", {'H', 'p', '7', ' ', '~'}},
    {"LatinToCodePage", "\xC3\xA9\xC3\x9C\xC2\xA3\xC2\xBD", {130, 154, 156, 171}},
    {"GreekAndBoxDrawing", "\xCE\xB1\xE2\x94\x80\xE2\x96\x88", {224, 196, 219}},
    {"NoGlyphDropped",
     "a\xE2\x82\xAC"
     "b",
     {'a', 'b'}},
    {"ControlAndDeleteDropped",
     "\x01\x7F"
     "c",
     {'c'}},
    {"MalformedDropped",
     "\xC3"
     "d\xFF"
     "e",
     {'d', 'e'}},
    {"TruncatedAtEnd", "f\xE2\x94", {'f'}},
    {"Empty", "", {}},
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << (c.codes.empty() ? "no codes" : "codes");
    for (int code : c.codes)
        *out << " " << code;
}

class TextMap : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextMap, TypesTheCodePageCharacters) {
    const TextCase& c = GetParam();
    std::vector<int> got;
    for (const MappedKey& key : MapText(c.utf8)) {
        EXPECT_NE(key.ch, 0);
        got.push_back(key.ch);
    }
    EXPECT_EQ(got, c.codes);
}

INSTANTIATE_TEST_SUITE_P(Text, TextMap, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
