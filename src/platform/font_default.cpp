// DEFAULT_FONT's glyphs. The table is generated at configure time from the
// 8 x 8 font that libsdl2-gfx-dev ships (zlib licence, Andreas Schiffler);
// see this folder's CMakeLists.txt.
#include "platform/font_default.h"

#include <array>

namespace {

constexpr std::array<uint8_t, 256 * kDefaultGlyphSize> kGlyphs = {
#include "font_default_glyphs.inc"
};

}  // namespace

const uint8_t* DefaultFontGlyph(uint8_t code) {
    return kGlyphs.data() + code * kDefaultGlyphSize;
}
