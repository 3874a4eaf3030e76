// The match layer: the factory and its children, entering the stage, the countdown and the time-up
// death, and what follows the end of a life: the revive offer, the interstitial counter, the score
// submission and the analytics message.
#include "match/GameScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MatchFixture.h"
#include "dialogs/GameOverDialog.h"
#include "dialogs/ReviveDialog.h"
#include "engine/core/Log.h"
#include "engine/render/LabelBMFont.h"
#include "match/ScoreLayer.h"

namespace {

/// An arena whose deaths work as the arena's own do for the player: the match layer hears of the death
/// first, while the snake still exists, then the snake goes. Its heads stand still, so that only the
/// tests kill the player.
class DyingArena : public WorldLayer {
  public:
    static eng::RefPtr<DyingArena> create() { return eng::makeInit<DyingArena>(); }
    void simulate_world_update() override {}
    void s_dead(int tag) override {
        deaths.push_back(tag);
        // The tag is recorded before this lookup, so deaths also holds kills for a tag whose snake
        // is already gone. Nothing else happens for those.
        Snake* snake = snake_layer->getChildByTag<Snake>(tag);
        if (!snake) return;
        // The match reads length and kills from the player's snake, so it has to be told before
        // the snake is removed. A rival's death does not end the match, and an arena under another
        // kind of parent tells nobody.
        if (auto* match = dynamic_cast<GameScene*>(getParent()); match && tag == Snake::kPlayerTag)
            match->game_over();
        snake->removeFromParent();
        snakes_alive -= 1;
    }
    // Tags in the order of the calls, rivals included, so a test about the player has to count the
    // player's tag and not the size.
    std::vector<int> deaths;
};

/// A match layer with stand-ins for the score layer and the two dialogs, recording what it is asked.
class ProbeMatch : public GameScene {
  public:
    // The values passed in when the offer is made, copied here because the snake does not outlast
    // its death.
    struct Offer {
        int nodes, length, kills;
    };
    struct Ending {
        bool time_up;
        DialogValues shown;
    };
    std::vector<DialogValues> scores;
    std::vector<Offer> offers;
    std::vector<Ending> endings;

  protected:
    eng::RefPtr<eng::Node> create_arena() override { return DyingArena::create(); }
    // A plain layer in place of the score layer, which is why the children test expects the kind
    // "Layer" for tag 30.
    eng::RefPtr<eng::Node> create_score_layer() override { return eng::Layer::create(); }
    // DialogValues is filled with the kills first and then the length, while Offer has the length
    // before the kills. Both are ints, so a swap would compile without complaint.
    void update_score(int kills, int length) override { scores.push_back({kills, length}); }
    eng::RefPtr<eng::Node> create_revive_dialog(int nodes, int length, int kills,
                                                DialogValues& held) override {
        offers.push_back({nodes, length, kills});
        held = {kills, length};
        return eng::Layer::create();
    }
    eng::RefPtr<eng::Node> create_game_over_dialog(bool time_up, DialogValues& shown) override {
        // Called for the values it writes into shown; the dialog it returns is dropped. It has to
        // run before the ending is recorded, or the copy would be taken too early.
        GameScene::create_game_over_dialog(time_up, shown);  // the values the dialog shows
        endings.push_back({time_up, shown});
        return eng::Layer::create();
    }
};

// Adds to the match fixture a way to run a ProbeMatch and to kill or replace its player. Tests of
// the real layers and dialogs use the fixture's own start_match instead.
class GameSceneTest : public MatchFixture {
  protected:
    /// Runs a ProbeMatch of `mode` as the running scene's child 1014.
    void start_probe(int mode) {
        // The mode is set before the layer is made, because it decides at creation whether there
        // is a clock.
        GameDataManager::getInstance()->set_game_mode(mode);
        scene = eng::Scene::create();
        eng::RefPtr<ProbeMatch> layer = eng::makeInit<ProbeMatch>();
        ASSERT_TRUE(layer);
        scene->addChild(layer.get(), 0, GameScene::kSceneTag);
        harness->runScene(scene.get());
        probe = layer.get();
        // The fixture's own pointers are set to the probe's nodes, so that player() and the other
        // helpers work on this match.
        match = probe;
        controls = match->getChildByTag<ControllerLayer>(GameScene::kControlsTag);
        arena = match->getChildByTag<WorldLayer>(GameScene::kArenaTag);
        ASSERT_TRUE(controls && arena && player());
        // Forgets what entering the stage recorded, so counts in the tests start from zero. Tests
        // about entering therefore cannot use this helper.
        host.clear();
        audio().clear();
    }

    /// Gives the player's snake a length and kill count, then lets it die as a crash would.
    void die(int length, int kills = 0) {
        // Writes the values straight onto the snake and goes through the arena's s_dead, so
        // game_over runs while the snake still exists and the snake is gone on return. Pointers to
        // it must not be used afterwards.
        Snake* snake = player();
        ASSERT_TRUE(snake) << "no snake to die";
        snake->length = length;
        snake->kills = kills;
        arena->s_dead(Snake::kPlayerTag);
    }

    /// Puts a new player's snake into the arena, as a revive does.
    void put_back_a_snake() {
        eng::RefPtr<Snake> snake = Snake::create(arena->start_point, 3, true, 0, 0, 0);
        ASSERT_TRUE(snake);
        // The tag is what makes this snake the player's. Only the snake is put back: can_revive
        // stays as it was, so a spent offer remains spent.
        arena->snake_layer->addChild(snake.get(), WorldLayer::kSnakeZ, Snake::kPlayerTag);
    }

    [[nodiscard]] std::string clock_text() const {
        auto* label = match->getChildByTag<eng::LabelBMFont>(GameScene::kCountdownTag);
        // A missing label gives a readable text, so the comparison fails with a message and not
        // with a null access.
        return label ? label->getString() : std::string("(no label)");
    }

    // The same node as match, typed as the probe to reach its records. Null until start_probe has
    // run.
    ProbeMatch* probe = nullptr;
};

// Minutes are not padded and may have two digits, while seconds are padded to two: 299 is 4 * 60 +
// 59 and gives "4:59", 9 gives "0:09".
TEST(MatchClock, TimeToStringIsMinutesAndTwoDigitSeconds) {
    struct Case {
        int seconds;
        const char* text;
    };
    for (const Case c : {Case{300, "5:00"}, Case{299, "4:59"}, Case{59, "0:59"}, Case{61, "1:01"},
                         Case{0, "0:00"}, Case{600, "10:00"}, Case{9, "0:09"}})
        EXPECT_EQ(GameScene::time_to_string(c.seconds), c.text) << c.seconds;
}

// ---- the factory and the children ----

TEST_F(GameSceneTest, TheFactoryPutsTheMatchLayerUnderTag1014) {
    GameDataManager::getInstance()->set_game_mode(TIME_MODE);
    // The mode has to be chosen before this call, since the factory takes no argument for it.
    eng::RefPtr<eng::Scene> made = GameScene::scene();
    ASSERT_TRUE(made);
    ASSERT_EQ(made->getChildrenCount(), 1u);
    auto* layer = made->getChildByTag<GameScene>(GameScene::kSceneTag);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->getLocalZOrder(), 0);
    EXPECT_TRUE(layer->can_revive);
    EXPECT_EQ(layer->time_left, 300);
    EXPECT_TRUE(dynamic_cast<MatchLayerHook*>(layer)) << "the store finds the match layer by this";
}

// Makes the layer in both modes without running it and compares its child list entry by entry.
TEST_F(GameSceneTest, ChildrenComeInTheirOrderWithTheirTagsAndZOrders) {
    struct Child {
        int tag, z;
        std::string kind;
    };
    // The list is in the order of adding, not of drawing: the clock with z 50 stands before the
    // arena with z 10.
    const std::vector<Child> timeMode = {{1, 1, "LayerColor"},
                                         {50, 50, "LabelBMFont"},
                                         {10, 10, "arena"},
                                         {20, 20, "ControllerLayer"},
                                         {30, 30, "Layer"}};
    std::vector<Child> infinite = timeMode;
    infinite.erase(infinite.begin() + 1);  // no countdown in infinite mode

    for (int mode : {TIME_MODE, INFINITE_MODE}) {
        SCOPED_TRACE(mode);
        eng::RefPtr<ProbeMatch> layer;
        GameDataManager::getInstance()->set_game_mode(mode);
        layer = eng::makeInit<ProbeMatch>();
        ASSERT_TRUE(layer);
        const std::vector<Child>& want = mode == TIME_MODE ? timeMode : infinite;
        ASSERT_EQ(layer->getChildrenCount(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            eng::Node* child = layer->getChildren()[i].get();
            EXPECT_EQ(child->getTag(), want[i].tag) << i;
            EXPECT_EQ(child->getLocalZOrder(), want[i].z) << i;
            // The arena is recognised by its type, since the probe puts a DyingArena there and its
            // description is of no interest.
            const std::string kind = dynamic_cast<WorldLayer*>(child) ? "arena" : child->getDescription();
            EXPECT_EQ(kind, want[i].kind) << i;
        }
    }
}

TEST_F(GameSceneTest, TheRealMatchHoldsTheRealLayersAndShowsTheFinalScoreOnTheScoreLayer) {
    start_match(TIME_MODE);
    EXPECT_TRUE(match->getChildByTag<WorldLayer>(GameScene::kArenaTag));
    EXPECT_TRUE(match->getChildByTag<ControllerLayer>(GameScene::kControlsTag));
    auto* score = match->getChildByTag<ScoreLayer>(GameScene::kScoreTag);
    ASSERT_TRUE(score);
    EXPECT_EQ(score->getLocalZOrder(), 30);
    player()->length = 123;
    player()->kills = 5;
    // Called directly, with the snake still in the arena, so the values come from it. A length of
    // 123 is below what an offer needs, so the match ends here.
    match->game_over();
    auto* length = score->getChildByTag<eng::LabelBMFont>(ScoreLayer::kLengthTag);
    auto* kills = score->getChildByTag<eng::LabelBMFont>(ScoreLayer::kKillsTag);
    ASSERT_TRUE(length && kills);
    EXPECT_EQ(length->getString(), "123");
    EXPECT_EQ(kills->getString(), "5");
}

TEST_F(GameSceneTest, TheBackdropIsOpaqueBlackOverTheVisibleAreaAndTheClockSitsTopCentre) {
    for (auto frame : {eng::Size(1136, 640), eng::Size(2436, 1125)}) {
        SCOPED_TRACE(frame.width);
        drop_match();
        restartHarness(frame.width, frame.height);
        GameDataManager::getInstance()->LoadingData();
        start_match(TIME_MODE);
        const eng::Size vs = harness->director()->getVisibleSize();
        const eng::Vec2 origin = harness->director()->getVisibleOrigin();

        auto* backdrop = match->getChildByTag<eng::LayerColor>(GameScene::kBackdropTag);
        ASSERT_TRUE(backdrop);
        EXPECT_EQ(backdrop->getColor(), eng::Color3B(0, 0, 0));
        EXPECT_EQ(backdrop->getOpacity(), 255);
        const eng::Rect box = backdrop->getBoundingBox();
        // The backdrop may reach beyond the visible area but must not leave an edge uncovered, so
        // its borders are compared with less-or-equal and greater-or-equal.
        EXPECT_LE(box.origin.x, origin.x);
        EXPECT_LE(box.origin.y, origin.y);
        EXPECT_GE(box.origin.x + box.size.width, origin.x + vs.width);
        EXPECT_GE(box.origin.y + box.size.height, origin.y + vs.height);

        auto* clock = match->getChildByTag<eng::LabelBMFont>(GameScene::kCountdownTag);
        ASSERT_TRUE(clock);
        EXPECT_EQ(clock->getString(), "5:00");
        // For a visible area of 1136 x 640 at origin (0, 0), the clock's position is (568, 605.7).
        EXPECT_NEAR(clock->getPositionX(), origin.x + 0.5f * vs.width, 1e-3f);
        EXPECT_NEAR(clock->getPositionY(), origin.y + 0.94635417f * vs.height, 1e-3f);
        // Drawn 0.85416667 of 0.6 x 0.11971831 W wide.
        EXPECT_NEAR(clock->getBoundingBox().size.width, 0.85416667f * 0.6f * 0.11971831f * vs.width, 0.01f);
    }
}

// ---- entering the stage ----

TEST_F(GameSceneTest, EnteringHidesTheBannerStartsTheMusicAndShakes) {
    // Uses the real match and not start_probe, which would clear the recorded banner call and the
    // shake sound.
    start_match(TIME_MODE);
    const RecordingHost::Call* banner = host.last("showBannerAd");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->args, std::vector<std::string>{"false"});
    EXPECT_TRUE(AudioManager::getInstance()->isPlayingBgMusic());
    EXPECT_EQ(audio().effectCount("shake.mp3"), 1);
    EXPECT_TRUE(match->isScheduled("update_time"));
}

TEST_F(GameSceneTest, MusicAlreadyPlayingIsNotStartedAgain) {
    AudioManager::getInstance()->playGameBgMusic();
    // Cleared after the music was started here, so that a playMusic event found below can only
    // come from the match.
    audio().clear();
    start_match(INFINITE_MODE);
    for (const auto& e : audio().events()) EXPECT_NE(e.call, "playMusic");
    EXPECT_EQ(audio().effectCount("shake.mp3"), 1);
}

// ---- the countdown ----

TEST_F(GameSceneTest, TheClockCountsDownOncePerSecondFromFiveMinutes) {
    start_probe(TIME_MODE);
    EXPECT_EQ(clock_text(), "5:00");
    harness->runTicks(58);  // with the tick that brought the match in: 59
    EXPECT_EQ(clock_text(), "5:00");
    EXPECT_EQ(probe->time_left, 300);
    harness->runTicks(1);
    EXPECT_EQ(clock_text(), "4:59");
    EXPECT_EQ(probe->time_left, 299);
    // Another 59 seconds at 60 ticks each: 299 - 59 is 240 seconds, which reads "4:00".
    harness->runTicks(60 * 59);
    EXPECT_EQ(clock_text(), "4:00");
}

// No label and no scheduled update, so time_left keeps its starting value of 300 for the whole
// match.
TEST_F(GameSceneTest, InfiniteModeHasNoClockAndNeverCountsDown) {
    start_probe(INFINITE_MODE);
    EXPECT_EQ(match->getChildByTag(GameScene::kCountdownTag), nullptr);
    EXPECT_FALSE(match->isScheduled("update_time"));
    harness->runTicks(60 * 5);
    EXPECT_EQ(probe->time_left, 300);
}

TEST_F(GameSceneTest, AtZeroTheClockKillsThePlayerAndTheMatchEndsTimeUpWithoutAnOffer) {
    start_probe(TIME_MODE);
    player()->length = 900;  // long enough for an offer, were there time left
    // Shortens the match to two seconds. The clock updates once per 60 ticks, so the first run
    // below leaves 1 and the second reaches 0.
    probe->time_left = 2;
    harness->runTicks(60);
    EXPECT_EQ(clock_text(), "0:01");
    EXPECT_TRUE(probe->endings.empty());
    harness->runTicks(60);
    EXPECT_EQ(clock_text(), "0:00");
    EXPECT_EQ(probe->time_left, 0);
    // Rivals may die meanwhile in the arena's own contacts; the clock kills the player exactly once.
    const std::vector<int>& deaths = static_cast<DyingArena*>(arena)->deaths;
    // 200 is the player's tag. Exactly one is expected: the clock must not kill again on a later
    // tick.
    EXPECT_EQ(std::count(deaths.begin(), deaths.end(), 200), 1);
    EXPECT_TRUE(probe->offers.empty());
    ASSERT_EQ(probe->endings.size(), 1u);
    EXPECT_TRUE(probe->endings[0].time_up);
    EXPECT_EQ(probe->endings[0].shown.length, 900);
    EXPECT_EQ(player(), nullptr);
    EXPECT_TRUE(match->getChildByTag(GameScene::kGameOverTag));
    // The clock is stopped and stays at 0:00.
    EXPECT_FALSE(match->isScheduled("update_time"));
    // Three more seconds, in which a clock still running would take time_left below zero.
    harness->runTicks(180);
    EXPECT_EQ(clock_text(), "0:00");
    EXPECT_EQ(probe->time_left, 0);
}

// With the player already gone, no death comes to end the match, so the clock itself has to stop
// when it reaches zero.
TEST_F(GameSceneTest, AtZeroWithNoPlayerTheClockStillStopsAtZero) {
    start_probe(TIME_MODE);
    player()->removeFromParent();
    probe->time_left = 1;
    harness->runTicks(60 * 3);
    EXPECT_EQ(probe->time_left, 0);
    EXPECT_EQ(clock_text(), "0:00");
    EXPECT_FALSE(match->isScheduled("update_time"));
}

TEST_F(GameSceneTest, ADeathStopsTheClockAndADeathWithTimeLeftIsNotTimeUp) {
    start_probe(TIME_MODE);
    // Three seconds off 300 leave 297, shown as "4:57". The two further seconds after the death
    // must not change it.
    harness->runTicks(60 * 3);
    die(100);
    EXPECT_FALSE(match->isScheduled("update_time"));
    harness->runTicks(120);
    EXPECT_EQ(clock_text(), "4:57");
    ASSERT_EQ(probe->endings.size(), 1u);
    EXPECT_FALSE(probe->endings[0].time_up);
}

// ---- the end of a life ----

TEST_F(GameSceneTest, GameOverMarksThePlayerDeadPlaysTheEndSoundPausesMusicAndLogs) {
    start_probe(TIME_MODE);
    ASSERT_TRUE(GameDataManager::getInstance()->get_is_living());
    // Made before the death so that the line logged by game_over is captured.
    eng::LogCapture log;
    die(60);
    EXPECT_FALSE(GameDataManager::getInstance()->get_is_living());
    EXPECT_EQ(audio().effectCount("end.wav"), 1);
    EXPECT_FALSE(AudioManager::getInstance()->isPlayingBgMusic());
    EXPECT_EQ(log.count("--------game_over---->>0"), 1);
}

// Tries both sides of the limit, 149 and 150, and values far from it, in two modes. An offer and
// an ending exclude each other: after either one, the other's record and dialog must be absent.
TEST_F(GameSceneTest, TheReviveOfferNeedsALengthAbove149) {
    struct Case {
        int length;
        bool offered;
    };
    for (const Case c : {Case{149, false}, Case{150, true}, Case{30, false}, Case{5000, true}}) {
        for (int mode : {TIME_MODE, INFINITE_MODE}) {
            SCOPED_TRACE(testing::Message() << "length " << c.length << " mode " << mode);
            drop_match();
            start_probe(mode);
            Snake* snake = player();
            // Read before die, since the snake is gone afterwards.
            const int nodes = snake->node_count;
            // The counter lives in the data manager and not in the match, and the cases without an
            // offer raise it, so it is compared with its value just before the death.
            const int counter = GameDataManager::getInstance()->get_dead_time();
            die(c.length, 4);
            if (c.offered) {
                ASSERT_EQ(probe->offers.size(), 1u);
                EXPECT_EQ(probe->offers[0].nodes, nodes);
                EXPECT_EQ(probe->offers[0].length, c.length);
                EXPECT_EQ(probe->offers[0].kills, 4);
                eng::Node* offer = match->getChildByTag(GameScene::kReviveTag);
                ASSERT_TRUE(offer);
                // The offer at 60 lies above the clock at 50. The game-over dialog at 40 lies
                // above the score layer at 30 but below the clock.
                EXPECT_EQ(offer->getLocalZOrder(), 60);
                EXPECT_FALSE(probe->can_revive);
                EXPECT_TRUE(probe->endings.empty()) << "the match goes on";
                EXPECT_EQ(match->getChildByTag(GameScene::kGameOverTag), nullptr);
                ASSERT_EQ(probe->scores.size(), 1u);
                EXPECT_EQ(probe->scores[0].length, c.length);
                EXPECT_EQ(probe->scores[0].kills, 4);
                EXPECT_EQ(GameDataManager::getInstance()->get_dead_time(), counter)
                    << "an offer leaves the counter";
                EXPECT_EQ(host.count("postMessage"), 0);
            } else {
                EXPECT_TRUE(probe->offers.empty());
                // A death too short for an offer does not use up the match's one offer.
                EXPECT_TRUE(probe->can_revive);
                ASSERT_EQ(probe->endings.size(), 1u);
                EXPECT_EQ(probe->endings[0].shown.length, c.length);
                eng::Node* dialog = match->getChildByTag(GameScene::kGameOverTag);
                ASSERT_TRUE(dialog);
                EXPECT_EQ(dialog->getLocalZOrder(), 40);
            }
        }
    }
}

TEST_F(GameSceneTest, OnlyOneOfferPerMatch) {
    start_probe(INFINITE_MODE);
    die(400, 2);
    ASSERT_EQ(probe->offers.size(), 1u);
    // Revived, and dead again: the match ends.
    put_back_a_snake();
    // 600 is long enough for an offer, so only the spent can_revive can be what prevents a second
    // one.
    die(600, 3);
    EXPECT_EQ(probe->offers.size(), 1u);
    ASSERT_EQ(probe->endings.size(), 1u);
    EXPECT_EQ(probe->endings[0].shown.length, 600);
    EXPECT_EQ(probe->endings[0].shown.kills, 3);
}

TEST_F(GameSceneTest, ClosingTheOfferEndsTheMatchWithoutAnotherOffer) {
    start_probe(TIME_MODE);
    die(300);
    ASSERT_EQ(probe->offers.size(), 1u);
    probe->game_over();  // the offer's close button; the snake is gone
    EXPECT_EQ(probe->offers.size(), 1u);
    ASSERT_EQ(probe->endings.size(), 1u);
    EXPECT_FALSE(probe->endings[0].time_up);
    // One ended match, although game_over ran twice: the first call made the offer and did not
    // count.
    EXPECT_EQ(GameDataManager::getInstance()->get_dead_time(), 1);
}

TEST_F(GameSceneTest, TheRealMatchOffersTheReviveDialogThenEndsWithTheGameOverDialog) {
    start_match(TIME_MODE);
    player()->length = 500;
    // Called directly, so the snake is still there during the offer. The test removes it below,
    // before closing the offer.
    match->game_over();
    EXPECT_FALSE(match->can_revive) << "the one offer of the match was made";
    EXPECT_TRUE(match->getChildByTag<ReviveDialog>(GameScene::kReviveTag));
    EXPECT_FALSE(match->getChildByTag(GameScene::kGameOverTag));
    EXPECT_EQ(GameDataManager::getInstance()->get_dead_time(), 0) << "an offer leaves the counter alone";

    // Closing the offer ends the match: the game-over dialog shows the dead snake's values.
    player()->removeFromParent();
    match->game_over();
    auto* over = match->getChildByTag<GameOverDialog>(GameScene::kGameOverTag);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->length, 500);
    EXPECT_EQ(GameDataManager::getInstance()->get_dead_time(), 1);
    // The message carries a score of 500 though the snake is gone by then, so the length must have
    // been kept from the time of the offer.
    ASSERT_TRUE(host.last("postMessage"));
    EXPECT_EQ(host.last("postMessage")->args,
              (std::vector<std::string>{"normal", "{page:\"gameover_TIME\", score:\"500\"}"}));
}

TEST_F(GameSceneTest, TheInterstitialFollowsEveryOtherEndedMatchAndSkipsTheFirstAfterHelp) {
    struct Case {
        int counter;
        bool helpEntered;
        bool ad;
        int counterAfter;
        bool helpAfter;
    };
    // An even counter brings the ad and an odd one does not, and both go up by one. The help flag
    // matters only at counter 0: there the ad is skipped, the counter stays at 0 and the flag is
    // cleared. At 1 and 2 the flag changes nothing and stays set.
    const Case cases[] = {
        {0, false, true, 1, false},  {1, false, false, 2, false}, {2, false, true, 3, false},
        {3, false, false, 4, false}, {0, true, false, 0, false},  {2, true, true, 3, true},
        {1, true, false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "counter " << c.counter << (c.helpEntered ? " after help" : ""));
        drop_match();
        start_probe(TIME_MODE);
        GameDataManager* data = GameDataManager::getInstance();
        // Set after the match has started and before the death, since the death is what reads and
        // changes both values.
        data->set_dead_time(c.counter);
        data->setHelpEnter(c.helpEntered);
        die(100);
        EXPECT_EQ(data->get_dead_time(), c.counterAfter);
        EXPECT_EQ(data->isHelpEnter(), c.helpAfter);
        EXPECT_EQ(host.count("showInterstitialAd"), 0) << "never at once";
        // At 60 ticks a second, 17 ticks are about 0.283 s and the next one makes 0.3 s, when the
        // ad is due.
        harness->runTicks(17);
        EXPECT_EQ(host.count("showInterstitialAd"), 0) << "not before 0.3 s";
        harness->runTicks(1);
        EXPECT_EQ(host.count("showInterstitialAd"), c.ad ? 1 : 0);
        harness->runTicks(60);
        EXPECT_EQ(host.count("showInterstitialAd"), c.ad ? 1 : 0) << "once";
    }
}

TEST_F(GameSceneTest, AMatchEndingSoonAfterARewardedVideoShowsNoInterstitial) {
    start_probe(TIME_MODE);
    // Has to come before the death, so that the ad due 0.3 s later falls within the pause after
    // the video.
    NativeBridge::updateLastShowInterAdTime();  // a video was just watched
    die(100);
    // Half a second, past the 0.3 s at which the ad would have been shown.
    harness->runTicks(30);
    EXPECT_EQ(host.count("showInterstitialAd"), 0);
    EXPECT_EQ(GameDataManager::getInstance()->get_dead_time(), 1) << "the match still counts";
}

TEST_F(GameSceneTest, TheEndOfAMatchPostsTheLengthByModeAndShowsItOnTheScoreLayer) {
    struct Case {
        int mode;
        const char* message;  // empty: none
    };
    const Case cases[] = {{TIME_MODE, "{page:\"gameover_TIME\", score:\"123\"}"},
                          {INFINITE_MODE, "{page:\"gameover_INFINITE\", score:\"123\"}"},
                          {CHALLENGE_MODE, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        drop_match();
        start_probe(c.mode);
        // 123 is too short for an offer, so the match ends at once and the message is due in the
        // same call.
        die(123, 7);
        if (*c.message) {
            ASSERT_EQ(host.count("postMessage"), 1);
            EXPECT_EQ(host.last("postMessage")->args, (std::vector<std::string>{"normal", c.message}));
        } else {
            EXPECT_EQ(host.count("postMessage"), 0);
        }
        ASSERT_EQ(probe->scores.size(), 1u);
        EXPECT_EQ(probe->scores[0].length, 123);
        EXPECT_EQ(probe->scores[0].kills, 7);
    }
}

TEST_F(GameSceneTest, TheLengthIsSubmittedWhenItBeatsThePersonalBest) {
    start_probe(INFINITE_MODE);
    // The best score is kept by the data manager and survives drop_match, so both matches are
    // measured against 200: 120 is not sent and 250 is.
    GameDataManager::getInstance()->set_my_best_score(200);
    die(120);
    EXPECT_EQ(host.count("submitScore"), 0);
    drop_match();
    start_probe(INFINITE_MODE);
    die(250);
    ASSERT_EQ(host.count("submitScore"), 1);
    // The first argument follows the mode: "1" here in infinite mode, "0" for the time mode in the
    // next test. The second is the length as text.
    EXPECT_EQ(host.last("submitScore")->args, (std::vector<std::string>{"1", "250"}));
    EXPECT_EQ(GameDataManager::getInstance()->get_my_best_score(), 250);
}

// The length is sent when the offer is made, without waiting for the player to take or close it.
TEST_F(GameSceneTest, AnOfferStillSubmitsTheScore) {
    start_probe(TIME_MODE);
    die(700);
    ASSERT_EQ(probe->offers.size(), 1u);
    ASSERT_EQ(host.count("submitScore"), 1);
    EXPECT_EQ(host.last("submitScore")->args, (std::vector<std::string>{"0", "700"}));
}

TEST_F(GameSceneTest, TheMatchKeepsRunningAfterTheEnd) {
    start_probe(TIME_MODE);
    die(100);
    const uint64_t before = harness->director()->getTickCount();
    // runTicks returns how many ticks were run, so fewer than 120 would mean that the end of the
    // match had stopped the director.
    EXPECT_EQ(harness->runTicks(120), 120);
    EXPECT_EQ(harness->director()->getTickCount(), before + 120);
    EXPECT_TRUE(arena->isScheduled("step"));
}

}  // namespace
