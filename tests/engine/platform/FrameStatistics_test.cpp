#include "engine/platform/FrameStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

using eng::FrameStatistics;
using eng::SampleSeries;

namespace {

TEST(FrameStatistics, PercentileByNearestRankAndMedian) {
    struct Case {
        std::vector<double> values;
        double p;
        double percentile;
        double median;
    };
    const std::vector<Case> cases = {
        {{}, 50, 0, 0},
        {{7}, 0, 7, 7},
        {{7}, 100, 7, 7},
        {{3, 1, 2}, 50, 2, 2},
        {{4, 1, 3, 2}, 50, 2, 2.5},  // nearest rank takes the lower middle; the median their mean
        {{4, 1, 3, 2}, 51, 3, 2.5},
        {{4, 1, 3, 2}, 0, 1, 2.5},
        {{4, 1, 3, 2}, 100, 4, 2.5},
        {{4, 1, 3, 2}, 150, 4, 2.5},  // out of range: clamped
        {{5, 5, 5, 1}, 50, 5, 5},
        // 20 values 1..20 reversed: p95 is rank 19, p99 rank 20, p5 rank 1, p10 rank 2
        {{20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 95, 19, 10.5},
        {{20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 99, 20, 10.5},
        {{20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 5, 1, 10.5},
        {{20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 10, 2, 10.5},
        {{0.5, -2, 9.25}, 50, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        std::vector<double> a = c.values;
        std::vector<double> b = c.values;
        EXPECT_DOUBLE_EQ(eng::percentileOf(a, c.p), c.percentile) << "p" << c.p << " of " << c.values.size();
        EXPECT_DOUBLE_EQ(eng::medianOf(b), c.median) << c.values.size() << " values";
    }
}

TEST(FrameStatistics, SeriesKeepsEverySampleUpToItsCapacity) {
    SampleSeries s(8);
    for (double v : {3.0, 9.0, 1.0, 4.0}) s.add(v);
    EXPECT_EQ(s.count(), 4u);
    EXPECT_EQ(s.kept(), (std::vector<double>{3, 9, 1, 4}));
    EXPECT_DOUBLE_EQ(s.max(), 9.0);
    EXPECT_DOUBLE_EQ(s.percentile(50), 3.0);
    EXPECT_DOUBLE_EQ(SampleSeries(4).percentile(50), 0.0);
    SampleSeries negative(4);
    negative.add(-3.0);
    EXPECT_DOUBLE_EQ(negative.max(), -3.0);
}

// Past its capacity the series stays that size and still stands for the whole run: samples rising
// over time (a run that slows down) must not leave only the early, fast ones behind, nor only the
// late ones. The max and the count stay exact.
TEST(FrameStatistics, ReservoirStaysBoundedAndUnbiased) {
    constexpr size_t kCapacity = 1000;
    constexpr int kSamples = 100000;
    SampleSeries s(kCapacity);
    for (int i = 0; i < kSamples; ++i) s.add(i);
    EXPECT_EQ(s.kept().size(), kCapacity);
    EXPECT_EQ(s.count(), static_cast<uint64_t>(kSamples));
    EXPECT_DOUBLE_EQ(s.max(), kSamples - 1);
    // A uniform sample of 1000 puts the quartiles within a few percent of the run's.
    for (double p : {25.0, 50.0, 75.0, 95.0}) {
        EXPECT_NEAR(s.percentile(p), p / 100.0 * kSamples, 0.04 * kSamples) << "p" << p;
    }
    const double first = static_cast<double>(
        std::count_if(s.kept().begin(), s.kept().end(), [](double v) { return v < kSamples / 10; }));
    EXPECT_NEAR(first, kCapacity / 10.0, 40.0) << "the first tenth of the run";
}

TEST(FrameStatistics, FiguresOfFramesAndTicks) {
    FrameStatistics stats;
    EXPECT_EQ(stats.figures().frames, 0u);
    EXPECT_DOUBLE_EQ(stats.figures().fps, 0.0);
    // Frames of 10, 20, 40 and 50 ms: rates 100, 50, 25, 20 per second, their median 37.5.
    const std::vector<double> ms = {20, 10, 50, 40};
    const std::vector<uint32_t> calls = {3, 5, 4, 9};
    for (size_t i = 0; i < ms.size(); ++i) stats.addFrame(ms[i], calls[i], 100 * calls[i]);
    for (double us : {100.0, 300.0, 200.0}) stats.addTick(us);
    const eng::FrameFigures f = stats.figures();
    EXPECT_EQ(f.frames, 4u);
    EXPECT_DOUBLE_EQ(f.fps, 37.5);
    EXPECT_DOUBLE_EQ(f.frameMsP50, 20);
    EXPECT_DOUBLE_EQ(f.frameMsP95, 50);
    EXPECT_DOUBLE_EQ(f.frameMsMax, 50);
    EXPECT_DOUBLE_EQ(f.drawCallsP50, 4);
    EXPECT_DOUBLE_EQ(f.quadsP50, 400);
    EXPECT_DOUBLE_EQ(f.tickUsP50, 200);
    EXPECT_DOUBLE_EQ(f.tickUsP99, 300);
    EXPECT_DOUBLE_EQ(f.tickUsMax, 300);
    EXPECT_GT(f.peakRssMib, 1.0);  // a test process holds more than a MiB
}

}  // namespace

namespace {

// Where a test block's address goes, so that the compiler cannot leave out its allocation.
void* volatile escapedBlock = nullptr;

TEST(FrameStatistics, HeapFiguresFollowWhatTheProgramHoldsNotWhatTheAllocatorKeeps) {
    const eng::HeapFigures before = eng::heapFigures();
    if (before.counter == eng::HeapCounter::None) GTEST_SKIP() << "no allocator here that counts its heap";
    EXPECT_GE(before.heldBytes, before.liveBytes);

    constexpr size_t kBlock = 8u << 20;
    char* block = static_cast<char*>(std::malloc(kBlock));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    escapedBlock = block;
    const eng::HeapFigures holding = eng::heapFigures();
    std::free(block);
    escapedBlock = nullptr;
    const eng::HeapFigures after = eng::heapFigures();

    // The test's own allocations around the block are small beside it.
    constexpr double kSlack = 1u << 20;
    const double live0 = static_cast<double>(before.liveBytes),
                 live1 = static_cast<double>(holding.liveBytes), live2 = static_cast<double>(after.liveBytes);
    EXPECT_NEAR(live1 - live0, static_cast<double>(kBlock), kSlack) << "the block counts while it is held";
    EXPECT_NEAR(live2, live0, kSlack) << "and no longer once it is freed, wherever the allocator keeps it";
    EXPECT_GE(holding.heldBytes, holding.liveBytes);
    EXPECT_GE(after.heldBytes, after.liveBytes);

    // The figures of a run carry the same counts, in MiB.
    const eng::FrameFigures f = FrameStatistics().figures();
    EXPECT_GT(f.heapLiveMib, 0.0);
    EXPECT_GE(f.heapHeldMib, f.heapLiveMib);
}

TEST(FrameStatistics, ResidentMemoryIsNoMoreThanItsPeak) {
    const double now = eng::residentMib();
    if (now == 0.0) GTEST_SKIP() << "no /proc here";
    EXPECT_GT(now, 1.0);
    EXPECT_LE(now, eng::peakRssMib());
}

}  // namespace
