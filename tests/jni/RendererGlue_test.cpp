// The Android frame loop behind the renderer entries: launch, frames to ticks (odd frame times too),
// entries from other threads and their bound, pause and resume, a lost surface, two threads creating
// the surface at once, a new run after the game ended. A stand-in app records what the glue tells it
// and a touch handler records what reaches the director.
#include "RendererGlue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Tick.h"
#include "engine/core/Touch.h"
#include "shell/NativeBridge.h"

namespace {

// Integer division drops the fraction, so a frame is 16,666,666 ns, slightly under a true sixtieth
// of a second. The tests still expect one tick for each such frame.
constexpr int64_t kFrame60 = 1'000'000'000 / 60;
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();

// a + b as Java's long does it: wrapping around, as System.nanoTime may.
int64_t javaAdd(int64_t a, int64_t b) {
    // Signed overflow is undefined in C++, while unsigned arithmetic wraps, so the sum goes
    // through uint64_t. For example, kLongMax plus 1 comes out as kLongMin.
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// Records touches as "began 0 (100,590)".
class TouchLog : public eng::TouchDelegate {
  public:
    // Returning true claims the touch; the tests rely on its moves, end and cancel arriving here
    // afterwards.
    bool onTouchBegan(eng::Touch* t) override {
        add("began", t);
        return true;
    }
    void onTouchMoved(eng::Touch* t) override { add("moved", t); }
    void onTouchEnded(eng::Touch* t) override { add("ended", t); }
    void onTouchCancelled(eng::Touch* t) override { add("cancelled", t); }
    std::vector<std::string> lines;

  private:
    // The casts cut coordinates to whole numbers, which keeps the expected strings exact. The
    // location is in design units with y up: on a 2272 x 1280 surface, pixel (200,100) is halved
    // to (100,50) and flipped in a height of 640, giving (100,590).
    void add(const char* what, eng::Touch* t) {
        lines.push_back(std::string(what) + " " + std::to_string(t->getId()) + " (" +
                        std::to_string(static_cast<int>(t->getLocation().x)) + "," +
                        std::to_string(static_cast<int>(t->getLocation().y)) + ")");
    }
};

// What the app did, kept outside the app itself. The fixture owns it, so the counts add up when
// the glue builds a second app for a new run.
struct AppRecord {
    int launches = 0;
    int backgrounds = 0;
    int foregrounds = 0;
    eng::Size frameAtLaunch;
    TouchLog touches;
};

class StandInApp : public GlueApp {
  public:
    explicit StandInApp(AppRecord& r) : r_(r) {}
    // The dispatcher was handed a plain pointer to the record's touch log, so it is taken off
    // before the app goes. existing() is used with a null check because the director may already
    // have been destroyed, and teardown should not create a new one.
    ~StandInApp() override {
        if (eng::Director* d = eng::Director::existing())
            d->getTouchDispatcher()->removeDelegate(&r_.touches);
    }
    void launch() override {
        ++r_.launches;
        eng::Director* d = eng::Director::getInstance();
        // The size is read inside launch, which proves that the glue passes the surface's size on
        // before it starts the app.
        r_.frameAtLaunch = d->getFrameSize();
        d->getTouchDispatcher()->addTargetedDelegate(&r_.touches, 0, true);
        d->runWithScene(eng::Scene::create());
    }
    void background() override { ++r_.backgrounds; }
    void foreground() override { ++r_.foregrounds; }

  private:
    AppRecord& r_;
};

class RendererGlueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The director and the bridge are shared by the whole process, so both are cleared before
        // the glue is built. The factory makes a fresh StandInApp on each call, and they all write
        // to the same app_.
        eng::Director::destroyInstance();
        NativeBridge::reset();
        glue_ = std::make_unique<RendererGlue>([this] { return std::make_unique<StandInApp>(app_); });
    }
    void TearDown() override {
        // The glue goes before the director, so that an app released with it can still find the
        // dispatcher and remove its delegate. Language and audio are set through static calls and
        // would otherwise carry over into the next test.
        glue_.reset();
        eng::Director::destroyInstance();
        eng::Services::forceLanguage(nullptr);
        eng::Audio::install(nullptr);
    }
    // n frames `step` apart; returns the ticks they ran.
    int frames(int n, int64_t step = kFrame60) {
        // The results are summed, including the -1 that drawFrame gives once the game has ended,
        // so a test for that value has to draw one frame at a time. The clock moves before each
        // draw, and now_ keeps the time of the last frame for the next call.
        int ran = 0;
        for (int i = 0; i < n; ++i) {
            now_ = javaAdd(now_, step);
            ran += glue_->drawFrame(now_);
        }
        return ran;
    }
    // The thread is joined before returning, so lambdas may capture locals by reference and the
    // test goes on with the work finished. Entries made inside fn come from a thread other than
    // the test's own.
    void onOtherThread(const std::function<void()>& fn) { std::thread(fn).join(); }

    // Declared before glue_, so it is destroyed after it: the apps hold references into this
    // record.
    AppRecord app_;
    std::unique_ptr<RendererGlue> glue_;
    int64_t now_ = 5'000'000'000;
};

TEST_F(RendererGlueTest, TheFirstSurfaceLaunchesWithItsSizeAndALaterOneGoesOn) {
    EXPECT_EQ(glue_->drawFrame(now_), 0) << "no frames before the surface";
    glue_->surfaceCreated(2272, 1280);
    EXPECT_EQ(app_.launches, 1);
    EXPECT_EQ(app_.frameAtLaunch.width, 2272.f);
    EXPECT_EQ(app_.frameAtLaunch.height, 1280.f);
    EXPECT_EQ(frames(1), 0) << "the first frame only starts the clock";
    EXPECT_EQ(frames(30), 30);

    // The context is lost; a new renderer thread makes a new surface and draws from now on.
    eng::LogCapture log;
    // Creating a surface makes the calling thread the renderer thread. The frames inside the
    // lambda therefore tick, and those the test thread draws afterwards do not.
    onOtherThread([&] {
        glue_->surfaceCreated(1920, 1080);
        EXPECT_EQ(frames(1), 0) << "the time between the surfaces is not owed";
        EXPECT_EQ(frames(10), 10);
    });
    EXPECT_EQ(app_.launches, 1) << "a new surface must not start the game again";
    EXPECT_EQ(eng::Director::getInstance()->getFrameSize().width, 1920.f);
    EXPECT_EQ(log.count("GL context recreated"), 1);
    EXPECT_EQ(frames(3), 0) << "the old renderer thread no longer draws";
    EXPECT_EQ(log.count("drawFrame off the renderer thread"), 1) << "logged once, not every frame";
    // 30 ticks on the first surface and 10 on the second; the two frames that started the clock
    // and the three from the old thread add nothing.
    EXPECT_EQ(glue_->ticks(), 40u);
}

TEST_F(RendererGlueTest, FrameTimesBecomeWholeTicks) {
    // One row: `frames` frames, `step` nanoseconds apart, must run `ticks` ticks in total.
    struct Case {
        const char* display;
        int64_t step;
        int frames;
        int ticks;
    };
    // The rows share one glue and one clock, so their order matters: a 60 Hz row after a jump
    // shows that no debt or stuck clock was left behind. The 1 s stall is worth 60 ticks but runs
    // 4, and the rest is dropped. Adding kLongMax to a positive time wraps to a negative one, so
    // the jump looks like a step forward just when the two times are subtracted.
    const Case cases[] = {
        {"60 Hz", kFrame60, 60, 60},
        {"120 Hz: every other frame ticks", kFrame60 / 2, 120, 60},
        {"30 Hz: two ticks a frame", kFrame60 * 2, 30, 60},
        {"a 1 s stall catches up at most 4 ticks", 1'000'000'000, 1, 4},
        {"a clock that steps back owes nothing", -kFrame60 * 10, 1, 0},
        {"60 Hz after the step back", kFrame60, 10, 10},
        {"a jump of +Long.MAX_VALUE is a stall: the catch-up cap", kLongMax, 1, 4},
        {"60 Hz after the jump forward", kFrame60, 10, 10},
        {"a jump of -Long.MAX_VALUE owes nothing", -kLongMax, 1, 0},
        {"60 Hz after the jump back", kFrame60, 10, 10},
        {"a jump of Long.MIN_VALUE owes nothing", kLongMin, 1, 0},
        {"60 Hz after the jump of Long.MIN_VALUE", kFrame60, 10, 10},
    };
    glue_->surfaceCreated(1136, 640);
    // Uses up the frame that starts the clock, so the first row's 60 frames are all measured
    // against an earlier one.
    frames(1);
    for (const Case& c : cases) EXPECT_EQ(frames(c.frames, c.step), c.ticks) << c.display;
}

TEST_F(RendererGlueTest, AFrameClockThatWrapsPastLongMaxValueGoesOnTicking) {
    // System.nanoTime() may wrap around: times are compared by their difference, as Java's are.
    now_ = kLongMax - 3 * kFrame60 - kFrame60 / 2;
    // The clock starts 2.5 frames before the maximum. Of the ten frames that follow, the first two
    // are still below it and the third wraps to a negative time. Comparing the times directly
    // would take that for a step back.
    glue_->surfaceCreated(1136, 640);
    EXPECT_EQ(frames(1), 0);
    EXPECT_EQ(frames(10), 10) << "the frame that wrapped ran no tick";
}

TEST_F(RendererGlueTest, AHugeJumpWhereTheClockRestartsOwesNothingAndOverflowsNothing) {
    // Where the clock starts again (after a pause, on a new surface), the first frame may lie
    // anywhere; the frames after it must tick as usual.
    const int64_t jumps[] = {kLongMax, -kLongMax, kLongMin, kLongMax / 2 + 1};
    glue_->surfaceCreated(1136, 640);
    frames(2);
    // The first of the two frames starts the clock and the second ticks once. Each jump then adds
    // 5 ticks after the resume and 5 after the new surface, so four jumps end at 41.
    uint64_t expected = 1;
    for (const int64_t jump : jumps) {
        glue_->pause();
        // Pause and resume make the next frame a clock start, so the jump that follows must not be
        // measured at all. The same holds for the new surface below.
        glue_->resume();
        now_ = javaAdd(now_, jump);
        EXPECT_EQ(frames(1), 0) << "resumed after a jump of " << jump;
        EXPECT_EQ(frames(5), 5) << "resumed after a jump of " << jump;
        glue_->surfaceCreated(1136, 640);
        now_ = javaAdd(now_, jump);
        EXPECT_EQ(frames(1), 0) << "a new surface after a jump of " << jump;
        EXPECT_EQ(frames(5), 5) << "a new surface after a jump of " << jump;
        expected += 10;
    }
    EXPECT_EQ(glue_->ticks(), expected);
}

TEST_F(RendererGlueTest, TouchesReachTheDirectorInDesignSpaceAndInOrderFromAnyThread) {
    glue_->surfaceCreated(2272, 1280);  // 2 pixels per design unit, nothing cropped
    frames(2);
    // The test thread created the surface, so it is the loop thread, and the touch is delivered
    // inside the call without waiting for a frame.
    glue_->touch(eng::TouchPhase::Began, 3, 200.f, 100.f);  // loop thread: at once
    EXPECT_EQ(app_.touches.lines, std::vector<std::string>{"began 3 (100,590)"});

    onOtherThread([&] {
        glue_->touch(eng::TouchPhase::Moved, 3, 400.f, 300.f);
        glue_->touch(eng::TouchPhase::Ended, 3, 400.f, 300.f);
        glue_->backKey();
        // The bottom left pixel (0,1280) is the design origin (0,0), because y is flipped.
        glue_->touch(eng::TouchPhase::Began, 4, 0.f, 1280.f);
        glue_->touch(eng::TouchPhase::Cancelled, 4, 0.f, 1280.f);
    });
    EXPECT_EQ(app_.touches.lines.size(), 1u) << "an entry from another thread ran off the loop thread";
    // Four touches and the back key are waiting. The next frame empties the queue in the order of
    // arrival; the back key takes a place in it but leaves no line in the touch log.
    EXPECT_EQ(glue_->queuedCount(), 5u);
    frames(1);
    EXPECT_EQ(glue_->queuedCount(), 0u);
    EXPECT_EQ(app_.touches.lines,
              (std::vector<std::string>{"began 3 (100,590)", "moved 3 (200,490)", "ended 3 (200,490)",
                                        "began 4 (0,0)", "cancelled 4 (0,0)"}));
}

TEST_F(RendererGlueTest, MovesOfAPointerQueuedFromAnotherThreadCoalesceIntoTheLatest) {
    glue_->surfaceCreated(2272, 1280);
    frames(2);
    onOtherThread([&] {
        glue_->touch(eng::TouchPhase::Began, 1, 200.f, 100.f);
        // The thousand moves take one place in the queue, right after the press, and the move to
        // (2000,300) further down replaces their position too. It reaches the log as (1000,490),
        // ahead of pointer 2's press.
        for (int i = 1; i <= 1000; ++i)
            glue_->touch(eng::TouchPhase::Moved, 1, 200.f + 2.f * static_cast<float>(i), 100.f);
        glue_->touch(eng::TouchPhase::Began, 2, 0.f, 0.f);
        glue_->touch(eng::TouchPhase::Moved, 2, 20.f, 0.f);
        glue_->touch(eng::TouchPhase::Moved, 1, 2000.f, 300.f);  // pointer 2 between: still the same move
        glue_->touch(eng::TouchPhase::Moved, 2, 40.f, 0.f);
        glue_->touch(eng::TouchPhase::Ended, 1, 2000.f, 300.f);
        glue_->touch(eng::TouchPhase::Moved, 1, 10.f, 10.f);  // after the end: a move of no touch
        glue_->backKey();
        glue_->touch(eng::TouchPhase::Moved, 2, 60.f, 0.f);  // the back key between: a move of its own
        glue_->touch(eng::TouchPhase::Moved, 2, 80.f, 0.f);
    });
    // The eight are began 1, moved 1, began 2, moved 2, ended 1, the stray move of pointer 1, the
    // back key and the last move of pointer 2. A move is merged into a waiting one of the same
    // pointer, but not across that pointer's end or a back key.
    EXPECT_EQ(glue_->queuedCount(), 8u);
    frames(1);
    // Six touch lines come from the eight entries. The back key is not a touch, the stray move
    // belongs to no press, and the final move of pointer 2 is missing because it was queued after
    // the back key.
    EXPECT_EQ(app_.touches.lines,
              (std::vector<std::string>{"began 1 (100,590)", "moved 1 (1000,490)", "began 2 (0,640)",
                                        "moved 2 (20,640)", "ended 1 (1000,490)", "moved 2 (40,640)"}));
}

TEST_F(RendererGlueTest, AFloodFromOtherThreadsIsBoundedLogsOnceAndLeavesNoTouchHeld) {
    glue_->surfaceCreated(2272, 1280);
    frames(2);
    // This press is delivered at once and stays open, so the overflow has to deal with a touch the
    // director already knows as well as with those in the queue.
    glue_->touch(eng::TouchPhase::Began, 0, 100.f, 100.f);  // a finger held on the loop thread
    constexpr int kThreads = 8;
    constexpr int kPresses = 3000;
    // Presses of their own pointers (nothing to coalesce), with back keys among them, until full.
    auto flood = [&] {
        // The barrier holds the threads until all eight exist, so that their entries really
        // compete for the queue.
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int i = 0; i < kPresses; ++i) {
                    // Each thread has its own range of pointer ids: thread 0 uses 1 to 3000,
                    // thread 1 uses 3001 to 6000, and so on to 24000. Id 0 is left to the finger
                    // held on the loop thread. A flood offers 72,000 touches and 240 back keys.
                    const int id = 1 + t * kPresses + i;
                    glue_->touch(eng::TouchPhase::Began, id, 10.f, 10.f);
                    glue_->touch(eng::TouchPhase::Moved, id, 12.f, 10.f);
                    glue_->touch(eng::TouchPhase::Ended, id, 12.f, 10.f);
                    if (i % 100 == 0) glue_->backKey();
                }
            });
        }
        for (std::thread& th : threads) th.join();
    };
    // Presses minus ends and cancels over the whole log. Zero means that each press delivered so
    // far has been closed.
    auto heldTouches = [&] {
        int held = 0;
        for (const std::string& line : app_.touches.lines) {
            if (line.starts_with("began")) ++held;
            if (line.starts_with("ended") || line.starts_with("cancelled")) --held;
        }
        return held;
    };

    eng::LogCapture log;
    flood();
    EXPECT_LE(glue_->queuedCount(), RendererGlue::kMaxQueuedEntries);
    EXPECT_EQ(log.count("queue is full"), 1) << "one line for the burst, not one per entry";
    frames(1);
    EXPECT_EQ(glue_->queuedCount(), 0u);
    EXPECT_GT(app_.touches.lines.size(), 100u) << "what fitted in the queue arrived";
    EXPECT_EQ(heldTouches(), 0) << "a press whose end was dropped is still held";
    // Pixel (100,100) is (50,590) in design units. The finger's real end was never sent, so this
    // line can come just from the cleanup after the overflow.
    EXPECT_NE(std::find(app_.touches.lines.begin(), app_.touches.lines.end(), "cancelled 0 (50,590)"),
              app_.touches.lines.end())
        << "the finger held on the loop thread may have lost its end too: cancelled";

    // A second burst logs again. The app's lifecycle is never dropped, however full the queue.
    flood();
    // These four calls arrive while the queue is already full and must still take effect. Pause,
    // resume, pause settles into the last state: the app hears one background call here, and one
    // foreground call after the later resume.
    onOtherThread([&] {
        glue_->surfaceChanged(1136, 640);
        glue_->pause();
        glue_->resume();
        glue_->pause();
    });
    EXPECT_LE(glue_->queuedCount(), RendererGlue::kMaxQueuedEntries);
    EXPECT_EQ(log.count("queue is full"), 2);
    // The frame applies the queued pause before it counts time, so it runs no tick.
    EXPECT_EQ(frames(1), 0);
    EXPECT_EQ(app_.backgrounds, 1) << "paused";
    EXPECT_EQ(eng::Director::getInstance()->getFrameSize().width, 1136.f);
    onOtherThread([&] { glue_->resume(); });
    // The resume is applied in this frame, which also restarts the clock; the three frames after
    // it tick normally.
    frames(1);
    EXPECT_EQ(app_.foregrounds, 1);
    EXPECT_EQ(frames(3), 3);
    EXPECT_EQ(heldTouches(), 0);
}

TEST_F(RendererGlueTest, PauseStopsTicksCancelsHeldTouchesAndOwesNothingOnResume) {
    glue_->surfaceCreated(1136, 640);
    // One frame to start the clock and 10 ticks. With the 5 after the resume this makes the 15
    // checked at the end.
    frames(11);
    glue_->touch(eng::TouchPhase::Began, 0, 10.f, 10.f);
    glue_->pause();
    // A repeated pause must not reach the app again, and neither must the repeated resume below.
    glue_->pause();
    EXPECT_EQ(app_.backgrounds, 1);
    // This surface has one pixel per design unit, so (10,10) turns into (10,630).
    EXPECT_EQ(app_.touches.lines.back(), "cancelled 0 (10,630)");
    EXPECT_EQ(frames(30), 0);
    now_ += 20'000'000'000;  // 20 s away without frames
    glue_->resume();
    glue_->resume();
    EXPECT_EQ(app_.foregrounds, 1);
    EXPECT_EQ(frames(1), 0) << "the first frame back restarts the clock";
    EXPECT_EQ(frames(5), 5);
    EXPECT_EQ(glue_->ticks(), 15u);
}

TEST_F(RendererGlueTest, PauseAndResumeFromAnotherThreadWaitForTheLoopThread) {
    glue_->surfaceCreated(1136, 640);
    frames(2);
    onOtherThread([&] { glue_->pause(); });
    // The call from the other thread has merely been queued. The app is told when the loop thread
    // draws its next frame, so its callbacks do not run on a foreign thread.
    EXPECT_EQ(app_.backgrounds, 0);
    EXPECT_EQ(frames(1), 0) << "the queued pause runs before the frame's ticks";
    EXPECT_EQ(app_.backgrounds, 1);
    onOtherThread([&] { glue_->resume(); });
    // This frame takes the resume from the queue and starts the clock again, so it owes no ticks.
    EXPECT_EQ(frames(1), 0);
    EXPECT_EQ(app_.foregrounds, 1);
    EXPECT_EQ(frames(3), 3);
}

TEST_F(RendererGlueTest, AfterTheGameEndsFramesSayItAndANewSurfaceStartsAfresh) {
    glue_->surfaceCreated(1136, 640);
    frames(5);
    eng::Director::getInstance()->end();
    // The end is reported on each further frame and not just once, so a caller that misses the
    // first -1 still learns of it.
    EXPECT_EQ(frames(1), -1);
    EXPECT_EQ(frames(1), -1);
    // An ended director makes this a launch and not a recreated context: the app is built again,
    // and the clock needs a starting frame of its own.
    glue_->surfaceCreated(1136, 640);
    EXPECT_EQ(app_.launches, 2);
    EXPECT_FALSE(eng::Director::getInstance()->isEnded());
    frames(1);
    EXPECT_EQ(frames(3), 3);
}

// Starts the music at launch and plays an effect every tick, as a match does with its sounds.
class NoisyApp : public GlueApp {
  public:
    explicit NoisyApp(int& played) : played_(played) {}
    void launch() override {
        eng::Director* d = eng::Director::getInstance();
        d->runWithScene(eng::Scene::create());
        eng::Audio::get().playMusic("background.mp3", true);
        d->getScheduler()->schedule(
            [this](float) {
                // Zero from playEffect means that nothing was played, so `played` counts the
                // sounds the backend accepted. The interval is one tick, which makes this run once
                // per tick.
                if (eng::Audio::get().playEffect("eat.mp3") != 0) ++played_;
            },
            this, "noise", static_cast<float>(eng::kTickSeconds));
    }
    void background() override {}
    void foreground() override {}

  private:
    int& played_;
};

// The glue installs its own audio, which keeps only the music's state: ten minutes of a sound a tick
// leave no list behind (the default backend, which tests read, keeps every call).
TEST_F(RendererGlueTest, ALongRunOfSoundsKeepsNoListOfThem) {
    // A backend that keeps its calls is installed first, so the empty list at the end shows that
    // the glue put its own in place. Without that, the run would leave tens of thousands of
    // entries.
    eng::Audio::install(std::make_unique<eng::RecordingAudio>(true));
    int played = 0;
    glue_ = std::make_unique<RendererGlue>([&played] { return std::make_unique<NoisyApp>(played); });
    glue_->surfaceCreated(1136, 640);
    frames(1);
    // Ten minutes at 60 ticks a second are 36,000 ticks, each with one effect.
    constexpr int kTicks = 10 * 60 * 60;
    EXPECT_EQ(frames(kTicks), kTicks);
    EXPECT_GE(played, kTicks) << "the sounds were played";
    eng::RecordingAudio* audio = eng::Audio::recording();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->events().empty()) << audio->events().size() << " calls kept";
    EXPECT_TRUE(audio->isMusicPlaying()) << "the music's state is kept";
}

// Counts launches from any thread; starts the director as the game does.
class CountingApp : public GlueApp {
  public:
    // The counter is atomic because a glue that failed to guard the launch could run it on both
    // threads at the same moment.
    explicit CountingApp(std::atomic<int>& launches) : launches_(launches) {}
    void launch() override {
        ++launches_;
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
    }
    void background() override {}
    void foreground() override {}

  private:
    std::atomic<int>& launches_;
};

TEST_F(RendererGlueTest, TwoThreadsCreatingTheFirstSurfaceAtOnceLaunchOnceAndTheLaterOneDraws) {
    // Each round from nothing: both threads are let go at once into the first surface's creation.
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        glue_.reset();
        eng::Director::destroyInstance();
        NativeBridge::reset();
        std::atomic<int> launches{0};
        glue_ = std::make_unique<RendererGlue>([&] { return std::make_unique<CountingApp>(launches); });
        eng::LogCapture log;
        std::barrier start(2);
        // Neither thread draws until both surfaces exist. Otherwise the earlier creator could run
        // ticks before the later one took over, and the counts below would depend on timing.
        std::barrier created(2);
        std::atomic<int> drawingThreads{0};
        auto renderer = [&](int width) {
            start.arrive_and_wait();
            glue_->surfaceCreated(width, 640);
            created.arrive_and_wait();
            // drawFrame is called directly because frames() would change now_ from two threads.
            // The two draws lie three frames apart, below the cap of 4, so the drawing thread gets
            // 0 and then 3 while the other gets 0 both times.
            const int first = glue_->drawFrame(now_);
            const int second = glue_->drawFrame(now_ + 3 * kFrame60);
            if (second > 0) ++drawingThreads;
            EXPECT_EQ(first, 0) << "round " << round;
            EXPECT_TRUE(second == 0 || second == 3) << "round " << round << ": " << second;
        };
        std::thread a(renderer, 1136);
        std::thread b(renderer, 1280);
        a.join();
        b.join();
        ASSERT_EQ(launches.load(), 1) << "round " << round << ": the game was started twice";
        // Whichever thread comes second must find the game running and take the path of a lost
        // context.
        EXPECT_EQ(log.count("GL context recreated"), 1) << "round " << round;
        EXPECT_EQ(drawingThreads.load(), 1) << "round " << round << ": the later creator draws, only it";
        EXPECT_EQ(glue_->ticks(), 3u) << "round " << round;
    }
}

TEST_F(RendererGlueTest, ASecondSurfaceOnTheSameThreadGoesOn) {
    glue_->surfaceCreated(1136, 640);
    frames(1);
    EXPECT_EQ(frames(5), 5);
    eng::LogCapture log;
    // Here the renderer thread stays the same, so the new surface alone has to restart the clock
    // and pass on the new size.
    glue_->surfaceCreated(2272, 1280);
    EXPECT_EQ(app_.launches, 1);
    EXPECT_EQ(log.count("GL context recreated"), 1);
    EXPECT_EQ(eng::Director::getInstance()->getFrameSize().width, 2272.f);
    EXPECT_EQ(frames(1), 0) << "the time between the surfaces is not owed";
    EXPECT_EQ(frames(5), 5);
}

TEST_F(RendererGlueTest, ConfigureSetsPathsAndLanguageBeforeLaunchOnly) {
    const std::string data = ::testing::TempDir() + "quorla-glue-data";
    glue_->configure("some/assets", data, "zh_CN");
    EXPECT_EQ(eng::FileUtils::getSearchPaths(), std::vector<std::string>{"some/assets"});
    // The writable path is process-wide too, as are the search paths; they are read back through
    // static calls.
    EXPECT_EQ(eng::FileUtils::getWritablePath(), data);
    EXPECT_EQ(eng::Services::language(), eng::Language::Chinese);

    glue_->surfaceCreated(1136, 640);
    eng::LogCapture log;
    // Each argument differs from the first call, so a setting that slipped through after the
    // launch would show in the checks below.
    glue_->configure("other/assets", "", "en_US");
    EXPECT_EQ(log.count("configure after the game started is ignored"), 1);
    EXPECT_EQ(eng::FileUtils::getSearchPaths(), std::vector<std::string>{"some/assets"});
    EXPECT_EQ(eng::Services::language(), eng::Language::Chinese);
}

}  // namespace
