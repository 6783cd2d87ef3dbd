// The replay program's two runs: a recorded game played back from its file,
// writing nothing, and the game of the day with its own table. The game
// program never comes here; the replay program's main does.
#pragma once

#include <string>
#include <vector>

// The sentence told when a run's labyrinth is not the one in this folder.
constexpr const char* kForeignLabyrinthSentence =
    "This run was played on other game files: the labyrinth it needs is not the one here.";
// The sentence told when a run ends otherwise than it did when recorded.
constexpr const char* kPlaysOtherwiseSentence = "This run does not play here as it was recorded.";

// Plays the run in the file `path` from the game's folder (the current one):
// refused with one sentence on the console and status 1 when the file cannot
// be read, is cut, altered or of another version, or its labyrinth differs
// from this folder's; else shown tick by tick as recorded, at its speed, to
// its end ("Game Over" and Enter, or the board and score after Esc and then
// any key), writing no file; the viewer's Esc stops it at once, other keys
// are passed over. Ends the process: 0 when it played as recorded or was
// stopped, 1 when it ended otherwise than recorded.
[[noreturn]] void PlayRunFile(const std::string& path);
// Plays today's game of the day (the date from the clock, UTC): its seed,
// speed and labyrinth fixed, its score into the day's table; then shows the
// day's best ten until Esc and ends the process with 0.
[[noreturn]] void PlayDailyGame();
// The replay program's entry: `args` (the program name left out) is one run
// file's name, or "--daily". Anything else is told its usage and ends with 2.
[[noreturn]] void ReplayProgram(const std::vector<std::string>& args);
