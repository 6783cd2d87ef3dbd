// The colour the board shows for each cell code, as the tests and fuzz
// targets read the board back from the screen. Kept apart from the game's own
// painter, so that a wrong colour there fails here.
#pragma once

#include "game/board.h"
#include "platform/graphics.h"

// The colour of a cell holding `code`.
constexpr int CellColourOf(CellCode code) {
    switch (code) {
        case CellCode::Empty:
            return LIGHTGREEN;
        case CellCode::Wall:
            return BLACK;
        case CellCode::Snake:
            return GREEN;
        case CellCode::Food:
            return LIGHTMAGENTA;
    }
    return -1;
}
