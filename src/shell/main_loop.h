// The program's only long-lived loop: the main menu and the screens its items
// lead to.
#pragma once

// Clears the keyboard, then runs passes until Exit: graphics started afresh,
// the main menu, the chosen screen. Exit closes graphics and ends the process
// with status 0; any other menu result (Esc) ends it with status 0 and leaves
// graphics on. Called once by main; never returns.
[[noreturn]] void MainLoop();
