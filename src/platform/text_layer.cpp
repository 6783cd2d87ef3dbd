// The text layer behind text_layer.h: a list of the texts standing on the
// screen, added to by the text output and cut by bars and clears.
#include "platform/text_layer.h"

#include <algorithm>

namespace {

struct Layer {
    std::vector<ShownText> texts;
    uint32_t screen = 0;
    uint32_t serial = 0;
    uint64_t changes = 0;
};

Layer gLayer;

bool Overlaps(const ShownText& t, int x1, int y1, int x2, int y2) {
    return t.x1 <= x2 && x1 <= t.x2 && t.y1 <= y2 && y1 <= t.y2;
}

// Takes the texts for which `gone` holds off the layer.
template <typename Gone>
void Remove(Gone gone) {
    const auto end = std::remove_if(gLayer.texts.begin(), gLayer.texts.end(), gone);
    if (end == gLayer.texts.end()) return;
    gLayer.texts.erase(end, gLayer.texts.end());
    ++gLayer.changes;
}

}  // namespace

void TextLayerWrite(std::string_view text, int x, int y, int width, int height, int color, int font,
                    int size, int clipX1, int clipY1, int clipX2, int clipY2) {
    if (text.empty() || width <= 0 || height <= 0) return;
    const int x1 = std::max(x, clipX1);
    const int y1 = std::max(y, clipY1);
    const int x2 = std::min(x + width - 1, clipX2);
    const int y2 = std::min(y + height - 1, clipY2);
    if (x1 > x2 || y1 > y2) return;
    if (color == 0) {
        Remove([&](const ShownText& t) { return t.text == text && Overlaps(t, x1, y1, x2, y2); });
        return;
    }
    Remove([&](const ShownText& t) { return t.text == text && t.x1 == x1 && t.y1 == y1; });
    gLayer.texts.push_back(
        ShownText{std::string(text), x1, y1, x2, y2, color, font, size, ++gLayer.serial});
    ++gLayer.changes;
}

void TextLayerErase(int x1, int y1, int x2, int y2) {
    if (x1 > x2 || y1 > y2) return;
    Remove([&](const ShownText& t) { return Overlaps(t, x1, y1, x2, y2); });
}

void TextLayerNewScreen() {
    gLayer.texts.clear();
    ++gLayer.screen;
    ++gLayer.changes;
}

const std::vector<ShownText>& TextLayer() {
    return gLayer.texts;
}

uint32_t TextLayerScreen() {
    return gLayer.screen;
}

uint64_t TextLayerChanges() {
    return gLayer.changes;
}
