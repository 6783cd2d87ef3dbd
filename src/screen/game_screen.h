// The still parts of the game screen: frame, grid, the three labelled status
// boxes and the hint line; and the status values written into the boxes.
#pragma once

#include <string_view>

// Draws the frame, grid, status panel and hint, and leaves the game viewport
// (10, 10)-(MaxX, MaxY) set, SOLID_FILL colour 8, colour 15 and DEFAULT_FONT
// size 2 current. Called by StartGame while the viewport is the whole screen.
void DrawGameScreen();

// Which box a status value goes into.
enum class StatusValue { Score, HighScore, SpeedLevel };
// Selects SOLID_FILL colour 8, fills the value's bar and draws `text` over it
// with outtextxy at the box's fixed text origin (viewport coordinates), in the
// current colour and text style: the callers select colour 15 and DEFAULT_FONT
// size 1 first. The text is not cut to the box. Called by the game set-up and
// by a step that eats food.
void DrawStatusValue(StatusValue which, std::string_view text);
