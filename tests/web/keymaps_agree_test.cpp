// The window's and the page's key maps give the game the same keystrokes for
// the same key presses, so the page plays as the window does.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/sdl/keymap.h"
#include "platform/web/dom_keys.h"

namespace {

struct SamePress {
    const char* name;
    SDL_Keycode sym;
    uint16_t mod;
    const char* key;
    const char* code;
    unsigned modifiers;
};

void PrintTo(const SamePress& c, std::ostream* out) {
    *out << c.key << " (" << c.code << ")";
}

const SamePress kPresses[] = {
    {"Up", SDLK_UP, KMOD_NONE, "ArrowUp", "ArrowUp", 0},
    {"Down", SDLK_DOWN, KMOD_NONE, "ArrowDown", "ArrowDown", 0},
    {"Left", SDLK_LEFT, KMOD_NONE, "ArrowLeft", "ArrowLeft", 0},
    {"Right", SDLK_RIGHT, KMOD_NONE, "ArrowRight", "ArrowRight", 0},
    {"ShiftDown", SDLK_DOWN, KMOD_LSHIFT, "ArrowDown", "ArrowDown", 0},
    {"KeypadUpNumLockOff", SDLK_KP_8, KMOD_NONE, "ArrowUp", "Numpad8", 0},
    {"Home", SDLK_HOME, KMOD_NONE, "Home", "Home", 0},
    {"End", SDLK_END, KMOD_NONE, "End", "End", 0},
    {"PgUp", SDLK_PAGEUP, KMOD_NONE, "PageUp", "PageUp", 0},
    {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, "PageDown", "PageDown", 0},
    {"Ins", SDLK_INSERT, KMOD_NONE, "Insert", "Insert", 0},
    {"Del", SDLK_DELETE, KMOD_NONE, "Delete", "Delete", 0},
    {"F1", SDLK_F1, KMOD_NONE, "F1", "F1", 0},
    {"F10", SDLK_F10, KMOD_NONE, "F10", "F10", 0},
    {"F12", SDLK_F12, KMOD_NONE, "F12", "F12", 0},
    {"F11", SDLK_F11, KMOD_NONE, "F11", "F11", 0},
    {"Enter", SDLK_RETURN, KMOD_NONE, "Enter", "Enter", 0},
    {"KeypadEnter", SDLK_KP_ENTER, KMOD_NUM, "Enter", "NumpadEnter", 0},
    {"Esc", SDLK_ESCAPE, KMOD_NONE, "Escape", "Escape", 0},
    {"Backspace", SDLK_BACKSPACE, KMOD_NONE, "Backspace", "Backspace", 0},
    {"Tab", SDLK_TAB, KMOD_NONE, "Tab", "Tab", 0},
    {"CtrlEnter", SDLK_RETURN, KMOD_LCTRL, "Enter", "Enter", kDomCtrl},
    {"AltEnter", SDLK_RETURN, KMOD_LALT, "Enter", "Enter", kDomAlt},
    {"CtrlUp", SDLK_UP, KMOD_LCTRL, "ArrowUp", "ArrowUp", kDomCtrl},
    {"CtrlLeft", SDLK_LEFT, KMOD_RCTRL, "ArrowLeft", "ArrowLeft", kDomCtrl},
    {"CtrlRight", SDLK_RIGHT, KMOD_LCTRL, "ArrowRight", "ArrowRight", kDomCtrl},
    {"CtrlDown", SDLK_DOWN, KMOD_LCTRL, "ArrowDown", "ArrowDown", kDomCtrl},
    {"CtrlKeypadLeftNumLockOff", SDLK_KP_4, KMOD_LCTRL, "ArrowLeft", "Numpad4", kDomCtrl},
    {"CtrlHome", SDLK_HOME, KMOD_LCTRL, "Home", "Home", kDomCtrl},
    {"CtrlA", SDLK_a, KMOD_LCTRL, "a", "KeyA", kDomCtrl},
    {"CtrlZ", SDLK_z, KMOD_LCTRL, "z", "KeyZ", kDomCtrl},
    {"AltN", SDLK_n, KMOD_LALT, "n", "KeyN", kDomAlt},
    {"CtrlAltN", SDLK_n, KMOD_LCTRL | KMOD_LALT, "n", "KeyN", kDomCtrl | kDomAlt},
    {"CtrlLeftBracket", SDLK_LEFTBRACKET, KMOD_LCTRL, "[", "BracketLeft", kDomCtrl},
    {"AltLeftBracket", SDLK_LEFTBRACKET, KMOD_LALT, "[", "BracketLeft", kDomAlt},
    {"AltDigit", SDLK_5, KMOD_LALT, "5", "Digit5", kDomAlt},
    {"CtrlSpace", SDLK_SPACE, KMOD_LCTRL, " ", "Space", kDomCtrl},
    {"AltSpace", SDLK_SPACE, KMOD_LALT, " ", "Space", kDomAlt},
    {"CtrlPrtSc", SDLK_PRINTSCREEN, KMOD_RCTRL, "PrintScreen", "PrintScreen", kDomCtrl},
    {"PrtSc", SDLK_PRINTSCREEN, KMOD_NONE, "PrintScreen", "PrintScreen", 0},
    {"AltPrtSc", SDLK_PRINTSCREEN, KMOD_LALT, "PrintScreen", "PrintScreen", kDomAlt},
};

class SameKeystroke : public ::testing::TestWithParam<SamePress> {};

TEST_P(SameKeystroke, FromTheWindowAndThePage) {
    const SamePress& c = GetParam();
    const KeyDownResult window = MapKeyDown(c.sym, c.mod);
    const DomKeyResult page = MapDomKey(c.key, c.code, c.modifiers);
    ASSERT_EQ(window.kind == KeyDownKind::Keystroke, page.pushed);
    if (page.pushed) {
        EXPECT_EQ(window.key.ch, page.key.ch);
        EXPECT_EQ(window.key.scan, page.key.scan);
    }
}

INSTANTIATE_TEST_SUITE_P(Presses, SameKeystroke, ::testing::ValuesIn(kPresses),
                         [](const auto& info) { return std::string(info.param.name); });

// Typed characters: the window's text events and the page's key values.
TEST(SameTypedCharacter, FromTheWindowAndThePage) {
    for (const char* typed :
         {"p", "H", "9", " ", "~", "\xC3\xA9", "\xC2\xA3", "\xE2\x94\x80", "\xE2\x82\xAC"}) {
        const std::vector<MappedKey> window = MapText(typed);
        const DomKeyResult page = MapDomKey(typed, "", 0);
        ASSERT_EQ(window.size() == 1, page.pushed) << typed;
        if (page.pushed) {
            EXPECT_EQ(window[0].ch, page.key.ch) << typed;
            EXPECT_EQ(window[0].scan, page.key.scan) << typed;
        }
    }
}

}  // namespace
