// Fuzz target: the stroke-font reader and its drawing. Any bytes as
// "futural.jhf" in the current directory: a text that is not a whole font
// falls back to DEFAULT_FONT size 1; one that is reads back the same from its
// own re-written text, and every glyph drawn at every size stays inside the
// clipping viewport.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/font_stroke.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"

namespace {

// The viewport the text is drawn in; nothing may change outside it.
constexpr int kViewLeft = 200, kViewTop = 150, kViewRight = 440, kViewBottom = 330;

// `font` written back as .jhf text: an id, the vertex count, the pairs.
std::string WriteFont(const StrokeFont& font) {
    std::string text;
    for (const StrokeGlyph& glyph : font.glyphs) {
        char head[16];
        std::snprintf(head, sizeof head, "%5d%3zu", 0, glyph.points.size() + 1);
        text += head;
        text += static_cast<char>('R' + glyph.left);
        text += static_cast<char>('R' + glyph.right);
        for (const StrokePoint& p : glyph.points) {
            text += p.penUp ? ' ' : static_cast<char>('R' + p.x);
            text += p.penUp ? 'R' : static_cast<char>('R' + p.y);
        }
        text += '\n';
    }
    return text;
}

bool SameGlyphs(const StrokeFont& a, const StrokeFont& b) {
    for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
        const StrokeGlyph& p = a.glyphs[i];
        const StrokeGlyph& q = b.glyphs[i];
        if (p.left != q.left || p.right != q.right || p.points.size() != q.points.size()) {
            return false;
        }
        for (std::size_t k = 0; k < p.points.size(); ++k) {
            const StrokePoint& s = p.points[k];
            const StrokePoint& t = q.points[k];
            if (s.penUp != t.penUp || (!s.penUp && (s.x != t.x || s.y != t.y))) return false;
        }
    }
    return true;
}

bool NothingOutsideTheViewport() {
    static const std::array<uint8_t, kScreenWidth> black{};
    const auto blank = [](int x1, int x2, int y) {
        return x2 < x1 ||
               std::memcmp(ScreenPixels() + y * kScreenWidth + x1, black.data(), x2 - x1 + 1) == 0;
    };
    for (int y = 0; y < kScreenHeight; ++y) {
        const bool inside = y >= kViewTop && y <= kViewBottom;
        if (!inside && !blank(0, kScreenWidth - 1, y)) return false;
        if (inside &&
            (!blank(0, kViewLeft - 1, y) || !blank(kViewRight + 1, kScreenWidth - 1, y))) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    EnterScratchFolder();
    HeadlessReset();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    WriteBytes("futural.jhf", text);
    // Only the file written here: no system font stands in for it.
    SetStrokeFontDirectory("/nonexistent");

    StrokeFont parsed;
    const bool whole = ParseStrokeFont(text, &parsed);
    if (whole) {
        StrokeFont again;
        Check(ParseStrokeFont(WriteFont(parsed), &again), "a re-written font does not read");
        Check(SameGlyphs(parsed, again), "a re-written font reads otherwise");
    }

    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    setviewport(kViewLeft, kViewTop, kViewRight, kViewBottom, true);
    // Every glyph once, and codes without a glyph, which draw nothing.
    std::string all = "\x01\x1f\x7f\xff";
    for (int c = kFirstStrokeChar; c < kFirstStrokeChar + kStrokeGlyphCount; ++c)
        all += static_cast<char>(c);
    for (int size = 0; size <= 11; ++size) {
        settextstyle(SANS_SERIF_FONT, HORIZ_DIR, size);
        if (!whole) {
            Check(textheight("A") == 8 && textwidth("AB") == 16, "no fall-back to the bitmap font");
        } else {
            Check(textheight("A") > 0, "a stroke font of no height");
        }
        // Every glyph, from a corner of the viewport or across its edges.
        const int corners[3][2] = {{0, 0},
                                   {-textwidth(all) / 2, kViewBottom - kViewTop - 5},
                                   {kViewRight - kViewLeft - 8, -20}};
        // Sizes outside 1 to 10 are taken as the nearest one, drawn already.
        if (size >= 1 && size <= 10) outtextxy(corners[size % 3][0], corners[size % 3][1], all);
    }
    Check(NothingOutsideTheViewport(), "a glyph is drawn outside the viewport");
    SetStrokeFontDirectory(nullptr);
    return 0;
}
