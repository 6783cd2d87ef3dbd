// Fuzz target: the score-table merge. Any bytes as "high sco.txt" and any
// 16-bit score: the merge never fails on a regular file, and the new table is
// exactly 11 CR LF lines, the old lines 1 to Pos unchanged, the score, then
// the old lines Pos + 1 to 10, Pos counting by the number rule's model.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "game/rules.h"
#include "game/scores.h"
#include "platform/headless/headless.h"

namespace {

constexpr std::size_t kTableLines = 10;

std::string ExpectedTable(std::string_view old, uint16_t score) {
    std::vector<std::string> lines = ModelLines(old);
    lines.resize(kTableLines);  // lines past the end read as empty
    std::size_t pos = 0;
    for (std::size_t i = 0; i < kTableLines; ++i) {
        if (ModelTextToInt(lines[i]) > static_cast<int32_t>(score)) pos = i + 1;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), std::to_string(score));
    std::string table;
    for (const std::string& line : lines)
        table += line + "\r\n";
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    EnterScratchFolder();
    HeadlessReset();
    const auto score = static_cast<uint16_t>(data[0] | data[1] << 8);
    const std::string_view old(reinterpret_cast<const char*>(data + 2), size - 2);
    WriteBytes(kTableFile, old);
    try {
        MergeScore(score);
    } catch (const ProcessExit&) {
        Check(false, "the merge failed on a regular table");
    }
    Check(ReadBytes(kTableFile) == ExpectedTable(old, score),
          "the merged table is not the model's");
    Check(!Exists(kTableScratchFile), "the scratch file is left behind");
    return 0;
}
