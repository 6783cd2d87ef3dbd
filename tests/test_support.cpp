// The shared test fixture: a reset backend and a private working directory.
#include "test_support.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/graphics.h"
#include "shell/state.h"

namespace fs = std::filesystem;

void HeadlessTest::SetUp() {
    HeadlessReset();
    // The program-wide state starts as a fresh process has it.
    Program = ProgramState{};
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

namespace {

// The rows [y1, y2] and columns [x1, x2] of `picture`, one hex digit a pixel.
std::string TextOf(const Picture& picture, int width, int x1, int y1, int x2, int y2) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int y = y1; y <= y2; ++y) {
        text += "    ";
        for (int x = x1; x <= x2; ++x)
            text += kDigits[picture[static_cast<std::size_t>(y * width + x)] & 15];
        text += '\n';
    }
    return text;
}

}  // namespace

::testing::AssertionResult SamePicture(const Picture& got, const Picture& want, int width) {
    if (got.size() != want.size()) {
        return ::testing::AssertionFailure()
               << "pictures of " << got.size() << " and " << want.size() << " pixels";
    }
    if (got == want) return ::testing::AssertionSuccess();
    const int height = static_cast<int>(got.size()) / width;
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
    const int shownX2 = std::min(x2, x1 + 63);
    const int shownY2 = std::min(y2, y1 + 31);
    return ::testing::AssertionFailure()
           << differing << " pixels differ within x " << x1 << ".." << x2 << ", y " << y1 << ".."
           << y2 << "; from (" << x1 << ", " << y1 << "), got:\n"
           << TextOf(got, width, x1, y1, shownX2, shownY2) << "  wanted:\n"
           << TextOf(want, width, x1, y1, shownX2, shownY2);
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
