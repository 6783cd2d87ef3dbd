// The still parts of the game screen: frame, grid, the three labelled status
// boxes and the hint line. The status values and the game-over caption that
// game_screen.cpp also draws are declared in game/view.h.
#pragma once

// Draws the frame, grid, status panel and hint, and leaves the game viewport
// (10, 10)-(MaxX, MaxY) set, SOLID_FILL colour 8, colour 15 and DEFAULT_FONT
// size 2 current. Called by StartGame while the viewport is the whole screen.
void DrawGameScreen();
