// The two read-only text screens of the main menu: the high-score table
// ("high sco.txt") and the help page ("help.txt").
#pragma once

// Starts graphics afresh, lists ranks 1 to 10 with the table's first ten
// lines beside them, waits for Esc and closes the file. A missing table ends
// the process with error 2. Called by MainLoop.
void ShowHighScores();

// Starts graphics afresh, draws every line of "help.txt" 8 pixels apart from
// y 28 down, waits for Esc and closes the file. A missing file ends the
// process with error 2. Called by MainLoop.
void ShowHelp();
