// The game start sequence: screen, settings, board, level, play, release.
#include "shell/start_game.h"

#include "game/board.h"
#include "game/game_loop.h"
#include "game/level.h"
#include "game/view.h"
#include "platform/arena.h"
#include "platform/replay_record.h"
#include "platform/runtime.h"
#include "platform/timing.h"
#include "screen/game_screen.h"
#include "shell/settings.h"
#include "shell/state.h"

void StartGame() {
    FailurePlace place{"StartGame"};
    Randomize();
    DrawGameScreen();
    LoadSettings();
    // A replay or a game of the day plays at its own speed and labyrinth.
    RunSettings(Program.Labyrinth, Program.SpeedLevel);

    // Everything of the game comes after the mark; the board is not cleared
    // here, the level set-up fills every cell.
    Program.HeapMark = MarkHeap();
    Program.GameBoard = NewBlock<Board>();
    LoadLevel(*Program.GameBoard, Program.Labyrinth, Program.Head, Program.Tail);
    DrawBoard(*Program.GameBoard);
    RunGame(Program.Head, Program.Tail, *Program.GameBoard, Program.SpeedLevel, 0);
    KeepRun();

    // The board and every snake node still alive go at once.
    ReleaseHeap(Program.HeapMark);
    Program.GameBoard = nullptr;
    Program.Head = nullptr;
    Program.Tail = nullptr;
}
