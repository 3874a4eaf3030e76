// The soak: fifteen minutes (54,000 ticks) of infinite mode played headless by a random script,
// the player's snake brought back after every death. Run under the sanitizers it shows that a long
// match never touches freed or foreign memory; every second it also checks that the arena's books
// balance. Select it alone with --gtest_filter='Soak*' (ctest -R Soak).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameFixture.h"
#include "ScriptedMatch.h"
#include "engine/render/Label.h"

namespace {

constexpr uint64_t kTicks = 54000;

class SoakTest : public GameFixture {};

/// What must hold between any two ticks; empty when it does, else what does not.
std::string books_of(const WorldLayer& arena) {
    const auto& snakes = arena.snake_layer->getChildren();
    if (static_cast<int>(snakes.size()) != arena.snakes_alive)
        return "snakes_alive differs from the snakes there are";
    for (const auto& c : snakes) {
        const auto* s = dynamic_cast<const Snake*>(c.get());
        if (!s) return "a stranger in the snake container";
        if (static_cast<int>(s->getChildrenCount()) != s->node_count) return "a snake's node_count is off";
        if (!arena.getChildByTag<eng::Label>(s->getTag() + 2)) return "a snake without its name label";
        for (const auto& node : s->getChildren()) {
            if (!std::isfinite(node->getPositionX()) || !std::isfinite(node->getPositionY()))
                return "a segment off the map";
        }
    }
    int small = 0;
    for (const auto& g : arena.food_layer->getChildren()) {
        for (const auto& f : g->getChildren()) {
            const auto* food = static_cast<const Food*>(f.get());
            small += !food->from_body && food->eatable;
        }
    }
    if (small != arena.food_count) return "food_count is not the small food left to eat";
    return {};
}

TEST_F(SoakTest, FifteenMinutesOfInfiniteModeWithRandomInputEndWithoutAFault) {
    GameDataManager::getInstance()->LoadingData();
    eng::Vec2 pad, button;
    ASSERT_TRUE(scripted::controls_of(*harness, pad, button));
    const std::vector<scripted::TouchEvent> events = scripted::make_script(987654, kTicks, pad, button);

    restartHarness(1136.f, 640.f);
    GameDataManager::getInstance()->LoadingData();
    GameDataManager::getInstance()->set_game_mode(INFINITE_MODE);
    eng::Random::seed(31337);
    eng::RefPtr<eng::Scene> scene = scripted::BareMatch::scene();
    harness->runScene(scene.get());
    auto* match = scene->getChildByTag<scripted::BareMatch>(GameScene::kSceneTag);
    ASSERT_NE(match, nullptr);
    auto* arena = match->getChildByTag<WorldLayer>(GameScene::kArenaTag);
    ASSERT_NE(arena, nullptr);

    size_t next = 0;
    uint64_t dead_since = 0;
    int revives = 0;
    int longest = 0;
    for (uint64_t t = 1; t < kTicks; ++t) {
        while (next < events.size() && events[next].tick <= t) {
            const scripted::TouchEvent& e = events[next++];
            if (e.phase == scripted::TouchEvent::Phase::Down) harness->touchBegan(e.id, e.at);
            if (e.phase == scripted::TouchEvent::Phase::Move) harness->touchMoved(e.id, e.at);
            if (e.phase == scripted::TouchEvent::Phase::Up) harness->touchEnded(e.id, e.at);
        }
        if (Snake* player = arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag)) {
            longest = std::max(longest, player->length);
            dead_since = 0;
        } else if (dead_since == 0) {
            dead_since = t;
        } else if (t - dead_since >= 120) {
            // Every other time with a long body, as after a revive late in a long life.
            arena->revive(revives % 2 == 0 ? 17 : 300, revives % 2 == 0 ? 30 : 1600, 0);
            GameDataManager::getInstance()->set_is_living(true);
            ++revives;
        }
        ASSERT_EQ(harness->runTicks(1), 1) << "the director ended at tick " << t;
        if (t % 60 == 0) {
            const std::string wrong = books_of(*arena);
            ASSERT_TRUE(wrong.empty()) << wrong << " at tick " << t;
        }
    }
    EXPECT_GT(revives, 5);
    EXPECT_GT(arena->snakes_created, 500);
    EXPECT_GE(arena->snakes_alive, 3);
    EXPECT_EQ(match->time_left, GameScene::kMatchSeconds);  // infinite mode has no clock
    RecordProperty("revives", revives);
    RecordProperty("snakes_created", arena->snakes_created);
    RecordProperty("longest_player", longest);
}

}  // namespace
