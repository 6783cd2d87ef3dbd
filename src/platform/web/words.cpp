// The text layer handed to the page: the screen's number, then each text
// standing with its rectangle, colour (0xRRGGBB) and style, then the end of the list.
#include "platform/web/words.h"

#include <emscripten.h>

#include <cstdint>

#include "platform/palette.h"
#include "platform/text_layer.h"

// The page's side (words.js through the hooks of game.js). A text's bytes
// are the game's characters, one each; the page reads them as Latin-1.
EM_JS(void, WebWordsBegin, (unsigned screen), { Module['page'].wordsBegin(screen); });
EM_JS(void, WebWord,
      (const char* text, int length, int x1, int y1, int x2, int y2, unsigned rgb, int font,
       int size, unsigned serial),
      {
          let words = '';
          for (let i = 0; i < length; ++i)
              words += String.fromCharCode(HEAPU8[text + i]);
          Module['page'].word({words, x1, y1, x2, y2, rgb, font, size, serial});
      });
EM_JS(void, WebWordsEnd, (), { Module['page'].wordsEnd(); });

namespace {

uint64_t gHanded = 0;  // TextLayerChanges() when the layer was last handed

}  // namespace

void HandWords() {
    if (TextLayerChanges() == gHanded) return;
    gHanded = TextLayerChanges();
    WebWordsBegin(TextLayerScreen());
    for (const ShownText& t : TextLayer()) {
        WebWord(t.text.data(), static_cast<int>(t.text.size()), t.x1, t.y1, t.x2, t.y2,
                kPaletteArgb[t.color & 15] & 0xFFFFFFu, t.font, t.size, t.serial);
    }
    WebWordsEnd();
}
