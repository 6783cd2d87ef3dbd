// A recorded game as data and as text: the run's header (seed, speed,
// labyrinth and its record's hash, the day of a game of the day, the best
// line the status panel showed), its keys with their ticks, and its end; the
// compact binary form with varint tick deltas, a length and a checksum, and
// that form written in base64url.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The version byte the encoder writes; the decoder refuses any other.
constexpr uint8_t kRunFormatVersion = 1;

// One key the game took: its code as the game reads it (the scan code of an
// extended key, "p" for a look-away) and the tick it was taken at (0 for the
// key that starts the game, n for the key read after the n-th tick's delay).
struct RunKey {
    uint32_t tick = 0;
    uint8_t code = 0;
    bool operator==(const RunKey&) const = default;
};

// Everything a replay needs to show the game again, frame for frame.
struct RunRecord {
    uint32_t seed = 0;           // the seed Randomize gave the generator
    uint8_t speed = 0;           // the speed level as stored (above 9 plays as 9)
    uint8_t labyrinth = 1;       // the labyrinth's number in "labirint.dat"
    uint32_t labyrinthHash = 0;  // LabyrinthHash of its 200-byte record
    bool daily = false;          // a game of the day
    uint32_t day = 0;            // that day: days since 1970-01-01, UTC
    std::string best;            // the best line the status panel showed
    std::vector<RunKey> keys;    // in tick order, at most one a tick
    uint32_t endTick = 0;        // the tick whose key read ended the game
    uint16_t score = 0;          // the final score
    bool operator==(const RunRecord&) const = default;
};

// Why a text is not a run; Ok when it is one.
enum class RunRefusal { Ok, Cut, Altered, NewerVersion, Malformed };

// The plain sentence a replay prints for a refusal (none for Ok).
const char* RefusalSentence(RunRefusal refusal);

// The run in base64url (no padding, no line end). `run.keys` must be in
// strictly increasing tick order with the first at tick 0 and `endTick` at or
// after the last; `best` at most 255 characters (longer is cut).
std::string EncodeRun(const RunRecord& run);
// Reads a run from its text; surrounding white space (a file's line end) is
// allowed. Cut: shorter than its length says; Altered: a character outside
// base64url, longer than its length says, or a checksum that does not match;
// NewerVersion: another format version; Malformed: the checksum matches but
// the contents break the rules above or are not in the encoder's one form
// (a varint longer than it needs, a common key written with its byte).
// `run` is set only when Ok.
RunRefusal DecodeRun(std::string_view text, RunRecord& run);

// A 32-bit FNV-1a hash of `bytes`: the labyrinth record's hash in a run and
// the checksum of the encoding.
uint32_t Fnv1a32(const uint8_t* bytes, std::size_t count);
