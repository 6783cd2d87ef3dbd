// Graphics start-up and the field's size: how large a frame of 8-pixel cells
// fits on the screen that initgraph chose.
#pragma once

#include <cstdint>

constexpr int kCellSize = 8;

// The screen's largest coordinates and the frame's size in cells and pixels.
struct FieldGeometry {
    int16_t GraphDriver;
    int16_t GraphMode;
    int16_t MaxX, MaxY;
    int16_t Cols, Rows;
    int16_t FieldWidth, FieldHeight;
};
// Program-wide; filled in by StartGraphics.
extern FieldGeometry Field;

// Starts graphics anew (cleared screen, default drawing state) and sizes the
// field. On a start-up error it shows the error text on the console, waits for
// Enter and ends the process with status 0. Called at the top of every pass of
// the main loop and by the viewers.
void StartGraphics();
