#pragma once
// A match on the stage for the tests of the match layer and its controls: the store loaded, a game
// mode chosen, GameScene::scene() running, and quick ways to the layers and the player's snake.
#include <cmath>

#include "GameFixture.h"
#include "arena/Snake.h"
#include "arena/SnakeNode.h"
#include "arena/WorldLayer.h"
#include "engine/core/Scene.h"
#include "match/ControllerLayer.h"
#include "match/GameScene.h"

class MatchFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        GameDataManager::getInstance()->LoadingData();
    }
    void TearDown() override {
        drop_match();
        GameFixture::TearDown();
    }

    /// Lets go of the match this fixture holds (before the director goes).
    void drop_match() {
        match = nullptr;
        controls = nullptr;
        arena = nullptr;
        scene = nullptr;
    }

    /// Builds and runs a match of `mode` (one tick runs, so the arena holds the player's snake).
    void start_match(int mode = TIME_MODE) {
        GameDataManager::getInstance()->set_game_mode(mode);
        scene = GameScene::scene();
        ASSERT_TRUE(scene);
        harness->runScene(scene.get());
        match = scene->getChildByTag<GameScene>(GameScene::kSceneTag);
        ASSERT_TRUE(match);
        controls = match->getChildByTag<ControllerLayer>(GameScene::kControlsTag);
        arena = match->getChildByTag<WorldLayer>(GameScene::kArenaTag);
        ASSERT_TRUE(controls && arena);
    }

    /// The player's snake, or null.
    [[nodiscard]] Snake* player() const {
        return arena ? arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag) : nullptr;
    }

    /// Points the player's head along a heading in degrees (counter-clockwise from +x) and clears any
    /// pending turn.
    void head_along(double degrees) {
        Snake* snake = player();
        ASSERT_TRUE(snake && snake->get_head());
        snake->get_head()->turn(unit(degrees));
        snake->steer_state = arena::Steer{0};
        snake->steer_target = {};
    }

    /// A unit vector at a heading in degrees.
    static eng::Vec2 unit(double degrees) {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        return {static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))};
    }

    /// A point of the controls layer in world coordinates (where a finger goes).
    [[nodiscard]] eng::Vec2 world(eng::Vec2 layerPoint) const {
        return controls->convertToWorldSpace(layerPoint);
    }

    /// The joystick ball, in layer coordinates.
    [[nodiscard]] eng::Vec2 ball() const {
        return controls->getChildByTag(ControllerLayer::kBallTag)->getPosition();
    }

    eng::RefPtr<eng::Scene> scene;
    GameScene* match = nullptr;
    ControllerLayer* controls = nullptr;
    WorldLayer* arena = nullptr;
};
