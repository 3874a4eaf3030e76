// The game-over dialog: the share of players beaten, where the result comes from (the snake, the
// closed revive offer, nothing), the records it raises only when beaten, its layout by mode and
// language, its buttons and what it does on entering and leaving the stage.
#include "dialogs/GameOverDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "NodeProbes.h"
#include "arena/Snake.h"
#include "arena/WorldLayer.h"
#include "challenge/StageScene.h"
#include "dialogs/ReviveDialog.h"
#include "engine/core/Scene.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "match/ChallengeGameScene.h"
#include "match/GameScene.h"
#include "menus/MainMenuScene.h"
#include "widgets/MyMenuItemImage.h"

namespace {

// Rounds to one decimal as text, so expected ranks compare as exact strings and need no float
// tolerance: 49.425 becomes "49.4".
std::string shown(float percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%0.1f", static_cast<double>(percent));
    return text;
}

// The size check comes first because s.size() - tail.size() is unsigned and would wrap for a tail
// longer than s. Comparing only the end lets an image name carry any prefix.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

/// A challenge match layer stand-in that builds a marked scene when asked for a replay.
class FakeLevel : public eng::Layer, public LevelReplayHook {
  public:
    // Counts the request and keeps its own reference to the scene it hands out, so that a test can
    // later check by pointer that this very scene is running.
    eng::RefPtr<eng::Scene> replay_scene() override {
        ++asked;
        replay = eng::Scene::create();
        replay->setName("replay");
        return replay;
    }
    // Number of replay requests; a single press must raise it to exactly 1.
    int asked = 0;
    // The scene built last; null until a replay is asked for.
    eng::RefPtr<eng::Scene> replay;
};

}  // namespace

// Tests set up the data, the match and the snake first, then call show() and read the dialog back
// through its child tags. The order matters: the result is taken from the state as it stands when
// the dialog is made.
class GameOverDialogTest : public DialogFixture<GameOverDialog> {
  protected:
    /// Makes the dialog and puts it into the match the way the match does (z 40, tag 40).
    void show(bool time_up = false) {
        // Replaces the dialog of an earlier call, so one test can show several in a row after
        // changing the mode or the language.
        dialog = GameOverDialog::create(time_up);
        ASSERT_TRUE(dialog);
        // Without a started match the dialog is created but stays off the stage, which is enough
        // to read its labels and images.
        if (match) match->addChild(dialog.get(), GameScene::kGameOverTag, GameScene::kGameOverTag);
    }

    /// The text of the first label with the tag (a tag may be shared with other kinds of child).
    std::string text(int tag) const {
        // A missing label gives a marker text instead of a null dereference: a failed comparison
        // names the tag, and a test can look for the marker to prove that a line is absent.
        eng::LabelBMFont* label = childOf<eng::LabelBMFont>(dialog.get(), tag);
        return label ? label->getString() : "<missing " + std::to_string(tag) + ">";
    }
    /// The dialog's buttons, in menu order.
    std::vector<MyMenuItemImage*> buttons() const {
        // Index 0 is resume or retry and index 1 is the menu button; the tests below press them by
        // these positions.
        return childrenOf<MyMenuItemImage>(dialog->getChildByTag<eng::Menu>(GameOverDialog::kMenuTag));
    }
    std::vector<std::string> button_images() const {
        std::vector<std::string> out;
        for (MyMenuItemImage* item : buttons()) out.push_back(imageOf(item->getNormalImage()));
        return out;
    }
};

// The samples pin the curve on its pieces and at its ends. Up to length 30 the share stays at 1.0,
// then 31 and 32 add 0.4 each. From 8500 to 8501 in time mode, and from 140000 to 140001 in
// infinite mode, it steps from 99.8 to 99.9, and a length of 2000000 gets no higher.
TEST_F(GameOverDialogTest, TheShareOfPlayersBeatenFollowsTheCurveOfTheMode) {
    struct Case {
        int mode, length;
        const char* expected;
    };
    // At 150 and 200 the two modes agree; at 600 they have parted, 45.0 against 40.0. The
    // challenge sample at 1500 expects the time mode's 62.1, not the infinite mode's 60.6.
    const Case cases[] = {
        {TIME_MODE, -5, "1.0"},          {TIME_MODE, 0, "1.0"},           {TIME_MODE, 30, "1.0"},
        {TIME_MODE, 31, "1.4"},          {TIME_MODE, 32, "1.8"},          {TIME_MODE, 35, "3.0"},
        {TIME_MODE, 40, "6.0"},          {TIME_MODE, 100, "10.0"},        {TIME_MODE, 150, "15.0"},
        {INFINITE_MODE, 150, "15.0"},    {TIME_MODE, 200, "20.0"},        {INFINITE_MODE, 200, "20.0"},
        {TIME_MODE, 600, "45.0"},        {INFINITE_MODE, 600, "40.0"},    {TIME_MODE, 1500, "62.1"},
        {INFINITE_MODE, 1500, "60.6"},   {CHALLENGE_MODE, 1500, "62.1"},  {TIME_MODE, 7000, "95.0"},
        {TIME_MODE, 8500, "99.8"},       {TIME_MODE, 8501, "99.9"},       {INFINITE_MODE, 8500, "88.4"},
        {INFINITE_MODE, 140000, "99.8"}, {INFINITE_MODE, 140001, "99.9"}, {INFINITE_MODE, 2000000, "99.9"},
    };
    for (const Case& c : cases) {
        // get_rank takes only a length, so the mode has to be set in the shared data before each
        // call.
        data->set_game_mode(c.mode);
        EXPECT_EQ(shown(GameOverDialog::get_rank(c.length)), c.expected)
            << "mode " << c.mode << ", length " << c.length;
    }
}

// Fixed samples could miss a drop where two pieces of the curve meet, so this walks every whole
// length up to 150000, past the infinite mode's last step at 140001.
TEST_F(GameOverDialogTest, TheCurveNeverFallsAsTheLengthGrows) {
    for (int mode : {TIME_MODE, INFINITE_MODE}) {
        data->set_game_mode(mode);
        float previous = GameOverDialog::get_rank(0);
        for (int a = 1; a <= 150000; ++a) {
            const float r = GameOverDialog::get_rank(a);
            // The slack of 0.0001 absorbs float rounding between neighbouring lengths. An ASSERT
            // stops at the first drop instead of reporting thousands of them.
            ASSERT_GE(r + 1e-4f, previous) << "mode " << mode << ", length " << a;
            previous = r;
        }
    }
}

TEST_F(GameOverDialogTest, TheResultComesFromThePlayersSnake) {
    ASSERT_NO_FATAL_FAILURE(start_match());
    // Set before show(), because the dialog takes the values while it is being made.
    player()->length = 777;
    player()->kills = 6;
    show();
    EXPECT_EQ(dialog->length, 777);
    EXPECT_EQ(dialog->kills, 6);
    // The leading space belongs to the label's text, here and in the other value labels.
    EXPECT_EQ(text(GameOverDialog::kLengthTag), " 777");
    EXPECT_EQ(text(GameOverDialog::kKillsTag), " 6");
    // 777 in time mode: 45 + 0.025 x 177.
    EXPECT_EQ(text(GameOverDialog::kPercentTag), "49.4%");
}

TEST_F(GameOverDialogTest, AfterAClosedReviveOfferTheResultIsTheDeadSnakes) {
    ASSERT_NO_FATAL_FAILURE(start_match());
    // The snake is gone; the offer that was shown for it still holds its values.
    arena->snake_layer->removeChild(player());
    // The second and third arguments are the length and the kills that the dialog must take over.
    eng::RefPtr<ReviveDialog> offer = ReviveDialog::create(40, 1234, 9);
    ASSERT_TRUE(offer);
    // The offer has to be in the match under its own tag before show(); with the snake removed, it
    // is the one place left that holds the result.
    match->addChild(offer.get(), GameScene::kReviveTag, GameScene::kReviveTag);
    show();
    EXPECT_EQ(dialog->length, 1234);
    EXPECT_EQ(dialog->kills, 9);
    EXPECT_EQ(text(GameOverDialog::kLengthTag), " 1234");
}

// No match is started, so there is neither a snake nor an offer to read. Length 0 then falls on
// the floor of the curve, 1.0%.
TEST_F(GameOverDialogTest, WithoutAMatchTheResultIsZero) {
    show();
    EXPECT_EQ(dialog->length, 0);
    EXPECT_EQ(dialog->kills, 0);
    EXPECT_EQ(text(GameOverDialog::kLengthTag), " 0");
    EXPECT_EQ(text(GameOverDialog::kPercentTag), "1.0%");
}

// Length and kills are separate records: a run of 400 with 5 kills against 500 and 3 leaves the
// length at 500 and raises the kills to 5. The labels must show the records as they stand after
// the update.
TEST_F(GameOverDialogTest, RecordsMoveOnlyWhenBeaten) {
    struct Case {
        const char* what;
        int length, kills;
        int bestLength, bestKills;
    };
    const Case cases[] = {
        {"equal to both", 500, 3, 500, 3}, {"longer", 501, 3, 501, 3},    {"more kills only", 400, 5, 500, 5},
        {"both beaten", 900, 8, 900, 8},   {"below both", 10, 0, 500, 3},
    };
    for (int mode : {TIME_MODE, INFINITE_MODE}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(mode));
            data->set_game_mode(mode);
            // Both records are reset for each case, since the case before may have raised them.
            data->set_highscore(mode, 500);
            data->set_kill_record(mode, 3);
            // Gives the other of the two modes only as long as their values add up to 1.
            const int other = 1 - mode;
            data->set_highscore(other, 42);
            ASSERT_NO_FATAL_FAILURE(start_match());
            player()->length = c.length;
            player()->kills = c.kills;
            show();
            EXPECT_EQ(data->get_highscore(mode), c.bestLength);
            EXPECT_EQ(data->get_kill_record(mode), c.bestKills);
            EXPECT_EQ(data->get_highscore(other), 42);  // the other mode is left alone
            EXPECT_EQ(text(GameOverDialog::kBestLengthTag), " " + std::to_string(c.bestLength));
            EXPECT_EQ(text(GameOverDialog::kBestKillsTag), " " + std::to_string(c.bestKills));
            // Stored, as the cache says.
            const char* key = mode == TIME_MODE ? "highscore_time_mode" : "highscore_infinite_mode";
            // The default of -1 matches no expected record, so a key that was never written fails
            // the check.
            EXPECT_EQ(eng::SettingsStore::getInstance()->getInt(key, -1), c.bestLength);
        }
    }
}

// Two independent choices make up the image name: the time-up flag picks gs_to or gs_go, and
// English adds "_en".
TEST_F(GameOverDialogTest, TheTitleSaysWhetherTheClockRanOut) {
    struct Case {
        eng::Language language;
        bool timeUp;
        const char* image;
    };
    const Case cases[] = {
        {eng::Language::English, true, "gs_to_en.png"},
        {eng::Language::English, false, "gs_go_en.png"},
        {eng::Language::Chinese, true, "gs_to.png"},
        {eng::Language::Chinese, false, "gs_go.png"},
    };
    for (const Case& c : cases) {
        // Language and mode are loaded before show(), as the dialog picks its title image when it
        // is made.
        load(c.language, TIME_MODE);
        show(c.timeUp);
        const std::string image = imageOf(dialog->getChildByTag(GameOverDialog::kTitleTag));
        EXPECT_TRUE(ends_with(image, c.image)) << image << " for " << c.image;
    }
}

TEST_F(GameOverDialogTest, CaptionsFollowTheLanguage) {
    show();
    EXPECT_EQ(text(GameOverDialog::kLengthCaptionTag), "YOUR LENGTH:");
    EXPECT_EQ(text(GameOverDialog::kKillsCaptionTag), "YOUR KILLS:");
    EXPECT_EQ(text(GameOverDialog::kBestLengthCaptionTag), "BEST LENGTH:");
    // The run of spaces is part of the expected text; the percentage itself is a separate label
    // with its own tag.
    EXPECT_EQ(text(GameOverDialog::kBeatenTag), "Defeated            players");
    // A label made earlier keeps its text, so the language change is checked on a newly made
    // dialog.
    load(eng::Language::Chinese, TIME_MODE);
    show();
    EXPECT_EQ(text(GameOverDialog::kLengthCaptionTag), "你的长度:");
    EXPECT_EQ(text(GameOverDialog::kKillsCaptionTag), "击杀数:");
    EXPECT_EQ(text(GameOverDialog::kBestLengthCaptionTag), "最大长度:");
    EXPECT_EQ(text(GameOverDialog::kBeatenTag), "打败了            的玩家");
}

TEST_F(GameOverDialogTest, ButtonsAndLinesByMode) {
    struct Case {
        int mode;
        std::vector<std::string> images;
        bool beatenLine;
    };
    const Case cases[] = {
        {TIME_MODE, {"gs_resume_en.png", "gs_menu_en.png"}, true},
        {INFINITE_MODE, {"gs_resume_en.png", "gs_menu_en.png"}, true},
        {CHALLENGE_MODE, {"gs_cd_retry_en.png", "gs_cd_menu_en.png"}, false},
    };
    // Height of the length value in time mode, kept for the challenge case. This needs the time
    // mode to come before the challenge mode in the table.
    float timeRow1 = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        data->set_game_mode(c.mode);
        show();
        const std::vector<std::string> images = button_images();
        // Stops here on a wrong count, because the loop below indexes the expected images by the
        // position of the real ones.
        ASSERT_EQ(images.size(), c.images.size());
        for (size_t i = 0; i < images.size(); ++i)
            EXPECT_TRUE(ends_with(images[i], c.images[i])) << images[i];
        // The beaten-players line and the percentage: labels with tags 10 and 11 (the menu is 10 too).
        EXPECT_EQ(dialog->getChildByTag<eng::LabelBMFont>(GameOverDialog::kPercentTag) != nullptr,
                  c.beatenLine);
        // rfind with position 0 tests only the start of the text, so the left side is true when
        // the label exists and false when text() returned its marker.
        EXPECT_EQ(text(GameOverDialog::kBeatenTag).rfind("<missing", 0) != 0, c.beatenLine);
        // Without those lines the values move down.
        const float row1 = dialog->getChildByTag(GameOverDialog::kLengthTag)->getPositionY();
        if (c.mode == TIME_MODE) timeRow1 = row1;
        if (c.mode == CHALLENGE_MODE) {
            // Y grows upwards, so a smaller value means further down.
            EXPECT_LT(row1, timeRow1);
        }
    }
}

// The replacement must be a new scene with a new match layer, in infinite mode as before and
// without a game-over dialog in it.
TEST_F(GameOverDialogTest, NewMatchStartsAFreshMatchOfTheSameMode) {
    data->set_game_mode(INFINITE_MODE);
    ASSERT_NO_FATAL_FAILURE(start_match());
    show();
    ASSERT_EQ(buttons().size(), 2u);
    buttons()[0]->activate();
    harness->runTicks(60);
    eng::Scene* running = harness->director()->getRunningScene();
    ASSERT_NE(running, nullptr);
    // The fixture still holds the old scene, so a new one cannot happen to reuse its address.
    EXPECT_NE(running, scene.get());
    auto* next = running->getChildByTag<GameScene>(GameScene::kSceneTag);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, match);
    EXPECT_EQ(data->get_game_mode(), INFINITE_MODE);
    EXPECT_EQ(next->getChildByTag(GameScene::kGameOverTag), nullptr);
}

TEST_F(GameOverDialogTest, MenuStopsTheMusicAndLeavesForTheMainMenuOrTheStageSelect) {
    for (int mode : {TIME_MODE, INFINITE_MODE, CHALLENGE_MODE}) {
        SCOPED_TRACE(mode);
        data->set_game_mode(mode);
        ASSERT_NO_FATAL_FAILURE(start_match());
        show();
        // Cleared after show(), because entering the stage already pauses the music; the first
        // event left is then the button's own.
        audio().clear();
        ASSERT_EQ(buttons().size(), 2u);
        buttons()[1]->activate();
        ASSERT_FALSE(audio().events().empty());
        EXPECT_EQ(audio().events().front().call, "stopMusic");
        // One tick brings the transition on as the running scene. Its duration has to be read now,
        // before the fade ends and the target scene takes its place.
        harness->runTicks(1);
        auto* fade = dynamic_cast<eng::TransitionScene*>(harness->director()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDurationSeconds(), 0.6f);
        // At about 60 ticks a second the 0.6 s fade takes some 36 ticks, so 60 leave the target
        // scene running alone.
        harness->runTicks(60);
        eng::Scene* running = harness->director()->getRunningScene();
        ASSERT_NE(running, nullptr);
        // Both kinds of layer are looked for in each mode, so that arriving at the wrong place
        // fails as well as not arriving.
        bool menu = false;
        bool stages = false;
        for (const auto& child : running->getChildren()) {
            menu |= dynamic_cast<MainMenuScene*>(child.get()) != nullptr;
            stages |= dynamic_cast<StageScene*>(child.get()) != nullptr;
        }
        EXPECT_EQ(menu, mode != CHALLENGE_MODE);
        EXPECT_EQ(stages, mode == CHALLENGE_MODE);
        dialog = nullptr;
    }
}

TEST_F(GameOverDialogTest, ReplayAsksTheChallengeLayerForTheSameLevel) {
    data->set_game_mode(CHALLENGE_MODE);
    auto root = eng::Scene::create();
    // Made with new and held by a RefPtr, so init() has to be called by hand. The reference also
    // keeps the layer readable after its scene has been replaced.
    eng::RefPtr<FakeLevel> level(new FakeLevel());
    level->init();
    root->addChild(level.get(), 0, GameScene::kSceneTag);
    harness->runScene(root.get());
    show();
    // No match was started, so show() did not attach the dialog; it is added here with the z order
    // and tag it has in a real match.
    level->addChild(dialog.get(), GameScene::kGameOverTag, GameScene::kGameOverTag);
    ASSERT_EQ(buttons().size(), 2u);
    buttons()[0]->activate();
    EXPECT_EQ(level->asked, 1);
    harness->runTicks(60);
    EXPECT_EQ(harness->director()->getRunningScene(), level->replay.get());
}

// The challenge mode alone is not enough for a replay: the layer in the scene must also offer the
// hook. Without it the press must leave the running scene in place, even after enough ticks for a
// fade to finish.
TEST_F(GameOverDialogTest, ReplayOutsideAChallengeMatchDoesNothing) {
    data->set_game_mode(CHALLENGE_MODE);
    ASSERT_NO_FATAL_FAILURE(start_match());  // a plain match layer
    show();
    ASSERT_EQ(buttons().size(), 2u);
    buttons()[0]->activate();
    harness->runTicks(60);
    EXPECT_EQ(harness->director()->getRunningScene(), scene.get());
}

TEST_F(GameOverDialogTest, OnTheStageItPausesTheMusicShowsTheBannerAndClaimsNoTouch) {
    ASSERT_NO_FATAL_FAILURE(start_match());
    // Starting the match may leave calls of its own, so both records are emptied to see only what
    // the dialog does.
    host.clear();
    audio().clear();
    eng::TouchDispatcher* touches = harness->director()->getTouchDispatcher();
    show();
    EXPECT_TRUE(touches->hasDelegate(dialog.get()));
    ASSERT_NE(host.last("showBannerAd"), nullptr);
    EXPECT_EQ(host.last("showBannerAd")->args, std::vector<std::string>{"true"});
    ASSERT_FALSE(audio().events().empty());
    EXPECT_EQ(audio().events().back().call, "pauseMusic");
    eng::Touch touch(1, {10.f, 10.f});
    // The dialog is registered for touches but returns false, so it does not claim the touch for
    // itself.
    EXPECT_FALSE(dialog->onTouchBegan(&touch));

    // The fixture's reference keeps the dialog alive after its removal, so its address can still
    // be looked up among the touch delegates.
    dialog->removeFromParent();
    EXPECT_FALSE(touches->hasDelegate(dialog.get()));
    EXPECT_EQ(host.last("showBannerAd")->args, std::vector<std::string>{"false"});
}

// Everything lies on the background, the rows do not run into each other, and the buttons sit in
// the lower part, in both languages and on a normal and a very long screen.
struct DialogLayoutCase {
    eng::Language language;
    int mode;
    // Screen size in pixels, handed to restartHarness before anything is laid out.
    float widthPx, heightPx;
};

// Inherits the helpers of GameOverDialogTest and adds the parameter, so the same layout check runs
// once for each language, mode and screen.
class GameOverLayoutTest : public GameOverDialogTest,
                           public ::testing::WithParamInterface<DialogLayoutCase> {};

TEST_P(GameOverLayoutTest, TheDialogHoldsTogether) {
    const DialogLayoutCase c = GetParam();
    // Screen first, then language and mode, then the match: the dialog lays itself out for
    // whatever is set when it is made.
    restartHarness(c.widthPx, c.heightPx);
    load(c.language, c.mode);
    ASSERT_NO_FATAL_FAILURE(start_match());
    // Six digits make a wide value on the first row. The record of 234567 set below is higher than
    // this run, so it is not beaten and the second row is just as wide.
    player()->length = 123456;
    player()->kills = 99;
    data->set_highscore(c.mode, 234567);
    data->set_kill_record(c.mode, 88);
    show();

    // The background, title and labels are all children of the dialog, so their boxes can be
    // compared directly.
    const eng::Rect bg = dialog->getChildByTag(GameOverDialog::kBackgroundTag)->getBoundingBox();
    const eng::Size vs = harness->director()->getVisibleSize();
    EXPECT_GE(bg.getMinY(), 0.f);
    EXPECT_LE(bg.getMaxY(), vs.height);
    // The title ribbon stands on the top edge of the background and stays on the screen.
    const eng::Rect title = dialog->getChildByTag(GameOverDialog::kTitleTag)->getBoundingBox();
    EXPECT_LE(title.getMaxY(), vs.height);
    EXPECT_GT(title.getMaxY(), bg.getMaxY());
    auto box = [&](int tag) { return dialog->getChildByTag(tag)->getBoundingBox(); };
    for (const auto& child : dialog->getChildren()) {
        // Only labels must stay inside the background; the title ribbon is meant to stick out
        // above it.
        if (!dynamic_cast<eng::LabelBMFont*>(child.get())) continue;
        SCOPED_TRACE(child->getTag());
        const eng::Rect r = child->getBoundingBox();
        // An empty label would pass the edge checks below, so it is ruled out first.
        EXPECT_GT(r.size.width, 0.f);
        EXPECT_GE(r.getMinX(), bg.getMinX());
        EXPECT_LE(r.getMaxX(), bg.getMaxX());
        EXPECT_GE(r.getMinY(), bg.getMinY());
        EXPECT_LE(r.getMaxY(), bg.getMaxY());
    }
    // Caption, then value, then the next caption, left to right on the first row; the six-digit
    // lengths keep a clear gap (0.04 of the panel's width) before the kills' captions, drawn at full
    // width.
    EXPECT_LE(box(GameOverDialog::kLengthCaptionTag).getMaxX(), box(GameOverDialog::kLengthTag).getMinX());
    EXPECT_LE(box(GameOverDialog::kKillsCaptionTag).getMaxX(), box(GameOverDialog::kKillsTag).getMinX());
    // The best kills' caption shares its tag with the best length's value, added before it.
    eng::Node* best_kills_caption = nullptr;
    // There is no break, so the last label with the tag wins. That is the caption, since the value
    // sharing the tag comes earlier among the children.
    for (eng::LabelBMFont* l : childrenOf<eng::LabelBMFont>(dialog.get()))
        if (l->getTag() == GameOverDialog::kBestKillsCaptionTag) best_kills_caption = l;
    // Each pair is a length value and the caption to its right, one pair for each row.
    for (const auto& [value, next] :
         {std::pair{dialog->getChildByTag(GameOverDialog::kLengthTag),
                    dialog->getChildByTag(GameOverDialog::kKillsCaptionTag)},
          std::pair{dialog->getChildByTag(GameOverDialog::kBestLengthTag), best_kills_caption}}) {
        ASSERT_NE(value, nullptr);
        ASSERT_NE(next, nullptr);
        // The 0.1 taken off the required gap allows for rounding in the positions.
        EXPECT_GE(next->getBoundingBox().getMinX() - value->getBoundingBox().getMaxX(),
                  0.04f * bg.size.width - 0.1f)
            << static_cast<eng::LabelBMFont*>(value)->getString();
        // Squeezing a long number sideways would also keep the gap, so equal scales on both axes
        // prove that it was not done.
        EXPECT_FLOAT_EQ(value->getScaleX(), value->getScaleY()) << "not narrowed";
    }
    // The second row is below the first.
    EXPECT_LT(box(GameOverDialog::kBestLengthCaptionTag).getMaxY(),
              box(GameOverDialog::kLengthCaptionTag).getMaxY());
    // Buttons: inside the background, in its lower half, side by side on one row.
    const std::vector<MyMenuItemImage*> items = buttons();
    // The checks after the loop index items 0 and 1 directly.
    ASSERT_EQ(items.size(), 2u);
    for (MyMenuItemImage* item : items) {
        const eng::Rect r = item->getBoundingBox();
        EXPECT_GE(r.getMinX(), bg.getMinX());
        EXPECT_LE(r.getMaxX(), bg.getMaxX());
        EXPECT_GE(r.getMinY(), bg.getMinY());
        // Even the top edge has to stay below the middle of the background.
        EXPECT_LT(r.getMaxY(), bg.getMidY());
    }
    EXPECT_FALSE(items[0]->getBoundingBox().intersectsRect(items[1]->getBoundingBox()));
    EXPECT_NEAR(items[0]->getBoundingBox().getMidY(), items[1]->getBoundingBox().getMidY(), 0.5f);
}

// Each mode runs in both languages. The infinite mode takes the long screen, about 2.17 times as
// wide as high, against about 1.78 for the others.
INSTANTIATE_TEST_SUITE_P(
    LanguagesModesScreens, GameOverLayoutTest,
    ::testing::Values(DialogLayoutCase{eng::Language::English, TIME_MODE, 1136, 640},
                      DialogLayoutCase{eng::Language::Chinese, TIME_MODE, 1136, 640},
                      DialogLayoutCase{eng::Language::English, CHALLENGE_MODE, 1136, 640},
                      DialogLayoutCase{eng::Language::Chinese, CHALLENGE_MODE, 1136, 640},
                      DialogLayoutCase{eng::Language::English, INFINITE_MODE, 2436, 1125},
                      DialogLayoutCase{eng::Language::Chinese, INFINITE_MODE, 2436, 1125}));

// A lost challenge level, for real: the player's snake dies in a challenge match, the dialog's replay
// button starts the same level with the same goals and time limit, and after a second loss its menu
// button goes back to the stage select.
TEST_F(GameOverDialogTest, ALostChallengeLevelIsReplayedWithItsGoalsOrLeftForTheStageSelect) {
    data->set_game_mode(CHALLENGE_MODE);
    // The goals, level 9 and the limit of 77 are all handed in here, so a replay that drew new
    // goals or used another limit would show.
    const ChallengeGameScene::Goals goals{0, 0, 14, 0, 14, 0, 0, 0};
    scene = ChallengeGameScene::scene(goals, 9, 77);
    ASSERT_TRUE(scene);
    harness->runScene(scene.get());
    // Looks the level up in the running scene on every call, so it works for the replayed level
    // too. It returns null at a missing step and leaves the ASSERT to the caller, because gtest's
    // fatal assertions need a function that returns void.
    auto lose = [&]() -> GameOverDialog* {
        auto* level =
            harness->director()->getRunningScene()->getChildByTag<ChallengeGameScene>(GameScene::kSceneTag);
        if (!level) return nullptr;
        auto* world = level->getChildByTag<WorldLayer>(GameScene::kArenaTag);
        if (!world) return nullptr;
        // The death is reported straight to the arena. The dialog is looked up right after it with
        // no tick between, so it must be added within this call.
        world->s_dead(Snake::kPlayerTag);
        return level->getChildByTag<GameOverDialog>(GameScene::kGameOverTag);
    };
    // Takes the dialog as an argument, because here the match makes it and the fixture's own
    // dialog is not used.
    auto menu_items = [](GameOverDialog* d) {
        return childrenOf<MyMenuItemImage>(d->getChildByTag<eng::Menu>(GameOverDialog::kMenuTag));
    };

    GameOverDialog* over = lose();
    ASSERT_NE(over, nullptr);
    ASSERT_EQ(menu_items(over).size(), 2u);
    menu_items(over)[0]->activate();  // replay
    harness->runTicks(60);
    auto* again =
        harness->director()->getRunningScene()->getChildByTag<ChallengeGameScene>(GameScene::kSceneTag);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->get_lv(), 9);
    EXPECT_EQ(again->goals, goals);
    EXPECT_EQ(again->level_time, 77);

    // This death happens in the replayed level, which shows that a replay can be lost and left
    // like the first try.
    over = lose();
    ASSERT_NE(over, nullptr);
    menu_items(over)[1]->activate();  // the stage select
    harness->runTicks(60);
    bool stages = false;
    // The stage select is recognised by its type among the scene's children, so the check depends
    // on no tag.
    for (const auto& child : harness->director()->getRunningScene()->getChildren())
        stages |= dynamic_cast<StageScene*>(child.get()) != nullptr;
    EXPECT_TRUE(stages);
}
