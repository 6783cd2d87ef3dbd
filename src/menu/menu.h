// The vertical text menu of the main menu and the settings screen: six
// length-prefixed items drawn in stroke fonts, a highlight moved with Up and
// Down, a choice made with Enter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// One entry: a length byte and ten character bytes, like a string of at most
// ten characters. A longer text is cut to ten.
struct MenuItem {
    uint8_t Length;
    std::array<char, 10> Chars;

    std::string_view Text() const { return {Chars.data(), Length}; }
};

// Exactly six entries (66 bytes); the unused ones are empty.
using MenuItems = std::array<MenuItem, 6>;
static_assert(sizeof(MenuItems) == 66);

// An entry holding the first ten characters of `text`.
constexpr MenuItem MakeMenuItem(std::string_view text) {
    MenuItem item{};
    item.Length = static_cast<uint8_t>(text.size() < 10 ? text.size() : 10);
    for (std::size_t i = 0; i < item.Length; ++i)
        item.Chars[i] = text[i];
    return item;
}

// What RunMenu returns when the player leaves with Esc: no item's index.
constexpr uint8_t kMenuEscaped = 255;

// Draws all six items in GOTHIC_FONT at `size`, colour 2, item i's text origin
// at (x + 10, y + i * size * 10) in viewport pixels; x + 10 is taken in 8
// bits, the vertical offset in 16. Leaves that font and colour current. Called
// by RunMenu.
void DrawMenuItems(MenuItems items, uint8_t x, uint8_t y, uint8_t size);

// Draws the menu over the screen at origin (x, y) (viewport pixels) at text
// size `size`, highlights item 0 in SANS_SERIF_FONT red, and moves the
// highlight with the codes 72 (Up) and 80 (Down), wrapping between 0 and
// `last`. Enter erases the chosen item and returns its index (SANS_SERIF_FONT
// at `size` and colour 0 left current); Esc returns kMenuEscaped at once with
// the highlight left on the screen. Called by MainLoop and RunSettings.
uint8_t RunMenu(const MenuItems& items, uint16_t x, uint16_t y, uint16_t size, uint8_t last);
