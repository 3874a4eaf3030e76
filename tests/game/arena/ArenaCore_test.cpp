// The arena's core on its own: no director, no nodes, no store. Snakes and food are plain data, the
// match advances by step(), and what happens comes out as events.
#include "arena/ArenaCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CoreArena.h"

namespace {

/// Writes down every event.
class Recorder : public arena::ArenaListener {
  public:
    std::string snake_name(bool is_player) override { return is_player ? "me" : "rival"; }
    void bite(const arena::SnakeState& s, int points) override { bites.push_back({s.tag, points}); }
    void dying(const arena::SnakeState& s) override { dying_length.push_back({s.tag, s.length}); }
    void died(int tag) override { dead.push_back(tag); }
    void kill(const arena::SnakeState& killer) override { kills.push_back({killer.tag, killer.kills}); }
    void sound(const char* file) override { sounds.emplace_back(file); }
    void food_added(int, const arena::FoodItem&) override { ++foods_added; }
    void food_gone(int, uint32_t id) override { gone.push_back(id); }

    std::vector<std::pair<int, int>> bites;         ///< (tag, points)
    std::vector<std::pair<int, int>> dying_length;  ///< (tag, length while still whole)
    std::vector<int> dead;
    std::vector<std::pair<int, int>> kills;  ///< (killer's tag, its kills then)
    std::vector<std::string> sounds;
    int foods_added = 0;
    std::vector<uint32_t> gone;
};

class ArenaCoreTest : public ::testing::Test {
  protected:
    static constexpr float kH = 20.f;     ///< segment size: the contact radius of two size-1 snakes
    static constexpr float kForce = 3.f;  ///< a head moves 1.6 units a step

    void SetUp() override {
        arena::ArenaParams p;
        p.width = 1136.f;
        p.height = 640.f;
        p.h = kH;
        p.force = kForce;
        p.node_scale = 1.f;
        p.food_scale = 1.f;
        p.food_height = 10.f;
        p.mode = arena::kInfiniteMode;
        p.owned_skins = {1, 2, 3};
        core.start(p, &art, &events, &random);
        core.set_food_groups(skin_food_kinds());
        core.tops_up_rivals = false;  // only the snakes a test puts in
        core.scatters_food = false;
    }

    /// A snake of `nodes` segments, every one at p, heading along `vel` (a zero vel stands still).
    arena::SnakeState& put(int tag, bool player, eng::Vec2 p, eng::Vec2 vel, int nodes = 20) {
        arena::SnakeState* s = core.make_snake(p, 1, player, nodes, 200, 0, tag);
        EXPECT_TRUE(s);
        s->vel = vel;
        s->segments[0].rotation = -arena::signed_heading(vel);
        core.snakes_alive += 1;
        return *s;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) core.step();
    }

    AllArt art;
    Recorder events;
    eng::RandomStream random{1234};
    arena::ArenaCore core;
};

TEST_F(ArenaCoreTest, TwoHeadsMeetingHeadOnBothDieAndTurnIntoFood) {
    // 24 apart, closing at 3.2 a step: within the contact radius (20) by the first contact test.
    const size_t segments = put(204, false, {1500.f, 900.f}, {1.f, 0.f}).segments.size() +
                            put(208, false, {1524.f, 900.f}, {-1.f, 0.f}).segments.size();
    steps(2);
    EXPECT_TRUE(events.dead.empty()) << "the contact test runs on every third step only";
    steps(1);

    EXPECT_EQ(events.dead, (std::vector<int>{208, 204})) << "the dead go last first";
    EXPECT_TRUE(core.snakes.empty());
    EXPECT_EQ(core.snakes_alive, 0);
    EXPECT_TRUE(events.kills.empty()) << "no kill is credited between rivals";
    // About 19 segments in 20 turn into big food, each near where its segment lay.
    int big = 0;
    for (const arena::FoodGroup& g : core.groups) {
        for (const arena::FoodItem& f : g.items) {
            EXPECT_TRUE(f.big);
            EXPECT_LT(f.p.distance({1512.f, 900.f}), 30.f);
            ++big;
        }
    }
    EXPECT_GE(big, static_cast<int>(segments * 8 / 10));
    EXPECT_LE(big, static_cast<int>(segments));
    EXPECT_EQ(events.foods_added, big);
}

TEST_F(ArenaCoreTest, ARivalDyingOnThePlayersBodyIsThePlayersKill) {
    // The player stands still with its body laid out in a line, 2h between segments.
    arena::SnakeState& me = put(arena::kPlayerTag, true, {1000.f, 900.f}, {0.f, 0.f});
    for (size_t i = 0; i < me.segments.size(); ++i)
        me.segments[i].p = {1000.f - 40.f * static_cast<float>(i), 900.f};
    const eng::Vec2 tenth = me.segments[10].p;
    // A rival 14 below the tenth segment heads up into it.
    put(204, false, tenth + eng::Vec2(0.f, -14.f), {0.f, 1.f});
    steps(3);

    EXPECT_EQ(events.dead, std::vector<int>{204});
    ASSERT_TRUE(core.snake(arena::kPlayerTag));
    EXPECT_EQ(core.snake(arena::kPlayerTag)->kills, 1);
    EXPECT_EQ(events.kills, (std::vector<std::pair<int, int>>{{arena::kPlayerTag, 1}}));
    EXPECT_EQ(events.sounds, std::vector<std::string>{"notice.mp3"});
    EXPECT_EQ(core.snakes_alive, 1);
}

TEST_F(ArenaCoreTest, TheDyingPlayerIsReportedWholeBeforeItsBodyGoes) {
    // A rival lies still along a line; the player's head runs into its tenth segment.
    arena::SnakeState& rival = put(204, false, {1500.f, 900.f}, {0.f, 0.f});
    for (size_t i = 0; i < rival.segments.size(); ++i)
        rival.segments[i].p = {1500.f, 900.f - 40.f * static_cast<float>(i)};
    arena::SnakeState& me = put(arena::kPlayerTag, true, {1486.f, 500.f}, {1.f, 0.f});
    me.length = 321;
    steps(3);
    ASSERT_EQ(events.dying_length.size(), 1u);
    EXPECT_EQ(events.dying_length[0], (std::pair<int, int>{arena::kPlayerTag, 321}));
    EXPECT_EQ(events.dead, std::vector<int>{arena::kPlayerTag});
    EXPECT_TRUE(core.snake(204)) << "a head that runs into a body kills only itself";
}

TEST_F(ArenaCoreTest, ABiteIsWorthItsPointsAndTheFoodFliesIntoTheHeadThenGoes) {
    arena::SnakeState& me = put(arena::kPlayerTag, true, {1000.f, 900.f}, {0.f, 0.f});
    const int before = me.length;
    arena::FoodItem* small = core.add_a_food({1010.f, 900.f}, 1, 0, false);
    ASSERT_TRUE(small);
    small->big = false;
    arena::FoodItem* big = core.add_a_food({1000.f, 930.f}, 2, 0, true);
    ASSERT_TRUE(big);
    const eng::Vec2 big_at = big->p;
    core.food_count = 1;
    const uint32_t small_id = small->id;
    const uint32_t big_id = big->id;

    steps(1);
    // The small food lies within 2h of the head; the big one too once jittered (at most 5 away).
    ASSERT_EQ(events.bites.size(), 2u);
    EXPECT_EQ(events.bites[0], (std::pair<int, int>{arena::kPlayerTag, 1}));
    EXPECT_EQ(events.bites[1], (std::pair<int, int>{arena::kPlayerTag, 3}));
    EXPECT_EQ(core.snake(arena::kPlayerTag)->length, before + 4);
    EXPECT_EQ(core.food_count, 0) << "a small food leaves the small-food count";

    // The eating flight: 0.3 s toward the head, then the food goes; nothing is eaten twice.
    const arena::FoodItem* flying = nullptr;
    for (const arena::FoodItem& f : core.group(2)->items) flying = f.id == big_id ? &f : flying;
    ASSERT_TRUE(flying);
    EXPECT_FALSE(flying->eatable);
    steps(9);
    for (const arena::FoodItem& f : core.group(2)->items) {
        if (f.id == big_id) {
            EXPECT_LT(f.p.distance({1000.f, 900.f}), big_at.distance({1000.f, 900.f}));
        }
    }
    EXPECT_TRUE(events.gone.empty());
    steps(9);
    EXPECT_EQ(events.gone, (std::vector<uint32_t>{small_id, big_id}));
    EXPECT_TRUE(core.group(1)->items.empty());
    EXPECT_TRUE(core.group(2)->items.empty());
    EXPECT_EQ(events.bites.size(), 2u);
}

/// Every image exists, but the atlases of the skins in `missing` do not load.
class ArtWithout : public AllArt {
  public:
    bool skin_atlas(int skin) override {
        return std::find(missing.begin(), missing.end(), skin) == missing.end();
    }
    std::vector<int> missing;
};

TEST(ArenaCoreTags, ASnakeThatCannotBeMadeShiftsNoOtherSnakesTag) {
    ArtWithout art;
    art.missing = {9};
    Recorder events;
    eng::RandomStream random(5);
    arena::ArenaCore core;
    arena::ArenaParams p;
    p.h = 20.f;
    p.force = 3.f;
    p.chosen_skin = 9;
    p.owned_skins = {1, 2, 3, 9};
    core.start(p, &art, &events, &random);
    auto tags = [&] {
        std::vector<int> out;
        for (const arena::SnakeState& s : core.snakes) out.push_back(s.is_player ? -s.tag : s.tag);
        return out;
    };

    // The player's snake of skin 9 cannot be made: the rivals still start at 204.
    core.add_a_snake(true);
    EXPECT_TRUE(core.snakes.empty());
    for (int k = 0; k < 3; ++k) core.add_a_snake(false);
    EXPECT_EQ(tags(), (std::vector<int>{204, 208, 212}));
    // A rival that cannot be made keeps its tag to itself.
    for (int skin = 1; skin <= arena::kSkins; ++skin) art.missing.push_back(skin);
    core.add_a_snake(false);
    art.missing = {9};
    core.add_a_snake(false);
    EXPECT_EQ(tags(), (std::vector<int>{204, 208, 212, 220}));
    EXPECT_EQ(core.snakes_created, 4);
    EXPECT_EQ(core.snakes_alive, 4);

    // Once it can be made, the player's snake is 200, and only one of it at a time.
    core.params.chosen_skin = 2;
    core.add_a_snake(true);
    core.add_a_snake(true);
    EXPECT_EQ(tags(), (std::vector<int>{204, 208, 212, 220, -200}));
}

/// Where every head is after `steps` steps of a full arena (rivals topped up, food scattered) from
/// a seed.
std::vector<eng::Vec2> heads_after(uint64_t seed, int steps) {
    AllArt art;
    Recorder events;
    eng::RandomStream random(seed);
    arena::ArenaCore core;
    arena::ArenaParams p;
    p.h = 20.f;
    p.force = 3.f;
    p.food_height = 10.f;
    p.owned_skins = {1, 2, 3};
    core.start(p, &art, &events, &random);
    core.set_food_groups(skin_food_kinds());
    core.add_a_snake(true);
    core.add_snakes();
    core.add_foods();
    for (int i = 0; i < steps; ++i) core.step();
    std::vector<eng::Vec2> out;
    for (const arena::SnakeState& s : core.snakes) out.push_back(s.segments[0].p);
    return out;
}

TEST(ArenaCoreRun, ASeedPlaysTheSameMatchEveryTimeAndAnotherSeedAnotherOne) {
    const std::vector<eng::Vec2> a = heads_after(99, 900);
    ASSERT_GE(a.size(), 10u) << "the roster keeps the arena full";
    EXPECT_EQ(heads_after(99, 900), a);
    EXPECT_NE(heads_after(100, 900), a);
}

}  // namespace
