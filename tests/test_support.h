// What every headless test needs: a fresh backend, a fresh temporary working
// directory, file helpers, picture comparisons, the helpers several suites
// share, and one way to run the program until it ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cell_colours.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"

// The game viewport's top left corner on the screen, (10, 10).
constexpr int kCorner = 10;

// Each test starts on a reset headless backend in an empty temporary
// directory, which becomes the current directory until the test ends.
class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `bytes` to `name` in the test directory.
    static void WriteFile(const std::string& name, const std::string& bytes);
    // The whole content of `name`; fails the test when it is missing.
    static std::string ReadFile(const std::string& name);
    static bool FileExists(const std::string& name);
    // Copies a shipped file from the repository's data/ folder.
    static void CopyDataFile(const std::string& name);

  private:
    std::string oldDir_;
    std::string dir_;
};

// Starts graphics on a fresh screen and asserts that it worked.
void StartScreen();

// The whole screen buffer, for comparing two pictures.
using Picture = std::vector<uint8_t>;
Picture Snapshot();
// Passes when two pictures `width` pixels wide are equal; else the failure
// shows where they differ and both pictures of that area as text, one hex
// digit a pixel (at most 64 x 32 of it).
::testing::AssertionResult SamePicture(const Picture& got, const Picture& want,
                                       int width = kScreenWidth);
// The colours of a screen rectangle, row by row, corners inclusive: a picture
// x2 - x1 + 1 pixels wide, for SamePicture.
Picture Snapshot(int x1, int y1, int x2, int y2);
// How many pixels of a screen rectangle (corners inclusive) have `colour`.
int CountColour(int x1, int y1, int x2, int y2, int colour);

// How a run of the program (or a part of it) ended.
enum class RunEnd {
    Returned,     // the body returned
    Exited,       // it ended the process (EndProcess, a runtime error)
    WaitsForKey,  // it waits for a key that the script never gave
    TimeLimit,    // the virtual clock passed the limit the test set
};
std::ostream& operator<<(std::ostream& out, RunEnd end);
struct RunResult {
    RunEnd end = RunEnd::Returned;
    int status = 0;        // the exit status, when Exited
    int64_t atMicros = 0;  // the virtual time at the end
    std::string console;   // what the program wrote to the console
    // "exited with status 2 at t = 0 us: Runtime error ..." and the like.
    std::string Describe() const;
};
// Runs `body` until it returns, ends the process, waits for a key the script
// never gave, or passes the virtual time limit, and tells which. Every whole
// program run of the tests goes through it.
RunResult RunProgram(const std::function<void()>& body);

// Passes when `run` ended as `want`; else the failure tells how it ended.
::testing::AssertionResult EndedAs(const RunResult& run, RunEnd want);

// Passes when `body` stopped waiting for a key that the script never gave (and
// so is still on its screen); else the failure tells how it ended instead.
::testing::AssertionResult WaitsForKey(const std::function<void()>& body);

// Runs `body` and returns the status it ended the process with; when it ends
// any other way, adds a failure telling how and returns -1.
int ExitStatusOf(const std::function<void()>& body);

// Runs `body(copy)` for copy 0 to `copies` - 1, each in a forked process of
// its own, all let go at one moment; waits for them all and returns their
// statuses as waitpid gives them. A copy whose body returns exits with 0.
// What the copies tell the test goes through files or a pipe that the test
// reads once this returns (so at most a pipe's buffer of it).
std::vector<int> RunCopiesAtOnce(int copies, const std::function<void(int copy)>& body);

// The codes ReadKey gives until the script runs out.
std::vector<int> DrainCodes();
// How many file descriptors the process has open.
int OpenDescriptors();
// The bytes of a text file whose lines are `lines`, each ended by CR LF.
std::string CrLfText(const std::vector<std::string>& lines);
// The lines of CR LF text; the test fails when the text does not end with CR LF.
std::vector<std::string> CrLfLines(const std::string& text);
