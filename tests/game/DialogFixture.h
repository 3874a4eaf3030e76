#pragma once
// Shared set-up of the tests of the dialogs at the end of a life: the store loaded in a language and
// mode, a real match on demand, and the dialog under test held until teardown.
#include "ScreenFixture.h"
#include "arena/Snake.h"
#include "arena/WorldLayer.h"
#include "data/GameDataManager.h"
#include "engine/core/Scene.h"
#include "match/GameScene.h"

template <class Dialog>
class DialogFixture : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        data->set_game_mode(TIME_MODE);
    }
    void TearDown() override {
        dialog = nullptr;
        ScreenFixture::TearDown();
    }

    /// Loads the store in a language and chooses a mode.
    void load(eng::Language language, int mode) {
        ScreenFixture::load(language);
        data->set_game_mode(mode);
    }

    /// Runs a match of the current mode; after the first tick the arena holds the player's snake.
    void start_match() {
        scene = GameScene::scene();
        ASSERT_TRUE(scene);
        harness->runScene(scene.get());
        match = scene->getChildByTag<GameScene>(GameScene::kSceneTag);
        ASSERT_TRUE(match);
        arena = match->getChildByTag<WorldLayer>(GameScene::kArenaTag);
        ASSERT_TRUE(arena);
        ASSERT_TRUE(player());
    }
    Snake* player() const { return arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag); }

    GameScene* match = nullptr;
    WorldLayer* arena = nullptr;
    eng::RefPtr<Dialog> dialog;
};
