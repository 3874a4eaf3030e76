// Where new rivals are put: never where their head starts on another snake's body, so that no rival
// dies on its first frames. Run on the core alone, in the proportions of a 1136 x 640 screen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "CoreArena.h"
#include "arena/ArenaCore.h"
#include "engine/core/Log.h"

namespace {

/// Steps within which a rival's death counts as dying at birth.
constexpr int64_t kBirthSteps = 10;

/// The parameters a 1136 x 640 screen gives a match (segment size, movement unit, food size).
arena::ArenaParams screen_params() {
    arena::ArenaParams p;
    p.width = 1136.f;
    p.height = 640.f;
    const float a = (p.width / p.height) * 0.016114948f;
    p.h = a * p.width;
    p.force = p.h * (4.f / 3.f) / 3.35111957f;
    p.food_height = (p.width / p.height) * 0.0055102039f * p.width;
    p.mode = arena::kInfiniteMode;
    p.owned_skins = {1, 2, 3};
    return p;
}

/// Counts the rivals made and those that died within kBirthSteps of being made.
class BirthWatch : public arena::ArenaListener {
  public:
    explicit BirthWatch(const arena::ArenaCore& core) : core_(core) {}
    void snake_added(const arena::SnakeState& s) override {
        if (!s.is_player) {
            born_[s.tag] = core_.steps();
            ++rivals_made;
        }
    }
    void died(int tag) override {
        const auto it = born_.find(tag);
        if (it == born_.end()) return;
        ++rivals_dead;
        if (core_.steps() - it->second <= kBirthSteps) ++dead_at_birth;
        born_.erase(it);
    }
    int rivals_made = 0;
    int rivals_dead = 0;
    int dead_at_birth = 0;

  private:
    const arena::ArenaCore& core_;
    std::map<int, int64_t> born_;
};

/// What an infinite match of `steps` steps from a seed came to; the player's snake, which nobody
/// steers, is brought back a second after each death.
struct Births {
    int rivals_made = 0;
    int rivals_dead = 0;
    int dead_at_birth = 0;
};

Births play_infinite(uint64_t seed, int steps) {
    AllArt art;
    eng::RandomStream random(seed);
    arena::ArenaCore core;
    BirthWatch watch(core);
    core.start(screen_params(), &art, &watch, &random);
    core.set_food_groups(skin_food_kinds());
    core.add_a_snake(true);
    core.add_snakes();
    core.add_foods();
    int64_t player_gone_at = -1;
    for (int i = 0; i < steps; ++i) {
        core.step();
        if (core.snake(arena::kPlayerTag)) {
            player_gone_at = -1;
        } else if (player_gone_at < 0) {
            player_gone_at = core.steps();
        } else if (core.steps() - player_gone_at >= 60) {
            core.revive(17, 30, 0);
        }
    }
    return {watch.rivals_made, watch.rivals_dead, watch.dead_at_birth};
}

TEST(SpawnTest, NoRivalDiesWithinTenStepsOfBeingMade) {
    int made = 0;
    int dead = 0;
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        const Births b = play_infinite(seed, 3000);
        EXPECT_EQ(b.dead_at_birth, 0) << "seed " << seed << ": " << b.dead_at_birth << " of " << b.rivals_made
                                      << " rivals died at birth";
        made += b.rivals_made;
        dead += b.rivals_dead;
    }
    // The matches were real ones: rivals kept coming and dying.
    EXPECT_GT(made, 50 * 14);
    EXPECT_GT(dead, 50 * 5);
}

/// A core on a screen's proportions with stationary bodies laid out by each test, and no roster or
/// scattering of its own.
class SpawnPlaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core.start(screen_params(), &art, nullptr, &random);
        core.set_food_groups(skin_food_kinds());
        core.tops_up_rivals = false;
        core.scatters_food = false;
        h = core.params.h;
    }
    /// A still body whose segments lie at the given places, the first one its head.
    void lay_body(const std::vector<eng::Vec2>& places) {
        arena::SnakeState* s =
            core.make_snake(places[0], 1, false, static_cast<int>(places.size()), 200, 0, next_tag_ += 4);
        ASSERT_TRUE(s);
        // A rival is made with a segment count of its own drawing: this one gets as many as asked.
        s->segments.resize(places.size(), s->segments.back());
        for (size_t i = 0; i < places.size(); ++i) s->segments[i].p = places[i];
        s->vel = {};
        core.snakes_alive += 1;
        laid_ += 1;
    }
    /// A straight body of `nodes` segments from `head`, a fifth of h apart along `dir`.
    void lay_line(eng::Vec2 head, eng::Vec2 dir, int nodes) {
        std::vector<eng::Vec2> places;
        for (int i = 0; i < nodes; ++i) places.push_back(head + dir * (0.2f * h * static_cast<float>(i)));
        lay_body(places);
    }
    /// The nearest segment of any other snake to the head of `s`, and the nearest other head.
    void nearest(const arena::SnakeState& s, float& segment, float& head) const {
        segment = head = std::numeric_limits<float>::max();
        const eng::Vec2 p = s.segments[0].p;
        for (const arena::SnakeState& o : core.snakes) {
            if (o.tag == s.tag) continue;
            head = std::min(head, p.distance(o.segments[0].p));
            for (const arena::Segment& node : o.segments) segment = std::min(segment, p.distance(node.p));
        }
    }

    AllArt art;
    eng::RandomStream random{77};
    arena::ArenaCore core;
    float h = 1.f;
    int laid_ = 0;

  private:
    int next_tag_ = 4000;
};

TEST_F(SpawnPlaceTest, NewRivalsStartClearOfEveryBodyAndFartherFromEveryHead) {
    // Eight long bodies across the arena, lying in every direction; then rivals one after another,
    // each a body the next must keep clear of too.
    const float W3 = 3.f * core.params.width;
    const float H3 = 3.f * core.params.height;
    for (int k = 0; k < 8; ++k) {
        const float a = 0.7853982f * static_cast<float>(k);
        lay_line({W3 * (0.15f + 0.1f * static_cast<float>(k)), H3 * (k % 2 == 0 ? 0.3f : 0.7f)},
                 {std::cos(a), std::sin(a)}, 60);
    }
    for (int k = 0; k < 10; ++k) core.add_a_snake(false);
    ASSERT_EQ(core.snakes.size(), 18u);
    for (size_t i = 8; i < core.snakes.size(); ++i) {
        float segment = 0.f;
        float head = 0.f;
        nearest(core.snakes[i], segment, head);
        // Size factor 1 against 1: heads touch bodies within h.
        EXPECT_GE(segment, 7.f * h) << "rival " << i;
        EXPECT_GE(head, 11.f * h) << "rival " << i;
    }
}

TEST_F(SpawnPlaceTest, WithNoClearPlaceARivalTakesTheRoomiestOfItsDrawsAndSaysSo) {
    // Bodies over the whole arena a grid of 2h apart, but for twenty holes 5h wide: no place is
    // 6h clear of every body, yet there is room in every hole.
    const float W3 = 3.f * core.params.width;
    const float H3 = 3.f * core.params.height;
    std::vector<eng::Vec2> holes;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c)
            holes.push_back(
                {W3 * (0.18f + 0.16f * static_cast<float>(c)), H3 * (0.2f + 0.2f * static_cast<float>(r))});
    }
    auto in_a_hole = [&](eng::Vec2 p) {
        for (const eng::Vec2& q : holes) {
            if (p.distance(q) < 5.f * h) return true;
        }
        return false;
    };
    for (float y = 0.05f * H3; y < 0.95f * H3; y += 2.f * h) {
        std::vector<eng::Vec2> row;
        for (float x = 0.05f * W3; x < 0.95f * W3; x += 2.f * h) {
            if (!in_a_hole({x, y})) row.push_back({x, y});
        }
        lay_body(row);
    }
    eng::LogCapture log;
    core.add_a_snake(false);
    ASSERT_EQ(core.snakes.size(), static_cast<size_t>(laid_ + 1));
    const arena::SnakeState& rival = core.snakes.back();
    EXPECT_EQ(log.count("no place 195 units clear of every body in 50 draws"), 1);
    float segment = 0.f;
    float head = 0.f;
    nearest(rival, segment, head);
    EXPECT_TRUE(in_a_hole(rival.segments[0].p));
    EXPECT_GT(segment, 2.f * h) << "a head that touches nothing, well inside a hole";
}

}  // namespace
