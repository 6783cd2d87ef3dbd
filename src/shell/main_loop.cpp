// The main loop: one pass per visit to the main menu, dispatching to the
// chosen screen.
#include "shell/main_loop.h"

#include <cstdint>

#include "menu/menu.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "screen/startup.h"
#include "shell/settings.h"
#include "shell/start_game.h"
#include "shell/viewers.h"

namespace {

constexpr MenuItems MainMenuItems = {MakeMenuItem("Start Game"), MakeMenuItem("Settings"),
                                     MakeMenuItem("High score"), MakeMenuItem("Help"),
                                     MakeMenuItem("Exit"),       MakeMenuItem("")};

}  // namespace

void MainLoop() {
    FailurePlace place{"MainLoop"};
    // The runtime and graphics need no start of their own here.
    ClearKeyboard();
    for (;;) {
        // Every pass starts on a cleared screen in the default drawing state.
        StartGraphics();
        const uint8_t MenuChoice = RunMenu(MainMenuItems, 20, 20, 7, 4);
        switch (MenuChoice) {
            case 0:
                StartGame();
                break;
            case 1:
                RunSettings();
                break;
            case 2:
                ShowHighScores();
                break;
            case 3:
                ShowHelp();
                break;
            case 4:
                closegraph();
                EndProcess(0);
            default:
                EndProcess(0);
        }
    }
}
