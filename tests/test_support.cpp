// The shared test fixture: a reset backend and a private working directory.
#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "shell/state.h"

namespace fs = std::filesystem;

// Saves the current directory before anything changes it, then moves into a fresh one, so the
// relative names used by WriteFile, ReadFile and FileExists belong to this test alone.
void HeadlessTest::SetUp() {
    HeadlessReset();
    // The program-wide state starts as a fresh process has it.
    Program = ProgramState{};
    oldDir_ = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "snake-test-XXXXXX").string();
    // mkdtemp replaces the six X's inside the string's own buffer, so `pattern` holds the real
    // directory name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
}

void HeadlessTest::TearDown() {
    // Leave the directory before deleting it, so the process never stands in a removed one.
    fs::current_path(oldDir_);
    std::error_code ignored;
    // With an error code the removal reports failure instead of throwing, so leftover files do not
    // fail the test.
    fs::remove_all(dir_, ignored);
}

// Replaces any earlier content. The bytes go out unchanged, so CR LF pairs and zero bytes survive.
// A failed ASSERT leaves this function only; the calling test runs on.
void HeadlessTest::WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << name;
}

std::string HeadlessTest::ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. A
    // missing file records a failure and yields an empty string.
    EXPECT_TRUE(in.good()) << name << " is missing";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HeadlessTest::FileExists(const std::string& name) {
    return fs::exists(name);
}

void HeadlessTest::CopyDataFile(const std::string& name) {
    fs::copy_file(fs::path(SNAKE_SOURCE_DIR) / "data" / name, name,
                  fs::copy_options::overwrite_existing);
}

void StartScreen() {
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
}

Picture Snapshot() {
    // Copies the pixels, so later drawing does not alter a snapshot already taken.
    return Picture(ScreenPixels(), ScreenPixels() + kScreenWidth * kScreenHeight);
}

namespace {

// The rows [y1, y2] and columns [x1, x2] of `picture`, one hex digit a pixel.
std::string TextOf(const Picture& picture, int width, int x1, int y1, int x2, int y2) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int y = y1; y <= y2; ++y) {
        text += "    ";
        // The mask keeps the index within the 16 digits; a pixel of 17 would print as 1.
        for (int x = x1; x <= x2; ++x)
            text += kDigits[picture[static_cast<std::size_t>(y * width + x)] & 15];
        text += '\n';
    }
    return text;
}

}  // namespace

::testing::AssertionResult SamePicture(const Picture& got, const Picture& want, int width) {
    // Sizes are compared first because the scan below indexes both pictures with the same offsets.
    // `width` must divide the size evenly, or the last partial row is not scanned.
    if (got.size() != want.size()) {
        return ::testing::AssertionFailure()
               << "pictures of " << got.size() << " and " << want.size() << " pixels";
    }
    if (got == want) return ::testing::AssertionSuccess();
    const int height = static_cast<int>(got.size()) / width;
    // The box starts inside out, so the first differing pixel sets all four edges.
    int x1 = width, y1 = height, x2 = -1, y2 = -1, differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (got[y * width + x] == want[y * width + x]) continue;
            ++differing;
            x1 = std::min(x1, x);
            y1 = std::min(y1, y);
            x2 = std::max(x2, x);
            y2 = std::max(y2, y);
        }
    }
    // Prints at most 64 columns and 32 rows from the box's top left corner: differences in x
    // 10..200 are shown as 10..73, while the message still gives the full range.
    const int shownX2 = std::min(x2, x1 + 63);
    const int shownY2 = std::min(y2, y1 + 31);
    return ::testing::AssertionFailure()
           << differing << " pixels differ within x " << x1 << ".." << x2 << ", y " << y1 << ".."
           << y2 << "; from (" << x1 << ", " << y1 << "), got:\n"
           << TextOf(got, width, x1, y1, shownX2, shownY2) << "  wanted:\n"
           << TextOf(want, width, x1, y1, shownX2, shownY2);
}

// Both corners are included, so a row of the result is x2 - x1 + 1 pixels, the width to hand to
// SamePicture.
Picture Snapshot(int x1, int y1, int x2, int y2) {
    Picture pixels;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x)
            pixels.push_back(static_cast<uint8_t>(ScreenPixel(x, y)));
    }
    return pixels;
}

int CountColour(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x)
            n += ScreenPixel(x, y) == colour ? 1 : 0;
    }
    return n;
}

// The words are phrased to follow "it" in the messages of EndedAs and ExitStatusOf.
std::ostream& operator<<(std::ostream& out, RunEnd end) {
    switch (end) {
        case RunEnd::Returned:
            return out << "returned";
        case RunEnd::Exited:
            return out << "exited";
        case RunEnd::WaitsForKey:
            return out << "waits for a key";
        case RunEnd::TimeLimit:
            return out << "ran past the time limit";
    }
    return out << "ended somehow";
}

std::string RunResult::Describe() const {
    std::ostringstream text;
    text << end;
    if (end == RunEnd::Exited) text << " with status " << status;
    text << " at t = " << atMicros << " us";
    if (!console.empty()) text << "; console: \"" << console << '"';
    return text.str();
}

// Turns the backend's exceptions into a value. A plain return leaves `end` as RunResult
// initialises it; an exception of another type passes through to the caller.
RunResult RunProgram(const std::function<void()>& body) {
    RunResult result;
    try {
        body();
    } catch (const ProcessExit& exit) {
        result.end = RunEnd::Exited;
        result.status = exit.status;
    } catch (const KeysExhausted&) {
        result.end = RunEnd::WaitsForKey;
    } catch (const VirtualTimeout&) {
        result.end = RunEnd::TimeLimit;
    }
    // Read after the catch blocks, so the time and console text are recorded however the body
    // ended.
    result.atMicros = HeadlessNow();
    result.console = HeadlessConsole();
    return result;
}

::testing::AssertionResult EndedAs(const RunResult& run, RunEnd want) {
    if (run.end == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the program " << run.Describe() << ", expected: it " << want;
}

::testing::AssertionResult WaitsForKey(const std::function<void()>& body) {
    return EndedAs(RunProgram(body), RunEnd::WaitsForKey);
}

int ExitStatusOf(const std::function<void()>& body) {
    const RunResult run = RunProgram(body);
    if (run.end == RunEnd::Exited) return run.status;
    ADD_FAILURE() << "the program did not end the process: it " << run.Describe();
    // The failure is already recorded, so -1 only gives the caller something to compare.
    return -1;
}

std::vector<int> DrainCodes() {
    std::vector<int> codes;
    try {
        // The loop has no other exit than the exception thrown when the scripted keys run out.
        for (;;)
            codes.push_back(ReadKey());
    } catch (const KeysExhausted&) {
    }
    return codes;
}

// The directory iterator holds a descriptor of its own while counting, so the result includes it.
// Compare two calls rather than relying on the absolute number.
int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

std::string CrLfText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// For "10\r\n8\r\n" the pairs are found at 2 and 5, giving "10" and "8", and `start` ends at 7,
// the text's size. Text after the last pair is left out of the result and fails the check; empty
// text gives no lines and passes.
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the text does not end with CR LF";
    return lines;
}

// Holds the forked copies at a pipe until all exist, then releases them together. Returns raw
// waitpid statuses in the order the copies were started, to be decoded with WIFEXITED and the
// like; a copy that could not be forked has no entry.
std::vector<int> RunCopiesAtOnce(int copies, const std::function<void(int copy)>& body) {
    int start[2];
    if (pipe(start) != 0) {
        ADD_FAILURE() << "no pipe to start the copies with";
        return {};
    }
    std::vector<pid_t> pids;
    for (int copy = 0; copy < copies; ++copy) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The read below ends only when every write end is closed, so each copy must first
            // close the one it inherited or it would wait for itself.
            close(start[1]);
            char go;
            (void)!read(start[0], &go, 1);
            body(copy);
            // _exit skips exit handlers and stream flushing, and keeps the child from returning
            // into the test runner as a second copy of it.
            _exit(0);
        }
        if (pid < 0) ADD_FAILURE() << "copy " << copy << " could not be started";
        if (pid > 0) pids.push_back(pid);
    }
    close(start[0]);
    close(start[1]);  // every copy starts now
    std::vector<int> statuses;
    for (const pid_t pid : pids) {
        int status = -1;
        if (waitpid(pid, &status, 0) != pid) ADD_FAILURE() << "copy " << pid << " was lost";
        statuses.push_back(status);
    }
    return statuses;
}
