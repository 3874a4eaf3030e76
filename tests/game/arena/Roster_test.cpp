// The rival roster: how many snakes a match starts with and keeps by mode, where rivals appear
// (never near the player, never in the outer tenth), which skins they get, their tags and their
// name labels.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ArenaFixture.h"
#include "engine/render/Label.h"

namespace {

class RosterTest : public ArenaFixture {
  protected:
    /// The rivals (every snake but the player's) in child order.
    std::vector<Snake*> rivals() const {
        std::vector<Snake*> out;
        for (const auto& c : arena->snake_layer->getChildren()) {
            if (c->getTag() != Snake::kPlayerTag) out.push_back(dynamic_cast<Snake*>(c.get()));
        }
        return out;
    }
};

TEST_F(RosterTest, AMatchStartsWithFourteenSnakesAndHasSixteenASecondLater) {
    struct Case {
        int mode, at_start, a_second_later;
    };
    for (const Case& c :
         {Case{TIME_MODE, 14, 16}, Case{INFINITE_MODE, 14, 16}, Case{CHALLENGE_MODE, 9, 11}}) {
        SCOPED_TRACE(c.mode);
        data->set_game_mode(c.mode);
        arena = QuietArena::create();
        arena->rivals = true;
        stage();  // the first tick: the player, then the first rivals
        EXPECT_EQ(arena->snakes_created, c.at_start);
        EXPECT_EQ(arena->snake_layer->getChildrenCount(), static_cast<size_t>(arena->snakes_alive));
        ASSERT_NE(arena->snake_layer->getChildByTag(Snake::kPlayerTag), nullptr);
        // A second later two more join (however many of the first died in that second, as long as
        // more than two are left: then the top-up is two).
        harness->runTicks(60);
        EXPECT_EQ(arena->snakes_created, c.a_second_later);
        EXPECT_EQ(arena->snake_layer->getChildrenCount(), static_cast<size_t>(arena->snakes_alive));
    }
}

TEST_F(RosterTest, TopUpByHowManyAreAlive) {
    struct Case {
        int mode, alive, added;
    };
    const Case cases[] = {
        {INFINITE_MODE, 0, 13}, {INFINITE_MODE, 2, 13}, {INFINITE_MODE, 3, 2},   {INFINITE_MODE, 14, 2},
        {INFINITE_MODE, 15, 0}, {INFINITE_MODE, 16, 0}, {TIME_MODE, 1, 13},      {TIME_MODE, 14, 2},
        {CHALLENGE_MODE, 1, 8}, {CHALLENGE_MODE, 9, 2}, {CHALLENGE_MODE, 10, 0}, {CHALLENGE_MODE, 3, 2},
    };
    for (const Case& c : cases) {
        data->set_game_mode(c.mode);
        eng::RefPtr<QuietArena> w = QuietArena::create();
        w->rivals = true;
        w->snakes_alive = c.alive;
        w->add_snakes();
        EXPECT_EQ(w->snakes_created, c.added) << "mode " << c.mode << ", " << c.alive << " alive";
        EXPECT_EQ(w->snakes_alive, c.alive + c.added);
    }
}

TEST_F(RosterTest, TagsSegmentsLengthsAndNameLabelsOfNewSnakes) {
    arena->add_a_snake(true);
    for (int k = 0; k < 20; ++k) arena->add_a_snake(false);
    ASSERT_EQ(arena->snakes_created, 21);
    ASSERT_EQ(arena->snake_layer->getChildrenCount(), 21u);
    std::set<std::string> names;
    for (int k = 0; k < 21; ++k) {
        auto* s = dynamic_cast<Snake*>(arena->snake_layer->getChildren()[static_cast<size_t>(k)].get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getTag(), 4 * (k + 50));
        EXPECT_EQ(s->getLocalZOrder(), 40);
        EXPECT_EQ(s->is_player, k == 0);
        if (k > 0) {
            EXPECT_GE(s->node_count, 17);
            EXPECT_LE(s->node_count, 67);
            EXPECT_EQ(s->length, 5 * (s->node_count + 1));
            names.insert(s->name);
        }
        auto* label = arena->getChildByTag<eng::Label>(s->getTag() + 2);
        ASSERT_NE(label, nullptr) << k;
        EXPECT_EQ(label->getString(), s->name);
        EXPECT_EQ(label->getLocalZOrder(), 56);
        EXPECT_EQ(label->getParent(), arena.get());
        EXPECT_EQ(label->getAnchorPoint(), (eng::Vec2{0.5f, 0.f}));
        EXPECT_FLOAT_EQ(label->getFontSize(), vs.height / 35.f);
        EXPECT_EQ(label->getTextColor(), (eng::Color4B{255, 255, 255, 255}));
        EXPECT_EQ(label->getPosition(), s->get_head()->getPosition() + eng::Vec2(0.f, h));
    }
    EXPECT_EQ(names.size(), 20u);  // rival names are not handed out twice in a row
}

TEST_F(RosterTest, AStoredChosenSkinThatIsNoOwnedSkinStillGivesThePlayerItsSnakeAndTag) {
    // Skins 1 to 3 are owned; 17 is not. The player's snake is made of a drawn owned skin, and the
    // rivals keep their own tags, none of them the player's.
    for (int stored : {0, 71, -5, 17}) {
        SCOPED_TRACE(stored);
        eng::SettingsStore::getInstance()->setInt("the_one_in_battle", stored);
        data->LoadingData();
        data->set_game_mode(INFINITE_MODE);
        arena = QuietArena::create();
        arena->rivals = true;
        stage();
        Snake* player = arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->is_player);
        EXPECT_GE(player->skin, 1);
        EXPECT_LE(player->skin, 3);
        const std::vector<Snake*> others = rivals();
        ASSERT_EQ(others.size(), 13u);
        for (size_t k = 0; k < others.size(); ++k) {
            EXPECT_FALSE(others[k]->is_player);
            EXPECT_EQ(others[k]->getTag(), 4 * (static_cast<int>(k) + 51));
        }
    }
}

TEST_F(RosterTest, RivalsAppearAwayFromThePlayerAndOutOfTheOuterTenth) {
    arena->add_a_snake(true);
    Snake* player = arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->get_head()->getPosition(), eng::Vec2(1.5f * vs.width, 1.5f * vs.height));
    // The player has moved to the lower left: that is where rivals keep away from.
    const eng::Vec2 moved(0.7f * vs.width, 0.6f * vs.height);
    place_head(player, moved);

    auto check = [&](eng::Vec2 from, const char* what) {
        for (Snake* s : rivals()) {
            const eng::Vec2 p = s->get_head()->getPosition();
            EXPECT_GE(p.distance(from), 0.5f * vs.width) << what;
            EXPECT_GE(p.x, 0.1f * 3.f * vs.width);
            EXPECT_LE(p.x, 0.9f * 3.f * vs.width);
            EXPECT_GE(p.y, 0.1f * 3.f * vs.height);
            EXPECT_LE(p.y, 0.9f * 3.f * vs.height);
            // The whole body starts on the head.
            EXPECT_EQ(s->get_tail()->getPosition(), p);
        }
    };
    for (int k = 0; k < 150; ++k) arena->add_a_snake(false);
    check(moved, "from the player's head");

    // While the player is dead, rivals keep away from the arena's centre, where the player started,
    // not from where the player died.
    arena->s_dead(Snake::kPlayerTag);
    for (Snake* s : rivals()) arena->s_dead(s->getTag());
    ASSERT_EQ(arena->snake_layer->getChildrenCount(), 0u);
    int near_the_death = 0;
    for (int k = 0; k < 150; ++k) arena->add_a_snake(false);
    check(arena->start_point, "from the start point");
    for (Snake* s : rivals())
        near_the_death += s->get_head()->getPosition().distance(moved) < 0.5f * vs.width;
    EXPECT_GT(near_the_death, 0);
}

TEST_F(RosterTest, RivalSkinsAreSixTimesInTenOneOfTheFirstTen) {
    const int n = 600;
    int first_ten = 0;
    std::set<int> seen;
    for (int k = 0; k < n; ++k) arena->add_a_snake(false);
    for (Snake* s : rivals()) {
        ASSERT_GE(s->skin, 1);
        ASSERT_LE(s->skin, 70);
        first_ten += s->skin <= 10;
        seen.insert(s->skin);
    }
    // 60% of 600 is 360 (sd 12); the other 40% spread over skins 11 to 70.
    EXPECT_GT(first_ten, 320);
    EXPECT_LT(first_ten, 400);
    EXPECT_GT(seen.size(), 60u);
}

}  // namespace
