// The text layer: the words on the screen as the game wrote them (each
// outtextxy and outtext: its text, place, colour and style), kept per screen,
// so that a backend can show them in type of its own or read them out
// without looking at pixels. Backends and tests read it; the game never does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One text the game drew and that still stands on the screen. The rectangle
// is in screen pixels, corners inclusive, cut to the area drawing could
// change when it was written.
struct ShownText {
    std::string text;
    int x1, y1, x2, y2;
    int color;        // palette index, 1 to 15 (text in colour 0 erases instead)
    int font;         // DEFAULT_FONT, SANS_SERIF_FONT or GOTHIC_FONT
    int size;         // 1 to 10
    uint32_t serial;  // the order of writing, from 1, never reused
};

// Called by outtextxy (text.cpp) for each text it draws, with its top-left
// corner (x, y) in screen pixels, its width and height in pixels and the
// drawing area (clip rectangle, corners inclusive). Text in colour 0 takes
// any text with the same words that it overlaps off the layer (the menu
// erases so); other text replaces a text with the same words at the same
// corner and is added, unless it lies wholly outside the clip.
void TextLayerWrite(std::string_view text, int x, int y, int width, int height, int color, int font,
                    int size, int clipX1, int clipY1, int clipX2, int clipY2);
// Called by bar and clearviewport (graphics.cpp): every text that the
// rectangle (screen pixels, corners inclusive) overlaps leaves the layer.
void TextLayerErase(int x1, int y1, int x2, int y2);
// Called by initgraph, cleardevice and a clearviewport of the whole screen:
// the layer is emptied and a new screen begins.
void TextLayerNewScreen();

// The texts standing, in the order they were written.
const std::vector<ShownText>& TextLayer();
// The screen's number: 0 before the first initgraph, one more at each new
// screen.
uint32_t TextLayerScreen();
// Counts the changes to the layer since the program started; a backend hands
// the layer on again only when it has moved.
uint64_t TextLayerChanges();
