// Rival steering: which edge a rival near a wall tests and when it turns back, the food search
// (one frame in ten, the last small food in order, big food first, the states that allow each),
// the boost burst toward big food for snakes longer than 162, and the last-moment turn away from a
// body that the contact test triggers.
#include <gtest/gtest.h>

#include <string>

#include "ArenaFixture.h"
#include "engine/core/Random.h"

namespace {

class RivalTest : public ArenaFixture {
  protected:
    void SetUp() override {
        ArenaFixture::SetUp();
        arena->getFoodReady();
    }
    /// A rival of a few segments laid straight back from its head.
    Snake* rival(int tag, eng::Vec2 p, double heading, int nodes = 6, int length = 200) {
        Snake* s = add_snake(tag, 5, nodes, p, length, heading);
        if (s) lay_straight(s, p, heading, 0.25f);
        return s;
    }
    /// Runs the steering stage until the snake's state changes (the food search runs on about one
    /// frame in ten); false when it never did in 400 frames.
    bool search_until_decided(Snake* s) {
        const arena::Steer start = s->steer_state;
        for (int k = 0; k < 400; ++k) {
            arena->steer_rivals();
            if (s->steer_state != start) return true;
        }
        return false;
    }
    /// A food of `kind` at p, small or big: the core's item (it stays put while no food of its kind
    /// is added).
    arena::FoodItem* food(int kind, eng::Vec2 p, bool big) {
        arena::FoodItem* f = arena->core().add_a_food(p, kind, 0, big);
        // Small food has a chance in forty to turn big; this one must be what the test asks for.
        if (f && f->big != big) {
            f->big = big;
            f->p = p;
        }
        arena->sync_view();
        return f;
    }
    /// The core's state of a snake: what the rules read (its size) is written there.
    arena::SnakeState& state(const Snake* s) const { return *arena->core().snake(s->getTag()); }
    /// Takes every snake off the arena. The core hears of the removal before the next snake is put
    /// straight into it, so a new snake never meets an old one of the same tag.
    void clear_snakes() const {
        arena->snake_layer->removeAllChildren();
        arena->pull_input();
    }
    /// The heading of the snake's steering target, degrees.
    static double target_heading(const Snake* s) { return heading_of(s->steer_target); }
};

// ---- walls ----

TEST_F(RivalTest, WhichEdgeIsTestedAndWhetherTheHeadMovesTowardIt) {
    const float W3 = 3.f * vs.width;
    const float H3 = 3.f * vs.height;
    const float G = 4.5f * h;
    const float c = 3.f * h;  // well inside the reach
    struct Case {
        const char* where;
        eng::Vec2 p;
        double heading;
        bool toward;
    };
    const Case cases[] = {
        {"left, straight at it", {c, 0.5f * H3}, 180.0, true},
        {"left, 7 degrees off (parallel to get_angle)", {c, 0.5f * H3}, 173.0, true},
        {"left, along it", {c, 0.5f * H3}, 90.0, false},
        {"left, away", {c, 0.5f * H3}, 0.0, false},
        {"left, slanting at it", {c, 0.5f * H3}, 135.0, true},
        {"right", {W3 - c, 0.5f * H3}, 0.0, true},
        {"right, away", {W3 - c, 0.5f * H3}, 180.0, false},
        {"top", {0.5f * W3, H3 - c}, 90.0, true},
        {"top, away", {0.5f * W3, H3 - c}, -90.0, false},
        {"bottom", {0.5f * W3, c}, -90.0, true},
        {"bottom, along", {0.5f * W3, c}, 0.0, false},
        // Corners: one edge only. Bottom-left tests the bottom, so heading left into the left edge
        // there goes unnoticed; top-right tests the top.
        {"bottom-left, down", {c, c}, -90.0, true},
        {"bottom-left, left", {c, c}, 180.0, false},
        {"top-right, up", {W3 - c, H3 - c}, 90.0, true},
        {"top-right, right", {W3 - c, H3 - c}, 0.0, false},
        {"bottom-right, right", {W3 - c, c}, 0.0, true},
        {"bottom-right, down", {W3 - c, c}, -90.0, false},
        {"top-left, up", {c, H3 - c}, 90.0, true},
        {"top-left, left", {c, H3 - c}, 180.0, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(arena->snake_avoid(k.p, unit(k.heading) * 3.f, G), k.toward) << k.where;
    }
}

TEST_F(RivalTest, ARivalHeadingIntoTheLeftEdgeTurnsBackWithinTwentyDegrees) {
    for (int round = 0; round < 40; ++round) {
        clear_snakes();
        Snake* s = rival(204, {3.f * h, 1.5f * vs.height}, 180.0);
        arena->steer_rivals();
        ASSERT_EQ(s->steer_state, arena::Steer{3}) << round;
        EXPECT_LE(std::fabs(turn_between(0.0, target_heading(s))), 20.0 + 1e-3) << round;
    }
}

TEST_F(RivalTest, WallAvoidanceWaitsForAnEvasionToFinishAndNeverSteersThePlayer) {
    Snake* s = rival(204, {3.f * h, 1.5f * vs.height}, 180.0);
    s->steer_state = arena::Steer{3};
    s->steer_target = unit(45.0);
    arena->steer_rivals();
    EXPECT_EQ(s->steer_state, arena::Steer{3});
    EXPECT_EQ(s->steer_target, unit(45.0));
    // States 1 and 2 give way to the wall.
    for (int state : {1, 2}) {
        s->steer_state = arena::Steer(state);
        arena->steer_rivals();
        EXPECT_EQ(s->steer_state, arena::Steer{3}) << state;
    }

    Snake* player = add_snake(200, 3, 6, {3.f * h, 0.5f * vs.height}, 200, 180.0, true);
    for (int k = 0; k < 100; ++k) arena->steer_rivals();
    EXPECT_EQ(player->steer_state, arena::Steer{0});
    EXPECT_FALSE(player->speeding);
}

TEST_F(RivalTest, RivalsOnTheStageTurnAwayFromTheEdgesInTime) {
    // Rivals heading straight at each edge from 6h away, with the roster and food out of the way.
    stage();
    arena->s_dead(Snake::kPlayerTag);
    const float W3 = 3.f * vs.width;
    const float H3 = 3.f * vs.height;
    const float d = 6.f * h;
    struct Start {
        eng::Vec2 p;
        double heading;
    };
    const Start starts[] = {{{d, 0.5f * H3}, 180.0},
                            {{W3 - d, 0.4f * H3}, 0.0},
                            {{0.3f * W3, d}, -90.0},
                            {{0.7f * W3, H3 - d}, 90.0}};
    int tag = 204;
    for (const Start& st : starts) rival(tag += 4, st.p, st.heading, 12);
    harness->runTicks(180);
    EXPECT_EQ(arena->snake_layer->getChildrenCount(), 4u);
    for (const auto& c : arena->snake_layer->getChildren()) {
        auto* s = static_cast<Snake*>(c.get());
        const eng::Vec2 p = s->get_head()->getPosition();
        EXPECT_GT(p.x, 2.f * h);
        EXPECT_LT(p.x, W3 - 2.f * h);
        EXPECT_GT(p.y, 2.f * h);
        EXPECT_LT(p.y, H3 - 2.f * h);
    }
}

// ---- food ----

TEST_F(RivalTest, ARivalLooksForFoodOnAboutOneFrameInTen) {
    Snake* s = rival(204, {1500.f, 900.f}, 0.0);
    food(7, {1500.f, 900.f + 2.f * h}, false);
    int decided = 0;
    const int frames = 3000;
    for (int k = 0; k < frames; ++k) {
        s->steer_state = arena::Steer{0};
        arena->steer_rivals();
        decided += s->steer_state == arena::Steer{1};
    }
    EXPECT_GT(decided, 240);  // 10% of 3000 is 300 (sd about 16)
    EXPECT_LT(decided, 360);
}

TEST_F(RivalTest, OfSmallFoodsInRangeTheLastInGroupThenChildOrderIsTheTarget) {
    struct Case {
        const char* what;
        int first_kind, last_kind;
    };
    for (const Case& c : {Case{"two groups", 3, 9}, Case{"one group", 6, 6}}) {
        for (int round = 0; round < 10; ++round) {
            arena->food_layer->removeAllChildren();
            arena->getFoodReady();
            clear_snakes();
            Snake* s = rival(204, {1500.f, 900.f}, 0.0);
            food(c.first_kind, {1500.f, 900.f + 2.5f * h}, false);              // straight up
            food(c.last_kind, {1500.f, 900.f - 2.5f * h}, false);               // straight down
            food(c.last_kind == 6 ? 2 : 20, {1500.f + 5.f * h, 900.f}, false);  // out of range
            ASSERT_TRUE(search_until_decided(s)) << c.what;
            EXPECT_EQ(s->steer_state, arena::Steer{1});
            EXPECT_LE(std::fabs(turn_between(-90.0, target_heading(s))), 20.0 + 1e-3) << c.what;
            EXPECT_FALSE(s->speeding);
        }
    }
}

TEST_F(RivalTest, BigFoodInRangeIsPreferredWhereverItLiesInTheOrder) {
    for (bool big_first : {true, false}) {
        for (int round = 0; round < 10; ++round) {
            arena->food_layer->removeAllChildren();
            arena->getFoodReady();
            clear_snakes();
            Snake* s = rival(204, {1500.f, 900.f}, 0.0, 6, 150);
            const eng::Vec2 big_at{1500.f - 2.f * h, 900.f};  // behind
            food(big_first ? 2 : 30, big_at, true);
            food(10, {1500.f, 900.f + 2.f * h}, false);
            food(50, {1500.f, 900.f - 2.f * h}, false);
            ASSERT_TRUE(search_until_decided(s));
            EXPECT_EQ(s->steer_state, arena::Steer{2}) << big_first;
            EXPECT_LE(std::fabs(turn_between(180.0, target_heading(s))), 20.0 + 1e-3) << big_first;
        }
    }
}

TEST_F(RivalTest, WhatEachStateLetsARivalTake) {
    Snake* s = rival(204, {1500.f, 900.f}, 0.0);
    food(7, {1500.f, 900.f + 2.f * h}, false);
    // State 1: small food is ignored...
    s->steer_state = arena::Steer{1};
    s->steer_target = unit(33.0);
    for (int k = 0; k < 200; ++k) arena->steer_rivals();
    EXPECT_EQ(s->steer_state, arena::Steer{1});
    EXPECT_EQ(s->steer_target, unit(33.0));
    // ...but big food is taken.
    food(8, {1500.f + 2.f * h, 900.f}, true);
    ASSERT_TRUE(search_until_decided(s));
    EXPECT_EQ(s->steer_state, arena::Steer{2});
    // State 2 and state 3 take nothing.
    for (int state : {2, 3}) {
        s->steer_state = arena::Steer(state);
        s->steer_target = unit(-33.0);
        for (int k = 0; k < 200; ++k) arena->steer_rivals();
        EXPECT_EQ(s->steer_state, arena::Steer(state));
        EXPECT_EQ(s->steer_target, unit(-33.0));
    }
    // Food in flight still draws a rival's eye; out of range it does not.
    clear_snakes();
    arena->food_layer->removeAllChildren();
    arena->getFoodReady();
    Snake* t = rival(208, {1500.f, 900.f}, 0.0);
    arena::FoodItem* small = food(7, {1500.f + 3.7f * h, 900.f}, false);
    ASSERT_NE(small, nullptr);
    small->eatable = false;
    ASSERT_TRUE(search_until_decided(t));
    EXPECT_EQ(t->steer_state, arena::Steer{1});
    t->steer_state = arena::Steer{0};
    small->p = {1500.f + 3.8f * h, 900.f};
    for (int k = 0; k < 200; ++k) arena->steer_rivals();
    EXPECT_EQ(t->steer_state, arena::Steer{0});
}

TEST_F(RivalTest, GoingForBigFoodALongerThan162RivalBoostsForHalfASecond) {
    stage();
    arena->s_dead(Snake::kPlayerTag);
    struct Case {
        int length;
        bool may_boost;
    };
    for (const Case& c : {Case{162, false}, Case{163, true}, Case{1000, true}}) {
        int boosts = 0;
        const int decisions = 400;
        for (int k = 0; k < decisions; ++k) {
            clear_snakes();
            Snake* s = rival(204, {1500.f, 900.f}, 0.0, 6, c.length);
            eng::Vec2 target{1500.f + 2.f * h, 900.f + h};
            s->get_head()->turn_to_take_food(target, true);
            EXPECT_EQ(s->steer_state, arena::Steer{2});
            boosts += s->speeding;
        }
        if (!c.may_boost) {
            EXPECT_EQ(boosts, 0) << c.length;
        } else {
            EXPECT_GT(boosts, 290) << c.length;  // 80% of 400 is 320 (sd 8)
            EXPECT_LT(boosts, 350) << c.length;
        }
    }
    // The burst ends 0.5 s after the last decision to boost; small food never starts one.
    clear_snakes();
    Snake* s = rival(204, {1500.f, 900.f}, 0.0, 6, 400);
    eng::Vec2 target{1500.f + 2.f * h, 900.f};
    while (!s->speeding) s->get_head()->turn_to_take_food(target, true);
    harness->runTicks(20);
    ASSERT_TRUE(s->speeding);
    s->speeding = false;
    while (!s->speeding) s->get_head()->turn_to_take_food(target, true);  // again: the timer starts over
    harness->runTicks(20);
    EXPECT_TRUE(s->speeding);  // 40 ticks after the first burst began
    harness->runTicks(12);
    EXPECT_FALSE(s->speeding);  // 32 ticks (just over 0.5 s) after the second
    for (int k = 0; k < 50; ++k) s->get_head()->turn_to_take_food(target, false);
    EXPECT_FALSE(s->speeding);
}

TEST_F(RivalTest, TakingFoodAimsWithinTwentyDegreesAndFoodOnTheHeadChangesNothing) {
    Snake* s = rival(204, {1500.f, 900.f}, 0.0);
    for (int k = 0; k < 100; ++k) {
        eng::Vec2 target = s->get_head()->getPosition() + unit(70.0) * (2.f * h);
        s->get_head()->turn_to_take_food(target, false);
        EXPECT_EQ(s->steer_state, arena::Steer{1});
        EXPECT_LE(std::fabs(turn_between(70.0, target_heading(s))), 20.0 + 1e-3);
    }
    s->steer_state = arena::Steer{0};
    s->steer_target = {};
    const uint64_t draws = eng::Random::drawCount();
    eng::Vec2 on_head = s->get_head()->getPosition();
    s->get_head()->turn_to_take_food(on_head, true);
    EXPECT_EQ(s->steer_state, arena::Steer{0});
    EXPECT_EQ(s->steer_target, eng::Vec2{});
    EXPECT_EQ(eng::Random::drawCount(), draws);

    // A head outside any snake does nothing either.
    eng::RefPtr<SnakeNode> loose = SnakeNode::create({0.f, 0.f}, 5, 0, 1.f);
    eng::Vec2 v{1.f, 0.f};
    loose->turn_to_avoid();
    loose->turn_to_take_food(v, true);
    loose->turn_to_survive(v);
    EXPECT_EQ(eng::Random::drawCount(), draws);
}

// ---- bodies ----

TEST_F(RivalTest, TurningToSurviveTurnsNinetyToOneEightyDegreesAwayFromTheThreat) {
    Snake* s = rival(204, {1500.f, 900.f}, 30.0);
    for (int k = 0; k < 200; ++k) {
        // A threat ahead on the left: the turn goes right (clockwise), and the other way round.
        const bool on_left = k % 2 == 0;
        eng::Vec2 v = unit(30.0 + (on_left ? 50.0 : -50.0));
        s->get_head()->turn_to_survive(v);
        EXPECT_EQ(s->steer_state, arena::Steer{3});
        const double turn = turn_between(30.0, target_heading(s));
        if (on_left) {
            EXPECT_LE(turn, -90.0 + 1e-3) << k;
            EXPECT_GE(turn, -180.0 - 1e-3) << k;
        } else {
            EXPECT_GE(turn, 90.0 - 1e-3) << k;
        }
    }
}

TEST_F(RivalTest, ABodyAheadWithinTwiceTheContactRadiusMakesARivalTurnAway) {
    struct Case {
        const char* what;
        eng::Vec2 offset_h;  ///< where the other body's segment lies, from the head, in h
        double heading;
        float scale;  ///< of both snakes
        bool evades;
    };
    const Case cases[] = {
        {"ahead, 1.5h", {1.5f, 0.f}, 0.0, 1.f, true},
        {"ahead and to the side, 1.8h", {1.2f, 1.3f}, 0.0, 1.f, true},
        {"behind", {-1.5f, 0.f}, 0.0, 1.f, false},
        {"ahead but 2.1h away", {2.1f, 0.f}, 0.0, 1.f, false},
        // Size 1.5: w = 1.5h, so 2.5h is within 2w, but only on the right or above does it count.
        {"size 1.5, 2.5h ahead on the right", {2.5f, 0.f}, 0.0, 1.5f, true},
        {"size 1.5, 2.5h ahead above", {0.f, 2.5f}, 90.0, 1.5f, true},
        {"size 1.5, 2.5h ahead on the left: skipped", {-2.5f, 0.f}, 180.0, 1.5f, false},
        {"size 1.5, 2.5h ahead below: skipped", {0.f, -2.5f}, -90.0, 1.5f, false},
    };
    for (const Case& c : cases) {
        int evaded = 0;
        for (int round = 0; round < 40; ++round) {
            clear_snakes();
            const eng::Vec2 p{1500.f, 900.f};
            Snake* a = rival(204, p, c.heading, 1);
            Snake* b = rival(208, {2500.f, 1500.f}, 90.0, 1);
            place_head(b, p + c.offset_h * h);
            state(a).scale = state(b).scale = c.scale;
            arena->snake_contact();
            ASSERT_EQ(arena->snake_layer->getChildByTag(204), a) << c.what;
            evaded += a->steer_state == arena::Steer{3};
        }
        if (c.evades) {
            EXPECT_GT(evaded, 20) << c.what;  // 77% of 40
            EXPECT_LT(evaded, 40) << c.what;
        } else {
            EXPECT_EQ(evaded, 0) << c.what;
        }
    }

    // The player never turns by itself, and a rival already evading is left to finish its turn.
    clear_snakes();
    Snake* player = add_snake(200, 3, 1, {1500.f, 900.f}, 200, 0.0, true);
    Snake* busy = rival(204, {1500.f, 1300.f}, 0.0, 1);
    rival(208, {1500.f + 1.5f * h, 900.f}, 90.0, 1);
    rival(212, {1500.f + 1.5f * h, 1300.f}, 90.0, 1);
    // Written into the node after the helpers, which write the core directly; the contact test
    // hands it to the core.
    busy->steer_state = arena::Steer{3};
    busy->steer_target = unit(-120.0);
    for (int k = 0; k < 50; ++k) arena->snake_contact();
    EXPECT_EQ(player->steer_state, arena::Steer{0});
    EXPECT_EQ(busy->steer_target, unit(-120.0));
}

}  // namespace
