// Whole files read and saved without the game's failure path: the replay
// program's run file and labyrinth check, and the last run kept after a
// game, where a failure is told in a sentence or passed over, never a
// runtime error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reads the whole file at `path` into `text`; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text);
// Reads `count` bytes at byte `offset` of the file at `path` into `bytes`;
// false when the file cannot be read or is shorter.
bool ReadFileBytes(const std::string& path, std::size_t offset, std::size_t count,
                   std::string& bytes);
// Makes `text` the whole of `name`: written to the new file `scratch`,
// flushed to the disk and renamed over `name` in one step, so `name` is
// never short. False when a step fails (the scratch file is then removed).
bool SaveWholeFile(const char* name, const char* scratch, std::string_view text);
