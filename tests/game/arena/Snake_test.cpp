// Snakes and segments: the length tables, growth bookkeeping, creation, segment images and tuning,
// and the direction helpers that all steering uses.
#include "arena/Snake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "arena/MyContactListener.h"
#include "arena/SnakeNode.h"
#include "arena/WorldLayer.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Turns an angle in degrees, counter-clockwise from +x, into a vector of length 1. The cosine and
// sine are rounded to float, so unit(90) has a tiny non-zero x. Results computed from it are
// therefore mostly compared with a tolerance.
eng::Vec2 unit(double degrees) {
    return {static_cast<float>(std::cos(degrees * kPi / 180.0)),
            static_cast<float>(std::sin(degrees * kPi / 180.0))};
}

// ---- tables that need nothing loaded ----

TEST(SnakeTables, LengthToScaleStepsAtEachBound) {
    struct Case {
        int length;
        float factor;
    };
    // Where two neighbouring lengths are listed, they pin the bound as inclusive: 79 still gives
    // 1.0 and 80 already gives 1.1. Negative and zero lengths take the first factor, and a length
    // near the top of int stays on the last one.
    const Case cases[] = {
        {-5, 1.0f},     {0, 1.0f},      {79, 1.0f},         {80, 1.1f},    {149, 1.1f},   {150, 1.2f},
        {299, 1.2f},    {300, 1.3f},    {450, 1.4f},        {600, 1.5f},   {999, 1.5f},   {1000, 1.6f},
        {1200, 1.7f},   {1500, 1.8f},   {1800, 1.9f},       {2499, 1.9f},  {2500, 2.0f},  {4000, 2.1f},
        {6000, 2.2f},   {9000, 2.3f},   {12000, 2.4f},      {22000, 2.5f}, {49999, 2.5f}, {50000, 2.6f},
        {111999, 2.6f}, {112000, 2.7f}, {2000000000, 2.7f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(MyContactListener::length_to_scale(c.length), c.factor) << "length " << c.length;
    }
}

TEST(SnakeTables, NodeLengthAtTheBoundsOfEachRange) {
    struct Case {
        int length;
        int points;
    };
    // The second number is the expected count for a length, and it climbs faster from range to
    // range. From 4863 to 11273 it gains 80 over 6410, about one per 80 of length; from 11274 to
    // 39665 it gains 473 over 28391, about one per 60; from 39666 to 223208 it gains 3670 over
    // 183542, about one per 50. Listing both sides of a bound, such as 4862 and 4863, checks that
    // two ranges join.
    const Case cases[] = {
        {-100, 5},    {0, 5},         {2000, 5},      {2001, 5},      {2099, 5},
        {2100, 6},    {4862, 33},     {4863, 33},     {4942, 34},     {11273, 113},
        {11274, 113}, {11333, 114},   {39665, 586},   {39666, 586},   {39700, 587},
        {39775, 588}, {223208, 4256}, {223209, 4257}, {223248, 4258},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Snake::get_node_length(c.length), c.points) << "length " << c.length;
}

TEST(SnakeTables, NodeLengthRisesByAtMostOnePointAndNeverFalls) {
    // A wrong constant in one of the ranges shows up as a jump or a dip at its bound.
    for (int len = 0; len < 300000; ++len) {
        // The sampled cases above can miss a bad value between them, so each neighbouring pair up
        // to 300000 is compared, well past the last sampled bound of 223209. The fatal assertion
        // ends the test at the first bad pair instead of reporting thousands.
        const int step = Snake::get_node_length(len + 1) - Snake::get_node_length(len);
        ASSERT_TRUE(step == 0 || step == 1) << "between " << len << " and " << len + 1;
    }
}

TEST(SnakeTables, TagPredicates) {
    struct Case {
        int tag;
        bool head, body, food, sensor, wall;
    };
    // All kinds of object share one number space, and the remainder by 4 helps to keep them apart:
    // 204 and 120004 leave 0, while food tags 201 and 205 leave 1. The remainder alone is not
    // enough: 197 also leaves 1 but lies below the first food tag. Since 204 is a rival's tag,
    // is_body is true for a rival snake as well as for a segment.
    const Case cases[] = {
        {120000, true, true, false, false, false},  // the head is also a body segment
        {120004, false, true, false, false, false},
        {200, false, false, false, false, false},  // the player's snake: not "body" (> 200 only)
        {204, false, true, false, false, false},
        {201, false, false, true, false, false},  // the first food tag (4 c + 201, c = 0)
        {205, false, false, true, false, false},
        {197, false, false, false, false, false},
        {190, false, false, false, true, false},
        {20, false, false, false, false, true},
        {-1, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MyContactListener::is_head(c.tag), c.head) << c.tag;
        EXPECT_EQ(MyContactListener::is_body(c.tag), c.body) << c.tag;
        EXPECT_EQ(MyContactListener::is_food(c.tag), c.food) << c.tag;
        EXPECT_EQ(MyContactListener::is_sensor(c.tag), c.sensor) << c.tag;
        EXPECT_EQ(MyContactListener::is_wall(c.tag), c.wall) << c.tag;
    }
    // The player's tag 200 counts here although is_body rejects it. 196 is also a multiple of 4
    // but lies below 200, and 202 is in range but leaves remainder 2.
    EXPECT_TRUE(WorldLayer::is_a_snake(200));
    EXPECT_TRUE(WorldLayer::is_a_snake(204));
    EXPECT_FALSE(WorldLayer::is_a_snake(196));
    EXPECT_FALSE(WorldLayer::is_a_snake(202));  // a name label's tag
}

TEST(SnakeTables, FrameFileOfEachSkinFamily) {
    struct Case {
        int skin;
        std::vector<int> digits;  // segments 0, 1, 2, ...
    };
    // get_frame_file sees only the skin and the segment index, not how long the snake is, so these
    // digits carry no special tail image. Skin 37 therefore has 4 at segment 3 here, whereas a
    // finished five-segment snake shows 3 there and 4 on its tail.
    const Case cases[] = {
        {5, {1, 2, 2, 2}},
        {36, {1, 2, 3, 4, 4, 4}},
        {37, {1, 2, 3, 4, 4}},
        {40, {1, 2, 3, 3}},
        {38, {1, 2, 3, 2, 3}},
        {47, {1, 2, 3, 2, 3}},
        {41, {1, 2, 3, 4, 5, 6, 7, 8, 2, 3}},
        {42, {1, 2, 3, 3, 2, 3, 3, 2}},
        {51, {1, 2, 2, 3, 2, 2, 3}},
        {57, {1, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.digits.size(); ++i) {
            char want[16];
            // Two digits of skin, then the image digit: skin 5, segment 0 gives 051.png, and skin
            // 41, segment 7 gives 418.png.
            std::snprintf(want, sizeof want, "%02d%d.png", c.skin, c.digits[i]);
            EXPECT_EQ(SnakeNode::get_frame_file(c.skin, static_cast<int>(i)), want)
                << "skin " << c.skin << " segment " << i;
        }
    }
}

TEST(SnakeDirections, HeadingOfAVector) {
    // The zero vector has no direction and must give 0, not NaN.
    EXPECT_FLOAT_EQ(SnakeNode::get_angle(eng::Vec2{0, 0}), 0.f);
    EXPECT_NEAR(SnakeNode::get_angle(eng::Vec2{0, -1}), 90.f, 1e-4);
    // get_angle of one vector drops the side, signed_heading keeps it: straight down is 90 for the
    // first and -90 for the second. Code that must tell up from down needs the signed one.
    EXPECT_NEAR(SnakeNode::signed_heading(eng::Vec2{0, -1}), -90.f, 1e-4);
    EXPECT_NEAR(SnakeNode::get_angle(eng::Vec2{-3, 0}), 180.f, 1e-4);
    EXPECT_NEAR(SnakeNode::get_angle(eng::Vec2{5, 5}), 45.f, 1e-4);
    EXPECT_NEAR(SnakeNode::signed_heading(eng::Vec2{-1, -1}), -135.f, 1e-4);
}

TEST(SnakeDirections, AngleBetweenTreatsCloseVectorsAsParallel) {
    // Five degrees apart is reported as exactly 0, not 5, so a caller cannot use this function to
    // measure small deviations.
    EXPECT_FLOAT_EQ(SnakeNode::get_angle(unit(30), unit(35)), 0.f);
    EXPECT_NEAR(SnakeNode::get_angle(unit(30), unit(40)), 10.f, 1e-3);
    EXPECT_NEAR(SnakeNode::get_angle(unit(170), unit(-170)), 20.f, 1e-3);            // across +-180
    EXPECT_NEAR(SnakeNode::get_angle(unit(0) * 7.f, unit(90) * 0.25f), 90.f, 1e-3);  // lengths do not matter
    EXPECT_NEAR(SnakeNode::get_angle(unit(0), unit(180)), 180.f, 1e-3);
    // A zero vector on either side counts as parallel, which keeps the division by its length from
    // reaching the result.
    EXPECT_FLOAT_EQ(SnakeNode::get_angle(eng::Vec2{}, unit(90)), 0.f);
    EXPECT_FLOAT_EQ(SnakeNode::get_angle(unit(90), eng::Vec2{}), 0.f);
    // The cut-off is a cosine of 0.99: about 8.1 degrees.
    EXPECT_FLOAT_EQ(SnakeNode::get_angle(unit(0), unit(8.0)), 0.f);
    // The cosine of 8.0 degrees is about 0.9903, above the cut-off, and that of 8.2 is about
    // 0.9898, below it. The result thus jumps from 0 straight to 8.2 with nothing in between.
    EXPECT_NEAR(SnakeNode::get_angle(unit(0), unit(8.2)), 8.2f, 1e-3);
}

// ---- with the game's sheets and size factors loaded ----

class SnakeTest : public GameFixture {
  protected:
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the arena
    // without checking it again.
    void SetUp() override {
        GameFixture::SetUp();
        GameDataManager::getInstance()->LoadingData();
        arena = WorldLayer::create();
        ASSERT_TRUE(arena);
    }

    /// A snake added to the arena's snake container (not on the stage: nothing runs).
    Snake* add_snake(int skin, bool player, int nodes = 0, int length = 0, int kills = 0, int tag = 204) {
        // Zero for nodes and length asks for the defaults: 17 segments and 30 points for a player,
        // a drawn size for a rival. The local reference ends on return, so the pointer handed back
        // stays valid only while the layer holds the snake. The default tag 204 is a rival's tag
        // even when the snake is a player.
        eng::RefPtr<Snake> s = Snake::create(p0, skin, player, nodes, length, kills);
        if (!s) return nullptr;
        arena->snake_layer->addChild(s.get(), WorldLayer::kSnakeZ, tag);
        return s.get();
    }

    // Returns the cached frame itself, so the image checks compare which frame object a segment
    // uses, not how it looks.
    static eng::SpriteFrame* frame(const std::string& name) {
        return eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    eng::RefPtr<WorldLayer> arena;
    const eng::Vec2 p0{500.f, 400.f};
};

TEST_F(SnakeTest, PlayerSnakeIsSeventeenSegmentsOfThirtyPointsAllAtOnePoint) {
    Snake* s = add_snake(5, true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->node_count, 17);
    EXPECT_EQ(s->length, 30);
    EXPECT_EQ(s->kills, 0);
    EXPECT_FLOAT_EQ(s->scale, 1.f);
    EXPECT_TRUE(s->is_player);
    EXPECT_EQ(s->skin, 5);
    EXPECT_EQ(s->name, GameDataManager::getInstance()->get_player_name());
    ASSERT_EQ(s->getChildrenCount(), 17u);
    for (int i = 0; i < 17; ++i) {
        SnakeNode* n = s->get_node(i);
        ASSERT_NE(n, nullptr) << i;
        // Tags rise by 4 and z-orders fall by 1 along the body: segment 16 has tag 120064 and
        // z-order 119984, and the head has the highest z-order of all.
        EXPECT_EQ(n->getTag(), 120000 + 4 * i);
        EXPECT_EQ(n->getLocalZOrder(), 120000 - i);
        EXPECT_EQ(n->getPosition(), p0);
    }
    // The head has a heading and is drawn along it; body segments keep rotation 0 and no heading.
    SnakeNode* head = s->get_head();
    EXPECT_NEAR(head->get_vel().length(), 1.f, 1e-5);
    // The sign flips because headings count counter-clockwise while sprite rotation counts
    // clockwise.
    EXPECT_NEAR(head->getRotation(), -SnakeNode::signed_heading(head->get_vel()), 1e-4);
    EXPECT_EQ(s->get_node(1)->get_vel(), eng::Vec2{});
}

TEST_F(SnakeTest, RestoredSnakeKeepsItsSegmentsLengthAndKills) {
    // Non-zero counts are taken as given, with no check of one against the other. The scale is not
    // derived from the length on creation: length_to_scale already gives 1.3 at 300, yet this
    // snake of 400 starts at 1.
    Snake* s = add_snake(12, true, 25, 400, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->node_count, 25);
    EXPECT_EQ(s->length, 400);
    EXPECT_EQ(s->kills, 3);
    EXPECT_FLOAT_EQ(s->scale, 1.f);  // the size comes back with the next bite
}

TEST_F(SnakeTest, RivalHasSeventeenToSixtySevenSegmentsWorthFiveEachPlusOne) {
    int shortest = 1000, longest = 0;
    for (int k = 0; k < 60; ++k) {
        // k stays below 60, so skins 1 to 60 are created, each without an arena.
        eng::RefPtr<Snake> s = Snake::create(p0, 1 + k % 70, false, 0, 0, 0);
        ASSERT_TRUE(s) << "skin " << 1 + k % 70;
        // 17 segments give 90 points and 67 give 340. Such a length is always a multiple of 5, so
        // a new rival stands exactly on a growth boundary and is due its next segment after 5 more
        // points.
        EXPECT_EQ(s->length, 5 * (s->node_count + 1));
        EXPECT_FALSE(s->name.empty());
        EXPECT_FALSE(s->is_player);
        shortest = std::min(shortest, s->node_count);
        longest = std::max(longest, s->node_count);
    }
    EXPECT_GE(shortest, 17);
    EXPECT_LE(longest, 67);
    EXPECT_LT(shortest, longest);  // drawn, not fixed
}

TEST_F(SnakeTest, MissingAtlasGivesNoSnake) {
    eng::LogCapture log;
    // Skins 71 and 0 lie just outside the range 1 to 70. A failed creation must return null for
    // rivals and players alike and leave a log line, so callers have to test the result.
    EXPECT_FALSE(Snake::create(p0, 71, false, 0, 0, 0));
    EXPECT_FALSE(Snake::create(p0, 0, true, 0, 0, 0));
    EXPECT_GE(log.lines().size(), 2u);
}

TEST_F(SnakeTest, ASnakeHoldsOnlySegments) {
    Snake* s = add_snake(6, true);
    eng::LogCapture log;
    eng::RefPtr<eng::Sprite> stranger = eng::Sprite::createWithSpriteFrame(frame("062.png"));
    ASSERT_TRUE(stranger);
    // The sprite uses an image of the snake's own skin and the next free segment tag, 120068, so
    // only its type gives it away. The refusal leaves it without a parent, and the local reference
    // keeps it alive for the checks below.
    s->addChild(stranger.get(), 0, Snake::node_tag(17));
    EXPECT_EQ(stranger->getParent(), nullptr);
    EXPECT_EQ(s->getChildrenCount(), 17u);
    EXPECT_EQ(s->get_node(17), nullptr);
    EXPECT_EQ(log.count("only segments"), 1);
}

TEST_F(SnakeTest, SegmentLookupSurvivesATailRemovedOutOfOrder) {
    Snake* s = add_snake(6, true);
    s->removeChild(s->get_node(3), true);  // a gap: later lookups cannot rely on child positions
    EXPECT_EQ(s->get_node(3), nullptr);
    ASSERT_NE(s->get_node(4), nullptr);
    // Checking the tag as well as the pointer catches a lookup that slips to a neighbouring
    // segment after the gap.
    EXPECT_EQ(s->get_node(4)->getTag(), Snake::node_tag(4));
    EXPECT_EQ(s->get_node(16)->getTag(), Snake::node_tag(16));
    EXPECT_EQ(s->get_node(-1), nullptr);
    EXPECT_EQ(s->get_node(17), nullptr);
}

TEST_F(SnakeTest, TailImagesAfterTheFixUps) {
    struct Case {
        int skin;
        std::vector<int> digits;
    };
    const Case cases[] = {
        {37, {1, 2, 3, 3, 4}}, {48, {1, 2, 2, 2, 3}}, {61, {1, 2, 2, 2, 3}},
        {36, {1, 2, 3, 4, 4}}, {9, {1, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        // The snakes of all cases stay in one layer, so each gets its own tag: 240 for skin 9, 448
        // for skin 61.
        Snake* s = add_snake(c.skin, true, 5, 30, 0, 204 + 4 * c.skin);
        ASSERT_NE(s, nullptr) << c.skin;
        for (int i = 0; i < 5; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%02d%d.png", c.skin, c.digits[static_cast<size_t>(i)]);
            // Without this check a missing frame could pass unnoticed, as two null pointers
            // compare equal.
            ASSERT_NE(frame(name), nullptr) << name;
            EXPECT_EQ(s->get_node(i)->getSpriteFrame(), frame(name)) << "skin " << c.skin << " segment " << i;
        }
        // Growing moves the tail image on: the old tail takes a body image again.
        ASSERT_TRUE(s->add_a_node(p0, c.skin));
        // Segment 4 was the tail and showed 483.png. After growing, segment 5 is the tail and
        // takes that image, so segment 4 must be set back to 482.png.
        if (c.skin == 48) {
            EXPECT_EQ(s->get_node(4)->getSpriteFrame(), frame("482.png"));
            EXPECT_EQ(s->get_node(5)->getSpriteFrame(), frame("483.png"));
        }
        if (c.skin == 37) {
            EXPECT_EQ(s->get_node(4)->getSpriteFrame(), frame("373.png"));
            EXPECT_EQ(s->get_node(5)->getSpriteFrame(), frame("374.png"));
        }
    }
}

TEST_F(SnakeTest, SegmentScaleAndAnchorFollowTheSkinTuning) {
    struct Case {
        int skin;
        eng::Vec2 head_anchor;
        float head_factor;
        float body_factor;
    };
    // A head factor is the head's own factor times the one shared by the whole skin. For skin 53
    // the shared part is 1.3125 * 0.77777778, about 1.0208, and the head's 0.75 brings it to about
    // 0.7656. Skin 22 has only a head factor, skin 63 only a shared one.
    const Case cases[] = {
        {5, {0.5f, 0.5f}, 1.f, 1.f},
        {12, {0.5f, 0.52f}, 1.f, 1.f},
        {22, {0.5f, 0.5f}, 0.85f, 1.f},
        {26, {0.225f, 0.65873015f}, 1.f, 1.f},
        {36, {0.5f, 0.73417723f}, 1.f, 1.f},
        {40, {0.45f, 0.49f}, 1.48318736f * 1.3125f, 1.3125f},
        {53, {0.5f, 0.5f}, 0.75f * 1.3125f * 0.77777778f, 1.3125f * 0.77777778f},
        {54, {0.5f, 0.5f}, 1.13513514f * 1.3125f, 1.3125f},
        {55, {0.5f, 0.52f}, 0.75f * 1.3125f * 0.77777778f, 1.3125f * 0.77777778f},
        {63, {0.5f, 0.5f}, 1.3125f, 1.3125f},
    };
    const float base = GameDataManager::getInstance()->get_snake_node_scale();
    for (const Case& c : cases) {
        // A second size shows that the tuning multiplies the snake's size and does not replace it.
        for (float size : {1.f, 1.5f}) {
            eng::RefPtr<SnakeNode> head = SnakeNode::create(p0, c.skin, 0, size);
            eng::RefPtr<SnakeNode> body = SnakeNode::create(p0, c.skin, 3, size);
            ASSERT_TRUE(head && body) << c.skin;
            EXPECT_FLOAT_EQ(head->getScale(), base * size * c.head_factor) << c.skin;
            EXPECT_FLOAT_EQ(body->getScale(), base * size * c.body_factor) << c.skin;
            EXPECT_EQ(head->getAnchorPoint(), c.head_anchor) << c.skin;
            EXPECT_EQ(body->getAnchorPoint(), (eng::Vec2{0.5f, 0.5f})) << c.skin;
            EXPECT_EQ(head->getPosition(), p0);
        }
    }
}

TEST_F(SnakeTest, AddLengthQueuesOneSegmentWhenABoundaryIsCrossed) {
    struct Case {
        int from;
        int n;
        bool queued;
    };
    // A segment is queued when the length reaches or passes a multiple of 5, or of 10 from 2500
    // on. Starting on a multiple does not count: 95 + 3 queues nothing, while 96 + 5 passes 100.
    // Losing points queues nothing either, even when 90 - 5 lands on 85.
    const Case cases[] =
        {
            {94, 1, true},   {95, 1, false},  {93, 3, true},    {95, 3, false},
            {96, 5, true},   {90, 5, true},   {91, 12, true},  // 95 and 100 both crossed: still one segment
            {90, 0, false},  {90, -5, false}, {2500, 9, false}, {2500, 10, true},
            {2509, 1, true},  // k is 10 from 2500
            {-3, 3, true},    // 0 is a multiple too
        };
    Snake* s = add_snake(3, false);
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        // One snake serves all cases, so entries left from the previous case would spoil the
        // comparison.
        arena->grow_queue.clear();
        s->length = c.from;
        s->add_length(c.n);
        EXPECT_EQ(s->length, c.from + c.n);
        // The queue receives the snake's own tag, not a segment's; add_length itself only asks for
        // the growth.
        EXPECT_EQ(arena->grow_queue, c.queued ? std::vector<int>{204} : std::vector<int>{})
            << c.from << " + " << c.n;
    }
}

TEST_F(SnakeTest, AddLengthOutsideAnArenaOnlyCounts) {
    eng::RefPtr<Snake> loose = Snake::create(p0, 2, false, 0, 0, 0);
    ASSERT_TRUE(loose);
    loose->length = 94;
    // The same step from 94 to 95 queues a segment for a snake in the arena. This one has no
    // parent, so the existing arena's queue must stay empty.
    loose->add_length(1);
    EXPECT_EQ(loose->length, 95);
    EXPECT_TRUE(arena->grow_queue.empty());
}

TEST_F(SnakeTest, TurnStoresTheDirectionAsGivenAndRotatesTheSprite) {
    Snake* s = add_snake(4, true);
    SnakeNode* head = s->get_head();
    head->turn({0.f, -3.f});
    // The vector is not normalised: its length of 3 survives, so code reading get_vel cannot
    // assume a unit vector.
    EXPECT_EQ(head->get_vel(), (eng::Vec2{0.f, -3.f}));
    EXPECT_NEAR(head->getRotation(), 90.f, 1e-4);  // clockwise on screen
    head->turn({-1.f, 1.f});
    EXPECT_NEAR(head->getRotation(), -135.f, 1e-4);
}

TEST_F(SnakeTest, Shrink2TurnsThirteenDegreesTowardTheTarget) {
    Snake* s = add_snake(4, true);
    SnakeNode* head = s->get_head();
    struct Case {
        double heading, target, expect;
    };
    // In the last case the plain difference is -270 degrees, so the short way is +90. One step
    // from 170 gives 183, which is the same direction as -177.
    const Case cases[] = {
        {0, 12, 12},        // closer than one step: the target itself
        {0, 90, 13},        // counter-clockwise
        {0, -90, -13},      // clockwise
        {170, -100, -177},  // the short way across +-180
    };
    for (const Case& c : cases) {
        eng::Vec2 got = head->shrink2(unit(c.heading), unit(c.target));
        eng::Vec2 want = unit(c.expect);
        EXPECT_NEAR(got.x, want.x, 1e-5) << c.heading << " -> " << c.target;
        EXPECT_NEAR(got.y, want.y, 1e-5) << c.heading << " -> " << c.target;
    }
    // A segment that is not part of a snake jumps straight to the target.
    eng::RefPtr<SnakeNode> loose = SnakeNode::create(p0, 4, 0, 1.f);
    // Exact equality holds because the target is returned unchanged and both sides come from the
    // same call to unit.
    EXPECT_EQ(loose->shrink2(unit(0), unit(90)), unit(90));
}

}  // namespace
