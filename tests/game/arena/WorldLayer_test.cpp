// The arena's frame loop: construction, entering the stage, growth, turning, the body following the
// head's path, the edge test, the boost cost and the size step, and a headless run of a steered match.
#include "arena/WorldLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "arena/MyContactListener.h"
#include "arena/Snake.h"
#include "arena/SnakeNode.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/DrawList.h"
#include "engine/render/Label.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "match/GameScene.h"
#include "match/ScoreLayer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

eng::Vec2 unit(double degrees) {
    return {static_cast<float>(std::cos(degrees * kPi / 180.0)),
            static_cast<float>(std::sin(degrees * kPi / 180.0))};
}

/// An arena that records the deaths its core tells it of, in their order. It keeps the player's
/// snake alone (no rivals, no scattered food), so the frame loop is seen by itself; the roster and
/// the food have tests of their own.
class RecordingArena : public WorldLayer {
  public:
    void add_snakes() override {}
    void add_foods() override {}
    static eng::RefPtr<RecordingArena> create() { return eng::makeInit<RecordingArena>(); }

    std::vector<int> deaths;  ///< tags of the snakes the core killed, in order

  private:
    // The core's word that a snake is about to die, while it is still whole. (The arena's own
    // handler only tells a match layer of the player's death; these arenas stand in none.)
    void dying(const arena::SnakeState& snake) override { deaths.push_back(snake.tag); }
};

class ArenaTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        data = GameDataManager::getInstance();
        data->LoadingData();
        arena = RecordingArena::create();
        ASSERT_TRUE(arena);
        vs = eng::Director::getInstance()->getVisibleSize();
        h = data->get_snake_node_height();
        d = data->get_force() * 32.f / 60.f;
    }

    /// A snake in the snake container (the arena is not on the stage unless a test puts it there).
    Snake* add_snake(int tag, int skin = 5, int nodes = 17, eng::Vec2 p = {1000.f, 900.f}, int length = 90) {
        // Made as the player's snake so that `nodes` fixes the segment count (a rival draws its own).
        eng::RefPtr<Snake> s = Snake::create(p, skin, true, nodes, length, 0);
        if (!s) return nullptr;
        arena->snake_layer->addChild(s.get(), WorldLayer::kSnakeZ, tag);
        return s.get();
    }

    /// The core's state of a snake in the container (the arena takes it in first if it is new there).
    arena::SnakeState* state(const Snake* s) {
        arena->pull_input();
        return arena->core().snake(s->getTag());
    }
    /// Puts segment i of a snake at p, in the core; the nodes follow.
    void put(const Snake* s, int i, eng::Vec2 p) {
        state(s)->segments[static_cast<size_t>(i)].p = p;
        arena->sync_view();
    }
    /// Every food the arena holds, in the order it was made.
    [[nodiscard]] std::vector<arena::FoodItem> drops() const {
        std::vector<arena::FoodItem> out;
        for (const arena::FoodGroup& g : arena->core().groups)
            out.insert(out.end(), g.items.begin(), g.items.end());
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        return out;
    }

    /// Snake 204 of `skin` with its head unturned and held still, so that the place under test is the
    /// one measured; made again when an earlier case has killed it.
    Snake* still_head(int skin) {
        Snake* s = arena->snake_layer->getChildByTag<Snake>(204);
        if (!s) s = add_snake(204, skin);
        if (!s) return nullptr;
        arena::SnakeState* held = state(s);
        held->vel = {};
        held->segments[0].rotation = 0.f;
        arena->sync_view();
        return s;
    }
    /// The x at which the half box r of the head of `s` equals x exactly (the box is measured where
    /// the head stands).
    float settle_on_left_edge(Snake* s, float y) {
        float x = 100.f;
        for (int k = 0; k < 20; ++k) {
            put(s, 0, {x, y});
            const eng::Rect box = s->get_head()->getBoundingBox();
            const float r = std::min(box.size.width, box.size.height) * 0.5f;
            if (r == x) return x;
            x = r;
        }
        ADD_FAILURE() << "no stable x";
        return x;
    }

    /// One arena frame as the timers run it.
    void frame() {
        arena->update(1.f / 60.f);
        arena->simulate_world_update();
    }

    /// Puts the arena on the stage in a bare scene.
    void stage() {
        scene = eng::Scene::create();
        scene->addChild(arena.get());
        harness->runScene(scene.get());
    }

    GameDataManager* data = nullptr;
    eng::RefPtr<RecordingArena> arena;
    eng::RefPtr<eng::Scene> scene;
    eng::Size vs;
    float h = 0.f;
    float d = 0.f;
};

void expect_near(eng::Vec2 got, eng::Vec2 want, float tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

/// The view on a head at p: the arena stands where it puts p in the middle of the screen, moved to
/// the nearest whole pixel (its offset from the visible origin a whole number of pixels), and the
/// vignette stays on the middle of the screen.
void expect_view_on(const WorldLayer& arena, eng::Vec2 p, const std::string& what) {
    eng::Director* dir = eng::Director::getInstance();
    const float scale = dir->getContentScale();
    const eng::Vec2 origin = dir->getVisibleOrigin();
    const eng::Size vs = dir->getVisibleSize();
    const eng::Vec2 middle = origin + eng::Vec2(vs.width / 2.f, vs.height / 2.f);
    const eng::Vec2 at = arena.getPosition();
    const eng::Vec2 offsetPx = (at - origin) * scale;
    EXPECT_NEAR(offsetPx.x, std::round(offsetPx.x), 1e-3f) << what;
    EXPECT_NEAR(offsetPx.y, std::round(offsetPx.y), 1e-3f) << what;
    const eng::Vec2 exact = middle - p;
    EXPECT_LE(std::fabs(at.x - exact.x) * scale, 0.5f + 1e-3f) << what;
    EXPECT_LE(std::fabs(at.y - exact.y) * scale, 0.5f + 1e-3f) << what;
    if (arena.mask) expect_near(at + arena.mask->getPosition(), middle, 1e-3f, what + ": the vignette");
}

// ---- pure rules ----

TEST(ArenaRules, StepBetweenSegmentsAtEachSizeFactor) {
    struct Case {
        float scale;
        int step;
    };
    const Case cases[] = {{1.0f, 1}, {1.4f, 1}, {1.5f, 1}, {1.8f, 1}, {1.9f, 2},
                          {2.0f, 2}, {2.5f, 2}, {2.6f, 2}, {2.7f, 3}};
    for (const Case& c : cases) EXPECT_EQ(WorldLayer::get_step(c.scale), c.step) << c.scale;
    // Every factor the size table hands out maps to 1, 2 or 3, never falling as length grows.
    int last = 1;
    for (int len = 0; len <= 120000; len += 50) {
        const int step = WorldLayer::get_step(MyContactListener::length_to_scale(len));
        EXPECT_GE(step, last) << len;
        last = step;
    }
    EXPECT_EQ(last, 3);
}

TEST_F(ArenaTest, HeadMovesForceTimes32Over60PerFrameAndTwiceThatBoosting) {
    EXPECT_EQ(WorldLayer::simulate_move_head({0, 0}, false), eng::Vec2{});
    EXPECT_EQ(WorldLayer::simulate_move_head({0, 0}, true), eng::Vec2{});
    for (double a : {0.0, 37.0, 180.0, -120.0}) {
        eng::Vec2 v = unit(a) * 9.f;  // the length of v does not matter
        expect_near(WorldLayer::simulate_move_head(v, false), unit(a) * d, 1e-4f, "normal");
        expect_near(WorldLayer::simulate_move_head(v, true), unit(a) * (2.f * d), 1e-4f, "boosting");
    }
    // About a fifth of a segment per frame.
    EXPECT_NEAR(d / h, 0.2122, 1e-3);
}

// ---- construction and the stage ----

namespace {

// The vignette is laid over the floor as the tiles are drawn: its node covers the visible screen
// and draws nothing itself, every tile carries its image placed by that node, and the floor's quads
// come with an overlay that maps the visible screen onto the whole image.
void expectTheFloorCarriesTheVignette(WorldLayer& w, eng::Size visible) {
    ASSERT_NE(w.mask, nullptr);
    EXPECT_EQ(std::string(w.mask->getDescription()), "Node") << "the vignette draws nothing itself";
    EXPECT_EQ(w.mask->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(w.mask->getScaleX() * w.mask->getContentSize().width, visible.width);
    EXPECT_FLOAT_EQ(w.mask->getScaleY() * w.mask->getContentSize().height, visible.height);
    const eng::Texture* image = nullptr;
    for (const auto& c : w.getChildren()) {
        auto* tile = dynamic_cast<eng::Sprite*>(c.get());
        if (!tile || c->getLocalZOrder() != 2) continue;
        EXPECT_EQ(tile->getOverlayFrame(), w.mask);
        ASSERT_NE(tile->getOverlayImage(), nullptr);
        image = tile->getOverlayImage();
        EXPECT_NE(image->getName().find("gs_bg_mask.png"), std::string::npos) << image->getName();
        EXPECT_EQ(w.mask->getContentSize(), image->getContentSize());
    }
    ASSERT_NE(image, nullptr);

    eng::DrawList list;
    eng::buildDrawList(&w, list);
    int floorRuns = 0;
    for (const eng::DrawRun& run : list.runs()) {
        if (run.blend != eng::BlendMode::Opaque) continue;
        ++floorRuns;
        ASSERT_GE(run.overlay, 0);
        const eng::Overlay& o = list.overlays()[static_cast<size_t>(run.overlay)];
        EXPECT_EQ(o.texture, image);
        const eng::Vec2 origin = w.getPosition();  // the layer stands at the visible origin
        const eng::Vec2 lowLeft = o.worldToImage.apply(origin);
        const eng::Vec2 topRight =
            o.worldToImage.apply({origin.x + visible.width, origin.y + visible.height});
        EXPECT_NEAR(lowLeft.x, 0.f, 1e-5f);
        EXPECT_NEAR(lowLeft.y, 1.f, 1e-5f);
        EXPECT_NEAR(topRight.x, 1.f, 1e-5f);
        EXPECT_NEAR(topRight.y, 0.f, 1e-5f);
    }
    EXPECT_GE(floorRuns, 1);
}

}  // namespace

TEST_F(ArenaTest, ConstructionLaysOutNineTilesTheMaskAndTheContainers) {
    for (auto [fw, fh] : {std::pair{1136.f, 640.f}, std::pair{2400.f, 1080.f}}) {
        restartHarness(fw, fh);
        GameDataManager::getInstance()->LoadingData();
        eng::RefPtr<WorldLayer> w = WorldLayer::create();
        ASSERT_TRUE(w);
        eng::Director* dir = eng::Director::getInstance();
        const eng::Size size = dir->getVisibleSize();
        EXPECT_EQ(w->getContentSize(), eng::Size(size.width * 3.f, size.height * 3.f));
        EXPECT_EQ(w->getPosition(), dir->getVisibleOrigin());
        EXPECT_EQ(w->snake_layer->getLocalZOrder(), 14);
        EXPECT_EQ(w->food_layer->getLocalZOrder(), 13);
        EXPECT_EQ(w->snake_layer->getPosition(), eng::Vec2{});
        EXPECT_EQ(w->snakes_created + w->food_count + w->snakes_alive + w->speed_tick + w->player_skin, 0);

        std::set<std::pair<float, float>> centres;
        int tiles = 0;
        for (const auto& c : w->getChildren()) {
            auto* tile = dynamic_cast<eng::Sprite*>(c.get());
            if (!tile || c->getLocalZOrder() != 2) continue;
            ++tiles;
            centres.insert({tile->getPositionX(), tile->getPositionY()});
            EXPECT_FLOAT_EQ(tile->getScaleX() * tile->getContentSize().width, size.width);
            EXPECT_FLOAT_EQ(tile->getScaleY() * tile->getContentSize().height, size.height);
            EXPECT_EQ(tile->getBlendMode(), eng::BlendMode::Opaque);
            const std::vector<uint8_t>& px = tile->getTexture()->getPixels();
            size_t seeThrough = 0;
            for (size_t i = 3; i < px.size(); i += 4) seeThrough += px[i] != 255;
            EXPECT_EQ(seeThrough, 0u)
                << "the floor is drawn without blending: it must have no see-through pixel";
        }
        EXPECT_EQ(tiles, 9);
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col) {
                EXPECT_EQ(centres.count({size.width * (static_cast<float>(col) + 0.5f),
                                         size.height * (static_cast<float>(r) + 0.5f)}),
                          1u)
                    << r << "," << col;
            }
        }
        ASSERT_NE(w->mask, nullptr);
        EXPECT_EQ(w->getChildByTag(3), w->mask);
        EXPECT_EQ(w->mask->getLocalZOrder(), 3);
        EXPECT_EQ(w->mask->getPosition(), eng::Vec2(size.width / 2.f, size.height / 2.f));
        expectTheFloorCarriesTheVignette(*w, size);
    }
}

TEST_F(ArenaTest, MissingBackgroundImagesAreLoggedAndTheArenaStillRuns) {
    eng::FileUtils::setSearchPaths({dataDir});  // a folder without the arena's images
    eng::LogCapture log;
    eng::RefPtr<RecordingArena> bare = RecordingArena::create();
    eng::FileUtils::setSearchPaths({QUORLA_ASSETS_DIR});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->mask, nullptr);
    EXPECT_EQ(log.count("background image gs_bg.png is missing"), 1);
    EXPECT_EQ(log.count("mask image gs_bg_mask.png is missing"), 1);
    // The snakes' sheets were loaded before: the player's snake is made and followed without a mask.
    arena = bare;
    stage();
    harness->runTicks(10);
    EXPECT_NE(arena->snake_layer->getChildByTag(200), nullptr);
}

TEST_F(ArenaTest, EnteringTheStageMakesThePlayersSnakeInTheMiddleAndStartsTheTimers) {
    data->set_the_one_in_battle(7);
    eng::LogCapture log;
    stage();  // the tick that puts the scene on the stage also runs the arena's first frame
    auto* player = arena->snake_layer->getChildByTag<Snake>(200);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getLocalZOrder(), 40);
    EXPECT_EQ(player->skin, 7);
    EXPECT_EQ(arena->player_skin, 0);  // chosen, not drawn
    EXPECT_EQ(log.count("my snake type is 7"), 1);
    EXPECT_EQ(player->node_count, 17);
    EXPECT_EQ(player->length, 30);
    EXPECT_FALSE(player->speeding);
    EXPECT_EQ(arena->start_point, eng::Vec2(vs.width * 1.5f, vs.height * 1.5f));
    EXPECT_EQ(arena->snakes_created, 1);
    EXPECT_EQ(arena->snakes_alive, 1);
    EXPECT_TRUE(data->get_is_living());
    EXPECT_TRUE(arena->isScheduled("step"));  // one timer: every part of a tick runs in its step

    // The name label rides above the head, on the arena itself.
    auto* label = arena->getChildByTag<eng::Label>(202);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), player->name);
    EXPECT_EQ(label->getLocalZOrder(), 56);
    EXPECT_EQ(label->getAnchorPoint(), (eng::Vec2{0.5f, 0.f}));
    EXPECT_FLOAT_EQ(label->getFontSize(), vs.height / 35.f);

    // First frame: the start was recorded, the view put it in the middle, then the head moved on.
    const eng::Vec2 origin = eng::Director::getInstance()->getVisibleOrigin();
    const eng::Vec2 middle(vs.width / 2.f, vs.height / 2.f);
    EXPECT_EQ(arena->core().snake(player->getTag())->track.front(), arena->start_point);
    EXPECT_EQ(arena->getPosition(), origin + middle - arena->start_point);  // whole pixels already
    EXPECT_EQ(arena->mask->getPosition(), arena->start_point);
    EXPECT_EQ(label->getPosition(), arena->start_point + eng::Vec2(0.f, h));
    EXPECT_NEAR(player->get_head()->getPosition().distance(arena->start_point), d, 1e-3);

    harness->runTicks(1);
    const eng::Vec2 recorded = arena->core().snake(player->getTag())->track.front();
    EXPECT_NEAR(recorded.distance(arena->start_point), d, 1e-3);
    expect_view_on(*arena, recorded, "after one tick");
}

// The view follows the head to the nearest whole pixel at any content scale: never more than half a
// pixel off it, so from one tick to the next it moves as the head does give or take one pixel, and
// the floor keeps its texels on pixel centres where the scale is 1.
TEST_F(ArenaTest, TheViewFollowsTheHeadToTheNearestWholePixel) {
    for (auto [fw, fh] : {std::pair{1136.f, 640.f}, std::pair{2436.f, 1125.f}, std::pair{1000.f, 700.f}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(fw)) + "x" + std::to_string(static_cast<int>(fh)));
        restartHarness(fw, fh);
        data = GameDataManager::getInstance();
        data->LoadingData();
        arena = RecordingArena::create();
        ASSERT_TRUE(arena);
        stage();
        auto* player = arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
        ASSERT_NE(player, nullptr);
        const float scale = eng::Director::getInstance()->getContentScale();
        eng::Vec2 lastView = arena->getPosition(),
                  lastHead = arena->core().snake(player->getTag())->track.front();
        for (int tick = 0; tick < 90; ++tick) {
            if (tick % 30 == 0) {  // turns, so that the head moves by odd amounts on both axes
                player->steer_state = arena::Steer{4};
                player->steer_target = unit(37.0 * tick / 30 + 11.0);
            }
            ASSERT_EQ(harness->runTicks(1), 1);
            const eng::Vec2 head = arena->core().snake(player->getTag())->track.front();
            expect_view_on(*arena, head, "tick " + std::to_string(tick));
            const eng::Vec2 moved = arena->getPosition() - lastView, want = lastHead - head;
            EXPECT_LE(std::fabs(moved.x - want.x) * scale, 1.f + 1e-3f) << tick;
            EXPECT_LE(std::fabs(moved.y - want.y) * scale, 1.f + 1e-3f) << tick;
            lastView = arena->getPosition();
            lastHead = head;
        }
    }
}

TEST_F(ArenaTest, ComingBackOnTheStageDoesNotStartASecondMatch) {
    stage();
    harness->runTicks(5);
    eng::RefPtr<eng::Scene> over = eng::Scene::create();
    eng::Director::getInstance()->pushScene(over.get());
    harness->runTicks(3);
    eng::Director::getInstance()->popScene();
    harness->runTicks(3);
    EXPECT_EQ(arena->snake_layer->getChildrenCount(), 1u);
    EXPECT_EQ(arena->snakes_created, 1);
    EXPECT_EQ(arena->snakes_alive, 1);
    EXPECT_TRUE(arena->isScheduled("step"));
    const eng::Vec2 before = arena->snake_layer->getChildByTag<Snake>(200)->get_head()->getPosition();
    harness->runTicks(1);
    EXPECT_NE(arena->snake_layer->getChildByTag<Snake>(200)->get_head()->getPosition(), before);
}

TEST_F(ArenaTest, PlayersSkinIsDrawnFromTheOwnedOnes) {
    std::set<int> seen;
    for (int seed = 1; seed <= 40; ++seed) {
        eng::Random::seed(static_cast<uint64_t>(seed));
        eng::RefPtr<RecordingArena> w = RecordingArena::create();
        w->add_a_snake(true);
        auto* player = w->snake_layer->getChildByTag<Snake>(200);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->skin, w->player_skin);
        seen.insert(player->skin);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));  // only skins 1 to 3 are owned on a fresh install

    data->buy_a_kind_of_snake(9);
    std::set<int> with_nine;
    for (int seed = 1; seed <= 40; ++seed) {
        eng::Random::seed(static_cast<uint64_t>(seed));
        eng::RefPtr<RecordingArena> w = RecordingArena::create();
        w->add_a_snake(true);
        with_nine.insert(w->player_skin);
    }
    EXPECT_EQ(with_nine, (std::set<int>{1, 2, 3, 9}));
}

// A match start takes the skins owned from the game data (read once at the load, kept up to date by
// purchases), not from the store, which it would read once per skin in the tick that starts the
// match: ownership written to the store behind the game data's back is not drawn from.
TEST_F(ArenaTest, TheMatchStartTakesTheSkinsOwnedFromTheGameDataNotTheStore) {
    eng::SettingsStore::getInstance()->setBool("if_snake_10_owend", true);
    std::set<int> seen;
    for (int seed = 1; seed <= 40; ++seed) {
        eng::Random::seed(static_cast<uint64_t>(seed));
        eng::RefPtr<eng::Scene> stage = eng::Scene::create();
        eng::RefPtr<WorldLayer> w = WorldLayer::create();
        stage->addChild(w.get());
        harness->runScene(stage.get());
        const auto* player = w->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
        ASSERT_NE(player, nullptr);
        seen.insert(player->skin);
        harness->runScene(eng::Scene::create().get());
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

// ---- growth, turning and the body ----

TEST_F(ArenaTest, QueuedGrowthAddsOneSegmentOnTheTailNextFrame) {
    Snake* s = add_snake(204);
    Snake* t = add_snake(208, 40, 20);
    ASSERT_TRUE(s && t);
    // The first thing the arena hears of these snakes is the growth: it takes them in as they stand.
    s->length = 94;
    s->add_length(1);
    t->add_length(5);
    arena->grow_queue.push_back(999);  // a snake that has gone: skipped
    EXPECT_EQ(arena->grow_queue, (std::vector<int>{204, 208, 999}));
    put(s, 16, {1010.f, 880.f});

    arena->update(1.f / 60.f);
    EXPECT_TRUE(arena->grow_queue.empty());
    EXPECT_EQ(s->node_count, 18);
    EXPECT_EQ(t->node_count, 21);
    SnakeNode* added = s->get_node(17);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getTag(), 120000 + 4 * 17);
    EXPECT_EQ(added->getLocalZOrder(), 120000 - 17);
    EXPECT_EQ(s->getChildrenCount(), 18u);
    // It started on the tail; the layout of the same frame leaves it there until the path reaches it.
    EXPECT_EQ(added->getPosition(), (eng::Vec2{1010.f, 880.f}));
}

TEST_F(ArenaTest, NinetyDegreeTurnTakesSevenFramesOfThirteenDegrees) {
    for (double target : {90.0, -90.0}) {
        Snake* s = add_snake(target > 0 ? 204 : 208);
        SnakeNode* head = s->get_head();
        head->turn(unit(0));
        s->steer_state = arena::Steer{4};
        s->steer_target = unit(target);
        const double sign = target > 0 ? 1.0 : -1.0;
        for (int k = 1; k <= 7; ++k) {
            arena->update(1.f / 60.f);
            const double want = k < 7 ? sign * 13.0 * k : target;
            EXPECT_NEAR(SnakeNode::signed_heading(head->get_vel()), want, 1e-3) << "frame " << k;
            EXPECT_NEAR(head->getRotation(), -want, 1e-3) << "frame " << k;
            EXPECT_EQ(s->steer_state, arena::Steer(k < 7 ? 4 : 0)) << "frame " << k;
        }
        arena->update(1.f / 60.f);
        EXPECT_NEAR(SnakeNode::signed_heading(head->get_vel()), target, 1e-3);
    }
}

TEST_F(ArenaTest, TargetWithinEightDegreesIsNeverTurnedToAndKeepsTheState) {
    Snake* s = add_snake(204);
    SnakeNode* head = s->get_head();
    head->turn(unit(20));
    s->steer_state = arena::Steer{1};
    s->steer_target = unit(26);
    for (int k = 0; k < 5; ++k) arena->update(1.f / 60.f);
    EXPECT_NEAR(SnakeNode::signed_heading(head->get_vel()), 20.0, 1e-3);
    EXPECT_EQ(s->steer_state, arena::Steer{1});

    // With no state set, a far target is ignored.
    s->steer_state = arena::Steer{0};
    s->steer_target = unit(-150);
    arena->update(1.f / 60.f);
    EXPECT_NEAR(SnakeNode::signed_heading(head->get_vel()), 20.0, 1e-3);
}

TEST_F(ArenaTest, BodyUnrollsFromOnePointBehindTheMovingHead) {
    const eng::Vec2 p0{1200.f, 1000.f};
    Snake* s = add_snake(204, 5, 17, p0);
    s->get_head()->turn(unit(0));
    const eng::Vec2 step = unit(0) * d;

    for (int k = 1; k <= 5; ++k) frame();
    // Five positions recorded: segments 1 ... 5 are on the path, the rest still wait at the start.
    EXPECT_EQ(arena->core().snake(s->getTag())->track.size(), 5u);
    for (int i = 1; i < 17; ++i) {
        const eng::Vec2 want = i <= 5 ? p0 + step * static_cast<float>(5 - i) : p0;
        expect_near(s->get_node(i)->getPosition(), want, 1e-2f, "segment " + std::to_string(i));
    }
    expect_near(s->get_head()->getPosition(), p0 + step * 5.f, 1e-2f, "head");

    for (int k = 6; k <= 40; ++k) frame();
    // Unrolled: one step apart, and the path is trimmed to one entry per segment.
    EXPECT_EQ(arena->core().snake(s->getTag())->track.size(), 17u);
    for (int i = 1; i < 17; ++i) {
        expect_near(s->get_node(i)->getPosition(), p0 + step * static_cast<float>(40 - i), 1e-2f,
                    "segment " + std::to_string(i));
    }
}

TEST_F(ArenaTest, LargerSnakesLeaveTwoOrThreeRecordedPositionsBetweenSegments) {
    const eng::Vec2 p0{1200.f, 1000.f};
    Snake* s = add_snake(204, 5, 10, p0, 3000);
    s->get_head()->turn(unit(90));
    ASSERT_TRUE(arena->size_step(s));
    ASSERT_EQ(WorldLayer::get_step(s->scale), 2);
    for (int k = 1; k <= 40; ++k) frame();
    EXPECT_EQ(arena->core().snake(s->getTag())->track.size(), 20u);
    const eng::Vec2 step = unit(90) * d;
    for (int i = 1; i < 10; ++i) {
        expect_near(s->get_node(i)->getPosition(), p0 + step * static_cast<float>(40 - 2 * i), 1e-2f,
                    "segment " + std::to_string(i));
    }
}

TEST_F(ArenaTest, BoostingRecordsMidpointsSoThePathKeepsItsSpacing) {
    const eng::Vec2 p0{1200.f, 1000.f};
    Snake* s = add_snake(204, 5, 17, p0);
    s->get_head()->turn(unit(180));
    for (int k = 0; k < 20; ++k) frame();
    s->speeding = true;
    for (int k = 0; k < 8; ++k) frame();
    ASSERT_GE(arena->core().snake(s->getTag())->track.size(), 17u);
    for (size_t i = 0; i + 1 < arena->core().snake(s->getTag())->track.size(); ++i) {
        EXPECT_NEAR(arena->core()
                        .snake(s->getTag())
                        ->track[i]
                        .distance(arena->core().snake(s->getTag())->track[i + 1]),
                    d, 1e-3)
            << "entries " << i << ", " << i + 1;
    }
    // While boosting the segments sit one entry nearer the head.
    for (int i = 2; i < 17; ++i) {
        expect_near(s->get_node(i)->getPosition(),
                    arena->core().snake(s->getTag())->track[static_cast<size_t>(i - 2)], 1e-4f,
                    "segment " + std::to_string(i));
    }
    EXPECT_TRUE(s->was_speeding);
}

TEST_F(ArenaTest, SkinsAbove35TurnTheirBodyAlongThePath) {
    Snake* turning = add_snake(204, 40, 8);
    Snake* plain = add_snake(208, 30, 8, {1500.f, 900.f});
    for (Snake* s : {turning, plain}) {
        s->get_head()->turn(unit(0));
        s->steer_state = arena::Steer{4};
        s->steer_target = unit(90);
    }
    std::vector<float> head_rotations;
    for (int k = 0; k < 12; ++k) {
        frame();
        head_rotations.insert(head_rotations.begin(), turning->get_head()->getRotation());
    }
    for (int i = 1; i < 8; ++i) {
        EXPECT_NEAR(turning->get_node(i)->getRotation(), head_rotations[static_cast<size_t>(i - 1)], 1e-4)
            << i;
        EXPECT_FLOAT_EQ(plain->get_node(i)->getRotation(), 0.f) << i;
    }
    EXPECT_NEAR(plain->get_head()->getRotation(), -90.f, 1e-3);
}

TEST_F(ArenaTest, BoostingAcrossTheBackwardHeadingAveragesTheShortWayRound) {
    Snake* s = add_snake(204, 40, 8);
    SnakeNode* head = s->get_head();
    head->turn(unit(175));
    frame();
    s->speeding = true;
    frame();  // was_speeding is set from here on
    head->turn(unit(-175));
    frame();
    // Entry 1 is the midpoint between -175 and 175 degrees of heading: straight back (180), not 0.
    EXPECT_NEAR(std::fabs(std::remainder(arena->core().snake(s->getTag())->rotation_track[1], 360.f)), 180.f,
                1e-3);
}

// ---- the edge ----

TEST_F(ArenaTest, HeadDiesWhenItsBoxReachesTheEdgeAndNotAtExactlyR) {
    Snake* s = still_head(5);
    ASSERT_NE(s, nullptr);
    const float r = settle_on_left_edge(s, 900.f);
    EXPECT_GT(r, 0.f);
    arena->simulate_world_update();
    EXPECT_TRUE(arena->deaths.empty()) << "x = r exactly";

    put(s, 0, {r - 1e-4f, 900.f});
    arena->simulate_world_update();
    EXPECT_EQ(arena->deaths, std::vector<int>{204});

    // Each of the four edges, a little inside and a little beyond.
    const float W3 = vs.width * 3.f, H3 = vs.height * 3.f;
    struct Case {
        eng::Vec2 p;
        bool dies;
    };
    const Case cases[] = {
        {{r + 0.01f, 900.f}, false},      {{r - 0.01f, 900.f}, true},       {{900.f, r + 0.01f}, false},
        {{900.f, r - 0.01f}, true},       {{W3 - r - 0.01f, 900.f}, false}, {{W3 - r + 0.01f, 900.f}, true},
        {{900.f, H3 - r - 0.01f}, false}, {{900.f, H3 - r + 0.01f}, true},  {{-50.f, -50.f}, true},
        {{W3 * 0.5f, H3 * 0.5f}, false},
    };
    for (const Case& c : cases) {
        arena->deaths.clear();
        s = still_head(5);
        ASSERT_NE(s, nullptr);
        put(s, 0, c.p);
        arena->simulate_world_update();
        EXPECT_EQ(!arena->deaths.empty(), c.dies) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(arena->core().snake(204) == nullptr, c.dies) << c.p.x << ", " << c.p.y;
    }
}

TEST_F(ArenaTest, EdgeRadiusIncludesTheHeadsScaleAndRotation) {
    Snake* s = still_head(12);
    ASSERT_NE(s, nullptr);
    const eng::Size c = s->get_head()->getContentSize();
    const float r_flat = std::min(c.width, c.height) * s->get_head()->getScaleX() * 0.5f;

    state(s)->segments[0].rotation = 45.f;  // the drawn box of a turned head is wider
    arena->sync_view();
    const eng::Rect turned = s->get_head()->getBoundingBox();
    const float r_turned = std::min(turned.size.width, turned.size.height) * 0.5f;
    ASSERT_GT(r_turned, r_flat * 1.01f);
    const eng::Vec2 between((r_flat + r_turned) * 0.5f, 900.f);
    put(s, 0, between);
    arena->simulate_world_update();
    EXPECT_EQ(arena->deaths, std::vector<int>{204});

    arena->deaths.clear();
    s = still_head(12);  // unturned
    ASSERT_NE(s, nullptr);
    put(s, 0, between);
    arena->simulate_world_update();
    EXPECT_TRUE(arena->deaths.empty());

    state(s)->segments[0].scale *= 4.f;
    arena->simulate_world_update();
    EXPECT_EQ(arena->deaths, std::vector<int>{204});
}

TEST_F(ArenaTest, EdgeVictimsAreHandedOverLastFirstAfterEveryHeadHasMoved) {
    Snake* a = add_snake(204);
    Snake* b = add_snake(208);
    Snake* c = add_snake(212);
    put(a, 0, {-10.f, 900.f});
    put(b, 0, {1200.f, 900.f});
    put(c, 0, {1200.f, -10.f});
    const eng::Vec2 b_before = b->get_head()->getPosition();
    arena->simulate_world_update();
    EXPECT_EQ(arena->deaths, (std::vector<int>{212, 204}));
    EXPECT_NEAR(b->get_head()->getPosition().distance(b_before), d, 1e-3);
}

// ---- boosting ----

TEST_F(ArenaTest, BoostDropsAFoodEveryTickAndTheTailOnEveryFifthSharedTick) {
    arena->getFoodReady();  // the drops are food of the snakes' kinds
    Snake* seven = add_snake(204, 44, 7, {1000.f, 900.f}, 200);
    Snake* six = add_snake(208, 44, 6, {1400.f, 900.f}, 200);
    Snake* late = add_snake(212, 9, 20, {1800.f, 900.f}, 200);
    Snake* idle = add_snake(216, 9, 20, {2000.f, 900.f}, 200);
    seven->speeding = six->speeding = true;
    put(seven, 6, {990.f, 901.f});
    // Skin 44 alternates two body images, so the food shows which segment it came from.
    const int tail_image = seven->get_tail()->image;
    ASSERT_NE(seven->get_node(5)->image, tail_image);

    for (int tick = 1; tick <= 4; ++tick) {
        if (tick == 3) late->speeding = true;
        arena->check_speed();
    }
    EXPECT_EQ(arena->speed_tick, 4);
    EXPECT_EQ(seven->node_count, 7);
    ASSERT_EQ(drops().size(), 4u + 2u);  // seven on ticks 1-4, late on 3-4; six drops nothing
    const arena::FoodItem first = drops().front();
    EXPECT_EQ(first.p, (eng::Vec2{990.f, 901.f}));
    EXPECT_EQ(first.kind, 44);
    EXPECT_EQ(first.image, tail_image);  // made from the tail, so it shows the tail's image
    EXPECT_FALSE(first.big);

    arena->check_speed();  // tick 5: both boosting snakes pay, whenever they started
    EXPECT_EQ(seven->node_count, 6);
    EXPECT_EQ(seven->length, 195);
    EXPECT_EQ(seven->get_node(6), nullptr);
    EXPECT_EQ(seven->getChildrenCount(), 6u);
    EXPECT_EQ(late->node_count, 19);
    EXPECT_EQ(late->length, 195);
    EXPECT_EQ(six->node_count, 6);
    EXPECT_EQ(six->length, 200);
    EXPECT_EQ(idle->node_count, 20);

    const size_t dropped = drops().size();
    for (int tick = 6; tick <= 10; ++tick) arena->check_speed();
    EXPECT_EQ(seven->node_count, 6);  // at six segments boosting is free
    EXPECT_EQ(late->node_count, 18);
    EXPECT_EQ(drops().size() - dropped, 5u);  // only late drops now
}

TEST_F(ArenaTest, BoostCostFollowsTheLengthPointsPerSegment) {
    // k is read afresh on every tick: 15 points a segment at 3000, then 14 from 2985 on.
    Snake* s = add_snake(204, 9, 30, {1000.f, 900.f}, 3000);
    s->speeding = true;
    for (int tick = 1; tick <= 30; ++tick) arena->check_speed();
    EXPECT_EQ(s->node_count, 28);  // ticks 15 and 28
    EXPECT_EQ(s->length, 2971);
}

TEST_F(ArenaTest, BoostingNeverTakesTheScoreBelowZero) {
    // A fresh player's snake has 17 segments but only 30 points.
    Snake* s = add_snake(200, 5, 0);
    ASSERT_EQ(s->node_count, 17);
    ASSERT_EQ(s->length, 30);
    s->speeding = true;
    for (int tick = 1; tick <= 100; ++tick) arena->check_speed();
    EXPECT_EQ(s->node_count, 6);
    EXPECT_EQ(s->length, 0);
}

TEST_F(ArenaTest, OnlySnakeTagsPayForBoosting) {
    arena->getFoodReady();
    eng::RefPtr<Snake> odd = Snake::create({900.f, 900.f}, 5, false, 0, 0, 0);
    arena->snake_layer->addChild(odd.get(), 40, 201);
    odd->speeding = true;
    const int nodes = odd->node_count;
    ASSERT_GT(nodes, 6);  // a snake's tag would pay: a drop every tick, the tail on the fifth
    for (int tick = 1; tick <= 5; ++tick) arena->check_speed();
    EXPECT_TRUE(drops().empty());
    EXPECT_EQ(odd->node_count, nodes);
    EXPECT_EQ(odd->getChildrenCount(), static_cast<size_t>(odd->node_count));
}

TEST_F(ArenaTest, BoostCostRunsEveryPointFourSecondsOnTheStage) {
    stage();
    auto* player = arena->snake_layer->getChildByTag<Snake>(200);
    ASSERT_NE(player, nullptr);
    arena->speed_up(true);
    EXPECT_TRUE(player->speeding);
    harness->runTicks(24 * 5);
    EXPECT_EQ(arena->speed_tick, 5);
    EXPECT_EQ(drops().size(), 5u);
    EXPECT_EQ(player->node_count, 16);
    arena->speed_up(false);
    EXPECT_FALSE(player->speeding);
}

TEST_F(ArenaTest, SpeedUpWithoutThePlayersSnakeDoesNothing) {
    Snake* rival = add_snake(204);
    arena->speed_up(true);
    EXPECT_FALSE(rival->speeding);
    Snake* player = add_snake(200);
    arena->speed_up(true);
    EXPECT_TRUE(player->speeding);
    EXPECT_FALSE(rival->speeding);
}

// ---- size ----

TEST_F(ArenaTest, BigBiteAt78GrowsTheSizeAndLosingLengthNeverShrinksIt) {
    Snake* s = add_snake(204, 45, 17, {1000.f, 900.f}, 78);
    std::vector<float> before;
    for (int i = 0; i < s->node_count; ++i) before.push_back(s->get_node(i)->getScaleX());
    arena->food_count = 10;

    arena->on_bite(s, true);
    EXPECT_EQ(s->length, 81);
    EXPECT_FLOAT_EQ(s->scale, 1.1f);
    EXPECT_EQ(arena->food_count, 10);  // big food is not counted
    for (int i = 0; i < s->node_count; ++i) {
        EXPECT_FLOAT_EQ(s->get_node(i)->getScaleX(), before[static_cast<size_t>(i)] * 1.1f) << i;
        EXPECT_FLOAT_EQ(s->get_node(i)->getScaleY(), before[static_cast<size_t>(i)] * 1.1f) << i;
    }

    s->add_length(-40);
    arena->on_bite(s, false);
    EXPECT_EQ(s->length, 42);
    EXPECT_EQ(arena->food_count, 9);
    EXPECT_FLOAT_EQ(s->scale, 1.1f);
    EXPECT_FLOAT_EQ(s->get_node(0)->getScaleX(), before[0] * 1.1f);

    // Several steps at once, and segments grown later are made at the current size.
    s->length = 700;
    EXPECT_TRUE(arena->size_step(s));
    EXPECT_FLOAT_EQ(s->scale, 1.5f);
    EXPECT_NEAR(s->get_node(3)->getScaleX(), before[3] * 1.5f, 1e-5);
    ASSERT_TRUE(s->add_a_node({1000.f, 900.f}, s->skin));
    EXPECT_NEAR(s->get_node(17)->getScaleX(), before[3] * 1.5f, 1e-5);
    EXPECT_FALSE(arena->size_step(s));
}

TEST_F(ArenaTest, PlayersBitesInAMatchReachTheScoreLayer) {
    eng::RefPtr<GameScene> match = GameScene::create();
    ASSERT_TRUE(match);
    auto* world = match->getChildByTag<WorldLayer>(GameScene::kArenaTag);
    auto* score = match->getChildByTag<ScoreLayer>(GameScene::kScoreTag);
    ASSERT_TRUE(world && score);
    auto* length = score->getChildByTag<eng::LabelBMFont>(ScoreLayer::kLengthTag);
    ASSERT_NE(length, nullptr);

    eng::RefPtr<Snake> rival = Snake::create({900.f, 900.f}, 5, false, 0, 0, 0);
    world->snake_layer->addChild(rival.get(), WorldLayer::kSnakeZ, 204);
    rival->length = 500;
    world->on_bite(rival.get(), true);
    EXPECT_NE(length->getString(), "503");  // a rival's bite is not shown

    eng::RefPtr<Snake> player = Snake::create({1000.f, 900.f}, 5, true, 0, 0, 0);
    world->snake_layer->addChild(player.get(), WorldLayer::kSnakeZ, Snake::kPlayerTag);
    world->on_bite(player.get(), true);
    EXPECT_EQ(length->getString(), "33");

    // Outside a match the same bite only counts.
    Snake* loose = add_snake(200, 5, 0);
    arena->on_bite(loose, false);
    EXPECT_EQ(loose->length, 31);
    EXPECT_EQ(length->getString(), "33");
}

TEST_F(ArenaTest, EveryFifthPointOfBitesQueuesASegment) {
    Snake* s = add_snake(204, 5, 17, {1000.f, 900.f}, 90);
    for (int k = 0; k < 10; ++k) arena->on_bite(s, false);
    EXPECT_EQ(arena->grow_queue, (std::vector<int>{204, 204}));  // 95 and 100
    arena->update(1.f / 60.f);
    EXPECT_EQ(s->node_count, 19);
}

// ---- a steered match, headless ----

TEST_F(ArenaTest, SixHundredTicksOfASteeredPlayerLeaveSeventeenSegmentsAndThirtyPoints) {
    stage();
    auto* player = arena->snake_layer->getChildByTag<Snake>(200);
    ASSERT_NE(player, nullptr);
    const eng::Vec2 centre = arena->start_point;
    // The joystick: every 40 ticks, a quarter turn to the left. The staging tick was the first of 600.
    for (int tick = 1; tick < 600; ++tick) {
        if (tick % 40 == 0) {
            player->steer_state = arena::Steer{4};
            player->steer_target = unit(SnakeNode::signed_heading(player->get_head()->get_vel()) + 90.0);
        }
        ASSERT_EQ(harness->runTicks(1), 1);
    }
    EXPECT_TRUE(arena->deaths.empty());
    ASSERT_EQ(arena->snake_layer->getChildByTag<Snake>(200), player);
    EXPECT_EQ(player->node_count, 17);
    EXPECT_EQ(player->getChildrenCount(), 17u);
    EXPECT_EQ(player->length, 30);
    const eng::Vec2 head = player->get_head()->getPosition();
    EXPECT_GT(head.distance(centre), 4.f * h);
    // The body follows the path one step apart, and the view keeps the head in the middle.
    for (int i = 1; i < 17; ++i) {
        EXPECT_NEAR(player->get_node(i)->getPosition().distance(player->get_node(i - 1)->getPosition()), d,
                    0.02f * d + 1e-3f)
            << i;
    }
    expect_view_on(*arena, arena->core().snake(player->getTag())->track.front(), "after 600 ticks");
    EXPECT_EQ(arena->speed_tick, 25);  // 600 ticks of 0.4 s
}

}  // namespace
