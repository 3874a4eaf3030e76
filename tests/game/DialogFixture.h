#pragma once
// Shared set-up of the tests of the dialogs at the end of a life: the store loaded in a language and
// mode, a real match on demand, and the dialog under test held until teardown.
#include "GameDataManager.h"
#include "GameFixture.h"
#include "GameScene.h"
#include "Snake.h"
#include "WorldLayer.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"

template <class Dialog>
class DialogFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        load(eng::Language::English, TIME_MODE);
    }
    void TearDown() override {
        dialog = nullptr;
        scene = nullptr;
        GameFixture::TearDown();
    }

    void load(eng::Language language, int mode) {
        eng::Services::forceLanguage(&language);
        data = GameDataManager::getInstance();
        data->LoadingData();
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

    GameDataManager* data = nullptr;
    eng::RefPtr<eng::Scene> scene;
    GameScene* match = nullptr;
    WorldLayer* arena = nullptr;
    eng::RefPtr<Dialog> dialog;
};
