// Text files read in large blocks: lines and their ends across block ends,
// long lines cut to 255 characters with the rest skipped block by block, and
// a long read that lets the backend take in the window's events.
#include <string>
#include <vector>

#include "platform/files.h"
#include "test_support.h"

namespace {

class LongTextTest : public HeadlessTest {};

// The lines a reader gets from `name` up to its end.
std::vector<std::string> LinesOf(const char* name) {
    TextFile file;
    file.OpenRead(name);
    std::vector<std::string> lines;
    while (!file.Eof())
        lines.push_back(file.ReadLine());
    file.Close();
    return lines;
}

TEST_F(LongTextTest, LinesAndTheirEndsAcrossBlockEnds) {
    constexpr std::size_t kBlock = 64 * 1024;
    const std::string y255(255, 'y');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"CR LF split by a block end", std::string(kBlock - 1, 'y') + "\r\nz", {y255, "z"}},
        {"CR as a block's last byte, then a line",
         std::string(kBlock - 1, 'y') + "\rz",
         {y255, "z"}},
        {"LF as the next block's first byte", std::string(kBlock, 'y') + "\nz", {y255, "z"}},
        {"a short line split by a block end", std::string(kBlock - 3, '\n') + "abcdef\r\n",
         [] {
             std::vector<std::string> lines(kBlock - 3, "");
             lines.push_back("abcdef");
             return lines;
         }()},
        {"a line over several blocks, then another",
         std::string(5 * kBlock + 17, 'y') + "\r\nnext\r\n",
         {y255, "next"}},
        {"Ctrl+Z in a later block of the skipped part",
         std::string(3 * kBlock, 'y') + "\x1A" + "tail\r\n",
         {y255}},
        {"a long line with no line end", std::string(2 * kBlock + 5, 'y'), {y255}},
    };
    for (const Case& c : cases) {
        WriteFile("t.txt", c.bytes);
        EXPECT_EQ(LinesOf("t.txt"), c.lines) << c.what;
    }
}

TEST_F(LongTextTest, ALongReadLetsTheBackendTakeInEvents) {
    // 40 MiB in one line: the window's events are taken in on the way.
    WriteFile("help.txt", std::string(40 * 1024 * 1024, 'x') + "\r\nend\r\n");
    HeadlessLogFrames();
    EXPECT_EQ(LinesOf("help.txt"), (std::vector<std::string>{std::string(255, 'x'), "end"}));
    EXPECT_GE(HeadlessFrameLog().size(), 2u) << "no wait while 40 MiB were read";

    // A short file reads without one.
    WriteFile("short.txt", "a\r\nb\r\n");
    HeadlessReset();
    HeadlessLogFrames();
    EXPECT_EQ(LinesOf("short.txt"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(HeadlessFrameLog().empty());
}

}  // namespace
