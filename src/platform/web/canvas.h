// The screen buffer on the page's canvas, inside the browser backend: the
// canvas shown or hidden, and the rows of a frame that changed put on it in
// the palette's colours.
#pragma once

#include <cstdint>

#include "platform/graphics.h"

// Shows the page's canvas; false when the page has no 2D canvas to draw on.
// Called by BackendOpenScreen.
bool OpenCanvas();
// Hides the canvas; called by BackendCloseScreen.
void HideCanvas();
// Puts `height` rows of the 640-wide index buffer (rows below are black) on
// the canvas: of the rows in the `count` bands (the only ones that may have
// changed), those that differ from the frame put last. Called by BackendShow.
void PutFrame(const uint8_t* pixels, int height, const RowBand* bands, int count);
