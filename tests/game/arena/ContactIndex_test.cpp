// The indexed contact pass against the pass it replaced, side by side: the same arenas, the same
// streams, and every outcome compared (who dies, in what order, the kills, the evasions, where each
// head steers, and every value drawn, counted at every event and at the end).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "CoreArena.h"
#include "arena/ArenaCore.h"

namespace {

/// The contact pass as it was before the segment index: every head against every segment of every
/// other body, in list order. A test oracle only: the indexed pass must match it draw for draw.
void reference_contact(arena::ArenaCore& core, arena::ArenaListener& listener) {
    const float h = core.params.h;
    const float box = 2.f * h;
    std::vector<arena::SnakeState>& snakes = core.snakes;
    const size_t count = snakes.size();

    std::vector<eng::Vec2> spots;
    std::vector<size_t> first;
    for (size_t k = 0; k < count; ++k) {
        first.push_back(spots.size());
        for (const arena::Segment& node : snakes[k].segments) spots.push_back(node.p);
    }
    first.push_back(spots.size());

    std::vector<int> dead;
    for (size_t a = 0; a < count; ++a) {
        arena::SnakeState& snake_a = snakes[a];
        if (snake_a.segments.empty()) continue;
        const eng::Vec2 hp = snake_a.segments[0].p;
        const bool a_is_player = snake_a.tag == arena::kPlayerTag;
        bool done = false;
        for (size_t b = 0; b < count && !done; ++b) {
            if (b == a) continue;
            arena::SnakeState& snake_b = snakes[b];
            const auto w = static_cast<float>(
                (static_cast<double>(snake_a.scale) * 0.5 + static_cast<double>(snake_b.scale) * 0.5) * h);
            for (size_t j = first[b]; j < first[b + 1]; ++j) {
                const eng::Vec2 sp = spots[j];
                if (hp.x - sp.x > box || hp.y - sp.y > box) continue;
                const float d = hp.distance(sp);
                if (d < w) {
                    dead.push_back(snake_a.tag);
                    if (snake_b.tag == arena::kPlayerTag) {
                        snake_b.kills += 1;
                        listener.kill(snake_b);
                        listener.sound("notice.mp3");
                    }
                    done = true;
                    break;
                }
                const float u = core.random().uniform();
                if (u < 0.23f || snake_a.steer_state == arena::Steer::evading || a_is_player || d >= 2.f * w)
                    continue;
                eng::Vec2 v = sp - hp;
                if (arena::angle_between(snake_a.vel, v) < 90.f) {
                    core.turn_to_survive(snake_a, v);
                    listener.evaded(snake_a);
                    done = true;
                    break;
                }
            }
        }
    }
    for (auto it = dead.rbegin(); it != dead.rend(); ++it) core.s_dead(*it);
}

/// Every event, each with the number of values drawn when it came.
class EventLog : public arena::ArenaListener {
  public:
    explicit EventLog(const eng::RandomStream& stream) : stream_(stream) {}
    std::string snake_name(bool is_player) override { return is_player ? "me" : "rival"; }
    void dying(const arena::SnakeState& s) override { note("dying " + std::to_string(s.tag)); }
    void died(int tag) override { note("died " + std::to_string(tag)); }
    void kill(const arena::SnakeState& k) override {
        note("kill " + std::to_string(k.tag) + " " + std::to_string(k.kills));
        ++kills;
    }
    void sound(const char* file) override { note(std::string("sound ") + file); }
    void evaded(const arena::SnakeState& s) override {
        note("evaded " + std::to_string(s.tag) + " " + std::to_string(s.steer_target.x) + " " +
             std::to_string(s.steer_target.y));
        ++evasions;
    }
    void food_added(int kind, const arena::FoodItem& f) override {
        note("food " + std::to_string(kind) + " " + std::to_string(f.p.x) + " " + std::to_string(f.p.y));
    }

    std::vector<std::string> lines;
    int kills = 0;
    int evasions = 0;

  private:
    void note(const std::string& what) { lines.push_back(what + " @" + std::to_string(stream_.drawCount())); }
    const eng::RandomStream& stream_;
};

/// One arena of a pair compared side by side.
struct Side {
    AllArt art;
    eng::RandomStream random;
    EventLog log{random};
    arena::ArenaCore core;

    Side(uint64_t seed, float width, float height) : random(seed) {
        arena::ArenaParams p;
        p.width = width;
        p.height = height;
        p.h = 20.f;
        p.force = 3.f;
        p.food_height = 10.f;
        p.mode = arena::kInfiniteMode;
        p.owned_skins = {1, 2, 3};
        core.start(p, &art, &log, &random);
        core.set_food_groups(skin_food_kinds());
    }

    /// What a contact pass can change, in words.
    [[nodiscard]] std::vector<std::string> state() const {
        std::vector<std::string> out;
        for (const arena::SnakeState& s : core.snakes) {
            out.push_back(std::to_string(s.tag) + " kills " + std::to_string(s.kills) + " steer " +
                          std::to_string(static_cast<int>(s.steer_state)) + " " +
                          std::to_string(s.steer_target.x) + " " + std::to_string(s.steer_target.y) +
                          " segments " + std::to_string(s.segments.size()));
        }
        eng::RandomStream next = random;
        out.push_back("draws " + std::to_string(random.drawCount()) + " next " + std::to_string(next.next()));
        out.push_back("alive " + std::to_string(core.snakes_alive));
        return out;
    }
};

/// Lays out the same crowded arena on a side: bodies as random walks around a few centres, on a
/// grid of h/4 so that segments often lie exactly on the edge of a head's box or its reach.
void crowd(Side& side, uint32_t seed) {
    std::mt19937 gen(seed);
    auto uniform = [&gen](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); };
    auto pick = [&gen](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    const float h = side.core.params.h;
    auto grid = [h](float v) { return std::round(v / (h / 4.f)) * (h / 4.f); };
    const float spread = uniform(2.f * h, 60.f * h);
    const eng::Vec2 centre(uniform(spread, side.core.right() - spread),
                           uniform(spread, side.core.top() - spread));
    const int snakes = pick(2, 16);
    const int player = pick(-1, snakes - 1);
    for (int k = 0; k < snakes; ++k) {
        const bool is_player = k == player;
        const int tag = is_player ? arena::kPlayerTag : 4 * (k + 50);
        const int nodes = pick(3, pick(0, 3) == 0 ? 400 : 40);
        arena::SnakeState* s = side.core.make_snake(centre, 1 + k, is_player, nodes, 200, 0, tag);
        ASSERT_TRUE(s);
        side.core.snakes_alive += 1;
        s->scale = std::vector<float>{1.f, 1.f, 1.3125f, 1.7f, 2.4f}[static_cast<size_t>(pick(0, 4))];
        s->vel = {uniform(-1.f, 1.f), uniform(-1.f, 1.f)};
        s->steer_state = pick(0, 4) == 0 ? arena::Steer::evading : arena::Steer::straight;
        eng::Vec2 p(grid(centre.x + uniform(-spread, spread)), grid(centre.y + uniform(-spread, spread)));
        const float stride = uniform(0.f, 1.5f * h);
        for (arena::Segment& node : s->segments) {
            node.p = p;
            p += eng::Vec2(grid(uniform(-stride, stride)), grid(uniform(-stride, stride)));
        }
    }
}

TEST(ContactIndexTest, CrowdedArenasDieEvadeAndDrawExactlyAsTheFullTestDid) {
    int kills = 0;
    int evasions = 0;
    int deaths = 0;
    for (uint32_t scene = 0; scene < 600; ++scene) {
        Side indexed(scene, 1136.f, 640.f);
        Side full(scene, 1136.f, 640.f);
        crowd(indexed, scene);
        crowd(full, scene);
        ASSERT_EQ(indexed.state(), full.state()) << "scene " << scene << " was not laid out alike";
        const size_t before = full.core.snakes.size();

        indexed.core.snake_contact();
        reference_contact(full.core, full.log);

        ASSERT_EQ(indexed.log.lines, full.log.lines) << "scene " << scene;
        ASSERT_EQ(indexed.state(), full.state()) << "scene " << scene;
        kills += full.log.kills;
        evasions += full.log.evasions;
        deaths += static_cast<int>(before - full.core.snakes.size());
    }
    // The scenes must have exercised every outcome, or the comparison proves little.
    EXPECT_GT(kills, 20);
    EXPECT_GT(evasions, 100);
    EXPECT_GT(deaths, 300);
}

/// Runs a side's steps with the old contact pass in place of the core's.
class FullContact : public arena::StepRunner {
  public:
    explicit FullContact(Side& side) : side_(side) {}
    void run(arena::Stage stage) override {
        if (stage == arena::Stage::contact) {
            reference_contact(side_.core, side_.log);
        } else {
            side_.core.run(stage);
        }
    }

  private:
    Side& side_;
};

TEST(ContactIndexTest, WholeMatchesInASmallArenaStayAlikeTickByTick) {
    // A ninth of the usual arena with the full roster: snakes meet, die, turn into food and are
    // replaced all the time; the player's snake is brought back whenever it dies.
    int deaths = 0;
    int evasions = 0;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        Side indexed(seed, 380.f, 214.f);
        Side full(seed, 380.f, 214.f);
        FullContact runner(full);
        for (Side* side : {&indexed, &full}) side->core.add_a_snake(true);
        for (int tick = 0; tick < 1800; ++tick) {
            for (Side* side : {&indexed, &full}) {
                if (!side->core.snake(arena::kPlayerTag)) (void)side->core.revive(20, 150, 0);
            }
            indexed.core.step();
            full.core.step(&runner);
            ASSERT_EQ(indexed.log.lines.size(), full.log.lines.size()) << "seed " << seed << " tick " << tick;
            ASSERT_EQ(indexed.log.lines, full.log.lines) << "seed " << seed << " tick " << tick;
            ASSERT_EQ(indexed.state(), full.state()) << "seed " << seed << " tick " << tick;
        }
        for (const std::string& line : full.log.lines) deaths += line.rfind("died", 0) == 0 ? 1 : 0;
        evasions += full.log.evasions;
    }
    EXPECT_GT(deaths, 30);
    EXPECT_GT(evasions, 30);
}

}  // namespace
