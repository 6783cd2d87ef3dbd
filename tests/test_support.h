// What every headless test needs: a fresh backend, a fresh temporary working
// directory, file helpers and a way to run the program until it ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless/headless.h"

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
// The colours of a screen rectangle, row by row, corners inclusive.
std::vector<int> Snapshot(int x1, int y1, int x2, int y2);
// How many pixels of a screen rectangle (corners inclusive) have `colour`.
int CountColour(int x1, int y1, int x2, int y2, int colour);

// Runs `body` and tells whether it stopped waiting for a key that the script
// never gave (and so is still on its screen).
bool WaitsForKey(const std::function<void()>& body);

// Runs `body` and returns the status it ended the process with; fails the test
// when it returns instead.
int ExitStatusOf(const std::function<void()>& body);
