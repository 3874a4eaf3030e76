// Contacts, deaths and revive: who dies when heads touch bodies (the contact radius, head-on
// meetings, the one-sided skip of far segments), who is credited with a kill, how a dead snake turns
// into food, the match hearing of the player's death first, and revive (a free place, or the
// roomiest of a bounded number of tries in a crowded arena).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ArenaFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Label.h"
#include "match/GameScene.h"

namespace {

class ContactTest : public ArenaFixture {
  protected:
    /// A rival of `nodes` segments laid straight back from its head at p, heading along `heading`.
    Snake* rival(int tag, eng::Vec2 p, double heading = 0.0, int nodes = 10, float spacing_h = 0.25f) {
        Snake* s = add_snake(tag, 5, nodes, p, 200, heading);
        if (s) lay_straight(s, p, heading, spacing_h);
        return s;
    }
    Snake* find(int tag) const { return arena->snake_layer->getChildByTag<Snake>(tag); }
    /// The core's state of a snake: what the rules read (its size, its skin) is written there.
    arena::SnakeState& state(const Snake* s) const { return *arena->core().snake(s->getTag()); }
    /// Takes every snake off the arena. The core hears of the removal before the next snake is put
    /// straight into it, so a new snake never meets an old one of the same tag.
    void clear_snakes() const {
        arena->snake_layer->removeAllChildren();
        arena->pull_input();
    }
};

// ---- who dies ----

TEST_F(ContactTest, HeadsWithinHOfEachOtherBothDieAndNobodyIsCredited) {
    const eng::Vec2 p{1200.f, 900.f};
    rival(204, p, 0.0);
    rival(208, p + eng::Vec2(0.9f * h, 0.f), 180.0);  // head to head, 0.9 h apart
    Snake* bystander = rival(212, {2000.f, 1500.f});
    arena->snake_contact();
    EXPECT_EQ(find(204), nullptr);
    EXPECT_EQ(find(208), nullptr);
    EXPECT_EQ(find(212), bystander);
    EXPECT_EQ(bystander->kills, 0);
    EXPECT_EQ(arena->snakes_alive, 1);
}

TEST_F(ContactTest, OnlyThePlayerIsCreditedWithKillsAndHearsTheNotice) {
    // A rival runs its head into the player's body: the rival dies, the player gains a kill.
    Snake* player = add_snake(200, 3, 20, {1500.f, 900.f}, 300, 90.0, true);
    lay_straight(player, {1500.f, 900.f}, 90.0, 0.25f);
    const eng::Vec2 body = player->get_node(12)->getPosition();
    rival(204, body + eng::Vec2(-0.6f * h, 0.f), 180.0);  // heading away: no last-moment turn
    audio().clear();
    arena->snake_contact();
    EXPECT_EQ(find(204), nullptr);
    EXPECT_EQ(player->kills, 1);
    EXPECT_EQ(audio().effectCount("notice.mp3"), 1);

    // A rival dying on another rival's body credits nobody and is silent.
    Snake* other = rival(208, {2400.f, 1200.f}, 90.0, 20);
    rival(212, other->get_node(10)->getPosition() + eng::Vec2(0.5f * h, 0.f), 0.0);
    audio().clear();
    arena->snake_contact();
    EXPECT_EQ(find(212), nullptr);
    EXPECT_EQ(other->kills, 0);
    EXPECT_EQ(audio().effectCount("notice.mp3"), 0);

    // The player's head touching a rival's body kills the player and credits nobody.
    place_head(player, other->get_node(5)->getPosition() + eng::Vec2(0.f, -0.5f * h));
    arena->snake_contact();
    EXPECT_EQ(find(200), nullptr);
    EXPECT_EQ(other->kills, 0);
    EXPECT_EQ(audio().effectCount("notice.mp3"), 0);
}

TEST_F(ContactTest, TheContactRadiusIsTheMeanSizeTimesHAndStrictlyBelowIt) {
    struct Case {
        float scale_a, scale_b;
    };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{1.5f, 2.0f}, Case{2.7f, 1.1f}}) {
        SCOPED_TRACE(std::to_string(c.scale_a) + " vs " + std::to_string(c.scale_b));
        clear_snakes();
        const auto w = static_cast<float>(
            (static_cast<double>(c.scale_a) * 0.5 + static_cast<double>(c.scale_b) * 0.5) * h);
        // At the origin a segment at (w, 0) is exactly w away.
        const eng::Vec2 hp{0.f, 0.f};
        // Head heading away from the segment, so the evasion check does not matter.
        Snake* a = rival(204, hp, 180.0, 1);
        Snake* b = rival(208, {1400.f, 1400.f}, 90.0, 3);
        state(a).scale = c.scale_a;
        state(b).scale = c.scale_b;
        // Segment 2 of b to the right of a's head, exactly w away.
        eng::Vec2 sp{w, 0.f};
        ASSERT_EQ(hp.distance(sp), w);
        place(b, 2, sp);
        arena->snake_contact();
        ASSERT_EQ(find(204), a) << "a head exactly w away lives";
        // One step nearer, it dies.
        sp.x = std::nextafter(sp.x, -1e9f);
        ASSERT_LT(hp.distance(sp), w);
        place(b, 2, sp);
        arena->snake_contact();
        EXPECT_EQ(find(204), nullptr);
        EXPECT_NE(find(208), nullptr);
    }
}

TEST_F(ContactTest, SegmentsFarToTheLeftOrBelowAreSkippedSoOnlyOneBigSnakeDies) {
    // Two big snakes (w = 2.7 h, more than the 2h of the skip): heads 2.5 h apart, side by side.
    for (double along : {0.0, 90.0}) {
        SCOPED_TRACE(along);
        clear_snakes();
        const eng::Vec2 p{1500.f, 1000.f};
        const eng::Vec2 apart = unit(along) * (2.5f * h);
        Snake* low = rival(204, p, along + 180.0, 1);
        Snake* high = rival(208, p + apart, along, 1);
        state(low).scale = state(high).scale = 2.7f;
        arena->snake_contact();
        // The head further left (or lower) dies on the other head; the other one skips it, being
        // more than 2h to the right of (or above) it.
        EXPECT_EQ(find(204), nullptr);
        EXPECT_EQ(find(208), high);
    }
    // For snakes of size 1 the skip never spares a touch: w = h is less than 2h.
    clear_snakes();
    rival(204, {1500.f, 1000.f}, 180.0, 1);
    rival(208, {1500.f + 0.9f * h, 1000.f}, 0.0, 1);
    arena->snake_contact();
    EXPECT_EQ(arena->snake_layer->getChildrenCount(), 0u);
}

TEST_F(ContactTest, ASnakeTouchingTwoBodiesDiesOnceAndCreditsTheFirst) {
    Snake* player = add_snake(200, 3, 12, {1200.f, 1200.f}, 300, 90.0, true);
    lay_straight(player, {1200.f, 1200.f}, 90.0, 0.25f);
    Snake* second = rival(208, {1400.f, 1400.f}, 0.0, 12);
    // A rival whose head lies on both bodies at once.
    Snake* victim = rival(212, player->get_node(6)->getPosition(), -90.0, 1);
    place(second, 3, victim->get_head()->getPosition() + eng::Vec2(0.2f * h, 0.f));
    const int alive = arena->snakes_alive;
    arena->snake_contact();
    EXPECT_EQ(find(212), nullptr);
    EXPECT_EQ(arena->snakes_alive, alive - 1);
    EXPECT_EQ(player->kills, 1);  // the player's body comes first in child order
    EXPECT_EQ(second->kills, 0);
}

// ---- death ----

TEST_F(ContactTest, ADeadSnakeLeavesBigFoodForNineteenSegmentsInTwenty) {
    arena->getFoodReady();
    const int snakes = 60;
    const int nodes = 40;
    int segments = 0;
    for (int k = 0; k < snakes; ++k) {
        const int skin = 1 + k % 70;
        // Segments half an h apart, farther than a big food strays, so each food tells its segment.
        const eng::Vec2 p{800.f + 700.f * static_cast<float>(k % 4),
                          300.f + 100.f * static_cast<float>(k / 4)};
        Snake* s = rival(204 + 4 * k, p, 0.0, nodes, 0.5f);
        ASSERT_NE(s, nullptr);
        state(s).skin = skin;  // made with skin 5; its food is of the skin it now has
        s->length = 500;
        std::vector<eng::Vec2> where;
        std::vector<std::string> images;
        for (int i = 0; i < nodes; ++i) {
            where.push_back(s->get_node(i)->getPosition());
            images.push_back(Food::get_random_food_frame(skin, Snake::node_tag(i)));
        }
        const size_t before = group(skin)->getChildrenCount();
        const int count_before = arena->food_count;
        arena->s_dead(s->getTag());
        EXPECT_EQ(find(204 + 4 * k), nullptr);
        EXPECT_EQ(arena->food_count, count_before);  // big food is not counted
        // Each food lies within half a food size of a segment it came from, in segment order.
        const float reach = 0.5f * data->get_food_height() + 1e-3f;
        auto near = [reach](const Food* food, eng::Vec2 p) {
            return std::fabs(food->getPositionX() - p.x) <= reach &&
                   std::fabs(food->getPositionY() - p.y) <= reach;
        };
        size_t seg = 0;
        for (size_t f = before; f < group(skin)->getChildrenCount(); ++f) {
            Food* food = group(skin)->food_at(f);
            EXPECT_TRUE(food->get_is_body());
            while (seg < where.size() && !near(food, where[seg])) ++seg;
            ASSERT_LT(seg, where.size()) << "a food far from every later segment";
            EXPECT_EQ(food->getSpriteFrame(), data->get_frame(images[seg]));
            ++seg;
            ++segments;
        }
    }
    // 95% of 2400 segments is 2280 (sd about 11).
    EXPECT_GT(segments, 2230);
    EXPECT_LT(segments, 2330);
}

TEST_F(ContactTest, DeathTakesTheLabelAndThePendingGrowthAndAnUnknownTagDoesNothing) {
    arena->getFoodReady();
    arena->add_a_snake(true);
    Snake* player = find(200);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(arena->getChildByTag(202), nullptr);
    player->length = 94;
    player->add_length(1);
    ASSERT_EQ(arena->grow_queue, std::vector<int>{200});
    const int alive = arena->snakes_alive;
    arena->s_dead(200);
    EXPECT_EQ(find(200), nullptr);
    EXPECT_EQ(arena->getChildByTag(202), nullptr);
    EXPECT_TRUE(arena->grow_queue.empty());
    EXPECT_EQ(arena->snakes_alive, alive - 1);

    const size_t food = all_food().size();
    arena->s_dead(200);  // gone already
    arena->s_dead(999);
    EXPECT_EQ(arena->snakes_alive, alive - 1);
    EXPECT_EQ(all_food().size(), food);
}

/// A match layer that records what the arena tells it.
class ProbeMatch : public GameScene {
  public:
    struct Call {
        bool had_snake;
        int node_count, length, kills;
        size_t food;
    };
    void game_over() override {
        auto* world = getChildByTag<WorldLayer>(kArenaTag);
        Snake* s = world->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
        size_t food = 0;
        for (const auto& g : world->food_layer->getChildren()) food += g->getChildrenCount();
        calls.push_back({s != nullptr, s ? s->node_count : 0, s ? s->length : 0, s ? s->kills : 0, food});
    }
    std::vector<Call> calls;

  protected:
    eng::RefPtr<eng::Node> create_arena() override { return QuietArena::create(); }
};

TEST_F(ContactTest, ThePlayersDeathReachesTheMatchOnceBeforeTheBodyTurnsIntoFood) {
    eng::RefPtr<ProbeMatch> probe = eng::makeInit<ProbeMatch>();
    ASSERT_TRUE(probe);
    scene = eng::Scene::create();
    scene->addChild(probe.get(), 0, GameScene::kSceneTag);
    harness->runScene(scene.get());
    arena = eng::RefPtr<QuietArena>(probe->getChildByTag<QuietArena>(GameScene::kArenaTag));
    ASSERT_TRUE(arena);
    Snake* player = find(200);
    ASSERT_NE(player, nullptr);
    const int nodes = player->node_count;

    // A rival body across the player's path.
    const eng::Vec2 head = player->get_head()->getPosition();
    Snake* wall =
        rival(204, head + eng::Vec2(0.f, 3.f * h), 90.0, 30, 0.25f);  // its body runs through the head
    ASSERT_NE(wall, nullptr);
    // What the match screens write into the player's node reaches the core at the next operation
    // (the helper above writes the core directly and would overwrite it, so this comes after).
    player->length = 321;
    player->kills = 2;
    arena->snake_contact();
    ASSERT_EQ(probe->calls.size(), 1u);
    EXPECT_TRUE(probe->calls[0].had_snake);
    EXPECT_EQ(probe->calls[0].node_count, nodes);
    EXPECT_EQ(probe->calls[0].length, 321);
    EXPECT_EQ(probe->calls[0].kills, 2);
    EXPECT_EQ(probe->calls[0].food, 0u);
    EXPECT_EQ(find(200), nullptr);
    EXPECT_GT(all_food().size(), 0u);

    // Rivals dying do not reach the match.
    arena->s_dead(204);
    EXPECT_EQ(probe->calls.size(), 1u);
    arena = nullptr;
}

// ---- revive ----

TEST_F(ContactTest, ReviveBringsThePlayerBackWithItsValuesAtSizeOneWithARedName) {
    arena->getFoodReady();
    arena->add_a_snake(true);
    for (int k = 0; k < 12; ++k) arena->add_a_snake(false);
    arena->s_dead(200);
    const int created = arena->snakes_created;
    const int alive = arena->snakes_alive;
    eng::LogCapture log;
    arena->revive(25, 700, 4);
    Snake* s = find(200);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(log.count("start revive"), 1);
    EXPECT_EQ(s->node_count, 25);
    EXPECT_EQ(s->length, 700);
    EXPECT_EQ(s->kills, 4);
    EXPECT_FLOAT_EQ(s->scale, 1.0f);
    EXPECT_TRUE(s->is_player);
    EXPECT_EQ(s->steer_state, arena::Steer{0});
    EXPECT_FALSE(s->speeding);
    EXPECT_EQ(s->getLocalZOrder(), 40);
    EXPECT_EQ(arena->snakes_created, created + 1);
    EXPECT_EQ(arena->snakes_alive, alive + 1);
    auto* label = arena->getChildByTag<eng::Label>(202);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTextColor(), (eng::Color4B{255, 0, 0, 255}));
    EXPECT_EQ(label->getString(), s->name);
    EXPECT_EQ(label->getPosition(), s->get_head()->getPosition() + eng::Vec2(0.f, h));

    // At least 6h from every segment of every other snake, and inside the inner 80%.
    const eng::Vec2 p = s->get_head()->getPosition();
    for (const auto& c : arena->snake_layer->getChildren()) {
        if (c.get() == s) continue;
        for (const auto& node : c->getChildren()) EXPECT_GE(p.distance(node->getPosition()), 6.f * h);
    }
    EXPECT_GE(p.x, 0.1f * 3.f * vs.width);
    EXPECT_LE(p.y, 0.9f * 3.f * vs.height);

    // Not a second time while the player lives.
    log.clear();
    arena->revive(25, 700, 4);
    EXPECT_EQ(log.count("the player's snake is alive"), 1);
    EXPECT_EQ(arena->snakes_alive, alive + 1);
}

TEST_F(ContactTest, ReviveTakesTheChosenSkinElseTheOneDrawnForTheMatch) {
    arena->add_a_snake(true);
    const int drawn = arena->player_skin;
    ASSERT_GE(drawn, 1);
    for (int round = 0; round < 3; ++round) {
        arena->s_dead(200);
        arena->revive(20, 300, 0);
        ASSERT_NE(find(200), nullptr);
        EXPECT_EQ(find(200)->skin, drawn);
    }
    // A skin chosen for battle, as the match is handed it.
    arena->core().params.chosen_skin = 9;
    arena->s_dead(200);
    arena->revive(20, 300, 0);
    EXPECT_EQ(find(200)->skin, 9);
}

/// The least distance from p to any segment of the arena.
float clearance(const WorldLayer& w, eng::Vec2 p) {
    float best = std::numeric_limits<float>::max();
    for (const auto& c : w.snake_layer->getChildren()) {
        for (const auto& node : c->getChildren()) best = std::min(best, p.distance(node->getPosition()));
    }
    return best;
}

TEST_F(ContactTest, InACrowdedArenaReviveStopsAfterTenThousandTriesAtTheRoomiestPlace) {
    // Segments every 5h over the whole arena: no place is 6h from all of them (the farthest any
    // point gets is about 3.5h), and the roomiest places lie in the middle of a grid cell.
    const float step = 5.f * h;
    const int cols = static_cast<int>(3.f * vs.width / step) + 2;
    const int rows = static_cast<int>(3.f * vs.height / step) + 2;
    for (int r = 0; r < rows; ++r) {
        Snake* s = add_snake(204 + 4 * r, 5, cols, {0.f, 0.f}, 200, 0.0);
        ASSERT_NE(s, nullptr);
        std::vector<arena::Segment>& segments = state(s).segments;
        for (int c = 0; c < cols; ++c)
            segments[static_cast<size_t>(c)].p = {step * static_cast<float>(c), step * static_cast<float>(r)};
    }
    arena->sync_view();
    arena->core().params.chosen_skin = 4;  // the player's skin is chosen: revive draws none for it
    eng::Random::seed(77);
    const uint64_t before = eng::Random::drawCount();
    eng::LogCapture log;
    arena->revive(30, 500, 1);
    eng::RefPtr<Snake> s(find(200));
    ASSERT_NE(s, nullptr);
    const uint64_t draws = eng::Random::drawCount() - before;
    EXPECT_EQ(log.count("in 10000 tries"), 1);
    // Two draws per place tried, then the snake's own (its heading, its name).
    EXPECT_GE(draws, 2u * WorldLayer::kReviveTries);
    EXPECT_LE(draws, 2u * WorldLayer::kReviveTries + 50u);

    // The place taken is the roomiest of the ten thousand: replay them from the same seed.
    arena->snake_layer->removeChild(s.get());
    eng::Random::seed(77);
    float best = -1.f;
    for (int k = 0; k < WorldLayer::kReviveTries; ++k) {
        const float x = (0.1f + 0.8f * eng::Random::uniform()) * vs.width * 3.f;
        const float y = (0.1f + 0.8f * eng::Random::uniform()) * vs.height * 3.f;
        best = std::max(best, clearance(*arena, {x, y}));
    }
    const eng::Vec2 taken = s->get_tail()->getPosition();  // the body starts on the head
    EXPECT_FLOAT_EQ(clearance(*arena, taken), best);
    EXPECT_GT(best, 0.6f * step);  // nearly the middle of a cell
}

TEST_F(ContactTest, ReviveFindsARareFreePlaceWhenThereIsOne) {
    // The same grid with one hole: a free disc of 6h exists only around the hole.
    const float step = 5.f * h;
    const eng::Vec2 hole{1.5f * vs.width, 1.5f * vs.height};
    const int cols = static_cast<int>(3.f * vs.width / step) + 2;
    const int rows = static_cast<int>(3.f * vs.height / step) + 2;
    for (int r = 0; r < rows; ++r) {
        Snake* s = add_snake(204 + 4 * r, 5, cols, {0.f, 0.f}, 200, 0.0);
        ASSERT_NE(s, nullptr);
        std::vector<arena::Segment>& segments = state(s).segments;
        for (int c = 0; c < cols; ++c) {
            eng::Vec2 at{step * static_cast<float>(c), step * static_cast<float>(r)};
            if (at.distance(hole) < 9.f * h) at = {0.f, 0.f};  // moved out of the way, to a corner
            segments[static_cast<size_t>(c)].p = at;
        }
    }
    arena->sync_view();
    eng::LogCapture log;
    arena->revive(30, 500, 1);
    eng::RefPtr<Snake> s(find(200));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(log.count("tries"), 0);
    arena->snake_layer->removeChild(s.get());
    const eng::Vec2 p = s->get_head()->getPosition();
    EXPECT_GE(clearance(*arena, p), 6.f * h);
    EXPECT_LT(p.distance(hole), 3.f * h + 1.f);
}

}  // namespace
