// The shared test fixture: a reset backend and a private working directory.
#include "test_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/graphics.h"

namespace fs = std::filesystem;

void HeadlessTest::SetUp() {
    HeadlessReset();
    oldDir_ = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "snake-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
}

void HeadlessTest::TearDown() {
    fs::current_path(oldDir_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

void HeadlessTest::WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << name;
}

std::string HeadlessTest::ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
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
    return Picture(ScreenPixels(), ScreenPixels() + kScreenWidth * kScreenHeight);
}

std::vector<int> Snapshot(int x1, int y1, int x2, int y2) {
    std::vector<int> pixels;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x)
            pixels.push_back(ScreenPixel(x, y));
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

bool WaitsForKey(const std::function<void()>& body) {
    try {
        body();
    } catch (const KeysExhausted&) {
        return true;
    }
    return false;
}

int ExitStatusOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProcessExit& exit) {
        return exit.status;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
}
