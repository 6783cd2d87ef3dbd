// The settings screen and the settings file "settings.dat": two bytes,
// labyrinth (1 to kLabyrinths) and speed level (0 to 9), as 1-byte records.
#pragma once

#include "game/rules.h"

// Reads the first two bytes of "settings.dat" into Program.Labyrinth and
// Program.SpeedLevel. A missing (2), read-only (5) or too short (100) file ends
// the process; the failure report names the calling screen. Called by
// RunSettings and StartGame.
void LoadSettings();

// Writes Program.Labyrinth and Program.SpeedLevel as the whole of
// "settings.dat": first into the scratch file, flushed to the disk, which then
// replaces the old file in one step, so the settings file is never short or
// missing. Failures end the process, named after RunSettings. Called by
// RunSettings on Esc.
void SaveSettings();

// The settings screen: shows the stored values beside the menu "Labirint",
// "Speed", takes a digit for the chosen item, and saves on Esc. Called by
// MainLoop on a cleared menu screen; returns to it.
void RunSettings();
