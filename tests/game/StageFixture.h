#pragma once
// The stage select on the stage for the tests of it and of the level-complete dialog: the store
// loaded in challenge mode with an unlock mark, StageScene::scene() running, quick ways to its pages
// and buttons, and fingers that tap and drag in world coordinates.
#include <string>

#include "NodeProbes.h"
#include "ScreenFixture.h"
#include "challenge/Level.h"
#include "challenge/LevelLayer.h"
#include "challenge/StageScene.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "match/ChallengeGameScene.h"

class StageFixture : public ScreenFixture {
  protected:
    static constexpr int kTicksPerSecond = 60;

    void SetUp() override {
        ScreenFixture::SetUp();
        data->set_game_mode(CHALLENGE_MODE);
    }

    /// Loads the store in a language and chooses challenge mode.
    void load(eng::Language language) {
        ScreenFixture::load(language);
        data->set_game_mode(CHALLENGE_MODE);
    }

    /// Runs a new stage select (the tick that puts it on the stage runs too).
    void show_stages() {
        scene = StageScene::scene();
        ASSERT_TRUE(scene);
        harness->runScene(scene.get());
        ASSERT_NE(stage(), nullptr);
    }

    StageScene* stage() const { return running<StageScene>(); }
    /// The running challenge match layer (tag 1014), or null.
    ChallengeGameScene* level_scene() const {
        eng::Scene* s = harness->director()->getRunningScene();
        return s ? s->getChildByTag<ChallengeGameScene>(ChallengeGameScene::kSceneTag) : nullptr;
    }

    eng::ScrollView* pages() const { return stage()->getChildByTag<eng::ScrollView>(StageScene::kPagesTag); }
    eng::Menu* stage_menu() const { return stage()->getChildByTag<eng::Menu>(StageScene::kMenuTag); }
    LevelLayer* page(int k) const {
        return pages()->getContainer()->getChildByTag<LevelLayer>(StageScene::kPageTagBase + k);
    }
    /// Button j (0 to 17, row by row) of page k, or null.
    Level* button(int k, int j) const {
        auto* menu = page(k)->getChildByTag<eng::Menu>(LevelLayer::kMenuTag);
        if (!menu || j >= static_cast<int>(menu->getChildren().size())) return nullptr;
        return dynamic_cast<Level*>(menu->getChildren()[static_cast<size_t>(j)].get());
    }
    /// The button of a level on the page that holds it.
    Level* level_button(int level) const {
        return button((level - 1) / LevelLayer::kLevelsPerPage, (level - 1) % LevelLayer::kLevelsPerPage);
    }

    /// A finger down at `from`, moved by (dx, 0) in `steps` moves, and up there.
    void drag(eng::Vec2 from, float dx, int steps = 4) {
        harness->touchBegan(0, from);
        for (int i = 1; i <= steps; ++i)
            harness->touchMoved(
                0, from + eng::Vec2(dx * static_cast<float>(i) / static_cast<float>(steps), 0.f));
        harness->touchEnded(0, from + eng::Vec2(dx, 0.f));
    }
    /// Runs ticks until no fade runs, then one more.
    void settle() {
        harness->runTicks(1);
        ASSERT_TRUE(
            harness->runUntil([&] { return !harness->director()->isTransitioning(); }, 2 * kTicksPerSecond));
        harness->runTicks(1);
    }
};
