// The challenge match layer: its factories, what it shows on entry, the progress poll and the
// completion of a level (the frozen snake, the unlock mark, the rating event, the interstitial).
#include "match/ChallengeGameScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArenaFixture.h"
#include "MatchFixture.h"
#include "arena/ChallengeWorldLayer.h"
#include "engine/core/Random.h"
#include "engine/render/LabelBMFont.h"
#include "engine/store/SettingsStore.h"

namespace {

using Goals = ChallengeGameScene::Goals;

/// A challenge layer whose arena adds no rivals (so that nothing but a test ends the player's
/// snake) and which records its completion dialog and rating events.
class ProbeChallenge : public ChallengeGameScene {
  public:
    static eng::RefPtr<eng::Scene> scene(const Goals& goals, int level, int time) {
        eng::RefPtr<eng::Scene> s = eng::Scene::create();
        eng::RefPtr<ProbeChallenge> layer = eng::makeInit<ProbeChallenge>(goals, level, time);
        if (!layer) return nullptr;
        s->addChild(layer.get(), 0, kSceneTag);
        return s;
    }
    int dialogs = 0;               ///< completion dialogs made
    bool snake_at_dialog = false;  ///< the player's snake was still in the arena when it was made
    std::vector<int> rated;        ///< levels reported to the rating hook

  protected:
    eng::RefPtr<eng::Node> create_arena() override { return Quiet<ChallengeWorldLayer>::create(); }
    eng::RefPtr<eng::Node> create_complete_dialog() override {
        ++dialogs;
        snake_at_dialog = player_snake() != nullptr;
        return eng::Node::create();
    }
    void rate_challenge_record(int level) override {
        rated.push_back(level);
        ChallengeGameScene::rate_challenge_record(level);
    }
};

/// The core's record of a food node of the arena, or null.
arena::FoodItem* core_food(WorldLayer& arena, const Food& food) {
    arena::FoodGroup* group = arena.core().group(food.kind_of());
    if (!group) return nullptr;
    for (arena::FoodItem& item : group->items) {
        if (item.id == food.id) return &item;
    }
    return nullptr;
}

class ChallengeSceneTest : public MatchFixture {
  protected:
    void SetUp() override {
        MatchFixture::SetUp();
        data = GameDataManager::getInstance();
        data->set_game_mode(CHALLENGE_MODE);
    }

    /// Runs a probe level (one tick runs: the player's snake is in the arena).
    void start_level(const Goals& goals, int level, int time = 120) {
        scene = ProbeChallenge::scene(goals, level, time);
        ASSERT_TRUE(scene);
        harness->runScene(scene.get());
        level_layer = scene->getChildByTag<ProbeChallenge>(GameScene::kSceneTag);
        ASSERT_TRUE(level_layer);
        match = level_layer;
        challenge_arena = level_layer->getChildByTag<ChallengeWorldLayer>(GameScene::kArenaTag);
        arena = challenge_arena;
        hud = level_layer->getChildByTag<ScoreLayer>(GameScene::kScoreTag);
        ASSERT_TRUE(challenge_arena && hud && player());
    }
    /// The text of a bitmap-font label of the score layer, or "<none>".
    [[nodiscard]] std::string hud_text(int tag) const {
        auto* label = hud->getChildByTag<eng::LabelBMFont>(tag);
        return label ? label->getString() : "<none>";
    }
    [[nodiscard]] bool completed() const { return !level_layer->isScheduled("check_progress"); }

    GameDataManager* data = nullptr;
    ProbeChallenge* level_layer = nullptr;
    ChallengeWorldLayer* challenge_arena = nullptr;
    ScoreLayer* hud = nullptr;
};

TEST_F(ChallengeSceneTest, TheFactoriesCarryTheGoalsTheLevelAndItsTime) {
    // By number: the goals and time of the level rule, drawn from the game's random source.
    eng::Random::seed(7);
    const eng::RefPtr<LevelDataManager> rule = LevelDataManager::create(9);
    eng::Random::seed(7);
    eng::RefPtr<eng::Scene> by_number = ChallengeGameScene::scene(9);
    ASSERT_TRUE(by_number);
    auto* layer = by_number->getChildByTag<ChallengeGameScene>(GameScene::kSceneTag);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), 0);
    EXPECT_EQ(layer->goals, rule->goals);
    EXPECT_EQ(layer->get_lv(), 9);
    EXPECT_EQ(layer->level_time, 105);
    EXPECT_EQ(layer->time_left, 105);
    EXPECT_NE(layer->getChildByTag<ChallengeWorldLayer>(GameScene::kArenaTag), nullptr);

    // A retry: the same goals, number and time, whatever the countdown shows by then.
    layer->time_left = 12;
    eng::RefPtr<eng::Scene> again = layer->replay_scene();
    ASSERT_TRUE(again);
    auto* retry = again->getChildByTag<ChallengeGameScene>(GameScene::kSceneTag);
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->goals, layer->goals);
    EXPECT_EQ(retry->get_lv(), 9);
    EXPECT_EQ(retry->level_time, 105);
    EXPECT_EQ(retry->time_left, 105);

    // Levels that do not exist make no scene.
    EXPECT_FALSE(ChallengeGameScene::scene(0));
    EXPECT_FALSE(ChallengeGameScene::scene(201));
}

TEST_F(ChallengeSceneTest, OnEntryTheClockShowsTheLevelTimeAndTheGoalsAreListed) {
    start_level({0, 3, 0, 0, 0, 0, 500, 2}, 4, 125);
    auto* clock = level_layer->getChildByTag<eng::LabelBMFont>(GameScene::kCountdownTag);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->getString(), "2:05");
    EXPECT_EQ(hud_text(ScoreLayer::kTargetLabelTag + 1), "0/3");
    EXPECT_EQ(hud_text(ScoreLayer::kTargetLabelTag + 6), "0/500");
    EXPECT_EQ(hud_text(ScoreLayer::kTargetLabelTag + 7), "0/2");
    EXPECT_EQ(hud_text(ScoreLayer::kTargetLabelTag + 0), "<none>");
    EXPECT_TRUE(level_layer->isScheduled("check_progress"));
    harness->runTicks(60);
    EXPECT_EQ(clock->getString(), "2:04");
    // The poll has written the player's length by now.
    EXPECT_EQ(hud_text(ScoreLayer::kTargetLabelTag + 6), std::to_string(player()->length) + "/500");
}

TEST_F(ChallengeSceneTest, ThePollShowsProgressAndCompletesOnlyWhenEveryGoalIsMet) {
    start_level({0, 0, 3, 0, 0, 0, 300, 1}, 3);
    Snake* snake = player();

    // A length goal counts the length at the poll: grown past it and shrunk below (a boost) is not met.
    snake->length = 305;
    snake->length = 299;
    snake->kills = 1;
    challenge_arena->progress[2] = 3;
    level_layer->check_progress();
    EXPECT_EQ(hud_text(ScoreLayer::kTargetLabelTag + 2), "3/3");
    EXPECT_EQ(hud_text(ScoreLayer::kTargetLabelTag + 6), "299/300");
    EXPECT_EQ(hud_text(ScoreLayer::kTargetLabelTag + 7), "1/1");
    EXPECT_EQ(challenge_arena->progress[LevelDataManager::kLengthSlot], 299);
    EXPECT_EQ(challenge_arena->progress[LevelDataManager::kKillsSlot], 1);
    EXPECT_FALSE(completed());

    // A goal without its label is still tested.
    hud->removeChildByTag(ScoreLayer::kTargetLabelTag + 6, true);
    snake->length = 300;
    level_layer->check_progress();
    EXPECT_TRUE(completed());
    EXPECT_EQ(level_layer->dialogs, 1);
}

TEST_F(ChallengeSceneTest, WithoutThePlayersSnakeThePollSkips) {
    start_level({0, 0, 0, 0, 0, 0, 10, 0}, 2);   // met already
    challenge_arena->s_dead(Snake::kPlayerTag);  // the game-over dialog comes up
    ASSERT_EQ(player(), nullptr);
    harness->runTicks(30);
    EXPECT_FALSE(completed());
    EXPECT_EQ(level_layer->dialogs, 0);
    EXPECT_EQ(hud_text(ScoreLayer::kTargetLabelTag + 6), "0/10");
}

TEST_F(ChallengeSceneTest, CompletingALevelFreezesThePlayersSnakeAndStopsTheClock) {
    data->set_max_level(7);
    start_level({0, 0, 0, 0, 0, 0, 30, 0}, 7);
    Snake* snake = player();
    snake->kills = 2;
    struct Segment {
        eng::SpriteFrame* frame;
        eng::Vec2 at;
        float rotation, scale;
    };
    std::vector<Segment> segments;
    for (int i = 0; i < snake->node_count; ++i) {
        SnakeNode* n = snake->get_node(i);
        segments.push_back({n->getSpriteFrame(), n->getPosition(), n->getRotation(), n->getScaleX()});
    }
    const size_t before = challenge_arena->getChildrenCount();
    host.clear();

    level_layer->check_progress();

    // The dialog was made while the snake was still there, and is added with tag and z-order 70.
    EXPECT_EQ(level_layer->dialogs, 1);
    EXPECT_TRUE(level_layer->snake_at_dialog);
    eng::Node* dialog = level_layer->getChildByTag(ChallengeGameScene::kCompleteTag);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), 70);

    // The snake is gone; still sprites lie where its segments were, the head added last (on top).
    EXPECT_EQ(player(), nullptr);
    const auto& children = challenge_arena->getChildren();
    ASSERT_EQ(children.size(), before + segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        auto* still = dynamic_cast<eng::Sprite*>(children[children.size() - 1 - i].get());
        ASSERT_NE(still, nullptr);
        EXPECT_EQ(still->getLocalZOrder(), ChallengeGameScene::kStillSnakeZ);
        EXPECT_EQ(still->getSpriteFrame(), segments[i].frame);
        EXPECT_EQ(still->getPosition(), segments[i].at);
        EXPECT_FLOAT_EQ(still->getRotation(), segments[i].rotation);
        EXPECT_FLOAT_EQ(still->getScaleX(), segments[i].scale);
    }

    // The result: submitted, shown, and the level was the newest one, so the next is unlocked.
    const RecordingHost::Call* submitted = host.last("submitScore");
    ASSERT_NE(submitted, nullptr);
    EXPECT_EQ(submitted->args, (std::vector<std::string>{"2", "30"}));
    EXPECT_EQ(hud_text(ScoreLayer::kLengthTag), "30");
    EXPECT_EQ(hud_text(ScoreLayer::kKillsTag), "2");
    const RecordingHost::Call* message = host.last("postMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->args,
              (std::vector<std::string>{"normal", "{page:\"gameover_CHALLENGE\", score:\"7\"}"}));
    EXPECT_EQ(data->get_max_level(), 8);

    // Neither the clock nor the poll runs again; the arena goes on.
    const int time_left = level_layer->time_left;
    harness->runTicks(180);
    EXPECT_EQ(level_layer->time_left, time_left);
    EXPECT_EQ(level_layer->dialogs, 1);
    EXPECT_EQ(challenge_arena->getChildrenCount(), before + segments.size());
}

TEST_F(ChallengeSceneTest, TheUnlockMarkMovesOnlyFromTheNewestLevelWithARatingEventEveryFifth) {
    struct Case {
        int mark, level;
        int mark_after;
        std::vector<int> rated;
        bool message;
    };
    const Case cases[] = {
        {4, 4, 5, {5}, true},         {3, 3, 4, {}, true},       {9, 9, 10, {10}, true},
        {199, 199, 200, {200}, true}, {200, 200, 201, {}, true}, {10, 4, 10, {}, false},
        {15, 14, 15, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        data->set_max_level(c.mark);
        start_level({0, 0, 0, 0, 0, 0, 30, 0}, c.level);
        host.clear();
        level_layer->check_progress();
        ASSERT_TRUE(completed());
        EXPECT_EQ(data->get_max_level(), c.mark_after);
        EXPECT_EQ(level_layer->rated, c.rated);
        EXPECT_EQ(host.count("postMessage"), c.message ? 1 : 0);
        EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("challenge_mode_max_level", -1), c.mark_after);
        drop_match();
    }
}

TEST_F(ChallengeSceneTest, AfterHelpACompletionShowsNoInterstitialAndTheNextOneDoes) {
    const Goals length_only = {0, 0, 0, 0, 0, 0, 30, 0};
    data->setHelpEnter(true);
    data->set_dead_time(3);
    start_level(length_only, 1);
    level_layer->check_progress();
    ASSERT_TRUE(completed());
    EXPECT_FALSE(data->isHelpEnter());
    EXPECT_EQ(data->get_dead_time(), 0);
    harness->runTicks(60);
    EXPECT_EQ(host.count("showInterstitialAd"), 0);
    drop_match();

    start_level(length_only, 1);
    level_layer->check_progress();
    ASSERT_TRUE(completed());
    EXPECT_EQ(data->get_dead_time(), 1);
    harness->runTicks(25);  // 0.42 s: not yet
    EXPECT_EQ(host.count("showInterstitialAd"), 0);
    harness->runTicks(10);
    EXPECT_EQ(host.count("showInterstitialAd"), 1);
}

TEST_F(ChallengeSceneTest, TheRunningLevelIsFoundAsAMatchLayerAndAsTheLevel) {
    start_level({0, 0, 0, 0, 0, 0, 5000, 0}, 12);
    // The per-level records go under the running level's number.
    data->set_highscore(CHALLENGE_MODE, 77);
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("highscore_challenge_mode_level_12", 0), 77);
    // A bite of the player's snake reaches the score layer of the match.
    Snake* snake = player();
    Food* fruit = arena->food_layer->getChildByTag<FoodType>(71 + FoodType::kTagOffset)->create_a_fruit();
    ASSERT_NE(fruit, nullptr);
    // The fruit goes under the head in the arena's core, where the eating is decided.
    arena::FoodItem* item = core_food(*arena, *fruit);
    ASSERT_NE(item, nullptr);
    item->p = arena->core().snake(Snake::kPlayerTag)->segments[0].p;
    arena->sync_view();
    const int length = snake->length;
    harness->runTicks(1);
    EXPECT_EQ(snake->length, length + 5);
    EXPECT_EQ(hud_text(ScoreLayer::kLengthTag), std::to_string(length + 5));
    EXPECT_EQ(challenge_arena->progress[0], 1);
}

}  // namespace
