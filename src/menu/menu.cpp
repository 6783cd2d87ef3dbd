// The menu widget: drawing the items, moving the highlight and erasing by
// drawing the same text again in the background colour.
#include "menu/menu.h"

#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace {

constexpr int kNormalColor = GREEN;
constexpr int kHighlightColor = RED;

struct Origin {
    uint16_t x;
    uint16_t y;
};

// Item `index`'s text origin as RunMenu computes it, all in 16 bits.
Origin ItemOrigin(uint16_t x, uint16_t y, uint16_t size, uint8_t index) {
    return {static_cast<uint16_t>(x + 10), static_cast<uint16_t>(y + index * size * 10)};
}

// Draws `item` at `at` in `color` in the text style that is current.
void DrawItemAt(const MenuItem& item, Origin at, int color) {
    moveto(at.x, at.y);
    setcolor(color);
    outtext(item.Text());
}

// Erases `item` by drawing it in colour 0 in the style it stands in, then
// draws it again in `font` and `color`.
void Restyle(const MenuItem& item, Origin at, int font, int color, uint16_t size) {
    DrawItemAt(item, at, BLACK);
    moveto(at.x, at.y);
    setcolor(color);
    settextstyle(font, HORIZ_DIR, size);
    outtext(item.Text());
}

// Green gothic to red sans-serif, and back.
void Highlight(const MenuItem& item, Origin at, uint16_t size) {
    Restyle(item, at, SANS_SERIF_FONT, kHighlightColor, size);
}
void Unhighlight(const MenuItem& item, Origin at, uint16_t size) {
    Restyle(item, at, GOTHIC_FONT, kNormalColor, size);
}

}  // namespace

void DrawMenuItems(MenuItems items, uint8_t x, uint8_t y, uint8_t size) {
    const uint8_t left = static_cast<uint8_t>(x + 10);
    setcolor(kNormalColor);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, size);
    for (uint8_t i = 0; i < items.size(); ++i) {
        moveto(left, static_cast<uint16_t>(y + i * size * 10));
        outtext(items[i].Text());
    }
}

uint8_t RunMenu(const MenuItems& items, uint16_t x, uint16_t y, uint16_t size, uint8_t last) {
    const MenuItems own = items;
    DrawMenuItems(own, static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                  static_cast<uint8_t>(size));

    uint8_t cur = 0;
    Highlight(own[cur], ItemOrigin(x, y, size, cur), size);

    // Each code on its own: the 0 of an extended key is ignored, its scan code
    // is read as the next key.
    uint8_t key;
    do {
        key = ReadKey();
        if (key == kKeyEsc) return kMenuEscaped;
        if (key != kKeyUp && key != kKeyDown) continue;
        Unhighlight(own[cur], ItemOrigin(x, y, size, cur), size);
        if (key == kKeyUp) {
            cur = cur == 0 ? last : static_cast<uint8_t>(cur - 1);
        } else {
            cur = cur == last ? 0 : static_cast<uint8_t>(cur + 1);
        }
        const Origin at = ItemOrigin(x, y, size, cur);
        Highlight(own[cur], at, size);
        moveto(at.x, at.y);
    } while (key != kKeyEnter);

    // The chosen item is erased before the caller's screen takes over.
    const Origin at = ItemOrigin(x, y, size, cur);
    moveto(at.x, at.y);
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, size);
    setcolor(BLACK);
    outtext(own[cur].Text());
    return cur;
}
