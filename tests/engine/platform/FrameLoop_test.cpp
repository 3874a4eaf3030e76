#include "engine/platform/FrameLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using eng::FrameLoop;

namespace {

// A loop on a clock the test moves by hand.
struct FakeClockLoop {
    double now = 100.0;
    int ticks = 0;
    std::vector<std::string> hooks;
    FrameLoop loop{[this] { return now; }, [this] { ++ticks; }};
    FakeClockLoop() {
        loop.setPauseHooks([this] { hooks.push_back("background"); },
                           [this] { hooks.push_back("foreground"); });
        loop.advance();  // starts the clock
    }
    /// Runs `frames` frames of `seconds` each; returns the ticks they ran.
    int frames(int frames, double seconds) {
        int before = ticks;
        for (int i = 0; i < frames; ++i) {
            now += seconds;
            loop.advance();
        }
        return ticks - before;
    }
};

}  // namespace

TEST(FrameLoop, FirstFrameOnlyStartsTheClock) {
    double now = 5.0;
    int ticks = 0;
    FrameLoop loop([&] { return now; }, [&] { ++ticks; });
    EXPECT_EQ(loop.advance(), 0);
    EXPECT_EQ(ticks, 0);
}

// Whatever the display rate, one second of frames is 60 ticks (give or take the fraction still
// owed), and a frame never runs more than the cap.
TEST(FrameLoop, DisplayRateDoesNotChangeGameSpeed) {
    struct Case {
        double hz;
        int seconds;
    };
    for (Case c : {Case{30, 2}, Case{59.94, 10}, Case{60, 10}, Case{75, 4}, Case{144, 10}, Case{240, 3}}) {
        FakeClockLoop f;
        int frames = static_cast<int>(std::lround(c.hz * c.seconds));
        int ran = f.frames(frames, 1.0 / c.hz);
        EXPECT_NEAR(ran, 60 * c.seconds, 1) << c.hz << " Hz";
        EXPECT_EQ(f.loop.getDroppedTicks(), 0u) << c.hz << " Hz";
    }
}

// A 60 Hz display with timing jitter still gets exactly one tick per frame.
TEST(FrameLoop, JitterAroundSixtyHertzGivesOneTickPerFrame) {
    FakeClockLoop f;
    const double jitter[] = {+0.0003, -0.0003, +0.0001, -0.0002, +0.0002, -0.0001};
    for (int i = 0; i < 600; ++i) {
        f.now += eng::kTickSeconds + jitter[i % 6];
        ASSERT_EQ(f.loop.advance(), 1) << "frame " << i;
    }
}

TEST(FrameLoop, StallRunsAtMostTheCapThenCarriesOnNormally) {
    FakeClockLoop f;
    f.frames(60, eng::kTickSeconds);
    f.now += 3.0;  // the machine stopped for three seconds
    EXPECT_EQ(f.loop.advance(), FrameLoop::kDefaultMaxTicksPerFrame);
    EXPECT_GT(f.loop.getDroppedTicks(), 150u);
    // No spiral: the next frames are ordinary ones again.
    EXPECT_EQ(f.frames(60, eng::kTickSeconds), 60);

    f.loop.setMaxTicksPerFrame(2);
    f.now += 0.5;
    EXPECT_EQ(f.loop.advance(), 2);
}

TEST(FrameLoop, SlowFramesCatchUpWithinTheCap) {
    FakeClockLoop f;
    // 20 fps: three ticks owed each frame, under the cap, so nothing is lost.
    EXPECT_EQ(f.frames(20, 0.05), 60);
    EXPECT_EQ(f.loop.getDroppedTicks(), 0u);
}

TEST(FrameLoop, PauseStopsTicksAndPausedTimeIsNeverMadeUp) {
    FakeClockLoop f;
    f.frames(30, eng::kTickSeconds);
    f.loop.pause();
    f.loop.pause();  // a second focus-loss event calls the hook once only
    EXPECT_EQ(f.frames(120, eng::kTickSeconds), 0);
    f.now += 10.0;
    f.loop.resume();
    f.loop.resume();
    EXPECT_EQ(f.hooks, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_EQ(f.loop.advance(), 0) << "resuming does not catch up the paused time";
    EXPECT_EQ(f.frames(60, eng::kTickSeconds), 60);
    EXPECT_EQ(f.loop.getDroppedTicks(), 0u);
}

TEST(FrameLoop, TickLimitStopsBothClockAndHeadlessRuns) {
    FakeClockLoop f;
    f.loop.setTickLimit(10);
    EXPECT_EQ(f.frames(5, 0.05), 10);
    EXPECT_TRUE(f.loop.reachedTickLimit());
    EXPECT_EQ(f.frames(5, 0.05), 0);

    int ticks = 0;
    FrameLoop headless([] { return 0.0; }, [&] { ++ticks; });
    headless.setTickLimit(600);
    EXPECT_EQ(headless.runTicks(1000), 600u);
    EXPECT_EQ(ticks, 600);
}

TEST(FrameLoop, ClockGoingBackwardsOwesNothing) {
    FakeClockLoop f;
    f.now -= 5.0;
    EXPECT_EQ(f.loop.advance(), 0);
    EXPECT_EQ(f.frames(60, eng::kTickSeconds), 60);
}
