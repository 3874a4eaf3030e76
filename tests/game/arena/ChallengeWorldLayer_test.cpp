// The challenge arena: the fruit top-up and who gets what for eating a fruit.
#include "arena/ChallengeWorldLayer.h"

#include <gtest/gtest.h>

#include "ArenaFixture.h"

namespace {

class ChallengeArenaTest : public ArenaFixtureOf<Quiet<ChallengeWorldLayer>> {
  protected:
    void SetUp() override {
        ArenaFixtureOf::SetUp();
        data->set_game_mode(CHALLENGE_MODE);
    }
    /// Fruit of index i (0 apple .. 5 strawberry) lying in the arena (not on its way into a head).
    [[nodiscard]] int fruit_in(int i) const {
        FoodType* g = group(ChallengeWorldLayer::kFirstFruitKind + i);
        if (!g) return -1;
        int n = 0;
        for (size_t k = 0; k < g->getChildrenCount(); ++k) n += g->food_at(k)->eatable ? 1 : 0;
        return n;
    }
};

TEST_F(ChallengeArenaTest, EachKindIsToppedUpToTenToFourteen) {
    arena->getFoodReady();
    // Fruits of a kind before a top-up -> after it: none left gets 10, 1..9 left get 5, 10 or more none.
    struct Case {
        int before, after;
    };
    const Case cases[] = {{0, 10}, {1, 6}, {9, 14}, {10, 10}, {14, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        for (int i = 0; i < ChallengeWorldLayer::kFruitKinds; ++i) {
            FoodType* g = group(ChallengeWorldLayer::kFirstFruitKind + i);
            ASSERT_NE(g, nullptr);
            g->removeAllChildren(true);
            for (int k = 0; k < c.before; ++k) ASSERT_TRUE(arena->add_a_fruit(i));
            arena->fruits_present[static_cast<size_t>(i)] = c.before;
        }
        arena->add_fruits();
        for (int i = 0; i < ChallengeWorldLayer::kFruitKinds; ++i) {
            EXPECT_EQ(arena->fruits_present[static_cast<size_t>(i)], c.after) << i;
            EXPECT_EQ(fruit_in(i), c.after) << i;
        }
    }
    EXPECT_EQ(arena->food_count, 0) << "fruit is not small food";
}

TEST_F(ChallengeArenaTest, TheFruitComesWithTheArenaAndIsToppedUpEverySecond) {
    stage();
    for (int i = 0; i < ChallengeWorldLayer::kFruitKinds; ++i) {
        EXPECT_EQ(arena->fruits_present[static_cast<size_t>(i)], 10) << i;
        EXPECT_EQ(fruit_in(i), 10) << i;
    }
    EXPECT_TRUE(arena->isScheduled("add_fruits"));

    // Two apples gone (as if eaten): the next top-up, within a second, brings five.
    FoodType* apples = group(ChallengeWorldLayer::kFirstFruitKind);
    apples->removeChild(apples->food_at(0), true);
    apples->removeChild(apples->food_at(0), true);
    arena->fruits_present[0] -= 2;
    harness->runTicks(60);
    // The player's snake may have eaten on the way; the count always matches the arena.
    for (int i = 0; i < ChallengeWorldLayer::kFruitKinds; ++i) {
        EXPECT_EQ(arena->fruits_present[static_cast<size_t>(i)], fruit_in(i)) << i;
        EXPECT_GE(fruit_in(i), 9) << i;
    }
    EXPECT_GE(fruit_in(0), 12);
}

TEST_F(ChallengeArenaTest, AFruitIsWorthFiveToAnyoneButCountsOnlyForThePlayer) {
    arena->getFoodReady();
    struct Case {
        int tag;
        int kind;  // food kind 71..76
        bool counted;
    };
    for (const Case& c :
         {Case{Snake::kPlayerTag, 71, true}, Case{204, 71, false}, Case{Snake::kPlayerTag, 76, true}}) {
        SCOPED_TRACE(c.tag);
        const int i = c.kind - ChallengeWorldLayer::kFirstFruitKind;
        Snake* s = add_snake(c.tag, 5, 8, {1000.f, 900.f}, 100, 0.0, c.tag == Snake::kPlayerTag);
        ASSERT_NE(s, nullptr);
        s->get_head()->set_vel({0.f, 0.f});
        Food* fruit = group(c.kind)->create_a_fruit();
        ASSERT_NE(fruit, nullptr);
        fruit->setPosition(1000.f + 0.5f * h, 900.f);
        arena->fruits_present[static_cast<size_t>(i)] = 7;
        arena->food_count = 12;
        const LevelDataManager::Goals before = arena->progress;

        arena->simulate_world_update();
        EXPECT_FALSE(fruit->eatable);
        EXPECT_EQ(s->length, 105);
        EXPECT_EQ(arena->fruits_present[static_cast<size_t>(i)], 6);
        EXPECT_EQ(arena->food_count, 12);
        LevelDataManager::Goals want = before;
        if (c.counted) want[static_cast<size_t>(i)] += 1;
        EXPECT_EQ(arena->progress, want);

        arena->snake_layer->removeChild(s, true);
        arena->snakes_alive -= 1;
    }
    EXPECT_EQ(arena->progress, (LevelDataManager::Goals{1, 0, 0, 0, 0, 1, 0, 0}));
}

TEST_F(ChallengeArenaTest, AFruitOfAKindWithoutAGroupIsNeitherMadeNorCounted) {
    // Outside challenge mode the arena has no fruit groups: nothing to top up, nothing counted.
    data->set_game_mode(TIME_MODE);
    arena->getFoodReady();
    EXPECT_FALSE(arena->add_a_fruit(0));
    EXPECT_FALSE(arena->add_a_fruit(6));
    arena->add_fruits();
    EXPECT_EQ(arena->fruits_present, (std::array<int, ChallengeWorldLayer::kFruitKinds>{}));
}

}  // namespace
