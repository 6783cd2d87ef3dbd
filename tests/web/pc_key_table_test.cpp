// The PC key table: each row a key press (or a few, for Alt and keypad digits)
// and the key codes the game must read for it, the same from the window's key
// map and from the page's. Needs no display and no browser.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/keymap.h"
#include "platform/sdl/keymap.h"
#include "platform/web/dom_keys.h"

namespace {

// One key going down (or up) as the window and as the page report it.
struct Step {
    SDL_Keycode sym;
    uint16_t mod;
    const char* key;
    const char* code;
    unsigned modifiers;
    bool up;
};

Step Press(SDL_Keycode sym, uint16_t mod, const char* key, const char* code, unsigned modifiers) {
    return {sym, mod, key, code, modifiers, false};
}

Step Release(SDL_Keycode sym, const char* key, const char* code) {
    return {sym, KMOD_NONE, key, code, 0, true};
}

const Step kAltDown = Press(SDLK_LALT, KMOD_LALT, "Alt", "AltLeft", kDomAlt);
const Step kAltUp = Release(SDLK_LALT, "Alt", "AltLeft");

// Keypad digit `d` with Alt held and Num Lock on.
Step AltKeypad(int d) {
    static const char* const kValues[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const kCodes[] = {"Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4",
                                         "Numpad5", "Numpad6", "Numpad7", "Numpad8", "Numpad9"};
    const SDL_Keycode sym = d == 0 ? SDLK_KP_0 : SDLK_KP_1 + (d - 1);
    return Press(sym, KMOD_LALT | KMOD_NUM, kValues[d], kCodes[d], kDomAlt);
}

struct Row {
    const char* name;
    std::vector<Step> steps;
    // The keystrokes put in the queue: character code and scan code, pair by pair.
    std::vector<int> codes;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << "codes";
    for (const int code : row.codes)
        *out << " " << code;
}

void Give(std::vector<int>& codes, const MappedKey& key) {
    codes.push_back(key.ch);
    codes.push_back(key.scan);
}

// What the window's event loop puts in the queue for the row's steps.
std::vector<int> WindowCodes(const Row& row) {
    AltNumber number;
    std::vector<int> codes;
    for (const Step& step : row.steps) {
        if (step.up) {
            if (!IsAltRelease(step.sym)) continue;
            if (const std::optional<MappedKey> typed = AltReleased(number)) Give(codes, *typed);
            continue;
        }
        const KeyDownResult result = MapKeyDown(step.sym, step.mod);
        if (result.kind == KeyDownKind::AltDigit) AltDigitTyped(number, result.key.ch);
        if (result.kind == KeyDownKind::Keystroke) Give(codes, result.key);
    }
    return codes;
}

// What the page's listeners put in the queue for the row's steps.
std::vector<int> PageCodes(const Row& row) {
    AltNumber number;
    std::vector<int> codes;
    for (const Step& step : row.steps) {
        if (step.up) {
            if (!IsDomAltRelease(step.key)) continue;
            if (const std::optional<MappedKey> typed = AltReleased(number)) Give(codes, *typed);
            continue;
        }
        const DomKeyResult result = MapDomKey(step.key, step.code, step.modifiers);
        if (result.altDigit >= 0) AltDigitTyped(number, result.altDigit);
        if (result.pushed) Give(codes, result.key);
    }
    return codes;
}

const Row kRows[] = {
    // Shift, Ctrl and Alt with the function keys.
    {"ShiftF1", {Press(SDLK_F1, KMOD_LSHIFT, "F1", "F1", kDomShift)}, {0, 84}},
    {"ShiftF10", {Press(SDLK_F10, KMOD_RSHIFT, "F10", "F10", kDomShift)}, {0, 93}},
    {"CtrlF1", {Press(SDLK_F1, KMOD_LCTRL, "F1", "F1", kDomCtrl)}, {0, 94}},
    {"CtrlF10", {Press(SDLK_F10, KMOD_RCTRL, "F10", "F10", kDomCtrl)}, {0, 103}},
    {"AltF1", {Press(SDLK_F1, KMOD_LALT, "F1", "F1", kDomAlt)}, {0, 104}},
    {"AltF9", {Press(SDLK_F9, KMOD_LALT, "F9", "F9", kDomAlt)}, {0, 112}},
    {"AltF10", {Press(SDLK_F10, KMOD_LALT, "F10", "F10", kDomAlt)}, {0, 113}},
    {"CtrlAltF5IsAltF5",
     {Press(SDLK_F5, KMOD_LALT | KMOD_LCTRL, "F5", "F5", kDomAlt | kDomCtrl)},
     {0, 108}},
    {"ShiftCtrlF2IsCtrlF2",
     {Press(SDLK_F2, KMOD_LSHIFT | KMOD_LCTRL, "F2", "F2", kDomShift | kDomCtrl)},
     {0, 95}},
    // The enhanced keyboard's own keys and combinations: dropped.
    {"F11", {Press(SDLK_F11, KMOD_NONE, "F11", "F11", 0)}, {}},
    {"F12", {Press(SDLK_F12, KMOD_NONE, "F12", "F12", 0)}, {}},
    {"AltUp", {Press(SDLK_UP, KMOD_LALT, "ArrowUp", "ArrowUp", kDomAlt)}, {}},
    {"AltLeft", {Press(SDLK_LEFT, KMOD_LALT, "ArrowLeft", "ArrowLeft", kDomAlt)}, {}},
    {"AltRight", {Press(SDLK_RIGHT, KMOD_RALT, "ArrowRight", "ArrowRight", kDomAlt)}, {}},
    {"AltDown", {Press(SDLK_DOWN, KMOD_LALT, "ArrowDown", "ArrowDown", kDomAlt)}, {}},
    {"CtrlAltLeft",
     {Press(SDLK_LEFT, KMOD_LALT | KMOD_LCTRL, "ArrowLeft", "ArrowLeft", kDomAlt | kDomCtrl)},
     {}},
    {"CtrlAltUp",
     {Press(SDLK_UP, KMOD_LALT | KMOD_LCTRL, "ArrowUp", "ArrowUp", kDomAlt | kDomCtrl)},
     {}},
    {"AltEsc", {Press(SDLK_ESCAPE, KMOD_LALT, "Escape", "Escape", kDomAlt)}, {}},
    {"CtrlUp", {Press(SDLK_UP, KMOD_LCTRL, "ArrowUp", "ArrowUp", kDomCtrl)}, {}},
    {"CtrlDown", {Press(SDLK_DOWN, KMOD_LCTRL, "ArrowDown", "ArrowDown", kDomCtrl)}, {}},
    {"AltEnter", {Press(SDLK_RETURN, KMOD_LALT, "Enter", "Enter", kDomAlt)}, {}},
    {"AltBackspace", {Press(SDLK_BACKSPACE, KMOD_LALT, "Backspace", "Backspace", kDomAlt)}, {}},
    {"CtrlTab", {Press(SDLK_TAB, KMOD_LCTRL, "Tab", "Tab", kDomCtrl)}, {}},
    {"CtrlInsert", {Press(SDLK_INSERT, KMOD_LCTRL, "Insert", "Insert", kDomCtrl)}, {}},
    {"AltDelete", {Press(SDLK_DELETE, KMOD_LALT, "Delete", "Delete", kDomAlt)}, {}},
    // What Shift and Ctrl change besides.
    {"ShiftTab", {Press(SDLK_TAB, KMOD_LSHIFT, "Tab", "Tab", kDomShift)}, {0, 15}},
    {"CtrlBackspace",
     {Press(SDLK_BACKSPACE, KMOD_LCTRL, "Backspace", "Backspace", kDomCtrl)},
     {127, 14}},
    {"CtrlHome", {Press(SDLK_HOME, KMOD_LCTRL, "Home", "Home", kDomCtrl)}, {0, 119}},
    {"CtrlEnd", {Press(SDLK_END, KMOD_LCTRL, "End", "End", kDomCtrl)}, {0, 117}},
    {"CtrlPgUp", {Press(SDLK_PAGEUP, KMOD_LCTRL, "PageUp", "PageUp", kDomCtrl)}, {0, 132}},
    {"CtrlPgDn", {Press(SDLK_PAGEDOWN, KMOD_LCTRL, "PageDown", "PageDown", kDomCtrl)}, {0, 118}},
    {"CtrlLeft", {Press(SDLK_LEFT, KMOD_LCTRL, "ArrowLeft", "ArrowLeft", kDomCtrl)}, {0, 115}},
    {"ShiftUp", {Press(SDLK_UP, KMOD_LSHIFT, "ArrowUp", "ArrowUp", kDomShift)}, {0, 72}},
    {"CtrlEsc", {Press(SDLK_ESCAPE, KMOD_LCTRL, "Escape", "Escape", kDomCtrl)}, {27, 1}},
    // Ctrl and Alt with the main block's character keys.
    {"Alt1", {Press(SDLK_1, KMOD_LALT, "1", "Digit1", kDomAlt)}, {0, 120}},
    {"Alt0", {Press(SDLK_0, KMOD_LALT, "0", "Digit0", kDomAlt)}, {0, 129}},
    {"AltMinus", {Press(SDLK_MINUS, KMOD_LALT, "-", "Minus", kDomAlt)}, {0, 130}},
    {"AltEquals", {Press(SDLK_EQUALS, KMOD_LALT, "=", "Equal", kDomAlt)}, {0, 131}},
    {"Ctrl2", {Press(SDLK_2, KMOD_LCTRL, "2", "Digit2", kDomCtrl)}, {0, 3}},
    {"Ctrl6", {Press(SDLK_6, KMOD_LCTRL, "6", "Digit6", kDomCtrl)}, {30, 7}},
    {"CtrlMinus", {Press(SDLK_MINUS, KMOD_LCTRL, "-", "Minus", kDomCtrl)}, {31, 12}},
    {"CtrlBackslash", {Press(SDLK_BACKSLASH, KMOD_LCTRL, "\\", "Backslash", kDomCtrl)}, {28, 43}},
    {"CtrlRightBracket",
     {Press(SDLK_RIGHTBRACKET, KMOD_LCTRL, "]", "BracketRight", kDomCtrl)},
     {29, 27}},
    // The space bar with Ctrl or Alt keeps its space; Ctrl+PrtSc is a key
    // of its own, and PrtSc alone, with Shift or with Alt none.
    {"CtrlSpace", {Press(SDLK_SPACE, KMOD_LCTRL, " ", "Space", kDomCtrl)}, {32, 57}},
    {"AltSpace", {Press(SDLK_SPACE, KMOD_LALT, " ", "Space", kDomAlt)}, {32, 57}},
    {"CtrlAltSpace",
     {Press(SDLK_SPACE, KMOD_RALT | KMOD_RCTRL, " ", "Space", kDomAlt | kDomCtrl)},
     {32, 57}},
    {"ShiftCtrlSpace",
     {Press(SDLK_SPACE, KMOD_LSHIFT | KMOD_LCTRL, " ", "Space", kDomShift | kDomCtrl)},
     {32, 57}},
    {"CtrlPrtSc",
     {Press(SDLK_PRINTSCREEN, KMOD_LCTRL, "PrintScreen", "PrintScreen", kDomCtrl)},
     {0, 114}},
    {"ShiftCtrlPrtSc",
     {Press(SDLK_PRINTSCREEN, KMOD_LSHIFT | KMOD_RCTRL, "PrintScreen", "PrintScreen",
            kDomShift | kDomCtrl)},
     {0, 114}},
    {"PrtSc", {Press(SDLK_PRINTSCREEN, KMOD_NONE, "PrintScreen", "PrintScreen", 0)}, {}},
    {"ShiftPrtSc",
     {Press(SDLK_PRINTSCREEN, KMOD_LSHIFT, "PrintScreen", "PrintScreen", kDomShift)},
     {}},
    {"AltPrtSc", {Press(SDLK_PRINTSCREEN, KMOD_LALT, "PrintScreen", "PrintScreen", kDomAlt)}, {}},
    {"AltSemicolon", {Press(SDLK_SEMICOLON, KMOD_LALT, ";", "Semicolon", kDomAlt)}, {}},
    // The keypad: Num Lock chooses digits or cursor keys, and Shift turns it round.
    {"NumLockOnKeypad8", {Press(SDLK_KP_8, KMOD_NUM, "8", "Numpad8", 0)}, {'8', 0}},
    {"NumLockOffKeypad8", {Press(SDLK_KP_8, KMOD_NONE, "ArrowUp", "Numpad8", 0)}, {0, 72}},
    {"NumLockOnShiftKeypad8",
     {Press(SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, "ArrowUp", "Numpad8", kDomShift)},
     {0, 72}},
    {"NumLockOffShiftKeypad2",
     {Press(SDLK_KP_2, KMOD_LSHIFT, "2", "Numpad2", kDomShift)},
     {'2', 0}},
    {"NumLockOffShiftKeypadPeriod",
     {Press(SDLK_KP_PERIOD, KMOD_RSHIFT, ".", "NumpadDecimal", kDomShift)},
     {'.', 0}},
    {"NumLockOnShiftKeypadPeriod",
     {Press(SDLK_KP_PERIOD, KMOD_NUM | KMOD_LSHIFT, "Delete", "NumpadDecimal", kDomShift)},
     {0, 83}},
    {"NumLockOffKeypad5", {Press(SDLK_KP_5, KMOD_NONE, "Clear", "Numpad5", 0)}, {}},
    {"CtrlKeypad4NumLockOn",
     {Press(SDLK_KP_4, KMOD_LCTRL | KMOD_NUM, "4", "Numpad4", kDomCtrl)},
     {0, 115}},
    {"CtrlKeypad7NumLockOff",
     {Press(SDLK_KP_7, KMOD_LCTRL, "Home", "Numpad7", kDomCtrl)},
     {0, 119}},
    // Alt and keypad digits: the number, modulo 256, when Alt is released.
    {"AltKeypad55", {kAltDown, AltKeypad(5), AltKeypad(5), kAltUp}, {55, 0}},
    {"AltKeypad65ThenAgain",
     {kAltDown, AltKeypad(6), AltKeypad(5), kAltUp, kAltDown, AltKeypad(6), AltKeypad(6), kAltUp},
     {65, 0, 66, 0}},
    {"AltKeypad300IsModulo256",
     {kAltDown, AltKeypad(3), AltKeypad(0), AltKeypad(0), kAltUp},
     {44, 0}},
    {"AltKeypad0GivesNothing", {kAltDown, AltKeypad(0), kAltUp}, {}},
    {"AltKeypad256GivesNothing", {kAltDown, AltKeypad(2), AltKeypad(5), AltKeypad(6), kAltUp}, {}},
    {"AltKeypad130IsCodePage",
     {kAltDown, AltKeypad(1), AltKeypad(3), AltKeypad(0), kAltUp},
     {130, 0}},
    {"AltKeypadNumLockOff",
     {kAltDown, Press(SDLK_KP_9, KMOD_LALT, "PageUp", "Numpad9", kDomAlt),
      Press(SDLK_KP_7, KMOD_LALT, "Home", "Numpad7", kDomAlt), kAltUp},
     {97, 0}},
    {"AltAloneGivesNothing", {kAltDown, kAltUp}, {}},
    {"AltKeypadReleaseOfAnotherKeyWaits",
     {kAltDown, AltKeypad(5), Release(SDLK_KP_5, "5", "Numpad5"), AltKeypad(6), kAltUp},
     {56, 0}},
};

class PcKeyTable : public ::testing::TestWithParam<Row> {};

TEST_P(PcKeyTable, WindowGivesTheCodes) {
    EXPECT_EQ(WindowCodes(GetParam()), GetParam().codes);
}

TEST_P(PcKeyTable, PageGivesTheCodes) {
    EXPECT_EQ(PageCodes(GetParam()), GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(Presses, PcKeyTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
