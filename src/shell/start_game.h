// The "Start Game" item: one game from a fresh board to its end, with every
// block the game allocated released afterwards.
#pragma once

// Seeds the random generator, draws the game screen, reads the settings,
// allocates the board after a heap mark, loads the labyrinth, plays one game
// at the stored speed level (a replay's or a game of the day's own speed and
// labyrinth in those modes), keeps the run of a recorded game and releases
// the heap to the mark. Called by MainLoop and the replay program; leaves the
// game viewport set.
void StartGame();
