// The high-score and help viewers: lines of a text file drawn in the default
// font, left with Esc. The file stays open until the viewer returns.
#include "shell/viewers.h"

#include <cstdint>

#include "game/rules.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/numtext.h"
#include "platform/runtime.h"
#include "screen/startup.h"
#include "shell/keys.h"
#include "shell/state.h"

namespace {

constexpr int kTableRanks = 10;

}  // namespace

void ShowHighScores() {
    FailurePlace place{"ShowHighScores"};
    StartGraphics();
    TextFile table;
    table.OpenRead(kTableFile);
    for (int i = 1; i <= kTableRanks; ++i) {
        outtextxy(20, 15 * i + 20, IntToText(i));
        Program.Line = table.ReadLine();
        outtextxy(50, 15 * i + 20, Program.Line);
    }
    WaitForEsc();
    table.Close();
}

void ShowHelp() {
    FailurePlace place{"ShowHelp"};
    StartGraphics();
    TextFile help;
    help.OpenRead(kHelpFile);
    // The line counter is 8 bits wide: line 256 is drawn at y 20 again.
    uint8_t i = 1;
    while (!help.Eof()) {
        Program.Line = help.ReadLine();
        outtextxy(20, 8 * i + 20, Program.Line);
        ++i;
    }
    WaitForEsc();
    help.Close();
}
