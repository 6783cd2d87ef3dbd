// The "Start Game" item: one game from a fresh board to its end, with every
// block the game allocated released afterwards.
#pragma once

// Seeds the random generator, draws the game screen, reads the settings,
// allocates the board after a heap mark, loads the labyrinth, plays one game
// at the stored speed level and releases the heap to the mark. Called by
// MainLoop; leaves the game viewport set.
void StartGame();
