// The challenge arena: the fruit top-up and who gets what for eating a fruit.
#include "arena/ChallengeWorldLayer.h"

#include <gtest/gtest.h>

#include "ArenaFixture.h"

namespace {

class ChallengeArenaTest : public ArenaFixtureOf<Quiet<ChallengeWorldLayer>> {
  protected:
    void SetUp() override {
        ArenaFixtureOf::SetUp();
        remake_in(CHALLENGE_MODE);
    }
    /// A fresh arena in `mode` (an arena reads the mode once, when it is made).
    void remake_in(int mode) {
        data->set_game_mode(mode);
        arena = Quiet<ChallengeWorldLayer>::create();
        ASSERT_TRUE(arena);
    }
    /// Takes every fruit of index i off the arena, as the end of an eating flight does.
    void clear_fruit(int i) const {
        FoodType* g = group(ChallengeWorldLayer::kFirstFruitKind + i);
        while (g->getChildrenCount() > 0) arena->remove_call_back(g->food_at(0));
    }
    /// Holds a snake's head still: no heading, so it does not move.
    void hold_still(Snake* s) const { arena->core().snake(s->getTag())->vel = {}; }
    /// Moves a food that lies in the arena to p (in the core; its node follows).
    void put_food(Food* food, eng::Vec2 p) const {
        for (arena::FoodItem& item : arena->core().group(food->kind_of())->items) {
            if (item.id == food->id) item.p = p;
        }
        food->setPosition(p);
    }
    /// Runs ticks until the core has made `step` steps (at most a few seconds' worth).
    void run_to_step(int64_t step) const {
        for (int k = 0; k < 600 && arena->core().steps() < step; ++k) harness->runTicks(1);
        ASSERT_EQ(arena->core().steps(), step);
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
            ASSERT_NE(group(ChallengeWorldLayer::kFirstFruitKind + i), nullptr);
            clear_fruit(i);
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

    // Two apples gone (as if eaten): the next top-up, on the core's next 60th step (a second),
    // brings five; none comes before it.
    FoodType* apples = group(ChallengeWorldLayer::kFirstFruitKind);
    arena->remove_call_back(apples->food_at(0));
    arena->remove_call_back(apples->food_at(0));
    arena->fruits_present[0] -= 2;
    const int64_t due = (arena->core().steps() / 60 + 1) * 60;
    run_to_step(due - 1);
    EXPECT_LE(fruit_in(0), 8) << "topped up before its step";
    EXPECT_EQ(arena->fruits_present[0], fruit_in(0));
    run_to_step(due);
    // The player's snake may have eaten on the way; the count always matches the arena.
    for (int i = 0; i < ChallengeWorldLayer::kFruitKinds; ++i) {
        EXPECT_EQ(arena->fruits_present[static_cast<size_t>(i)], fruit_in(i)) << i;
        EXPECT_GE(fruit_in(i), 9) << i;
    }
    EXPECT_GE(fruit_in(0), 12);

    // And again a second later: apples down to 9 are topped up on the 60th step after, not sooner.
    while (fruit_in(0) > 9) arena->remove_call_back(apples->food_at(0));
    arena->fruits_present[0] = fruit_in(0);
    run_to_step(due + 59);
    EXPECT_LE(fruit_in(0), 9) << "topped up before its step";
    run_to_step(due + 60);
    EXPECT_EQ(arena->fruits_present[0], fruit_in(0));
    EXPECT_GE(fruit_in(0), 13);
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
        hold_still(s);
        Food* fruit = group(c.kind)->create_a_fruit();
        ASSERT_NE(fruit, nullptr);
        put_food(fruit, {1000.f + 0.5f * h, 900.f});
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

        arena->take_off(c.tag);
    }
    EXPECT_EQ(arena->progress, (LevelDataManager::Goals{1, 0, 0, 0, 0, 1, 0, 0}));
}

TEST_F(ChallengeArenaTest, AFruitOfAKindWithoutAGroupIsNeitherMadeNorCounted) {
    // Outside challenge mode the arena has no fruit groups: nothing to top up, nothing counted.
    remake_in(TIME_MODE);
    arena->getFoodReady();
    EXPECT_FALSE(arena->add_a_fruit(0));
    EXPECT_FALSE(arena->add_a_fruit(6));
    arena->add_fruits();
    EXPECT_EQ(arena->fruits_present, (std::array<int, ChallengeWorldLayer::kFruitKinds>{}));
}

}  // namespace
