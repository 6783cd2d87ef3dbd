// What a game shows: the board repainted, a status value changed and the
// game-over caption. The game states each change here and draws nothing
// itself; the screen subsystem defines these calls (screen/board_view.cpp,
// screen/game_screen.cpp) and the linker joins the two.
#pragma once

#include <string_view>

#include "game/board.h"

// Each call selects every drawing setting it needs and leaves the state that
// it names. All coordinates are those of the game viewport that
// DrawGameScreen set. Food placed and a tail dropped change only the board:
// the next DrawBoard shows them.

// The board repainted: every cell a 7 x 7 square in its code's colour,
// column by column, between the grid lines; cells still showing their code
// since the last repaint, with nothing drawn since, are skipped, so the screen
// is always the one a whole repaint gives. Leaves the fill style at the last
// cell's colour. Called by the set-up, by StartGame and after every tick that
// does not end the game.
void DrawBoard(const Board& board);

// Which box of the status panel a value goes into.
enum class StatusValue { Score, HighScore, SpeedLevel };
// A status value changed: the value's bar filled dark grey and `text` drawn
// over it in white, DEFAULT_FONT size 1, at the box's fixed text origin; the
// text is not cut to the box. Leaves DEFAULT_FONT size 1, colour 15 and
// SOLID_FILL colour 8 selected. Called by the set-up for all three values and
// by a step that eats food for the score.
void DrawStatusValue(StatusValue which, std::string_view text);

// The game is over: the screen cleared and "Game Over" written in white,
// DEFAULT_FONT size 2, at (250, 270). Leaves that font and colour 15
// selected. Called by GameOver before it waits for Enter.
void DrawGameOver();
