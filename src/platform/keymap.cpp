// The PC keyboard's rules shared by the backends' key maps: the codes of the
// keys without a character (and those Ctrl and Alt change), Ctrl and Alt with
// letters and [, and typed text translated to the code page of the game's
// bitmap font.
#include "platform/keymap.h"

#include <array>
#include <utility>

namespace {

// A key's keystrokes alone and with Shift, Ctrl and Alt; {0, 0} where the
// BIOS key read drops it.
struct PcKeyRow {
    PcKey key;
    MappedKey plain, shift, ctrl, alt;
};

constexpr MappedKey kDropped{0, 0};

constexpr std::array<PcKeyRow, 25> kPcKeys{{
    {PcKey::Up, {0, 72}, {0, 72}, kDropped, kDropped},
    {PcKey::Left, {0, 75}, {0, 75}, {0, 115}, kDropped},
    {PcKey::Right, {0, 77}, {0, 77}, {0, 116}, kDropped},
    {PcKey::Down, {0, 80}, {0, 80}, kDropped, kDropped},
    {PcKey::Home, {0, 71}, {0, 71}, {0, 119}, kDropped},
    {PcKey::End, {0, 79}, {0, 79}, {0, 117}, kDropped},
    {PcKey::PageUp, {0, 73}, {0, 73}, {0, 132}, kDropped},
    {PcKey::PageDown, {0, 81}, {0, 81}, {0, 118}, kDropped},
    {PcKey::Insert, {0, 82}, {0, 82}, kDropped, kDropped},
    {PcKey::Delete, {0, 83}, {0, 83}, kDropped, kDropped},
    {PcKey::F1, {0, 59}, {0, 84}, {0, 94}, {0, 104}},
    {PcKey::F2, {0, 60}, {0, 85}, {0, 95}, {0, 105}},
    {PcKey::F3, {0, 61}, {0, 86}, {0, 96}, {0, 106}},
    {PcKey::F4, {0, 62}, {0, 87}, {0, 97}, {0, 107}},
    {PcKey::F5, {0, 63}, {0, 88}, {0, 98}, {0, 108}},
    {PcKey::F6, {0, 64}, {0, 89}, {0, 99}, {0, 109}},
    {PcKey::F7, {0, 65}, {0, 90}, {0, 100}, {0, 110}},
    {PcKey::F8, {0, 66}, {0, 91}, {0, 101}, {0, 111}},
    {PcKey::F9, {0, 67}, {0, 92}, {0, 102}, {0, 112}},
    {PcKey::F10, {0, 68}, {0, 93}, {0, 103}, {0, 113}},
    {PcKey::Enter, {13, 28}, {13, 28}, {10, 28}, kDropped},
    {PcKey::Esc, {27, 1}, {27, 1}, {27, 1}, kDropped},
    {PcKey::Backspace, {8, 14}, {8, 14}, {127, 14}, kDropped},
    {PcKey::Tab, {9, 15}, {0, 15}, kDropped, kDropped},
    {PcKey::PrintScreen, kDropped, kDropped, {0, 114}, kDropped},
}};

// The cursor keys printed on the keypad's 0 to 9 and period keys; keypad 5
// has none (Up stands in and is never used for it).
constexpr std::array<PcKey, 11> kKeypadCursor{
    PcKey::Insert, PcKey::End,  PcKey::Down, PcKey::PageDown, PcKey::Left,   PcKey::Up,
    PcKey::Right,  PcKey::Home, PcKey::Up,   PcKey::PageUp,   PcKey::Delete,
};
constexpr int kKeypadFive = 5;
constexpr int kKeypadPeriod = 10;

// Ctrl and Alt with the main block's keys other than letters: the unshifted
// character and the keystroke.
constexpr std::array<std::pair<char, MappedKey>, 7> kCtrlCharacters{{
    {' ', {32, 57}},
    {'[', {27, 26}},
    {'\\', {28, 43}},
    {']', {29, 27}},
    {'2', {0, 3}},
    {'6', {30, 7}},
    {'-', {31, 12}},
}};
constexpr std::array<std::pair<char, MappedKey>, 13> kAltCharacters{{
    {' ', {32, 57}},
    {'1', {0, 120}},
    {'2', {0, 121}},
    {'3', {0, 122}},
    {'4', {0, 123}},
    {'5', {0, 124}},
    {'6', {0, 125}},
    {'7', {0, 126}},
    {'8', {0, 127}},
    {'9', {0, 128}},
    {'0', {0, 129}},
    {'-', {0, 130}},
    {'=', {0, 131}},
}};

// PC scan codes of the letter keys A to Z.
constexpr std::array<uint8_t, 26> kLetterScan{30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The keystroke paired with `c` in `table`, if any.
template <size_t N>
std::optional<MappedKey> Find(const std::array<std::pair<char, MappedKey>, N>& table, char c) {
    for (const auto& [character, stroke] : table) {
        if (character == c) return stroke;
    }
    return std::nullopt;
}

// Unicode code points of the code page 437 bytes 128 to 255.
constexpr std::array<uint16_t, 128> kCp437High{
    0xc7,   0xfc,   0xe9,   0xe2,   0xe4,   0xe0,   0xe5,   0xe7,   0xea,   0xeb,   0xe8,   0xef,
    0xee,   0xec,   0xc4,   0xc5,   0xc9,   0xe6,   0xc6,   0xf4,   0xf6,   0xf2,   0xfb,   0xf9,
    0xff,   0xd6,   0xdc,   0xa2,   0xa3,   0xa5,   0x20a7, 0x192,  0xe1,   0xed,   0xf3,   0xfa,
    0xf1,   0xd1,   0xaa,   0xba,   0xbf,   0x2310, 0xac,   0xbd,   0xbc,   0xa1,   0xab,   0xbb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255d, 0x255c, 0x255b, 0x2510, 0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,
    0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x3b1,  0xdf,   0x393,  0x3c0,  0x3a3,  0x3c3,  0xb5,   0x3c4,  0x3a6,  0x398,  0x3a9,  0x3b4,
    0x221e, 0x3c6,  0x3b5,  0x2229, 0x2261, 0xb1,   0x2265, 0x2264, 0x2320, 0x2321, 0xf7,   0x2248,
    0xb0,   0x2219, 0xb7,   0x221a, 0x207f, 0xb2,   0x25a0, 0xa0,
};

// The code page byte for a code point beyond ASCII, or 0 when the font lacks it.
uint8_t Cp437Byte(uint32_t codePoint) {
    for (size_t i = 0; i < kCp437High.size(); ++i) {
        if (kCp437High[i] == codePoint) return static_cast<uint8_t>(128 + i);
    }
    return 0;
}

// Decodes one UTF-8 sequence at `pos`, advancing it; 0xFFFFFFFF when malformed.
uint32_t NextCodePoint(std::string_view text, size_t& pos) {
    constexpr uint32_t kBad = 0xFFFFFFFF;
    const auto lead = static_cast<uint8_t>(text[pos++]);
    int extra = 0;
    uint32_t cp = 0;
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return kBad;
    }
    for (int i = 0; i < extra; ++i) {
        if (pos >= text.size()) return kBad;
        const auto next = static_cast<uint8_t>(text[pos]);
        if ((next & 0xC0) != 0x80) return kBad;
        cp = (cp << 6) | (next & 0x3F);
        ++pos;
    }
    return cp;
}

}  // namespace

std::optional<MappedKey> PcKeystroke(PcKey key, KeyModifiers held) {
    for (const PcKeyRow& row : kPcKeys) {
        if (row.key != key) continue;
        MappedKey stroke = row.plain;
        if (held.alt) {
            stroke = row.alt;
        } else if (held.ctrl) {
            stroke = row.ctrl;
        } else if (held.shift) {
            stroke = row.shift;
        }
        if (stroke.ch == 0 && stroke.scan == 0) return std::nullopt;
        return stroke;
    }
    return std::nullopt;
}

std::optional<MappedKey> KeypadKeystroke(int key, bool numLock, KeyModifiers held) {
    if (key < 0 || key > kKeypadPeriod || held.alt) return std::nullopt;
    if (!held.ctrl && numLock != held.shift) {
        return MappedKey{static_cast<uint8_t>(key == kKeypadPeriod ? '.' : '0' + key), 0};
    }
    if (key == kKeypadFive) return std::nullopt;
    return PcKeystroke(kKeypadCursor[static_cast<size_t>(key)], {false, held.ctrl, false});
}

void AltDigitTyped(AltNumber& number, int digit) {
    number.value = (number.value * 10 + digit) % 256;
    number.typed = true;
}

std::optional<MappedKey> AltReleased(AltNumber& number) {
    const AltNumber typed = number;
    number = AltNumber{};
    if (!typed.typed || typed.value == 0) return std::nullopt;
    return MappedKey{static_cast<uint8_t>(typed.value), 0};
}

MappedKey ModifiedLetter(int letter, bool alt) {
    if (alt) return {0, kLetterScan[letter]};
    return {static_cast<uint8_t>(letter + 1), kLetterScan[letter]};
}

std::optional<MappedKey> ModifiedCharacterKey(char c, bool alt) {
    if (c >= 'a' && c <= 'z') return ModifiedLetter(c - 'a', alt);
    if (c >= 'A' && c <= 'Z') return ModifiedLetter(c - 'A', alt);
    if (alt) return Find(kAltCharacters, c);
    return Find(kCtrlCharacters, c);
}

std::vector<MappedKey> MapText(std::string_view utf8) {
    std::vector<MappedKey> keys;
    size_t pos = 0;
    while (pos < utf8.size()) {
        const uint32_t cp = NextCodePoint(utf8, pos);
        if (cp >= 32 && cp < 127) {
            keys.push_back({static_cast<uint8_t>(cp), 0});
        } else if (cp >= 128) {
            const uint8_t byte = Cp437Byte(cp);
            if (byte != 0) keys.push_back({byte, 0});
        }
    }
    return keys;
}
