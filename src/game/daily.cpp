// The day's seed and date text, and the day's score table: read leniently,
// merged and written whole through a scratch file, like the high-score table.
#include "game/daily.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "game/rules.h"
#include "platform/files.h"
#include "platform/numtext.h"
#include "platform/run_file.h"
#include "platform/runtime.h"

uint32_t DailySeed(uint32_t day) {
    return day * 2654435761U;
}

std::string DayText(uint32_t day) {
    // Days to a civil date, counting in 400-year eras from 0000-03-01.
    const int64_t z = int64_t{day} + 719468;
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d));
    return text;
}

DailyScores ReadDailyScores(uint32_t day) {
    DailyScores scores{};
    std::string text;
    if (!ReadWholeFile(kDailyFile, text)) return scores;
    // Lines end at CR LF, CR or LF; empty lines are passed over.
    std::vector<std::string> kept(1);
    for (const char c : text) {
        if (c != '\r' && c != '\n') {
            kept.back().push_back(c);
        } else if (!kept.back().empty()) {
            kept.emplace_back();
        }
    }
    if (kept.empty() || kept[0] != DayText(day)) return scores;
    for (int i = 0; i < kDailyRanks && i + 1 < static_cast<int>(kept.size()); ++i) {
        const int32_t value = TextToInt(kept[static_cast<std::size_t>(i) + 1]);
        scores[static_cast<std::size_t>(i)] = value < 0            ? 0
                                              : value > UINT16_MAX ? UINT16_MAX
                                                                   : static_cast<uint16_t>(value);
    }
    return scores;
}

void MergeDailyScore(uint16_t score, uint32_t day) {
    FailurePlace place{"GameOver"};
    // Another copy of the game in this folder merges before or after us.
    const DirectoryLock lock;
    const DailyScores old = ReadDailyScores(day);
    DailyScores merged{};
    std::size_t from = 0;
    bool placed = false;
    for (uint16_t& slot : merged) {
        if (!placed && (from >= old.size() || old[from] <= score)) {
            slot = score;
            placed = true;
        } else {
            slot = old[from++];
        }
    }

    TextFile scratch;
    scratch.Create(kDailyScratchFile);
    scratch.WriteLine(DayText(day));
    for (const uint16_t value : merged)
        scratch.WriteLine(IntToText(value));
    scratch.Flush();
    ReplaceWrittenFile(kDailyScratchFile, scratch.Id(), kDailyFile, nullptr);
    scratch.Close();
}
