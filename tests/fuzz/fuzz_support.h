// What every fuzz target needs: a private scratch folder as the current
// directory, whole-file helpers, a check that turns a broken rule into a
// crash libFuzzer keeps, and small models of the line and number rules that
// the targets compare the program against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Makes a fresh scratch folder (in /dev/shm when there is one, so that the
// saves' fsyncs cost nothing) the current directory, once per process; it is
// removed when the process ends normally.
void EnterScratchFolder();

// Writes `bytes` as the whole of `name`; reads the whole of `name` back.
void WriteBytes(const char* name, std::string_view bytes);
std::string ReadBytes(const char* name);
bool Exists(const char* name);

// Ends the run with an abort, which libFuzzer reports as a crash and keeps
// the input for, when `ok` is false; `what` names the broken rule.
void Check(bool ok, const char* what);

// The lines a text file's bytes hold, by the reading rule: a line ends at CR,
// CR LF or LF; the first Ctrl+Z ends the text; a line keeps its first 255
// characters. A last line without a line end counts; no line follows the
// last line end.
std::vector<std::string> ModelLines(std::string_view file);

// The value of a text by the runtime's rule, worked out apart from the
// program's own reader: the text's shape is classified first, then its
// digits are valued with leading zeros stripped.
int32_t ModelTextToInt(std::string_view text);
