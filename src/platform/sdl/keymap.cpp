// The window's key map: SDL key symbols of the keys without a character (the
// main block's and the keypad's with Num Lock off) to the PC keys, and Ctrl
// and Alt with letters and [; the PC's rules come from platform/keymap.
#include "platform/sdl/keymap.h"

#include <array>
#include <utility>

namespace {

// Keys without a printable character: key symbol and PC key.
constexpr std::array<std::pair<SDL_Keycode, PcKey>, 26> kSymKeys{{
    {SDLK_UP, PcKey::Up},
    {SDLK_LEFT, PcKey::Left},
    {SDLK_RIGHT, PcKey::Right},
    {SDLK_DOWN, PcKey::Down},
    {SDLK_HOME, PcKey::Home},
    {SDLK_END, PcKey::End},
    {SDLK_PAGEUP, PcKey::PageUp},
    {SDLK_PAGEDOWN, PcKey::PageDown},
    {SDLK_INSERT, PcKey::Insert},
    {SDLK_DELETE, PcKey::Delete},
    {SDLK_F1, PcKey::F1},
    {SDLK_F2, PcKey::F2},
    {SDLK_F3, PcKey::F3},
    {SDLK_F4, PcKey::F4},
    {SDLK_F5, PcKey::F5},
    {SDLK_F6, PcKey::F6},
    {SDLK_F7, PcKey::F7},
    {SDLK_F8, PcKey::F8},
    {SDLK_F9, PcKey::F9},
    {SDLK_F10, PcKey::F10},
    {SDLK_F12, PcKey::F12},
    {SDLK_RETURN, PcKey::Enter},
    {SDLK_KP_ENTER, PcKey::Enter},
    {SDLK_ESCAPE, PcKey::Esc},
    {SDLK_BACKSPACE, PcKey::Backspace},
    {SDLK_TAB, PcKey::Tab},
}};

// The keypad's keys with Num Lock off (with it on they type digits).
constexpr std::array<std::pair<SDL_Keycode, PcKey>, 10> kKeypadKeys{{
    {SDLK_KP_8, PcKey::Up},
    {SDLK_KP_4, PcKey::Left},
    {SDLK_KP_6, PcKey::Right},
    {SDLK_KP_2, PcKey::Down},
    {SDLK_KP_7, PcKey::Home},
    {SDLK_KP_1, PcKey::End},
    {SDLK_KP_9, PcKey::PageUp},
    {SDLK_KP_3, PcKey::PageDown},
    {SDLK_KP_0, PcKey::Insert},
    {SDLK_KP_PERIOD, PcKey::Delete},
}};

}  // namespace

KeyDownResult MapKeyDown(SDL_Keycode sym, uint16_t mod) {
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool alt = (mod & KMOD_ALT) != 0;
    if (sym == SDLK_F11) return {KeyDownKind::ToggleFullScreen, {0, 0}, false};
    if (sym == SDLK_F12) return {KeyDownKind::ToggleWholeScale, {0, 0}, false};
    auto pcKey = [&](PcKey key) -> KeyDownResult {
        const std::optional<MappedKey> stroke = PcKeystroke(key, ctrl, alt);
        if (!stroke) return {KeyDownKind::Ignore, {0, 0}, true};
        return {KeyDownKind::Keystroke, *stroke, ctrl || alt};
    };
    for (const auto& [keySym, key] : kSymKeys) {
        if (keySym == sym) return pcKey(key);
    }
    if ((mod & KMOD_NUM) == 0) {
        for (const auto& [keySym, key] : kKeypadKeys) {
            if (keySym == sym) return pcKey(key);
        }
    }
    // A printable key's symbol is its unshifted character.
    if ((alt || ctrl) && sym > 0 && sym < 128) {
        const std::optional<MappedKey> stroke = ModifiedCharacterKey(static_cast<char>(sym), alt);
        if (stroke) return {KeyDownKind::Keystroke, *stroke, true};
    }
    // Alt or Ctrl with any other printable key has no PC code here; drop its text.
    return {KeyDownKind::Ignore, {0, 0}, alt || ctrl};
}
