// Tests of the timing service: Delay on the virtual clock, the frame shown in
// it, and the random numbers.
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/timing.h"
#include "test_support.h"

using TimingTest = HeadlessTest;

TEST_F(TimingTest, DelayWaitsTenMicrosecondsAUnit) {
    // Zero must leave the clock where it is, and 65535, the largest uint16_t, must move it by
    // 655350 microseconds.
    for (uint16_t units : {0, 1, 1000, 19000, 65535}) {
        const int64_t start = HeadlessNow();
        Delay(units);
        EXPECT_EQ(HeadlessNow() - start, int64_t{units} * 10) << units;
    }
}

TEST_F(TimingTest, KeysDuringADelayAreQueuedAndDoNotEndIt) {
    // Both keys fall inside the 190000 microseconds of the delay. Up is one keystroke in the queue
    // but drains as two codes, 0 and 72.
    HeadlessKeys({Char('a')}, 50);
    HeadlessKeys({kUp}, 150000);
    Delay(19000);
    EXPECT_EQ(HeadlessNow(), 190000);
    EXPECT_EQ(QueuedKeystrokes(), 2);
    EXPECT_EQ(DrainCodes(), (std::vector<int>{'a', 0, 72}));
}

TEST_F(TimingTest, DelayShowsAChangedScreenOnce) {
    StartScreen();
    // This delay shows what StartScreen drew, so the count taken next includes only settled
    // frames.
    Delay(1);
    const int shows = HeadlessShows();
    bar(0, 0, 10, 10);
    Delay(19000);
    EXPECT_EQ(HeadlessShows(), shows + 1);
    Delay(19000);
    EXPECT_EQ(HeadlessShows(), shows + 1);
    closegraph();
    Delay(10);
    EXPECT_EQ(HeadlessShows(), shows + 1);
}

TEST_F(TimingTest, AClockThatRunsPastTheLimitStopsTheTest) {
    HeadlessSetTimeLimit(100000);
    // 10000 units land exactly on the limit of 100000 microseconds, which is still allowed; one
    // more unit goes past it.
    Delay(10000);
    EXPECT_THROW(Delay(1), VirtualTimeout);
}

TEST_F(TimingTest, RandomIsRepeatableForASeedAndStaysInRange) {
    auto draw = [](uint32_t seed) {
        RandomSeed(seed);
        std::vector<int> values;
        for (int i = 0; i < 50; ++i)
            values.push_back(Random(2000));
        return values;
    };
    const std::vector<int> first = draw(7);
    EXPECT_EQ(draw(7), first);
    EXPECT_NE(draw(8), first);
    for (int v : first)
        EXPECT_LT(v, 2000);

    // A range of 0 is accepted and gives 0, as does a range of 1.
    EXPECT_EQ(Random(0), 0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Random(1), 0);
    // Among 2000 uniform draws from 65535 values about 30 repeats are expected, so more than 1900
    // distinct ones leaves ample room.
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(Random(65535));
    EXPECT_GT(seen.size(), 1900u);
    EXPECT_LT(*seen.rbegin(), 65535);
}

TEST_F(TimingTest, RandomIsUniform) {
    RandomSeed(12345);
    constexpr int kBuckets = 7;
    constexpr int kDraws = 70000;
    std::array<int, kBuckets> counts{};
    for (int i = 0; i < kDraws; ++i)
        ++counts[Random(kBuckets)];
    for (int count : counts) {
        // Each bucket expects 10000 draws and may be off by 500, a twentieth. The fixed seed makes
        // the counts the same on every run.
        EXPECT_NEAR(count, kDraws / kBuckets, kDraws / kBuckets / 20);
    }
}

TEST_F(TimingTest, RandomizeSeedsFromTheClock) {
    // The clock seed must be set before Randomize reads it; seeding with 99 directly must then
    // repeat the same 20 draws.
    HeadlessSetClockSeed(99);
    Randomize();
    std::vector<int> seeded;
    for (int i = 0; i < 20; ++i)
        seeded.push_back(Random(50));
    RandomSeed(99);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Random(50), seeded[i]);
}
