// Text in the current style: the 8 x 8 bitmap font scaled by whole pixels and
// the Hershey stroke fonts scaled by size / 4 pixels per font unit, drawn
// transparently at the current or a given position.
#include <algorithm>
#include <cstdint>

#include "platform/font_default.h"
#include "platform/font_stroke.h"
#include "platform/graphics.h"
#include "platform/text_layer.h"

namespace {

// Stroke text's top edge lies on the capitals' top line, 12 units above the
// glyphs' centre line; its height runs down to the descenders' bottom line.
constexpr int kStrokeTop = -12;
constexpr int kStrokeHeightUnits = 28;

struct TextStyle {
    int font = DEFAULT_FONT;
    int size = 1;
    const StrokeFont* stroke = nullptr;  // the loaded font when `font` is a stroke font
};

TextStyle gStyle;

// Font units to pixels at `size`, rounded half up (and exact for negative units).
int Scale(int units, int size) {
    const int scaled = units * size + 2;
    return scaled >= 0 ? scaled / 4 : -((-scaled + 3) / 4);
}

// The stroke glyph of `c`; nullptr for characters outside 32 to 126, which
// draw nothing and advance nothing.
const StrokeGlyph* GlyphOf(const StrokeFont& font, char c) {
    const int code = static_cast<unsigned char>(c);
    if (code < kFirstStrokeChar || code >= kFirstStrokeChar + kStrokeGlyphCount) return nullptr;
    return &font.glyphs[code - kFirstStrokeChar];
}

int StrokeWidthUnits(const StrokeFont& font, std::string_view text) {
    int units = 0;
    for (char c : text) {
        if (const StrokeGlyph* glyph = GlyphOf(font, c)) units += glyph->right - glyph->left;
    }
    return units;
}

void DrawBitmapText(int x, int y, std::string_view text, int size, int color) {
    const int cell = kDefaultGlyphSize * size;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* rows = DefaultFontGlyph(static_cast<uint8_t>(text[i]));
        const int left = x + static_cast<int>(i) * cell;
        for (int r = 0; r < kDefaultGlyphSize; ++r) {
            for (int c = 0; c < kDefaultGlyphSize; ++c) {
                if ((rows[r] & (0x80 >> c)) == 0) continue;
                // Each font pixel becomes a size x size block.
                for (int dy = 0; dy < size; ++dy) {
                    for (int dx = 0; dx < size; ++dx) {
                        putpixel(left + c * size + dx, y + r * size + dy, color);
                    }
                }
            }
        }
    }
}

void DrawStrokeText(int x, int y, std::string_view text, const StrokeFont& font, int size) {
    int pen = 0;  // font units from x to the current glyph's origin
    for (char c : text) {
        const StrokeGlyph* glyph = GlyphOf(font, c);
        if (glyph == nullptr) continue;
        auto px = [&](const StrokePoint& p) { return x + Scale(pen + p.x - glyph->left, size); };
        auto py = [&](const StrokePoint& p) { return y + Scale(p.y - kStrokeTop, size); };
        const StrokePoint* prev = nullptr;
        bool strokeDrawn = false;
        for (const StrokePoint& p : glyph->points) {
            if (p.penUp) {
                // A stroke of one vertex is a dot.
                if (prev != nullptr && !strokeDrawn)
                    line(px(*prev), py(*prev), px(*prev), py(*prev));
                prev = nullptr;
                continue;
            }
            if (prev != nullptr) {
                line(px(*prev), py(*prev), px(p), py(p));
                strokeDrawn = true;
            } else {
                strokeDrawn = false;
            }
            prev = &p;
        }
        if (prev != nullptr && !strokeDrawn) line(px(*prev), py(*prev), px(*prev), py(*prev));
        pen += glyph->right - glyph->left;
    }
}

}  // namespace

void settextstyle(int font, int direction, int size) {
    (void)direction;  // text is always horizontal
    size = std::clamp(size, 1, 10);
    if (font == DEFAULT_FONT) {
        gStyle = TextStyle{DEFAULT_FONT, size, nullptr};
        return;
    }
    const StrokeFont* stroke = StrokeFontFor(font);
    gStyle =
        stroke != nullptr ? TextStyle{font, size, stroke} : TextStyle{DEFAULT_FONT, 1, nullptr};
}

int textheight(std::string_view text) {
    (void)text;  // every text of a style has the same height
    if (gStyle.stroke != nullptr) return Scale(kStrokeHeightUnits, gStyle.size);
    return kDefaultGlyphSize * gStyle.size;
}

int textwidth(std::string_view text) {
    if (gStyle.stroke != nullptr) return Scale(StrokeWidthUnits(*gStyle.stroke, text), gStyle.size);
    return kDefaultGlyphSize * gStyle.size * static_cast<int>(text.size());
}

void outtextxy(int x, int y, std::string_view text) {
    const ScreenArea view = ViewportArea();
    const ScreenArea clip = ClipArea();
    TextLayerWrite(text, view.x1 + x, view.y1 + y, textwidth(text), textheight(text), getcolor(),
                   gStyle.font, gStyle.size, clip.x1, clip.y1, clip.x2, clip.y2);
    if (gStyle.stroke != nullptr) {
        // line() draws in the current colour.
        DrawStrokeText(x, y, text, *gStyle.stroke, gStyle.size);
    } else {
        DrawBitmapText(x, y, text, gStyle.size, getcolor());
    }
}

void outtext(std::string_view text) {
    const int x = getx();
    const int y = gety();
    outtextxy(x, y, text);
    moveto(x + textwidth(text), y);
}
