// The level-complete dialog: the run's result and the level's records, its layout in both
// languages and on a long screen, the slide in, the win sound and the banner, its three buttons,
// the missing next button after the last level, and the whole way from the stage select through a
// won level to the next one, a retry and back.
#include "dialogs/CompleteDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutCases.h"
#include "NodeProbes.h"
#include "StageFixture.h"
#include "arena/ChallengeWorldLayer.h"
#include "arena/Snake.h"
#include "engine/core/Log.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/store/SettingsStore.h"
#include "shell/AppShell.h"
#include "widgets/MyMenuItemImage.h"

namespace {

using Goals = ChallengeGameScene::Goals;

// A level whose only goal is a length the player's snake is far from.
constexpr Goals kFarLength{0, 0, 0, 0, 0, 0, 100000, 0};

class CompleteDialogTest : public StageFixture {
  protected:
    /// Runs a level with the given goals; after the first tick the arena holds the player's snake.
    void start_level(const Goals& goals, int level, int time = 120) {
        scene = ChallengeGameScene::scene(goals, level, time);
        ASSERT_TRUE(scene);
        harness->runScene(scene.get());
        ASSERT_NE(level_scene(), nullptr);
        ASSERT_NE(player(), nullptr);
    }
    ChallengeWorldLayer* arena() const {
        return level_scene()->getChildByTag<ChallengeWorldLayer>(GameScene::kArenaTag);
    }
    Snake* player() const {
        ChallengeWorldLayer* a = level_scene() ? arena() : nullptr;
        return a && a->snake_layer ? a->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag) : nullptr;
    }
    CompleteDialog* dialog() const {
        return level_scene() ? level_scene()->getChildByTag<CompleteDialog>(ChallengeGameScene::kCompleteTag)
                             : nullptr;
    }

    /// Meets every goal of the running level, lets the progress check see it (at once, so that the
    /// snake eats nothing more in between; or by_poll: at the next scheduled poll) and waits for the
    /// dialog to slide in.
    void win(bool by_poll = false) {
        ChallengeGameScene* lv = level_scene();
        ASSERT_NE(lv, nullptr);
        for (size_t i = 0; i < lv->goals.size(); ++i) {
            const int goal = lv->goals[i];
            if (goal == 0) continue;
            if (i == 6) {
                player()->length = std::max(player()->length, goal);
            } else if (i == 7) {
                player()->kills = std::max(player()->kills, goal);
            } else {
                arena()->progress[i] = goal;
            }
        }
        if (!by_poll) lv->check_progress();
        ASSERT_TRUE(harness->runUntil([&] { return dialog() != nullptr; }, 13)) << "one poll every 0.2 s";
        harness->runTicks(19);  // the 0.3 s slide
    }

    /// The dialog's label with a tag (the first label of that tag).
    eng::LabelBMFont* label(int tag) const { return childOf<eng::LabelBMFont>(dialog(), tag); }
    std::string text(int tag) const {
        eng::LabelBMFont* l = label(tag);
        return l ? l->getString() : "<missing " + std::to_string(tag) + ">";
    }
    /// Buttons in menu order: retry, menu, next.
    std::vector<MyMenuItemImage*> buttons() const {
        return childrenOf<MyMenuItemImage>(dialog()->getChildByTag<eng::Menu>(CompleteDialog::kMenuTag));
    }
    void press(size_t button) {
        std::vector<MyMenuItemImage*> all = buttons();
        ASSERT_LT(button, all.size());
        harness->tap(centreOf(all[button]));
    }
};

}  // namespace

TEST_F(CompleteDialogTest, AWonLevelShowsItsResultAndRaisesOnlyBeatenRecords) {
    struct Case {
        int best_length, best_kills;  // stored before; -1: never stored
        int length, kills;            // the run
        int shown_length, shown_kills;
    };
    const Case cases[] = {
        {-1, -1, 120, 2, 120, 2},  // a first win sets both records
        {200, 5, 120, 2, 200, 5},  // a weaker run leaves them
        {120, 2, 120, 2, 120, 2},  // equal is not beaten
        {100, 9, 150, 3, 150, 9},  // one beaten, the other not
        {-1, -1, 90, 0, 90, 0},    // no kill: nothing to store for kills
    };
    int level = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.best_length << "/" << c.best_kills << ", run "
                                        << c.length << "/" << c.kills);
        ++level;  // a level of its own, so that earlier cases leave no records behind
        const std::string lengthKey = "highscore_challenge_mode_level_" + std::to_string(level);
        const std::string killsKey = "kill_record_challenge_mode_level_" + std::to_string(level);
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        if (c.best_length >= 0) store->setInt(lengthKey, c.best_length);
        if (c.best_kills >= 0) store->setInt(killsKey, c.best_kills);
        start_level({0, 0, 0, 0, 0, 0, c.length, 0}, level);
        player()->kills = c.kills;
        ASSERT_NO_FATAL_FAILURE(win());

        EXPECT_EQ(text(CompleteDialog::kLengthTag), " " + std::to_string(c.length));
        EXPECT_EQ(text(CompleteDialog::kKillsTag), " " + std::to_string(c.kills));
        EXPECT_EQ(text(CompleteDialog::kBestLengthTag), " " + std::to_string(c.shown_length));
        EXPECT_EQ(text(CompleteDialog::kBestKillsTag), " " + std::to_string(c.shown_kills));
        EXPECT_EQ(store->getInt(lengthKey, -1), c.shown_length);
        EXPECT_EQ(store->getInt(killsKey, -1), c.best_kills < 0 && c.kills == 0 ? -1 : c.shown_kills);
        EXPECT_EQ(player(), nullptr) << "the snake is frozen after the dialog read it";
    }
}

TEST_F(CompleteDialogTest, CaptionsImagesAndGapsFollowTheLanguageOnEveryScreen) {
    for (const LayoutCase& c : kLayoutCases) {
        const bool zh = c.language == eng::Language::Chinese;
        SCOPED_TRACE(testing::Message() << c);
        restartHarness(c.widthPx, c.heightPx);
        load(c.language);
        start_level(kFarLength, 3);
        player()->length = 114321;  // past the longest goal of all, level 191's 114300
        player()->kills = 12;
        level_scene()->goals[6] = 114300;
        ASSERT_NO_FATAL_FAILURE(win());
        const eng::Size v = harness->director()->getVisibleSize();
        const eng::Vec2 o = harness->director()->getVisibleOrigin();

        // Slid onto the screen: the shade covers it and the panel stands in its middle.
        EXPECT_NEAR(dialog()->getPositionX(), o.x, 0.01f);
        const eng::Rect shade = worldBox(dialog());
        EXPECT_TRUE(shade.containsPoint(o) && shade.containsPoint(o + eng::Vec2(v.width, v.height)));
        auto* panel = dialog()->getChildByTag<eng::Sprite>(CompleteDialog::kBackgroundTag);
        ASSERT_NE(panel, nullptr);
        const eng::Rect p = worldBox(panel);
        EXPECT_NEAR(p.getMidX(), o.x + 0.5f * v.width, 0.01f);
        EXPECT_GE(p.getMinY(), o.y);
        EXPECT_LE(p.getMaxY(), o.y + v.height) << "the panel fits the height of a long screen";

        const std::string en = zh ? "" : "_en";
        EXPECT_EQ(imageOf(dialog()->getChildByTag(CompleteDialog::kTitleTag)), "gs_cd_title" + en + ".png");
        std::vector<MyMenuItemImage*> all = buttons();
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(imageOf(all[0]->getNormalImage()), "gs_cd_retry" + en + ".png");
        EXPECT_EQ(imageOf(all[1]->getNormalImage()), "gs_cd_menu" + en + ".png");
        EXPECT_EQ(imageOf(all[2]->getNormalImage()), "gs_cd_next" + en + ".png");
        EXPECT_EQ(all[2]->getTag(), CompleteDialog::kNextTag);
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_TRUE(all[i]->isVisible());
            const eng::Rect b = worldBox(all[i]);
            EXPECT_TRUE(p.containsPoint({b.getMinX(), b.getMinY()}) &&
                        p.containsPoint({b.getMaxX(), b.getMaxY()}));
            EXPECT_LT(b.getMaxY(), p.getMidY()) << "buttons in the lower half";
            EXPECT_NEAR(b.getMidY(), worldBox(all[1]).getMidY(), 0.5f)
                << "retry, levels and next share a row";
            if (i > 0) {
                EXPECT_FALSE(b.intersectsRect(worldBox(all[i - 1]))) << "buttons " << i - 1 << " and " << i;
            }
        }

        EXPECT_EQ(text(CompleteDialog::kLengthCaptionTag), zh ? "你的长度:" : "YOUR LENGTH:");
        EXPECT_EQ(text(CompleteDialog::kKillsCaptionTag), zh ? "击杀数:" : "YOUR KILLS:");
        EXPECT_EQ(text(CompleteDialog::kBestLengthCaptionTag), zh ? "最大长度:" : "BEST LENGTH:");
        // The best kills' caption shares tag 8 with the best length's value, added before it.
        std::vector<std::string> eights;
        eng::LabelBMFont* best_kills_caption = nullptr;
        for (const auto& child : dialog()->getChildren())
            if (auto* l = dynamic_cast<eng::LabelBMFont*>(child.get()); l && l->getTag() == 8) {
                eights.push_back(l->getString());
                best_kills_caption = l;
            }
        EXPECT_EQ(eights, (std::vector<std::string>{" 114321", zh ? "最多击杀:" : "BEST KILLS:"}));

        // Each caption ends a gap before its value; the gap is 0.1 of the first caption's width in
        // Chinese and a quarter of that for the longer English words.
        const float g = label(CompleteDialog::kLengthCaptionTag)->getContentSize().width *
                        label(CompleteDialog::kLengthCaptionTag)->getScaleX() * (zh ? 1.f : 0.25f);
        for (auto [caption, value] : {std::pair{3, 4}, std::pair{5, 6}, std::pair{7, 8}}) {
            eng::LabelBMFont* cap = label(caption);
            eng::LabelBMFont* val = label(value);
            EXPECT_NEAR(val->getPositionX() - cap->getPositionX(), 0.1f * g, 0.01f) << caption;
            EXPECT_NEAR(val->getPositionY(), cap->getPositionY(), 0.01f);
            EXPECT_LT(worldBox(cap).getMaxX(), worldBox(val).getMinX() + 0.01f);
            EXPECT_TRUE(p.containsPoint({worldBox(cap).getMinX(), worldBox(cap).getMidY()}));
            EXPECT_TRUE(p.containsPoint({worldBox(val).getMaxX(), worldBox(val).getMidY()}));
        }
        // A six-digit length, as the late levels ask for, keeps a clear gap (0.04 of the panel's
        // width) before the kills on both rows.
        const float clear = 0.04f * p.size.width - 0.1f;
        EXPECT_GE(worldBox(label(5)).getMinX() - worldBox(label(4)).getMaxX(), clear)
            << "the length stays clear of the kills";
        ASSERT_NE(best_kills_caption, nullptr);
        EXPECT_GE(worldBox(best_kills_caption).getMinX() - worldBox(label(8)).getMaxX(), clear);
        EXPECT_GT(label(3)->getPositionY(), label(7)->getPositionY());
    }
}

TEST_F(CompleteDialogTest, ItSlidesInPlaysTheWinSoundAndShowsTheBanner) {
    start_level(kFarLength, 4);
    host.clear();
    audio().clear();
    eng::TouchDispatcher* touches = harness->director()->getTouchDispatcher();
    const eng::Size v = harness->director()->getVisibleSize();
    player()->length = 100000;
    ASSERT_TRUE(harness->runUntil([&] { return dialog() != nullptr; }, 13));
    CompleteDialog* d = dialog();
    EXPECT_EQ(d->getLocalZOrder(), 70);
    EXPECT_LT(d->getPositionX(), 0.f) << "it starts left of the screen";
    EXPECT_EQ(audio().effectCount("win.mp3"), 1);
    bool paused = false;
    for (const auto& e : audio().events()) paused |= e.call == "pauseMusic";
    EXPECT_TRUE(paused);
    ASSERT_NE(host.last("showBannerAd"), nullptr);
    EXPECT_EQ(host.last("showBannerAd")->args, std::vector<std::string>{"true"});
    EXPECT_TRUE(touches->hasDelegate(d));
    eng::Touch touch(1, {10.f, 10.f});
    EXPECT_FALSE(d->onTouchBegan(&touch)) << "only its buttons take touches";

    harness->runTicks(17);
    EXPECT_LT(d->getPositionX(), harness->director()->getVisibleOrigin().x);
    harness->runTicks(2);
    EXPECT_NEAR(d->getPositionX(), harness->director()->getVisibleOrigin().x, 0.01f);
    EXPECT_NEAR(d->getPositionX() - (harness->director()->getVisibleOrigin().x - v.width), v.width, 0.01f);

    eng::RefPtr<CompleteDialog> keep(d);
    d->removeFromParent();
    EXPECT_FALSE(touches->hasDelegate(d));
    EXPECT_EQ(host.last("showBannerAd")->args, std::vector<std::string>{"false"});
}

TEST_F(CompleteDialogTest, AfterAWonLevelTheMusicStaysPausedUntilTheNextMatch) {
    // The level's interstitial closing, or the window getting its focus back, brings the app to
    // the foreground: with the level won, the player is no longer living in a match.
    data->set_isMusicOn(true);
    start_level(kFarLength, 4);
    ASSERT_TRUE(audio().isMusicPlaying());
    EXPECT_TRUE(data->get_is_living());
    player()->length = 100000;
    ASSERT_NO_FATAL_FAILURE(win(true));
    EXPECT_FALSE(audio().isMusicPlaying());
    EXPECT_FALSE(data->get_is_living());

    AppShell app;
    for (int k = 0; k < 2; ++k) {
        app.applicationDidEnterBackground();
        app.applicationWillEnterForeground();
        harness->runTicks(30);
        EXPECT_FALSE(audio().isMusicPlaying()) << k;
        EXPECT_FALSE(data->get_is_living()) << k;
    }

    // The retry is the next match: the player lives again and the music plays.
    press(0);
    settle();
    ASSERT_NE(level_scene(), nullptr);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(data->get_is_living());
    EXPECT_TRUE(audio().isMusicPlaying());
}

TEST_F(CompleteDialogTest, OutsideAChallengeMatchItStaysInertAndItsButtonsDoNothing) {
    auto root = eng::Scene::create();
    auto other = eng::Layer::create();
    root->addChild(other.get(), 0, GameScene::kSceneTag);
    harness->runScene(root.get());
    host.clear();
    audio().clear();
    eng::RefPtr<CompleteDialog> d = CompleteDialog::create(5);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getChildByTag(CompleteDialog::kBestLengthTag) != nullptr, true);
    other->addChild(d.get(), 70, 70);
    EXPECT_FALSE(d->isRunning());
    EXPECT_EQ(host.count("showBannerAd"), 0);
    EXPECT_EQ(audio().effectCount("win.mp3"), 0);
    d->retry();
    d->next();
    harness->runTicks(60);
    EXPECT_EQ(harness->director()->getRunningScene(), root.get());
}

TEST_F(CompleteDialogTest, RetryPlaysTheSameGoalsAgainAndNextDrawsTheFollowingLevel) {
    const Goals goals{0, 12, 0, 0, 0, 12, 0, 0};
    start_level(goals, 5, 101);
    level_scene()->time_left = 40;  // the clock ran down; the retry gets the full time again
    ASSERT_NO_FATAL_FAILURE(win());
    audio().clear();
    press(0);
    for (const auto& e : audio().events()) EXPECT_NE(e.call, "stopMusic") << "retry leaves the music alone";
    harness->runTicks(1);
    auto* fade = dynamic_cast<eng::TransitionScene*>(harness->director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDurationSeconds(), 0.6f);
    settle();
    ASSERT_NE(level_scene(), nullptr);
    EXPECT_EQ(level_scene()->get_lv(), 5);
    EXPECT_EQ(level_scene()->goals, goals);
    EXPECT_EQ(level_scene()->level_time, 101);
    EXPECT_EQ(level_scene()->time_left, 101);
    EXPECT_EQ(dialog(), nullptr);

    ASSERT_NO_FATAL_FAILURE(win());
    eng::LogCapture log;
    press(2);
    EXPECT_EQ(log.count("lvel data ------ , levl is 6"), 1) << "the next level's goals are drawn";
    settle();
    ASSERT_NE(level_scene(), nullptr);
    EXPECT_EQ(level_scene()->get_lv(), 6);
}

TEST_F(CompleteDialogTest, TheMenuButtonStopsTheMusicAndShowsTheStageSelectWithTheNextLevelOpen) {
    data->set_max_level(20);
    data->set_current_page(1);
    start_level(kFarLength, 20);
    player()->length = 100000;
    ASSERT_NO_FATAL_FAILURE(win());
    EXPECT_EQ(data->get_max_level(), 21);
    audio().clear();
    press(1);
    int stops = 0;
    for (const auto& e : audio().events()) stops += e.call == "stopMusic";
    EXPECT_EQ(stops, 1);
    settle();
    ASSERT_NE(stage(), nullptr);
    EXPECT_EQ(stage()->get_current_page(), 1);
    EXPECT_EQ(level_button(20)->get_type(), LEVEL_PASSED);
    EXPECT_EQ(level_button(21)->get_type(), LEVEL_NOW);
}

TEST_F(CompleteDialogTest, AfterTheLastLevelThereIsNoNextButton) {
    for (int level : {199, 200}) {
        SCOPED_TRACE(level);
        data->set_max_level(level);
        start_level(kFarLength, level);
        player()->length = 100000;
        ASSERT_NO_FATAL_FAILURE(win());
        EXPECT_EQ(data->get_max_level(), level + 1);
        std::vector<MyMenuItemImage*> all = buttons();
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[2]->isVisible(), level < 200);
        EXPECT_TRUE(all[0]->isVisible() && all[1]->isVisible());
    }
    // Even asked directly, there is no level 201 to go to.
    eng::LogCapture log;
    dialog()->next();
    harness->runTicks(60);
    EXPECT_EQ(level_scene()->get_lv(), 200);
    EXPECT_EQ(log.count("levl is 201"), 0);
}

// The whole way a player takes: the stage select, a level started by a tap, won, the next level
// from the dialog, won again, a retry of it with the same goals, and back to the stage select,
// which now offers the level after.
TEST_F(CompleteDialogTest, FromTheStageSelectThroughWonLevelsAndBack) {
    show_stages();
    harness->tap(centreOf(level_button(1)));
    harness->runTicks(1);
    ASSERT_NE(level_scene(), nullptr);
    EXPECT_EQ(level_scene()->get_lv(), 1);
    harness->runTicks(1);
    ASSERT_NO_FATAL_FAILURE(win(true));
    EXPECT_EQ(data->get_max_level(), 2);

    press(2);  // next
    settle();
    ASSERT_NE(level_scene(), nullptr);
    EXPECT_EQ(level_scene()->get_lv(), 2);
    const Goals second = level_scene()->goals;
    ASSERT_NO_FATAL_FAILURE(win(true));
    EXPECT_EQ(data->get_max_level(), 3);

    press(0);  // retry
    settle();
    ASSERT_NE(level_scene(), nullptr);
    EXPECT_EQ(level_scene()->get_lv(), 2);
    EXPECT_EQ(level_scene()->goals, second) << "the same fruit kinds again";
    ASSERT_NO_FATAL_FAILURE(win(true));
    EXPECT_EQ(data->get_max_level(), 3) << "a replay unlocks nothing more";

    press(1);  // the stage select
    settle();
    ASSERT_NE(stage(), nullptr);
    EXPECT_EQ(level_button(2)->get_type(), LEVEL_PASSED);
    EXPECT_EQ(level_button(3)->get_type(), LEVEL_NOW);
    EXPECT_EQ(level_button(4)->get_type(), LEVEL_LOCK);
}
