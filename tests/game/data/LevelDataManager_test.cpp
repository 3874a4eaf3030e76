// The level rule: goals and time limits of the 200 challenge levels, and the fruit kinds drawn.
#include "data/LevelDataManager.h"

#include <gtest/gtest.h>

#include <set>

#include "GameFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace {

/// The fruit slots (0..5) a level asks for, and how many fruits each.
struct FruitGoals {
    std::set<int> kinds;
    std::set<int> counts;
};

FruitGoals fruit_goals(const LevelDataManager& level) {
    FruitGoals out;
    for (int i = 0; i < LevelDataManager::kFruitKinds; ++i) {
        const int goal = level.goals[static_cast<size_t>(i)];
        if (goal == 0) continue;
        out.kinds.insert(i);
        out.counts.insert(goal);
    }
    return out;
}

}  // namespace

class LevelDataManagerTest : public GameFixture {};

TEST_F(LevelDataManagerTest, TheCheckRowsOfTheRule) {
    struct Row {
        int level, length, kills, kinds, per_kind, seconds;
    };
    // Levels 1..10 are tier 1 (level 10 too); 11 and 20 tier 2; 127 and 137 show the truncation
    // of T x 1.15 (1701, not 1702; 1931, not 1932).
    const Row rows[] = {
        {1, 300, 0, 0, 0, 92},       {2, 0, 0, 1, 10, 92},        {3, 0, 2, 0, 0, 92},
        {4, 270, 0, 1, 9, 92},       {5, 0, 0, 2, 9, 101},        {6, 270, 1, 0, 0, 92},
        {7, 0, 1, 1, 9, 105},        {8, 0, 0, 3, 8, 110},        {9, 240, 1, 1, 8, 105},
        {10, 0, 1, 2, 8, 115},       {11, 900, 0, 0, 0, 136},     {20, 0, 4, 2, 16, 170},
        {127, 0, 366, 1, 220, 1701}, {137, 0, 416, 1, 250, 1931},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        eng::RefPtr<LevelDataManager> level = LevelDataManager::create(r.level);
        ASSERT_TRUE(level);
        EXPECT_EQ(level->goals[LevelDataManager::kLengthSlot], r.length);
        EXPECT_EQ(level->goals[LevelDataManager::kKillsSlot], r.kills);
        const FruitGoals fruit = fruit_goals(*level);
        EXPECT_EQ(static_cast<int>(fruit.kinds.size()), r.kinds);
        if (r.kinds > 0) {
            EXPECT_EQ(fruit.counts, std::set<int>{r.per_kind});
        }
        EXPECT_EQ(level->time_limit, r.seconds);
    }
}

TEST_F(LevelDataManagerTest, EveryLevelSetsTheGoalsOfItsLastDigitAndNoneComesOutZero) {
    // By last digit: length goal, kills goal, fruit kinds.
    const int length_of[10] = {0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    const int kills_of[10] = {1, 0, 0, 1, 0, 0, 1, 1, 0, 1};
    const int kinds_of[10] = {2, 0, 1, 0, 1, 2, 0, 1, 3, 1};
    int last_time = 0;
    for (int n = 1; n <= LevelDataManager::kLastLevel; ++n) {
        SCOPED_TRACE(n);
        eng::RefPtr<LevelDataManager> level = LevelDataManager::create(n);
        ASSERT_TRUE(level);
        const int d = n % 10;
        EXPECT_EQ(level->goals[LevelDataManager::kLengthSlot] > 0, length_of[d] == 1);
        EXPECT_EQ(level->goals[LevelDataManager::kKillsSlot] > 0, kills_of[d] == 1);
        EXPECT_EQ(static_cast<int>(fruit_goals(*level).kinds.size()), kinds_of[d]);
        for (int goal : level->goals) EXPECT_GE(goal, 0);
        // Each tier lasts longer than the one before it.
        if (d == 1) {
            EXPECT_GT(level->time_limit, last_time);
            last_time = level->time_limit;
        }
    }
    // The last level is tier 20.
    eng::RefPtr<LevelDataManager> last = LevelDataManager::create(200);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->goals[LevelDataManager::kKillsSlot], 1000 * 460 / 500);
    EXPECT_EQ(fruit_goals(*last).counts, std::set<int>{460});
}

TEST_F(LevelDataManagerTest, FruitKindsAreDrawnAnewButNeverTwiceInALevel) {
    // Levels asking for one, two and three kinds, each made many times from one random sequence.
    for (int n : {2, 5, 8, 10}) {
        SCOPED_TRACE(n);
        const size_t want = n == 2 ? 1 : n == 8 ? 3 : 2;
        std::set<std::set<int>> seen;
        int time = -1;
        for (int k = 0; k < 60; ++k) {
            eng::RefPtr<LevelDataManager> level = LevelDataManager::create(n);
            ASSERT_TRUE(level);
            const FruitGoals fruit = fruit_goals(*level);
            EXPECT_EQ(fruit.kinds.size(), want);  // distinct: a repeated kind would leave fewer slots
            EXPECT_EQ(fruit.counts.size(), 1u);
            seen.insert(fruit.kinds);
            if (time >= 0) {
                EXPECT_EQ(level->time_limit, time);
            }
            time = level->time_limit;
        }
        EXPECT_GT(seen.size(), 3u) << "the kinds asked for vary from one start to the next";
    }

    // The draws follow the game's random source: the same seed asks for the same kinds.
    eng::Random::seed(42);
    const LevelDataManager::Goals first = LevelDataManager::create(8)->goals;
    eng::Random::seed(42);
    EXPECT_EQ(LevelDataManager::create(8)->goals, first);
}

TEST_F(LevelDataManagerTest, ALevelThatDoesNotExistIsRefusedWithALogLine) {
    eng::LogCapture log;
    EXPECT_FALSE(LevelDataManager::create(0));
    EXPECT_FALSE(LevelDataManager::create(-3));
    EXPECT_EQ(log.count("level can not be < 0~~~!!!"), 2);
    // Beyond the tier tables: refused, not read past their end.
    EXPECT_FALSE(LevelDataManager::create(201));
    EXPECT_EQ(log.count("level 201 does not exist"), 1);

    LevelDataManager unfilled;
    EXPECT_FALSE(unfilled.init(0));
    EXPECT_EQ(unfilled.goals, LevelDataManager::Goals{});
    EXPECT_EQ(unfilled.time_limit, 0);
}

TEST_F(LevelDataManagerTest, AFilledLevelIsLogged) {
    eng::LogCapture log;
    eng::RefPtr<LevelDataManager> level = LevelDataManager::create(3);
    ASSERT_TRUE(level);
    EXPECT_EQ(log.count("lvel data ------ , levl is 3"), 1);
    EXPECT_EQ(log.count("7 -- 2"), 1);
    EXPECT_EQ(log.count("0 -- 0"), 1);
    EXPECT_EQ(log.count("lvel data ------"), 2);  // the first line and the last
}
