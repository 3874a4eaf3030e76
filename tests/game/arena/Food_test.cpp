// Food: the groups and their atlases, the image of a food (scattered or made from a segment), where
// scattered, dropped and dead-snake food lies and how large it is, the small-food count that caps
// scattering, and eating: the points, the count, and the flight into the head.
#include "arena/Food.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ArenaFixture.h"
#include "engine/core/Log.h"

namespace {

class FoodTest : public ArenaFixture {
  protected:
    void SetUp() override {
        ArenaFixture::SetUp();
        size = data->get_food_height();
    }
    /// True when the food shows the named image of the frame cache.
    bool shows(const Food* food, const std::string& image) const {
        return food->getSpriteFrame() == data->get_frame(image);
    }
    /// A fresh arena in challenge mode (an arena reads the mode once, when it is made).
    void challenge_arena() {
        data->set_game_mode(CHALLENGE_MODE);
        arena = QuietArena::create();
        ASSERT_TRUE(arena);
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
    float size = 0.f;  ///< a small food's size
};

// ---- groups ----

TEST_F(FoodTest, GroupsDrawFromTheSkinAtlasOrTheFruitAtlasOfTheirKind) {
    struct Case {
        int kind;
        const char* atlas;
    };
    for (const Case& c : {Case{1, "s1.png"}, Case{37, "s37.png"}, Case{70, "s70.png"}, Case{71, "f1.png"},
                          Case{76, "f6.png"}}) {
        eng::RefPtr<FoodType> g = FoodType::create(c.kind);
        ASSERT_TRUE(g) << c.kind;
        EXPECT_EQ(g->kind, c.kind);
        ASSERT_NE(g->getTexture(), nullptr);
        const std::string& name = g->getTexture()->getName();
        EXPECT_EQ(name.substr(name.size() - std::string(c.atlas).size()), c.atlas) << c.kind;
        EXPECT_GE(g->getCapacity(), 175u);
    }
    eng::LogCapture log;
    EXPECT_FALSE(FoodType::create(0));
    EXPECT_FALSE(FoodType::create(77));
    EXPECT_EQ(log.count("there is no food kind"), 2);
}

TEST_F(FoodTest, AGroupHoldsOnlyFood) {
    eng::RefPtr<FoodType> g = FoodType::create(5);
    eng::RefPtr<eng::Sprite> stray = eng::Sprite::createWithSpriteFrame(data->get_frame("052.png"));
    ASSERT_TRUE(g && stray);
    eng::LogCapture log;
    g->addChild(stray.get(), 30, 201);
    EXPECT_EQ(g->getChildrenCount(), 0u);
    EXPECT_EQ(log.count("only food can be added"), 1);
}

TEST_F(FoodTest, TheArenaMakesSeventyGroupsAndTheSixFruitsInChallengeMode) {
    for (int mode : {TIME_MODE, INFINITE_MODE, CHALLENGE_MODE}) {
        data->set_game_mode(mode);
        eng::RefPtr<QuietArena> w = QuietArena::create();
        w->getFoodReady();
        const size_t want = mode == CHALLENGE_MODE ? 76u : 70u;
        ASSERT_EQ(w->food_layer->getChildrenCount(), want) << mode;
        for (size_t i = 0; i < want; ++i) {
            auto* g = dynamic_cast<FoodType*>(w->food_layer->getChildren()[i].get());
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->kind, static_cast<int>(i) + 1);
            EXPECT_EQ(g->getTag(), g->kind + 50);
            EXPECT_EQ(g->getLocalZOrder(), 30);
        }
    }
}

// ---- images ----

TEST(FoodImages, FoodFromASegmentShowsThatSegmentsImage) {
    auto seg = [](int i) { return Snake::node_tag(i); };
    struct Case {
        int kind, tag;
        const char* image;
    };
    const Case cases[] = {
        {5, seg(0), "052.png"},  {5, seg(9), "052.png"},    {36, seg(1), "364.png"}, {36, seg(7), "364.png"},
        {37, seg(5), "373.png"}, {40, seg(5), "403.png"},   {38, seg(3), "382.png"}, {38, seg(4), "383.png"},
        {44, seg(1), "442.png"}, {47, seg(2), "473.png"},   {54, seg(7), "542.png"}, {54, seg(8), "543.png"},
        {42, seg(1), "422.png"}, {42, seg(2), "423.png"},   {52, seg(3), "523.png"}, {45, seg(3), "453.png"},
        {45, seg(4), "452.png"}, {51, seg(6), "513.png"},   {48, seg(4), "482.png"}, {61, seg(9), "612.png"},
        {71, 0, "apple.png"},    {72, 0, "banana.png"},     {73, 0, "grape.png"},    {74, 0, "orange.png"},
        {75, 0, "pear.png"},     {76, 0, "strawberry.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Food::get_random_food_frame(c.kind, c.tag), c.image) << c.kind << " tag " << c.tag;
    }
    // Skin 41 cycles through seven body images; a food shows the very image of its segment.
    for (int i = 1; i <= 15; ++i) {
        EXPECT_EQ(Food::get_random_food_frame(41, seg(i)), SnakeNode::get_frame_file(41, i)) << i;
    }
}

TEST_F(FoodTest, ScatteredFoodOfSkinsWithSeveralBodyImagesPicksOneAtRandom) {
    struct Case {
        int kind;
        std::set<std::string> images;
    };
    const Case cases[] = {
        {38, {"382.png", "383.png"}},
        {54, {"542.png", "543.png"}},
        {42, {"422.png", "423.png"}},
        {45, {"452.png", "453.png"}},
        {41, {"412.png", "413.png", "414.png", "415.png", "416.png", "417.png", "418.png"}},
    };
    for (const Case& c : cases) {
        std::set<std::string> seen;
        for (int k = 0; k < 200; ++k) seen.insert(Food::get_random_food_frame(c.kind, 0));
        EXPECT_EQ(seen, c.images) << c.kind;
    }
    // One image only: body image 2, and nothing is drawn from the random source.
    for (int kind : {5, 36, 37, 40, 48}) {
        const uint64_t before = eng::Random::drawCount();
        char want[16];
        std::snprintf(want, sizeof want, "%02d2.png", kind);
        EXPECT_EQ(Food::get_random_food_frame(kind, 0), want);
        EXPECT_EQ(eng::Random::drawCount(), before) << kind;
    }
}

// ---- where food lies and how large it is ----

TEST_F(FoodTest, ScatteredFoodLiesInsideTheOuterTwoPercentAndOneInFortyIsBig) {
    arena->getFoodReady();
    FoodType* g = group(12);
    ASSERT_NE(g, nullptr);
    const int n = 4000;
    for (int c = 0; c < n; ++c) ASSERT_NE(g->create_a_food(arena->food_count, 0, {0.f, 0.f}, false), nullptr);

    int big = 0;
    for (size_t i = 0; i < g->getChildrenCount(); ++i) {
        Food* f = g->food_at(i);
        const eng::Vec2 p = f->getPosition();
        if (f->get_is_body()) {
            ++big;
            EXPECT_FLOAT_EQ(f->getScaleX(), 2.f * data->get_food_scale());
            continue;  // jittered
        }
        EXPECT_FLOAT_EQ(f->getScaleX(), data->get_food_scale());
        EXPECT_GE(p.x, 0.02f * 3.f * vs.width - 0.01f);
        EXPECT_LE(p.x, 0.98f * 3.f * vs.width + 0.01f);
        EXPECT_GE(p.y, 0.02f * 3.f * vs.height - 0.01f);
        EXPECT_LE(p.y, 0.98f * 3.f * vs.height + 0.01f);
        EXPECT_TRUE(f->eatable);
        EXPECT_EQ(f->getLocalZOrder(), 30);
        EXPECT_EQ((f->getTag() - 201) % 4, 0);
    }
    // 2.5% of 4000 is 100 (sd about 10); only the small ones are counted.
    EXPECT_GT(big, 60);
    EXPECT_LT(big, 140);
    EXPECT_EQ(arena->food_count, n - big);
    // The tag holds the count passed in.
    EXPECT_EQ(g->create_a_food(7, 0, {500.f, 500.f}, true)->getTag(), 4 * 7 + 201);
}

TEST_F(FoodTest, BigFoodLiesWithinHalfAFoodSizeAndStaysInsideTheArena) {
    for (int k = 0; k < 300; ++k) {
        const eng::Vec2 p{1000.f, 700.f};
        eng::RefPtr<Food> f = Food::create(9, Snake::node_tag(3), p, true);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->get_is_body());
        EXPECT_LE(std::fabs(f->getPositionX() - p.x), size * 0.5f);
        EXPECT_LE(std::fabs(f->getPositionY() - p.y), size * 0.5f);
    }
    // Near the edges: never nearer than h to the left or bottom, nor than a food size to the right or
    // top, whatever the screen's shape.
    for (auto [fw, fh] : {std::pair{1136.f, 640.f}, std::pair{2436.f, 1125.f}, std::pair{1024.f, 768.f}}) {
        restartHarness(fw, fh);
        data = GameDataManager::getInstance();
        data->LoadingData();
        const eng::Size v = eng::Director::getInstance()->getVisibleSize();
        const float hh = data->get_snake_node_height();
        const float fs = data->get_food_height();
        for (eng::Vec2 p : {eng::Vec2{0.f, 0.f}, eng::Vec2{3.f * v.width, 3.f * v.height},
                            eng::Vec2{-40.f, 3.f * v.height + 40.f}}) {
            for (int k = 0; k < 50; ++k) {
                eng::RefPtr<Food> f = Food::create(9, 0, p, true);
                ASSERT_TRUE(f);
                EXPECT_GE(f->getPositionX(), hh);
                EXPECT_GE(f->getPositionY(), hh);
                EXPECT_LE(f->getPositionX(), 3.f * v.width - fs) << fw;
                EXPECT_LE(f->getPositionY(), 3.f * v.height - fs) << fw;
            }
        }
    }
}

TEST_F(FoodTest, FruitIsThreeTimesAsLargeUntaggedAndNotCounted) {
    challenge_arena();
    arena->getFoodReady();
    for (int kind = 71; kind <= 76; ++kind) {
        FoodType* g = group(kind);
        ASSERT_NE(g, nullptr);
        Food* fruit = g->create_a_fruit();
        ASSERT_NE(fruit, nullptr);
        EXPECT_FLOAT_EQ(fruit->getScaleX(), 3.f * data->get_food_scale());
        EXPECT_FALSE(fruit->get_is_body());
        EXPECT_EQ(fruit->getTag(), eng::Node::INVALID_TAG);
        EXPECT_EQ(fruit->getLocalZOrder(), 30);
        EXPECT_GE(fruit->getPositionX(), 0.02f * 3.f * vs.width - 0.01f);
        EXPECT_LE(fruit->getPositionY(), 0.98f * 3.f * vs.height + 0.01f);
    }
    EXPECT_EQ(arena->food_count, 0);
}

// ---- scattering and the count ----

TEST_F(FoodTest, AScatteringPassAddsTwoHundredBelow350AndNoneFrom350) {
    arena->scatter = true;
    arena->getFoodReady();
    arena->food_count = 349;
    arena->add_foods();
    const std::vector<Food*> food = all_food();
    ASSERT_EQ(food.size(), 200u);
    int big = 0;
    std::set<int> kinds;
    for (Food* f : food) big += f->get_is_body() ? 1 : 0;
    for (const auto& g : arena->food_layer->getChildren()) {
        if (g->getChildrenCount() > 0) kinds.insert(static_cast<FoodType*>(g.get())->kind);
    }
    EXPECT_LT(big, 20);  // about 5
    EXPECT_EQ(arena->food_count, 349 + 200 - big);
    EXPECT_GT(kinds.size(), 50u);  // kinds 1 to 70 at random

    arena->food_count = 350;
    arena->add_foods();
    EXPECT_EQ(all_food().size(), 200u);
}

TEST_F(FoodTest, AKindWithoutAGroupMakesNothingAndSaysSo) {
    arena->getFoodReady();
    // Kind 5 has no group: neither a node in the food container nor a group in the core.
    arena->food_layer->removeChildByTag(5 + 50);
    std::vector<int> kinds;
    for (const arena::FoodGroup& g : arena->core().groups) {
        if (g.kind != 5) kinds.push_back(g.kind);
    }
    arena->core().set_food_groups(kinds);
    eng::LogCapture log;
    arena->add_a_food({800.f, 800.f}, 5, 0, false);
    arena->add_a_food({800.f, 800.f}, 88, 0, true);
    EXPECT_EQ(log.count("no food type snake type is 5"), 1);
    EXPECT_EQ(log.count("no food type snake type is 88"), 1);
    EXPECT_TRUE(all_food().empty());
    EXPECT_EQ(arena->food_count, 0);
}

TEST_F(FoodTest, BoostingDropsFoodOnTheTailShowingTheTailsImage) {
    for (int skin : {41, 5, 38}) {
        SCOPED_TRACE(skin);
        arena->food_layer->removeAllChildren();
        arena->getFoodReady();
        arena->take_off(204);  // the snake of the previous skin
        Snake* s = add_snake(204, skin, 40, {1500.f, 900.f}, 400);
        ASSERT_NE(s, nullptr);
        arena->core().snake(204)->speeding = true;
        int drops = 0;
        int small = 0;
        while (drops < 12) {
            // Spread the body a little so each tail has a place of its own.
            arena::SnakeState* state = arena->core().snake(204);
            for (size_t i = 0; i < state->segments.size(); ++i) {
                const auto k = static_cast<float>(i);
                state->segments[i].p = {1500.f + 7.f * k, 900.f + k};
            }
            arena->sync_view();
            SnakeNode* tail = s->get_tail();
            const eng::Vec2 at = tail->getPosition();
            const std::string image = SnakeNode::get_frame_file(skin, s->node_count - 1);
            const size_t before = group(skin)->getChildrenCount();
            const int count_before = arena->food_count;
            arena->check_speed();
            ASSERT_EQ(group(skin)->getChildrenCount(), before + 1);
            Food* f = group(skin)->food_at(before);
            ++drops;
            if (f->get_is_body()) {
                EXPECT_EQ(arena->food_count, count_before);
                continue;  // one in forty turns big and is jittered
            }
            ++small;
            EXPECT_EQ(f->getPosition(), at);
            EXPECT_TRUE(shows(f, image)) << image;
            EXPECT_EQ(arena->food_count, count_before + 1);
        }
        EXPECT_GT(small, 6);
    }
}

// ---- eating ----

TEST_F(FoodTest, EatingCountsTheBiteAndTheFoodFliesIntoTheHeadThenGoes) {
    stage();
    ASSERT_EQ(all_food().size(), 0u);
    Snake* player = arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
    ASSERT_NE(player, nullptr);
    SnakeNode* head = player->get_head();
    head->turn({1.f, 0.f});
    player->steer_state = arena::Steer{0};

    const eng::Vec2 ahead = head->getPosition() + eng::Vec2(1.5f * h, 0.f);
    Food* small = group(7)->create_a_food(arena->food_count, 0, ahead, false);
    Food* big = group(8)->create_a_food(arena->food_count, 0, ahead + eng::Vec2(0.f, 0.5f * h), true);
    Food* far = group(9)->create_a_food(arena->food_count, 0, ahead + eng::Vec2(0.f, 2.5f * h), false);
    ASSERT_TRUE(small && big && far);
    ASSERT_FALSE(small->get_is_body());  // seed 1: it stayed small
    ASSERT_FALSE(far->get_is_body());
    ASSERT_EQ(arena->food_count, 2);
    const int length = player->length;

    harness->runTicks(1);
    const eng::Vec2 bite = head->getPosition();
    EXPECT_EQ(player->length, length + 1 + 3);
    EXPECT_EQ(arena->food_count, 1);  // the small one went; big food is not counted
    EXPECT_FALSE(small->eatable);
    EXPECT_FALSE(big->eatable);
    EXPECT_TRUE(far->eatable);

    // The flight: 0.3 s onto where the head was when it bit, then the food is gone. Eaten food is
    // worth its points once, however long it flies near the head.
    eng::RefPtr<Food> keep_small(small);
    eng::RefPtr<Food> keep_big(big);
    const eng::Vec2 start = small->getPosition();
    harness->runTicks(9);
    const eng::Vec2 mid = small->getPosition();
    EXPECT_LT(mid.distance(bite), start.distance(bite) * 0.7f);
    EXPECT_NEAR(mid.distance(start) + mid.distance(bite), start.distance(bite), 1e-2f);  // on the way
    EXPECT_NE(small->getParent(), nullptr);
    harness->runTicks(10);
    EXPECT_EQ(small->getParent(), nullptr);
    EXPECT_EQ(big->getParent(), nullptr);
    EXPECT_EQ(player->length, length + 4);
    EXPECT_EQ(far->getParent(), group(9));
}

TEST_F(FoodTest, OfTwoHeadsAtOneFoodTheFirstInChildOrderEatsIt) {
    arena->getFoodReady();
    Snake* first = add_snake(204, 5, 8, {1000.f, 900.f});
    Snake* second = add_snake(208, 6, 8, {1000.f, 900.f + 0.4f * h});
    for (Snake* s : {first, second}) hold_still(s);
    Food* f = group(3)->create_a_food(arena->food_count, 0, {1000.f + 0.5f * h, 900.f + 0.2f * h}, false);
    ASSERT_FALSE(f->get_is_body());
    arena->simulate_world_update();
    EXPECT_EQ(first->length, 201);
    EXPECT_EQ(second->length, 200);
    EXPECT_EQ(arena->food_count, 0);
    EXPECT_FALSE(f->eatable);
    // In flight it is no food for anyone.
    arena->simulate_world_update();
    EXPECT_EQ(first->length + second->length, 401);
}

TEST_F(FoodTest, FoodIsEatenStrictlyWithinTwoSegmentSizes) {
    arena->getFoodReady();
    Snake* s = add_snake(204, 5, 8, {1000.f, 900.f});
    hold_still(s);
    Food* outside = group(3)->create_a_food(0, 0, {1000.f + 2.f * h + 0.01f, 900.f}, false);
    Food* inside = group(3)->create_a_food(0, 0, {1000.f, 900.f - 2.f * h + 0.01f}, false);
    ASSERT_FALSE(outside->get_is_body() || inside->get_is_body());
    arena->simulate_world_update();
    EXPECT_TRUE(outside->eatable);
    EXPECT_FALSE(inside->eatable);
    EXPECT_EQ(s->length, 201);
}

TEST_F(FoodTest, FruitIsWorthFivePointsAndIsNotCountedAsSmallFood) {
    challenge_arena();
    arena->getFoodReady();
    Snake* s = add_snake(204, 5, 8, {1000.f, 900.f});
    hold_still(s);
    Food* fruit = group(72)->create_a_fruit();
    ASSERT_NE(fruit, nullptr);
    put_food(fruit, {1000.f + 0.5f * h, 900.f});
    arena->food_count = 10;
    arena->simulate_world_update();
    EXPECT_FALSE(fruit->eatable);
    EXPECT_EQ(s->length, 205);
    EXPECT_EQ(arena->food_count, 10);
}

}  // namespace

// The image names are made by hand for speed; they must read as the printf form the atlases were
// named by, for every skin and digit, negative ones included.
TEST(SkinImage, NamesReadAsTheirPrintfForm) {
    for (int skin = -3; skin <= 120; ++skin) {
        for (int digit = -2; digit <= 12; ++digit) {
            char want[32];
            std::snprintf(want, sizeof want, "%02d%d.png", skin, digit);
            ASSERT_EQ(arena::skin_image(skin, digit), want) << skin << " " << digit;
        }
    }
    EXPECT_EQ(arena::skin_image(7, 1), "071.png");
    EXPECT_EQ(arena::skin_image(70, 10), "7010.png");
}
