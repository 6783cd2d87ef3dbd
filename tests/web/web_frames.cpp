// The frames the browser tests expect: the game run on the headless backend
// with the page's key scripts and seed, one picture for each wait for a key,
// as the page must show it then.
//
//   web_frames DATA OUT SEED [--put NAME HEX]... --session KEYS [...]
//
// Sessions run one after another in one folder, first filled from DATA, as
// the page's visits share its stored files. KEYS is a comma-separated list of
// key names (up, down, left, right, enter, esc) and single characters; the
// program gets each key only once it waits for one. A --put writes the file
// NAME (bytes in hex) into the folder before the next session. For session S,
// OUT/S-N.frame holds the 640 x 480 palette indices shown while the program
// waits for key N + 1 (N from 0); OUT/S.end, when the session ends the
// program, holds its exit status and console text. OUT/S-N-tK.frame, K from
// 1, are the frames shown in turn between key N and the next wait for a key
// (a game's ticks). OUT/palette.rgba holds the 16 colours the indices stand
// for, 4 bytes (R, G, B, A) each.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/palette.h"
#include "shell/main_loop.h"
#include "shell/state.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Far apart keys: each arrives while the program waits for it, after any game
// has run its course at the slowest level.
constexpr int64_t kKeyGapMicros = int64_t{1000} * 1000 * 1000;
// Between two keys the frames shown are looked for this often, for this long.
constexpr int64_t kFrameStepMicros = 2000;
constexpr int64_t kFrameSearchMicros = int64_t{60} * 1000 * 1000;
constexpr int64_t kNoLimit = INT64_MAX / 2;

// When key `index` (from 0) of a session arrives, in virtual microseconds.
int64_t KeyTime(std::size_t index) {
    return kKeyGapMicros * static_cast<int64_t>(index + 1);
}

struct Session {
    std::vector<Keystroke> keys;
    std::vector<std::pair<std::string, std::string>> puts;
};

[[noreturn]] void Usage(const std::string& why) {
    std::cerr << "web_frames: " << why
              << "\nusage: web_frames DATA OUT SEED [--put NAME HEX]... --session KEYS ...\n";
    std::exit(2);
}

Keystroke KeyNamed(const std::string& name) {
    if (name == "up") return kUp;
    if (name == "down") return kDown;
    if (name == "left") return kLeft;
    if (name == "right") return kRight;
    if (name == "enter") return kEnter;
    if (name == "esc") return kEsc;
    if (name.size() == 1) return Char(name[0]);
    Usage("unknown key '" + name + "'");
}

std::vector<Keystroke> KeyList(const std::string& text) {
    std::vector<Keystroke> keys;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        keys.push_back(KeyNamed(text.substr(start, end - start)));
        start = end + 1;
    }
    return keys;
}

std::string Bytes(const std::string& hex) {
    if (hex.size() % 2 != 0) Usage("odd hex length");
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.good()) Usage("cannot write " + path.string());
}

void ReplaceFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// How a run with some of a session's keys came out.
enum class Outcome {
    WaitsForKey,  // the program waits for the next key
    Stopped,      // the virtual clock passed the run's limit
    Ended,        // the program ended
};

// Runs a fresh program in the current folder with the first `count` keys,
// stopped once its virtual clock passes `limit`; an end's status goes to
// `status`.
Outcome Run(const std::vector<Keystroke>& keys, std::size_t count, uint32_t seed, int64_t limit,
            int* status) {
    HeadlessReset();
    Program = ProgramState{};
    HeadlessSetClockSeed(seed);
    HeadlessSetTimeLimit(limit);
    for (std::size_t i = 0; i < count; ++i)
        HeadlessKeys({keys[i]}, KeyTime(i));
    const RunResult run = RunProgram(MainLoop);
    *status = run.status;
    switch (run.end) {
        case RunEnd::WaitsForKey:
            return Outcome::WaitsForKey;
        case RunEnd::TimeLimit:
            return Outcome::Stopped;
        case RunEnd::Returned:
        case RunEnd::Exited:
            break;
    }
    return Outcome::Ended;
}

void WriteFrame(const fs::path& path) {
    std::string frame(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, '\0');
    const int rows = getmaxy() + 1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            frame[static_cast<std::size_t>(y) * kScreenWidth + x] =
                static_cast<char>(ScreenPixel(x, y));
    WriteWhole(path, frame);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) Usage("missing arguments");
    const fs::path data = fs::absolute(argv[1]);
    const fs::path out = fs::absolute(argv[2]);
    const auto seed = static_cast<uint32_t>(std::stoul(argv[3]));
    std::vector<Session> sessions;
    std::vector<std::pair<std::string, std::string>> puts;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--put" && i + 2 < argc) {
            puts.emplace_back(argv[i + 1], Bytes(argv[i + 2]));
            i += 2;
        } else if (arg == "--session" && i + 1 < argc) {
            sessions.push_back({KeyList(argv[++i]), puts});
            puts.clear();
        } else {
            Usage("unexpected '" + arg + "'");
        }
    }

    fs::create_directories(out);
    std::string palette;
    for (const uint32_t argb : kPaletteArgb) {
        for (const int shift : {16, 8, 0, 24})
            palette.push_back(static_cast<char>(argb >> shift & 0xFF));
    }
    WriteWhole(out / "palette.rgba", palette);
    const fs::path work = out / "folder";
    const fs::path start = out / "folder-at-start";
    ReplaceFolder(data, work);
    for (std::size_t s = 0; s < sessions.size(); ++s) {
        const Session& session = sessions[s];
        for (const auto& [name, bytes] : session.puts)
            WriteWhole(work / name, bytes);
        ReplaceFolder(work, start);
        // One run per wait: the folder as the session found it, then its keys so far.
        int shownAtLastWait = 0;
        for (std::size_t count = 0; count <= session.keys.size(); ++count) {
            const std::string name = std::to_string(s) + "-" + std::to_string(count);
            int status = 0;
            ReplaceFolder(start, work);
            fs::current_path(work);
            const Outcome outcome = Run(session.keys, count, seed, kNoLimit, &status);
            const int shownAtWait = HeadlessShows();
            fs::current_path(out);
            if (outcome == Outcome::Ended) {
                WriteWhole(out / (std::to_string(s) + ".end"),
                           std::to_string(status) + "\n" + HeadlessConsole());
                break;
            }
            WriteFrame(out / (name + ".frame"));
            // The frames shown after the key, before this wait for the next one.
            int shows = shownAtLastWait;
            int tick = 0;
            for (int64_t at = KeyTime(count - 1) + kFrameStepMicros;
                 count > 0 && at < KeyTime(count - 1) + kFrameSearchMicros;
                 at += kFrameStepMicros) {
                ReplaceFolder(start, work);
                fs::current_path(work);
                const Outcome part = Run(session.keys, count, seed, at, &status);
                fs::current_path(out);
                if (part != Outcome::Stopped) break;
                if (HeadlessShows() == shows) continue;
                shows = HeadlessShows();
                WriteFrame(out / (name + "-t" + std::to_string(++tick) + ".frame"));
            }
            shownAtLastWait = shownAtWait;
        }
    }
    return 0;
}
