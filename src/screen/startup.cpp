// Graphics start-up on every pass of the main loop, and the sizing of the
// field frame: the largest frame of 8-pixel cells, shrunk 5 cells at a time in
// both directions, that leaves room for the status panel and the hint line.
#include "screen/startup.h"

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"

FieldGeometry Field;

namespace {

constexpr int16_t kStartCols = 50;
constexpr int16_t kStartRows = 40;
constexpr int16_t kShrinkStep = 5;
// Room kept free right of and below the frame.
constexpr int16_t kPanelRoom = 100;
constexpr int16_t kHintRoom = 50;

// The frame's size in 16-bit arithmetic, as the field's fields hold it.
void SizeField(FieldGeometry& field) {
    field.Cols = kStartCols;
    field.Rows = kStartRows;
    for (;;) {
        field.FieldWidth = static_cast<int16_t>(field.Cols * kCellSize);
        field.FieldHeight = static_cast<int16_t>(field.Rows * kCellSize);
        const auto roomX = static_cast<int16_t>(field.MaxX - kPanelRoom);
        const auto roomY = static_cast<int16_t>(field.MaxY - kHintRoom);
        if (roomX >= field.FieldWidth && roomY >= field.FieldHeight) return;
        field.Cols = static_cast<int16_t>(field.Cols - kShrinkStep);
        field.Rows = static_cast<int16_t>(field.Rows - kShrinkStep);
    }
}

}  // namespace

void StartGraphics() {
    Field.GraphDriver = DETECT;
    int driver = Field.GraphDriver;
    int mode = Field.GraphMode;
    initgraph(&driver, &mode, "");
    Field.GraphDriver = static_cast<int16_t>(driver);
    Field.GraphMode = static_cast<int16_t>(mode);

    const int result = graphresult();
    if (result != grOk) {
        ConsoleWrite(grapherrormsg(result));
        ConsoleReadLine();
        EndProcess(0);
    }

    Field.MaxX = static_cast<int16_t>(getmaxx());
    Field.MaxY = static_cast<int16_t>(getmaxy());
    SizeField(Field);
}
