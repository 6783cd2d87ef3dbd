// The run's encoding as a table of cases: runs at the bounds of every field
// go through text and back unchanged; every cut, every one-character change
// and hand-made texts that break a rule under a good checksum are refused
// with their reason; and the text's length for games of 1, 10 and 30 minutes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/run_code.h"
#include "run_code_frame.h"

namespace {

constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kPause = 112, kEsc = 27;

RunRecord SmallRun() {
    RunRecord run;
    run.seed = 2024;
    run.speed = 5;
    run.labyrinth = 1;
    run.labyrinthHash = 0x12345678;
    run.best = "99";
    run.keys = {{0, kRight}, {7, kDown}, {12, kLeft}, {30, kUp}};
    run.endTick = 41;
    run.score = 18;
    return run;
}

struct RoundTrip {
    const char* name;
    RunRecord run;
};

std::vector<RoundTrip> RoundTrips() {
    std::vector<RoundTrip> cases;
    cases.push_back({"a small game", SmallRun()});
    {
        RunRecord run = SmallRun();
        run.keys = {{0, kEsc}};
        run.endTick = 0;
        run.score = 0;
        run.best = "";
        cases.push_back({"Esc as the first key, nothing played, no best line", run});
    }
    {
        RunRecord run = SmallRun();
        run.seed = UINT32_MAX;
        run.speed = UINT8_MAX;
        run.labyrinth = UINT8_MAX;
        run.labyrinthHash = UINT32_MAX;
        run.score = UINT16_MAX;
        run.daily = true;
        run.day = UINT32_MAX;
        run.best = std::string(255, '9');
        cases.push_back({"every header field at its largest", run});
    }
    {
        RunRecord run = SmallRun();
        run.seed = 0;
        run.speed = 0;
        run.labyrinth = 0;
        run.labyrinthHash = 0;
        run.daily = true;
        run.day = 0;
        cases.push_back({"every header field at 0, the day 1970-01-01", run});
    }
    {
        RunRecord run = SmallRun();
        run.keys = {{0, kRight}, {1, kDown}, {2, kLeft}, {3, kUp}, {4, kPause}, {5, kUp}};
        run.endTick = 5;
        cases.push_back({"a key at every tick (tick gap 0), the last at the end", run});
    }
    {
        RunRecord run = SmallRun();
        run.keys = {
            {0, kRight}, {UINT32_MAX / 2, kDown}, {UINT32_MAX - 1, kPause}, {UINT32_MAX, kEsc}};
        run.endTick = UINT32_MAX;
        cases.push_back({"huge tick gaps up to the last tick there is", run});
    }
    {
        RunRecord run = SmallRun();
        run.keys = {{0, 0}, {1, 'H'}, {2, kPause}, {3, 255}, {4, kEsc}, {200, 'x'}};
        run.endTick = 100000;
        cases.push_back({"keys of no common kind, and a long end after the last", run});
    }
    return cases;
}

TEST(RunCodeTest, RunsAtTheBoundsComeBackUnchanged) {
    for (const RoundTrip& c : RoundTrips()) {
        SCOPED_TRACE(c.name);
        const std::string text = EncodeRun(c.run);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                         "0123456789-_"),
                  std::string::npos)
            << text;
        RunRecord back;
        ASSERT_EQ(DecodeRun(text, back), RunRefusal::Ok);
        EXPECT_EQ(back, c.run);
        // A file's line end and spaces around are no part of the run.
        RunRecord fromFile;
        ASSERT_EQ(DecodeRun("  " + text + "\r\n", fromFile), RunRefusal::Ok);
        EXPECT_EQ(fromFile, c.run);
    }
}

TEST(RunCodeTest, EveryCutIsRefusedAsCut) {
    for (const RoundTrip& c : RoundTrips()) {
        SCOPED_TRACE(c.name);
        const std::string text = EncodeRun(c.run);
        for (std::size_t length = 0; length < text.size(); ++length) {
            RunRecord back;
            EXPECT_EQ(DecodeRun(text.substr(0, length), back), RunRefusal::Cut)
                << "cut to " << length << " of " << text.size();
        }
    }
}

TEST(RunCodeTest, EveryChangedCharacterIsRefused) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (const RoundTrip& c : RoundTrips()) {
        SCOPED_TRACE(c.name);
        const std::string text = EncodeRun(c.run);
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Three other characters at each place: the next, a far one, and
            // one outside the alphabet.
            const std::size_t at = alphabet.find(text[i]);
            for (const char other : {alphabet[(at + 1) % 64], alphabet[(at + 29) % 64], '+'}) {
                std::string changed = text;
                changed[i] = other;
                RunRecord back;
                const RunRefusal refusal = DecodeRun(changed, back);
                // The first characters hold the length: a longer one reads
                // as a cut, and that is refused too.
                EXPECT_TRUE(refusal == RunRefusal::Altered || (i < 4 && refusal == RunRefusal::Cut))
                    << "character " << i << " as '" << other << "'";
            }
        }
        RunRecord back;
        EXPECT_EQ(DecodeRun(text + "A", back), RunRefusal::Altered) << "a character more";
        EXPECT_EQ(DecodeRun(text + "AAAA", back), RunRefusal::Altered) << "bytes more";
        EXPECT_EQ(DecodeRun(text.substr(0, 5) + " " + text.substr(5), back), RunRefusal::Altered)
            << "a space inside";
    }
}

// ---- Hand-made texts under a good checksum ----

void Varint(std::vector<uint8_t>& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

// `body` framed as the encoder frames it: version, length, body, checksum.
std::string Framed(const std::vector<uint8_t>& body, uint8_t version = kRunFormatVersion) {
    return FrameRunBody(body.data(), body.size(), version);
}

// A body as the encoder writes it: flags 0, seed 5, speed 5, labyrinth 1,
// hash 0, no best line, then `keys` (count and pairs as given) and the end.
std::vector<uint8_t> Body(const std::vector<uint8_t>& keys) {
    std::vector<uint8_t> body{0, 5, 5, 1, 0, 0, 0, 0, 0};
    for (const uint8_t b : keys)
        body.push_back(b);
    return body;
}

TEST(RunCodeTest, ContentsAgainstTheRulesAreRefusedUnderAGoodChecksum) {
    // One Right key at tick 0 (kind 3), end 0 ticks later, score 0.
    const std::vector<uint8_t> good = Body({1, 3, 0, 0});
    RunRecord back;
    ASSERT_EQ(DecodeRun(Framed(good), back), RunRefusal::Ok) << "the hand-made frame itself";
    EXPECT_EQ(back.keys, (std::vector<RunKey>{{0, kRight}}));

    struct Case {
        const char* name;
        std::string text;
        RunRefusal want;
    };
    std::vector<uint8_t> longForm = Body({1, 3, 0, 0});
    longForm[1] = 0x85;  // the seed 5 as two bytes, 0x85 0x00
    longForm.insert(longForm.begin() + 2, 0x00);
    const std::vector<Case> cases = {
        {"another format version", Framed(good, 2), RunRefusal::NewerVersion},
        {"no key at all", Framed(Body({0, 0, 0})), RunRefusal::Malformed},
        {"the first key after tick 0", Framed(Body({1, 1 * 5 + 3, 0, 0})), RunRefusal::Malformed},
        {"a key count beyond the bytes", Framed(Body({100, 3, 0, 0})), RunRefusal::Malformed},
        {"a key of no common kind without its byte", Framed(Body({1, 4})), RunRefusal::Malformed},
        {"a common key written as one of no common kind", Framed(Body({1, 4, 80, 0, 0})),
         RunRefusal::Malformed},
        {"a byte after the score", Framed(Body({1, 3, 0, 0, 7})), RunRefusal::Malformed},
        {"the score missing", Framed(Body({1, 3, 0})), RunRefusal::Malformed},
        {"a score above 65535", Framed(Body({1, 3, 0, 0x80, 0x80, 0x04})), RunRefusal::Malformed},
        {"a varint past 64 bits, wrapping to 0",
         Framed(Body({1, 3, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02})),
         RunRefusal::Malformed},
        {"a varint not in its shortest form", Framed(longForm), RunRefusal::Malformed},
        {"an unknown flag", Framed([] {
             std::vector<uint8_t> b = Body({1, 3, 0, 0});
             b[0] = 2;
             return b;
         }()),
         RunRefusal::Malformed},
        {"ticks past the largest", Framed([] {
             // A second key UINT32_MAX ticks after the first, at tick 2^32.
             std::vector<uint8_t> keys{2, 3};
             Varint(keys, uint64_t{UINT32_MAX} * 5 + 3);
             keys.insert(keys.end(), {0, 0});
             return Body(keys);
         }()),
         RunRefusal::Malformed},
    };
    for (const Case& c : cases) {
        RunRecord untouched = SmallRun();
        EXPECT_EQ(DecodeRun(c.text, untouched), c.want) << c.name;
        EXPECT_EQ(untouched, SmallRun()) << c.name << ": a refused run leaves the record alone";
    }
    // Each refusal has its own sentence.
    EXPECT_STRNE(RefusalSentence(RunRefusal::Cut), RefusalSentence(RunRefusal::Altered));
    EXPECT_STRNE(RefusalSentence(RunRefusal::Altered), RefusalSentence(RunRefusal::Malformed));
    EXPECT_STRNE(RefusalSentence(RunRefusal::NewerVersion), RefusalSentence(RunRefusal::Cut));
}

// ---- Length ----

// A player's game of `minutes` at `speed`: a turn (to one side or the other of
// the way in force) after a gap of 0.4 to 2.0 seconds drawn by a fixed
// generator, a pause now and then, and Esc at the end.
RunRecord PlayedFor(int minutes, int speed) {
    const double tickSeconds = (190 - 20 * speed) / 1000.0;
    const auto ticks = static_cast<uint32_t>(minutes * 60 / tickSeconds);
    RunRecord run = SmallRun();
    run.speed = static_cast<uint8_t>(speed);
    run.keys = {{0, kRight}};
    uint32_t state = 12345;
    uint32_t tick = 0;
    bool vertical = false;
    for (;;) {
        state = state * 1103515245U + 12345U;
        const double gapSeconds = 0.4 + 1.6 * ((state >> 8) % 1000) / 1000.0;
        tick += 1 + static_cast<uint32_t>(gapSeconds / tickSeconds);
        if (tick >= ticks) break;
        vertical = !vertical;
        const bool firstSide = ((state >> 20) & 1U) != 0;
        uint8_t code = vertical ? (firstSide ? kUp : kDown) : (firstSide ? kLeft : kRight);
        if ((state >> 24) % 100 == 0) code = kPause;
        run.keys.push_back({tick, code});
    }
    run.keys.push_back({ticks, kEsc});
    run.endTick = ticks;
    return run;
}

TEST(RunCodeTest, LengthOfGamesOfOneTenAndThirtyMinutes) {
    for (const int speed : {0, 5, 9}) {
        for (const int minutes : {1, 10, 30}) {
            const RunRecord run = PlayedFor(minutes, speed);
            const std::string text = EncodeRun(run);
            RunRecord back;
            ASSERT_EQ(DecodeRun(text, back), RunRefusal::Ok);
            EXPECT_EQ(back, run);
            std::printf("speed %d, %2d minutes: %5zu keys, %6zu characters\n", speed, minutes,
                        run.keys.size(), text.size());
            if (minutes == 10) {
                EXPECT_LT(text.size(), 1500U) << "speed " << speed;
            }
        }
    }
}

}  // namespace
