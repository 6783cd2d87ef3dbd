// Tests of the text files: line ends, the end-of-text mark, writes and
// flushes, and the codes of failed opens.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/numtext.h"
#include "test_support.h"

using TextFileTest = HeadlessTest;

TEST_F(TextFileTest, LinesEndAtCrCrLfOrLfAndCtrlZEndsTheText) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // Of a line longer than 255 characters only the first 255 are kept. The rest is skipped up to
    // the line end, so the 300 x's give 255 and "next" still starts its own line.
    const std::string x300(300, 'x');
    const std::string x255(255, 'x');
    // A CR takes the LF right after it into one line end, while LF then CR counts as two, hence
    // the empty line in "a\n\rb". The 4095 y's put CR at offset 4095 and LF at 4096, so the pair
    // straddles a 4096-byte boundary. Literals are split after \x1A because a hex escape would
    // swallow following hex digits such as "cd".
    const std::vector<Case> cases = {
        {"CR LF", "100\r\n90\r\n", {"100", "90"}},
        {"CR alone", "a\rb", {"a", "b"}},
        {"LF alone", "a\nb\n", {"a", "b"}},
        {"LF then CR", "a\n\rb", {"a", "", "b"}},
        {"empty last line", "a\r\n\r\n", {"a", ""}},
        {"empty lines", "\r\n\r\n\r\n", {"", "", ""}},
        {"no line end", "last", {"last"}},
        {"Ctrl+Z mid-line",
         "ab\x1A"
         "cd\r\nef\r\n",
         {"ab"}},
        {"Ctrl+Z at a line start",
         "a\r\n\x1A"
         "b",
         {"a"}},
        {"Ctrl+Z alone", "\x1A", {}},
        {"empty file", "", {}},
        {"long line cut", x300 + "\r\nnext", {x255, "next"}},
        {"exactly 255", x255 + "\n", {x255}},
        {"Ctrl+Z in the skipped part",
         x300 + "\x1A"
                "tail\r\n",
         {x255}},
        {"CR LF across a buffer end",
         std::string(4095, 'y') + "\r\nz",
         {std::string(255, 'y'), "z"}},
        {"blank line kept", "85 \r\n", {"85 "}},
    };
    for (const Case& c : cases) {
        WriteFile("t.txt", c.bytes);
        TextFile file;
        file.OpenRead("t.txt");
        std::vector<std::string> lines;
        // Eof has to be asked before each read: ReadLine also returns "" at the end, which would
        // look like one more empty line.
        while (!file.Eof())
            lines.push_back(file.ReadLine());
        EXPECT_EQ(lines, c.lines) << c.what;
        // Reading at the end gives empty lines and no failure.
        EXPECT_EQ(file.ReadLine(), "") << c.what;
        EXPECT_EQ(file.ReadLine(), "") << c.what;
        EXPECT_TRUE(file.Eof()) << c.what;
        file.Close();
    }
}

TEST_F(TextFileTest, TenReadsOfAShortTableGiveEmptyLines) {
    WriteFile("high sco.txt", "100\r\n90\r\n");
    TextFile file;
    file.OpenRead("high sco.txt");
    std::vector<std::string> lines;
    // No Eof check here: two lines come from the file and the other eight reads are past its end.
    for (int i = 0; i < 10; ++i)
        lines.push_back(file.ReadLine());
    file.Close();
    EXPECT_EQ(lines, (std::vector<std::string>{"100", "90", "", "", "", "", "", "", "", ""}));
}

TEST_F(TextFileTest, WritesEndEachLineWithCrLfAndOverwrite) {
    // The old content is far longer than the 18 bytes written below, so any tail that Create
    // failed to cut off would show.
    WriteFile("temp.txt", std::string(10000, 'o'));
    TextFile file;
    file.Create("temp.txt");
    file.WriteLine("85");
    file.WriteLine("");
    file.WriteLine("high score");
    file.Close();
    EXPECT_EQ(ReadFile("temp.txt"), "85\r\n\r\nhigh score\r\n");
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFileTest, LongWritesAndFlushReachTheFile) {
    TextFile file;
    file.Create("big.txt");
    std::string expected;
    // These lines come to 10890 bytes with their line ends.
    for (int i = 0; i < 2000; ++i) {
        file.WriteLine(IntToText(i));
        expected += IntToText(i) + "\r\n";
    }
    // The file is read back while still open, so the lines must have left the object's buffer by
    // now.
    file.Flush();
    EXPECT_EQ(ReadFile("big.txt"), expected);
    file.WriteLine("end");
    file.Close();
    EXPECT_EQ(ReadFile("big.txt"), expected + "end\r\n");
}

TEST_F(TextFileTest, OpenFailuresReportTheirCodes) {
    struct Case {
        const char* what;
        const char* name;
        bool create;
        int status;
    };
    WriteFile("plain", "x");
    std::filesystem::create_directory("folder");
    // Reading /dev/zero never reaches an end, so the open itself has to refuse it, even through a
    // link.
    std::filesystem::create_symlink("/dev/zero", "zero.txt");
    // Opening a pipe for reading normally waits for a writer, and none exists here.
    ASSERT_EQ(mkfifo("pipe.txt", 0644), 0);
    // Code 2 is a missing file or folder, 3 a path that runs through a plain file, and 5 a name
    // that exists but is no regular file.
    const Case cases[] = {
        {"missing file", "high sco.txt", false, 2},
        {"a link to a device", "zero.txt", false, 5},
        {"a pipe (would block at open)", "pipe.txt", false, 5},
        {"missing folder", "nowhere/high sco.txt", false, 2},
        {"file used as a folder", "plain/help.txt", false, 3},
        {"create under a file", "plain/temp.txt", true, 3},
        {"folder read as text", "folder", false, 5},
        {"create over a folder", "folder", true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is compared after the failure to show that a refused open leaves no descriptor
        // behind.
        const int before = OpenDescriptors();
        const int status = ExitStatusOf([&] {
            TextFile file;
            if (c.create) {
                file.Create(c.name);
            } else {
                file.OpenRead(c.name);
            }
        });
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(OpenDescriptors(), before) << c.what;
    }
}

TEST_F(TextFileTest, AFileLeftOpenIsClosedWithoutItsBufferedLines) {
    const int before = OpenDescriptors();
    {
        // The inner block makes the destructor run without a Close; it releases the descriptor but
        // drops the buffered line, leaving the created file empty.
        TextFile file;
        file.Create("temp.txt");
        file.WriteLine("lost");
        EXPECT_EQ(OpenDescriptors(), before + 1);
    }
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(ReadFile("temp.txt"), "");
}
