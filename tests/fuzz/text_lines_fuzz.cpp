// Fuzz target: the text-file line reader. Any bytes as a file, shifted by a
// filler of the input's choosing so that any byte can fall on the reader's
// buffer boundary; the lines read, by the viewers' loop (Eof, then ReadLine)
// and by the table's fixed count of reads, must be the model's lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/headless/headless.h"

namespace {

constexpr std::size_t kHeader = 4;
// More than one read buffer, so that a filler reaches its boundary.
constexpr std::size_t kMaxFiller = 5000;

// Reads lines as the help viewer does, asking Eof before each line, or also
// between lines when the pattern's bit says so (a question that must not move
// the reader).
std::vector<std::string> ReadUntilEof(uint8_t pattern) {
    TextFile file;
    file.OpenRead("text.txt");
    std::vector<std::string> lines;
    for (unsigned i = 0; !file.Eof(); ++i) {
        if ((pattern >> (i % 8) & 1U) != 0) Check(!file.Eof(), "a second Eof differs");
        lines.push_back(file.ReadLine());
        Check(lines.size() <= 100000, "the reader never reaches the end");
    }
    Check(file.ReadLine().empty(), "a read past the end is not empty");
    Check(file.Eof(), "the end does not stay");
    file.Close();
    return lines;
}

// Reads `count` lines without asking for the end, as the score merge does.
std::vector<std::string> ReadCount(std::size_t count) {
    TextFile file;
    file.OpenRead("text.txt");
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(file.ReadLine());
    file.Close();
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < kHeader) return 0;
    EnterScratchFolder();
    HeadlessReset();
    // Header: filler length (2 bytes), filler byte, Eof question pattern.
    const std::size_t fillerLength = (data[0] | data[1] << 8) % (kMaxFiller + 1);
    const char filler = static_cast<char>(data[2]);
    const uint8_t pattern = data[3];
    std::string file(fillerLength, filler);
    file.append(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
    WriteBytes("text.txt", file);

    const std::vector<std::string> expected = ModelLines(file);
    try {
        Check(ReadUntilEof(pattern) == expected, "lines up to Eof differ from the model");
        std::vector<std::string> padded = expected;
        padded.resize(expected.size() + 3);
        Check(ReadCount(padded.size()) == padded, "counted lines differ from the model");
    } catch (const ProcessExit&) {
        Check(false, "reading a regular file failed");
    }
    return 0;
}
