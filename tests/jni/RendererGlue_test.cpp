// The Android frame loop behind the renderer entries: launch, frames to ticks, entries from other
// threads, pause and resume, a lost surface, a new run after the game ended. A stand-in app records
// what the glue tells it and a touch handler records what reaches the director.
#include "RendererGlue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Touch.h"
#include "shell/NativeBridge.h"

namespace {

constexpr int64_t kFrame60 = 1'000'000'000 / 60;

// Records touches as "began 0 (100,590)".
class TouchLog : public eng::TouchDelegate {
  public:
    bool onTouchBegan(eng::Touch* t) override {
        add("began", t);
        return true;
    }
    void onTouchMoved(eng::Touch* t) override { add("moved", t); }
    void onTouchEnded(eng::Touch* t) override { add("ended", t); }
    void onTouchCancelled(eng::Touch* t) override { add("cancelled", t); }
    std::vector<std::string> lines;

  private:
    void add(const char* what, eng::Touch* t) {
        lines.push_back(std::string(what) + " " + std::to_string(t->getId()) + " (" +
                        std::to_string(static_cast<int>(t->getLocation().x)) + "," +
                        std::to_string(static_cast<int>(t->getLocation().y)) + ")");
    }
};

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
    ~StandInApp() override {
        if (eng::Director* d = eng::Director::existing())
            d->getTouchDispatcher()->removeDelegate(&r_.touches);
    }
    void launch() override {
        ++r_.launches;
        eng::Director* d = eng::Director::getInstance();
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
        eng::Director::destroyInstance();
        NativeBridge::reset();
        glue_ = std::make_unique<RendererGlue>([this] { return std::make_unique<StandInApp>(app_); });
    }
    void TearDown() override {
        glue_.reset();
        eng::Director::destroyInstance();
        eng::Services::forceLanguage(nullptr);
    }
    // n frames `step` apart; returns the ticks they ran.
    int frames(int n, int64_t step = kFrame60) {
        int ran = 0;
        for (int i = 0; i < n; ++i) {
            now_ += step;
            ran += glue_->drawFrame(now_);
        }
        return ran;
    }
    void onOtherThread(const std::function<void()>& fn) { std::thread(fn).join(); }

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
    EXPECT_EQ(glue_->ticks(), 40u);
}

TEST_F(RendererGlueTest, FrameTimesBecomeWholeTicks) {
    struct Case {
        const char* display;
        int64_t step;
        int frames;
        int ticks;
    };
    const Case cases[] = {
        {"60 Hz", kFrame60, 60, 60},
        {"120 Hz: every other frame ticks", kFrame60 / 2, 120, 60},
        {"30 Hz: two ticks a frame", kFrame60 * 2, 30, 60},
        {"a 1 s stall catches up at most 4 ticks", 1'000'000'000, 1, 4},
        {"a clock that steps back owes nothing", -kFrame60 * 10, 1, 0},
    };
    glue_->surfaceCreated(1136, 640);
    frames(1);
    for (const Case& c : cases) EXPECT_EQ(frames(c.frames, c.step), c.ticks) << c.display;
}

TEST_F(RendererGlueTest, TouchesReachTheDirectorInDesignSpaceAndInOrderFromAnyThread) {
    glue_->surfaceCreated(2272, 1280);  // 2 pixels per design unit, nothing cropped
    frames(2);
    glue_->touch(eng::TouchPhase::Began, 3, 200.f, 100.f);  // loop thread: at once
    EXPECT_EQ(app_.touches.lines, std::vector<std::string>{"began 3 (100,590)"});

    onOtherThread([&] {
        glue_->touch(eng::TouchPhase::Moved, 3, 400.f, 300.f);
        glue_->touch(eng::TouchPhase::Ended, 3, 400.f, 300.f);
        glue_->backKey();
        glue_->touch(eng::TouchPhase::Began, 4, 0.f, 1280.f);
        glue_->touch(eng::TouchPhase::Cancelled, 4, 0.f, 1280.f);
    });
    EXPECT_EQ(app_.touches.lines.size(), 1u) << "an entry from another thread ran off the loop thread";
    EXPECT_EQ(glue_->queuedCount(), 5u);
    frames(1);
    EXPECT_EQ(glue_->queuedCount(), 0u);
    EXPECT_EQ(app_.touches.lines,
              (std::vector<std::string>{"began 3 (100,590)", "moved 3 (200,490)", "ended 3 (200,490)",
                                        "began 4 (0,0)", "cancelled 4 (0,0)"}));
}

TEST_F(RendererGlueTest, PauseStopsTicksCancelsHeldTouchesAndOwesNothingOnResume) {
    glue_->surfaceCreated(1136, 640);
    frames(11);
    glue_->touch(eng::TouchPhase::Began, 0, 10.f, 10.f);
    glue_->pause();
    glue_->pause();
    EXPECT_EQ(app_.backgrounds, 1);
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
    EXPECT_EQ(app_.backgrounds, 0);
    EXPECT_EQ(frames(1), 0) << "the queued pause runs before the frame's ticks";
    EXPECT_EQ(app_.backgrounds, 1);
    onOtherThread([&] { glue_->resume(); });
    EXPECT_EQ(frames(1), 0);
    EXPECT_EQ(app_.foregrounds, 1);
    EXPECT_EQ(frames(3), 3);
}

TEST_F(RendererGlueTest, AfterTheGameEndsFramesSayItAndANewSurfaceStartsAfresh) {
    glue_->surfaceCreated(1136, 640);
    frames(5);
    eng::Director::getInstance()->end();
    EXPECT_EQ(frames(1), -1);
    EXPECT_EQ(frames(1), -1);
    glue_->surfaceCreated(1136, 640);
    EXPECT_EQ(app_.launches, 2);
    EXPECT_FALSE(eng::Director::getInstance()->isEnded());
    frames(1);
    EXPECT_EQ(frames(3), 3);
}

TEST_F(RendererGlueTest, ConfigureSetsPathsAndLanguageBeforeLaunchOnly) {
    const std::string data = ::testing::TempDir() + "quorla-glue-data";
    glue_->configure("some/assets", data, "zh_CN");
    EXPECT_EQ(eng::FileUtils::getSearchPaths(), std::vector<std::string>{"some/assets"});
    EXPECT_EQ(eng::FileUtils::getWritablePath(), data);
    EXPECT_EQ(eng::Services::language(), eng::Language::Chinese);

    glue_->surfaceCreated(1136, 640);
    eng::LogCapture log;
    glue_->configure("other/assets", "", "en_US");
    EXPECT_EQ(log.count("configure after the game started is ignored"), 1);
    EXPECT_EQ(eng::FileUtils::getSearchPaths(), std::vector<std::string>{"some/assets"});
    EXPECT_EQ(eng::Services::language(), eng::Language::Chinese);
}

}  // namespace
