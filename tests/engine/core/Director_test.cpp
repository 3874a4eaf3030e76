/*
 * Checks how the director fits the design area to a frame, in which order it calls the scenes'
 * lifecycle hooks, and how a scene tree becomes a draw list. The lifecycle tests share one
 * pattern: scenes write their calls into a common log, a scene change is requested, and ticks are
 * run until it has taken effect. The whole log is then compared, so a missing, extra or misplaced
 * call fails the test. Clearing the log between steps leaves just the calls of the step under
 * test.
 */
#include "engine/core/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessHarness.h"
#include "engine/render/DrawList.h"

using namespace eng;

namespace {

// Logs each lifecycle call as "<name>.<call>". Enter and cleanup are written before the base class
// does its work, the other three after it.
class RecordingScene : public Scene {
  public:
    static RefPtr<RecordingScene> create(std::string name, std::vector<std::string>* log) {
        RefPtr<RecordingScene> s(new RecordingScene());
        s->init();
        s->name_ = std::move(name);
        // The log is borrowed, and the hooks use it without a null check, so it must be set before
        // the scene runs and stay alive until the last scene has been torn down.
        s->log_ = log;
        return s;
    }
    void onEnter() override {
        log_->push_back(name_ + ".enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log_->push_back(name_ + ".enterDone");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        log_->push_back(name_ + ".exitStart");
    }
    void onExit() override {
        Scene::onExit();
        log_->push_back(name_ + ".exit");
    }
    void cleanup() override {
        log_->push_back(name_ + ".cleanup");
        Scene::cleanup();
    }

  private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

}  // namespace

TEST(Director, FillAndCropGivesTheVisibleSizeAndOrigin) {
    struct Case {
        float fw, fh;
        float vw, vh, ox, oy;
    };
    // The scale is the larger of the two frame-to-design ratios, and the cropped axis is centred.
    // For 1024 x 768 over 1136 x 640 that is max(0.901, 1.2) = 1.2, so the width seen is 1024 /
    // 1.2 = 853.33 and the origin (1136 - 853.33) / 2 = 141.33.
    const Case cases[] = {
        {1136, 640, 1136, 640, 0, 0},
        {1920, 1080, 1136, 639, 0, 0.5f},        // scale 1.6901
        {2436, 1125, 1136, 524.63f, 0, 57.68f},  // a long screen: top and bottom cropped
        {1024, 768, 853.33f, 640, 141.33f, 0},   // a square-ish screen: sides cropped
    };
    for (const Case& c : cases) {
        HeadlessHarness h(c.fw, c.fh);
        Director* d = h.director();
        EXPECT_NEAR(d->getVisibleSize().width, c.vw, 0.05f) << c.fw << "x" << c.fh;
        EXPECT_NEAR(d->getVisibleSize().height, c.vh, 0.05f) << c.fw << "x" << c.fh;
        EXPECT_NEAR(d->getVisibleOrigin().x, c.ox, 0.05f) << c.fw << "x" << c.fh;
        EXPECT_NEAR(d->getVisibleOrigin().y, c.oy, 0.05f) << c.fw << "x" << c.fh;
        // The frame's corners map onto the visible rectangle's corners.
        Vec2 topLeft = d->convertFrameToDesign({0, 0});
        EXPECT_NEAR(topLeft.x, c.ox, 0.05f);
        // Frame y grows downwards and design y upwards, so the frame's zero row is the top edge of
        // the visible rectangle.
        EXPECT_NEAR(topLeft.y, c.oy + c.vh, 0.05f);
    }
}

TEST(Director, ReplaceThroughAFadeRunsTheLifecycleInOrderAndIgnoresTouches) {
    std::vector<std::string> log;  // outlives the harness, whose teardown still exits scenes
    HeadlessHarness h;
    RefPtr<RecordingScene> a = RecordingScene::create("a", &log);
    RefPtr<RecordingScene> b = RecordingScene::create("b", &log);
    h.runScene(a);
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.enterDone"}));
    log.clear();

    // The layer is in neither scene and is registered with the dispatcher directly, so a tap it
    // misses is due to the transition and not to a scene leaving the stage.
    struct Toucher : Layer {
        int began = 0;
        bool onTouchBegan(Touch*) override { return ++began > 0; }
    };
    RefPtr<Toucher> t(new Toucher());
    t->init();
    h.director()->getTouchDispatcher()->addTargetedDelegate(t.get(), 0, true);

    h.director()->replaceScene(TransitionFade::create(0.6f, b));
    h.runTicks(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.exitStart", "b.enter"}));
    EXPECT_TRUE(h.director()->isTransitioning());
    h.tap({5, 5});
    EXPECT_EQ(t->began, 0) << "touches are ignored during a transition";

    // The first half shows the old scene under a darkening veil, the second the new one.
    auto* fade = dynamic_cast<TransitionFade*>(h.director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    // These bring the fade to tick 17 of 36, just before the middle at 18, where the veil is close
    // to its darkest. Two more ticks land on 19, past the switch to the new scene.
    h.runTicks(16);
    EXPECT_EQ(fade->getSceneToDraw(), a.get());
    EXPECT_GT(fade->getVeilOpacity(), 200);
    h.runTicks(2);
    EXPECT_EQ(fade->getSceneToDraw(), b.get());

    h.runTicks(17);  // 36 ticks = 0.6 s in all
    EXPECT_TRUE(h.director()->isTransitioning());
    h.runTicks(1);  // the hand-over happens at the start of the next tick
    EXPECT_EQ(h.director()->getRunningScene(), b.get());
    // The old scene is exited and cleaned up before the new one hears that its entrance is
    // finished.
    EXPECT_EQ(log,
              (std::vector<std::string>{"a.exitStart", "b.enter", "a.exit", "a.cleanup", "b.enterDone"}));
    h.tap({5, 5});
    EXPECT_EQ(t->began, 1);
}

TEST(Director, PushKeepsTheSceneBelowAndPopBringsItBack) {
    std::vector<std::string> log;  // outlives the harness, whose teardown still exits scenes
    HeadlessHarness h;
    RefPtr<RecordingScene> menu = RecordingScene::create("menu", &log);
    RefPtr<RecordingScene> quit = RecordingScene::create("quit", &log);
    h.runScene(menu);
    log.clear();
    h.director()->pushScene(TransitionFade::create(0.1f, quit));
    // The fade takes 6 ticks and the hand-over one more, which leaves one to spare.
    h.runTicks(8);
    EXPECT_EQ(h.director()->getRunningScene(), quit.get());
    EXPECT_EQ(h.director()->getSceneStackSize(), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"menu.exitStart", "quit.enter", "menu.exit", "quit.enterDone"}))
        << "the scene below is not cleaned up";
    log.clear();
    h.director()->popScene();
    h.runTicks(1);
    EXPECT_EQ(h.director()->getRunningScene(), menu.get());
    // Without a transition one tick is enough. The popped scene is cleaned up because it does not
    // come back, and the menu enters again as if newly shown.
    EXPECT_EQ(log, (std::vector<std::string>{"quit.exitStart", "quit.exit", "quit.cleanup", "menu.enter",
                                             "menu.enterDone"}));
}

TEST(Director, EndExitsAndCleansUpEveryScene) {
    std::vector<std::string> log;  // outlives the harness, whose teardown still exits scenes
    HeadlessHarness h;
    RefPtr<RecordingScene> a = RecordingScene::create("a", &log);
    RefPtr<RecordingScene> b = RecordingScene::create("b", &log);
    h.runScene(a);
    h.director()->pushScene(b);
    h.runTicks(1);
    log.clear();
    h.director()->end();
    // runTicks returns how many ticks really ran, so 1 out of 5 shows that the loop stopped by
    // itself.
    EXPECT_EQ(h.runTicks(5), 1) << "the tick that applies the end is the last one";
    EXPECT_TRUE(h.director()->isEnded());
    EXPECT_EQ(h.director()->getRunningScene(), nullptr);
    // The lower scene already exited when the other was pushed over it, so it gets its cleanup and
    // no second exit.
    EXPECT_EQ(log, (std::vector<std::string>{"b.exitStart", "b.exit", "b.cleanup", "a.cleanup"}));
}

TEST(DrawList, RunsFollowTheDrawOrderAndSkipHiddenSubtrees) {
    HeadlessHarness h;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<LayerColor> back = LayerColor::create({0, 0, 0, 255});
    RefPtr<LayerColor> front = LayerColor::create({255, 0, 0, 128}, 10, 10);
    RefPtr<LayerColor> hidden = LayerColor::create({0, 255, 0, 255}, 10, 10);
    // The layers are added out of z order on purpose, so that insertion order would give a
    // different result from z order.
    scene->addChild(front, 5);
    scene->addChild(back, -1);
    scene->addChild(hidden, 9);
    hidden->setVisible(false);
    DrawList list;
    buildDrawList(scene, list);
    ASSERT_EQ(list.quads().size(), 2u);
    EXPECT_EQ(list.quads()[0].bl.r, 0) << "the z -1 layer is drawn first";
    EXPECT_EQ(list.quads()[1].tr.r, 255);
    EXPECT_EQ(list.quads()[1].tr.a, 128);
    // A colour at full opacity hides what is below it and draws with blending off; a see-through
    // one blends, so they are two runs.
    ASSERT_EQ(list.runCount(), 2u);
    EXPECT_EQ(list.runs()[0].blend, BlendMode::Opaque);
    EXPECT_EQ(list.runs()[1].blend, BlendMode::Alpha);
}
