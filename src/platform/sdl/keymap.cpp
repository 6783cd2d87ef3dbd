// The window's key map: SDL key symbols of the keys without a character and
// of the keypad to the PC keys, and Ctrl and Alt with the main block's
// character keys; the PC's rules come from platform/keymap.
#include "platform/sdl/keymap.h"

#include <array>
#include <utility>

namespace {

// Keys without a printable character: key symbol and PC key.
constexpr std::array<std::pair<SDL_Keycode, PcKey>, 26> kSymKeys{{
    {SDLK_UP, PcKey::Up},         {SDLK_LEFT, PcKey::Left},
    {SDLK_RIGHT, PcKey::Right},   {SDLK_DOWN, PcKey::Down},
    {SDLK_HOME, PcKey::Home},     {SDLK_END, PcKey::End},
    {SDLK_PAGEUP, PcKey::PageUp}, {SDLK_PAGEDOWN, PcKey::PageDown},
    {SDLK_INSERT, PcKey::Insert}, {SDLK_DELETE, PcKey::Delete},
    {SDLK_F1, PcKey::F1},         {SDLK_F2, PcKey::F2},
    {SDLK_F3, PcKey::F3},         {SDLK_F4, PcKey::F4},
    {SDLK_F5, PcKey::F5},         {SDLK_F6, PcKey::F6},
    {SDLK_F7, PcKey::F7},         {SDLK_F8, PcKey::F8},
    {SDLK_F9, PcKey::F9},         {SDLK_F10, PcKey::F10},
    {SDLK_RETURN, PcKey::Enter},  {SDLK_KP_ENTER, PcKey::Enter},
    {SDLK_ESCAPE, PcKey::Esc},    {SDLK_BACKSPACE, PcKey::Backspace},
    {SDLK_TAB, PcKey::Tab},       {SDLK_PRINTSCREEN, PcKey::PrintScreen},
}};

// The keypad's digit keys 0 to 9 and its period key (10).
constexpr std::array<SDL_Keycode, 11> kKeypadKeys{
    SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,      SDLK_KP_5,
    SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9, SDLK_KP_PERIOD,
};

constexpr KeyDownResult kIgnoreDropText{KeyDownKind::Ignore, {0, 0}, true};

// A keypad key: the keypad decides its keystroke whatever text the window
// system types for it, so that text is always dropped.
KeyDownResult MapKeypad(int key, uint16_t mod, KeyModifiers held) {
    if (held.alt) {
        if (key > 9) return kIgnoreDropText;
        return {KeyDownKind::AltDigit, {static_cast<uint8_t>(key), 0}, true};
    }
    const std::optional<MappedKey> stroke = KeypadKeystroke(key, (mod & KMOD_NUM) != 0, held);
    if (!stroke) return kIgnoreDropText;
    return {KeyDownKind::Keystroke, *stroke, true};
}

}  // namespace

KeyDownResult MapKeyDown(SDL_Keycode sym, uint16_t mod) {
    const KeyModifiers held{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
    const bool modified = held.ctrl || held.alt;
    if (sym == SDLK_F11) return {KeyDownKind::ToggleFullScreen, {0, 0}, false};
    if (sym == SDLK_F12) return {KeyDownKind::ToggleWholeScale, {0, 0}, false};
    for (const auto& [keySym, key] : kSymKeys) {
        if (keySym != sym) continue;
        const std::optional<MappedKey> stroke = PcKeystroke(key, held);
        if (!stroke) return kIgnoreDropText;
        return {KeyDownKind::Keystroke, *stroke, modified};
    }
    for (size_t i = 0; i < kKeypadKeys.size(); ++i) {
        if (kKeypadKeys[i] == sym) return MapKeypad(static_cast<int>(i), mod, held);
    }
    // A printable key's symbol is its unshifted character.
    if (modified && sym > 0 && sym < 128) {
        const std::optional<MappedKey> stroke =
            ModifiedCharacterKey(static_cast<char>(sym), held.alt);
        if (stroke) return {KeyDownKind::Keystroke, *stroke, true};
    }
    // Alt or Ctrl with any other printable key has no PC code here; drop its text.
    return {KeyDownKind::Ignore, {0, 0}, modified};
}

bool IsAltRelease(SDL_Keycode sym) {
    return sym == SDLK_LALT || sym == SDLK_RALT;
}
