// The revive offer: what it shows by mode and language, the watch button and its analytics, a
// finished video from the host turning the offer into the revive button, the revive itself (the
// snake back with its segments, length and kills, the clock, the living flag, the music), closing
// it (the match ends with the dead snake's values) and the one offer per match.
#include "dialogs/ReviveDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "NodeProbes.h"
#include "arena/Snake.h"
#include "arena/SnakeNode.h"
#include "arena/WorldLayer.h"
#include "dialogs/GameOverDialog.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "match/GameScene.h"
#include "match/ScoreLayer.h"
#include "widgets/MyMenuItemImage.h"

namespace {

// The size test must come first: the sizes are unsigned, so with a text shorter than its tail the
// subtraction would wrap to a huge offset and compare would throw. It also makes an empty image
// name a plain mismatch.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The player's snake dies as in a crash: the match hears of it first, then the body dissolves.
void kill_player(WorldLayer* arena) {
    // A fatal failure here leaves just this helper, not the test that called it, so callers check
    // the resulting dialog themselves before they use it.
    ASSERT_NE(arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag), nullptr);
    // The match reacts within this call: the tests look up the offer or the game-over dialog right
    // afterwards without running a tick.
    arena->s_dead(Snake::kPlayerTag);
}

}  // namespace

// Tests get their dialog in two ways: make() builds one directly, while dialog.reset(offer())
// takes hold of the one the match put up after a death. Holding it in the fixture's reference
// matters, because a revive or a close takes the dialog off its parent and the tests still read it
// afterwards.
class ReviveDialogTest : public DialogFixture<ReviveDialog> {
  protected:
    // Searches the match's direct children by tag, so the result is null both before an offer and
    // once the dialog has removed itself.
    ReviveDialog* offer() const { return match->getChildByTag<ReviveDialog>(GameScene::kReviveTag); }
    GameOverDialog* game_over_dialog() const {
        return match->getChildByTag<GameOverDialog>(GameScene::kGameOverTag);
    }

    /// Makes a dialog outside any match.
    void make(int nodes = 30, int length = 456, int kills = 2) {
        dialog = ReviveDialog::create(nodes, length, kills);
        ASSERT_TRUE(dialog);
    }
    /// Makes a dialog and puts it into the running match the way the match does (z 60, tag 60).
    void offer_in_match(int nodes = 30, int length = 456, int kills = 2) {
        make(nodes, length, kills);
        // The tag is what lets offer() find this dialog just like one the match made itself.
        match->addChild(dialog.get(), GameScene::kReviveTag, GameScene::kReviveTag);
    }

    // The buttons are children of the menu, not of the dialog, hence the lookup in two steps. A
    // missing menu gives null, the same as a missing button.
    eng::Node* button(int tag) const {
        eng::Node* menu = dialog->getChildByTag(ReviveDialog::kMenuTag);
        return menu ? menu->getChildByTag(tag) : nullptr;
    }
    // A missing node counts as not shown, so an EXPECT_FALSE on this passes for a hidden node and
    // for an absent one alike.
    bool shown(eng::Node* node) const { return node && node->isVisible(); }
    /// Taps the middle of a button where the finger would touch the screen.
    void tap(int tag) {
        eng::Node* b = button(tag);
        ASSERT_NE(b, nullptr);
        const eng::Rect r = b->getBoundingBox();
        // The bounding box is in the coordinates of the button's parent, so the parent has to do
        // the conversion; converting through the button itself would add its offset twice.
        harness->tap(b->getParent()->convertToWorldSpace({r.getMidX(), r.getMidY()}));
    }
};

TEST_F(ReviveDialogTest, TheOfferShowsTheLengthOrTheChallengeTitle) {
    struct Case {
        eng::Language language;
        int mode;
        std::string title;  // text of tag 6
        std::string line2;  // text of tag 7, empty when absent
        bool caption;       // the length caption (tag 5)
        std::string watch;  // image of the watch button
    };
    // Outside the challenge the title is the length itself, so 456 appears there as text. In the
    // challenge the length is not shown: the Chinese question fits into one title, the English one
    // is split over two labels.
    const Case cases[] = {
        {eng::Language::English, TIME_MODE, "456", "", true, "revive_before_watch_en.png"},
        {eng::Language::Chinese, INFINITE_MODE, "456", "", true, "revive_before_watch.png"},
        {eng::Language::Chinese, CHALLENGE_MODE, "立即复活?", "", false, "revive_before_watch.png"},
        {eng::Language::English, CHALLENGE_MODE, "CONTINUE BY", "WATCHING A VIDEO ?", false,
         "revive_before_watch_en.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + " mode " + std::to_string(c.mode));
        // Language and mode must be set before make(), as the labels and images are checked
        // straight after creation.
        load(c.language, c.mode);
        make(30, 456, 2);
        auto* title = dialog->getChildByTag<eng::LabelBMFont>(ReviveDialog::kTitleTag);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getString(), c.title);
        auto* line2 = dialog->getChildByTag<eng::LabelBMFont>(ReviveDialog::kTitleLine2Tag);
        // An absent second line reads as an empty string here, which is how the table marks it.
        EXPECT_EQ(line2 ? line2->getString() : "", c.line2);
        eng::Node* caption = dialog->getChildByTag(ReviveDialog::kLengthCaptionTag);
        EXPECT_EQ(caption != nullptr, c.caption);
        if (caption) {
            EXPECT_TRUE(ends_with(imageOf(caption), c.language == eng::Language::Chinese
                                                        ? "revive_length.png"
                                                        : "revive_length_en.png"));
        }
        EXPECT_TRUE(shown(button(ReviveDialog::kWatchTag)));
        EXPECT_TRUE(shown(button(ReviveDialog::kCloseTag)));
        EXPECT_FALSE(shown(button(ReviveDialog::kReviveTag)));
        EXPECT_FALSE(shown(dialog->getChildByTag(ReviveDialog::kMessageTag)));
        // The lookup returns a plain node; the cast is needed to reach the item's normal image,
        // and it also proves the button's type.
        auto* watch = dynamic_cast<MyMenuItemImage*>(button(ReviveDialog::kWatchTag));
        ASSERT_NE(watch, nullptr);
        EXPECT_TRUE(ends_with(imageOf(watch->getNormalImage()), c.watch));
        EXPECT_EQ(dialog->get_node_count(), 30);
        EXPECT_EQ(dialog->get_length(), 456);
        EXPECT_EQ(dialog->get_kills(), 2);
    }
}

TEST_F(ReviveDialogTest, TheOfferLiesOnItsBackgroundOnEveryScreen) {
    // The two sizes differ in shape as well as in pixels: about 1.78 to 1 and about 2.17 to 1.
    for (auto [w, h] : {std::pair{1136.f, 640.f}, std::pair{2436.f, 1125.f}}) {
        for (eng::Language language : {eng::Language::English, eng::Language::Chinese}) {
            for (int mode : {TIME_MODE, CHALLENGE_MODE}) {
                SCOPED_TRACE(std::to_string(w) + " mode " + std::to_string(mode));
                restartHarness(w, h);
                load(language, mode);
                // Six digits make the number label wide, which strains both the fit inside the
                // background and the gap to the caption.
                make(30, 123456, 2);
                // Parts hidden by this call still have a bounding box, so the offer and the state
                // after the video are measured in one pass.
                dialog->watch_over();  // the message too
                const eng::Rect bg = dialog->getChildByTag(ReviveDialog::kBackgroundTag)->getBoundingBox();
                const eng::Size vs = harness->director()->getVisibleSize();
                const eng::Vec2 origin = harness->director()->getVisibleOrigin();
                EXPECT_GE(bg.getMinY(), origin.y);
                EXPECT_LE(bg.getMaxY(), origin.y + vs.height);
                std::vector<eng::Node*> parts;
                // The background is left out because it is the measure for the others, and the
                // menu because it is a mere container; its buttons are added by hand below.
                for (const auto& child : dialog->getChildren())
                    if (child->getTag() != ReviveDialog::kBackgroundTag &&
                        child->getTag() != ReviveDialog::kMenuTag)
                        parts.push_back(child.get());
                // These boxes are in the menu's coordinates yet are compared directly with the
                // background's, which works only while the menu sits unscaled at the dialog's
                // origin. The close button is missing here because it has its own check at the
                // corner.
                for (int tag : {ReviveDialog::kWatchTag, ReviveDialog::kReviveTag})
                    parts.push_back(button(tag));
                for (eng::Node* part : parts) {
                    SCOPED_TRACE(part->getTag());
                    const eng::Rect r = part->getBoundingBox();
                    // An empty box would fit inside almost anything, so a label or image without a
                    // size has to fail here first.
                    EXPECT_GT(r.size.width, 0.f);
                    EXPECT_GE(r.getMinX(), bg.getMinX());
                    EXPECT_LE(r.getMaxX(), bg.getMaxX());
                    EXPECT_GE(r.getMinY(), bg.getMinY());
                    EXPECT_LE(r.getMaxY(), bg.getMaxY());
                }
                // The length number keeps clear of its caption.
                if (eng::Node* caption = dialog->getChildByTag(ReviveDialog::kLengthCaptionTag)) {
                    EXPECT_LE(caption->getBoundingBox().getMaxX(),
                              dialog->getChildByTag(ReviveDialog::kTitleTag)->getBoundingBox().getMinX());
                }
                // The close button sits on the top-right corner.
                const eng::Rect close = button(ReviveDialog::kCloseTag)->getBoundingBox();
                // The probe point lies 5% in from the corner on both axes: for a background from
                // (0, 0) to (600, 400) it is (570, 380), and the button has to cover it.
                EXPECT_TRUE(close.containsPoint(
                    {bg.getMaxX() - 0.05f * bg.size.width, bg.getMaxY() - 0.05f * bg.size.height}));
            }
        }
    }
}

TEST_F(ReviveDialogTest, WatchPostsThePageOfTheModeAndAsksForAVideo) {
    const std::pair<int, const char*> cases[] = {
        {TIME_MODE, "{page:\"revive_TIME\", btn:\"revive-start\"}"},
        {INFINITE_MODE, "{page:\"revive_INFINITE\", btn:\"revive-start\"}"},
        {CHALLENGE_MODE, "{page:\"revive_CHALLENGE\", btn:\"revive-start\"}"},
    };
    for (const auto& [mode, message] : cases) {
        SCOPED_TRACE(mode);
        data->set_game_mode(mode);
        make();
        // Drops whatever the host recorded while the dialog was made, so that the indexes below
        // count from the first call of watch().
        host.clear();
        dialog->watch();
        // The exact count fixes the order too: the analytics message goes out first, then the
        // request for the video, and nothing else.
        ASSERT_EQ(host.calls().size(), 2u);
        EXPECT_EQ(host.calls()[0], (RecordingHost::Call{"postMessage", {"video", message}}));
        EXPECT_EQ(host.calls()[1].method, "showRewardedVideoAd");
        // The dialog waits for the host.
        EXPECT_TRUE(shown(button(ReviveDialog::kWatchTag)));
        EXPECT_FALSE(shown(button(ReviveDialog::kReviveTag)));
    }
}

TEST_F(ReviveDialogTest, AFinishedVideoFromTheHostOffersTheReviveAndPaysNoCoins) {
    ASSERT_NO_FATAL_FAILURE(start_match());
    offer_in_match();
    // Taken before the video so that the balance can be compared afterwards: the reward of this
    // video is the revive, not coins.
    const int coins = data->get_coin_num();
    tap(ReviveDialog::kWatchTag);
    EXPECT_EQ(host.count("showRewardedVideoAd"), 1);

    // A cancelled video changes nothing: the player may try again or close.
    NativeBridge::onAdRewardDismissed(-1);
    // The result reported by the host waits in the bridge until it is delivered; without this step
    // the checks below would see the dialog before it had heard of the cancellation.
    NativeBridge::deliverPending();
    EXPECT_TRUE(shown(button(ReviveDialog::kWatchTag)));
    EXPECT_TRUE(shown(button(ReviveDialog::kCloseTag)));

    host.clear();
    // A code of 0 stands for a finished video, as opposed to the -1 of the cancelled one above.
    NativeBridge::onAdRewardDismissed(0);
    harness->runTicks(1);
    NativeBridge::deliverPending();
    EXPECT_FALSE(shown(button(ReviveDialog::kWatchTag)));
    EXPECT_FALSE(shown(button(ReviveDialog::kCloseTag)));
    EXPECT_FALSE(shown(dialog->getChildByTag(ReviveDialog::kTitleTag)));
    EXPECT_FALSE(shown(dialog->getChildByTag(ReviveDialog::kLengthCaptionTag)));
    EXPECT_TRUE(shown(button(ReviveDialog::kReviveTag)));
    auto* message = dialog->getChildByTag<eng::LabelBMFont>(ReviveDialog::kMessageTag);
    // This assertion guards the next line as well, since shown() is false for a null label.
    ASSERT_TRUE(shown(message));
    EXPECT_EQ(message->getString(), "You get a chance to\ncontinue the game.");
    EXPECT_EQ(data->get_coin_num(), coins);
    ASSERT_NE(host.last("postMessage"), nullptr);
    EXPECT_EQ(host.last("postMessage")->args,
              (std::vector<std::string>{"video", "{page:\"revive_TIME\", btn:\"revive-start-success\"}"}));

    // Where the close button was, a tap does nothing now: the dialog stays until the revive.
    const eng::Vec2 closeAt = button(ReviveDialog::kCloseTag)->getPosition();
    // The hidden button keeps its position, so it can still be read. It is used as a screen point
    // without conversion, which again relies on the menu lying at the origin.
    harness->tap(closeAt);
    EXPECT_EQ(offer(), dialog.get());
    EXPECT_EQ(game_over_dialog(), nullptr);
}

TEST_F(ReviveDialogTest, OnTheStageItShowsTheBanner) {
    ASSERT_NO_FATAL_FAILURE(start_match());
    // Cleared after the match has started, so a banner call found below can only come from adding
    // the dialog.
    host.clear();
    offer_in_match();
    ASSERT_NE(host.last("showBannerAd"), nullptr);
    EXPECT_EQ(host.last("showBannerAd")->args, std::vector<std::string>{"true"});
}

TEST_F(ReviveDialogTest, ReviveRestartsTheClockOutsideInfiniteModeAndTheMusic) {
    for (int mode : {TIME_MODE, INFINITE_MODE, CHALLENGE_MODE}) {
        SCOPED_TRACE(mode);
        data->set_game_mode(mode);
        ASSERT_NO_FATAL_FAILURE(start_match());
        // A value set by hand shows whether the revive continues the countdown or resets it to the
        // full match time.
        if (mode != INFINITE_MODE) match->time_left = 200;  // the clock has run for a while
        player()->length = 700;
        kill_player(arena);
        // The death itself has to stop the clock; otherwise finding it scheduled after the revive
        // would prove nothing.
        EXPECT_FALSE(match->isScheduled("update_time"));
        EXPECT_FALSE(data->get_is_living());
        dialog.reset(offer());
        ASSERT_NE(dialog, nullptr);

        dialog->watch_over();
        // Both records are emptied after the video and before the tap, so the single banner call
        // and the last audio event belong to the revive.
        host.clear();
        audio().clear();
        tap(ReviveDialog::kReviveTag);

        EXPECT_EQ(match->isScheduled("update_time"), mode != INFINITE_MODE);
        EXPECT_TRUE(data->get_is_living());
        EXPECT_EQ(host.count("showBannerAd"), 1);
        ASSERT_NE(host.last("showBannerAd"), nullptr);
        EXPECT_EQ(host.last("showBannerAd")->args, std::vector<std::string>{"false"});
        ASSERT_FALSE(audio().events().empty());
        // Only the last event is compared, so other sounds may come before it, but none may follow
        // the music's return.
        EXPECT_EQ(audio().events().back().call, "resumeMusic");
        EXPECT_EQ(offer(), nullptr);
        EXPECT_EQ(dialog->getParent(), nullptr);
        EXPECT_EQ(game_over_dialog(), nullptr);

        // The clock runs on from where it stopped; infinite mode never counts. (The arena holds
        // still meanwhile, so that nothing in it ends the match.)
        arena->pause();
        const int left = match->time_left;
        EXPECT_EQ(left, mode == INFINITE_MODE ? GameScene::kMatchSeconds : 200);
        // At 60 ticks a second, 61 ticks pass exactly one full second, so 200 becomes 199 while
        // infinite mode keeps its value.
        harness->runTicks(61);
        EXPECT_EQ(match->time_left, mode == INFINITE_MODE ? left : left - 1);
        // Lets go of this round's dialog before the next round starts a new match.
        dialog = nullptr;
    }
}

TEST_F(ReviveDialogTest, ReviveRestoresTheSnakeAtSizeOneWithARedName) {
    ASSERT_NO_FATAL_FAILURE(start_match());
    Snake* before = player();
    // Grows the snake to 25 segments if it has fewer, so that the restored count differs from that
    // of a fresh snake shorter than this.
    for (int i = before->node_count; i < 25; ++i)
        before->add_a_node(before->get_head()->getPosition(), before->skin);
    before->length = 700;
    before->kills = 4;
    // Any scale other than 1 would do; it makes the reset to 1 after the revive visible.
    before->scale = 1.6f;
    // Read back while the snake is alive, since the old pointer must not be used once the death
    // has taken the snake out of the arena.
    const int nodes = before->node_count;
    kill_player(arena);
    dialog.reset(offer());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->get_node_count(), nodes);
    dialog->watch_over();
    tap(ReviveDialog::kReviveTag);

    // The snake is looked up anew, because the revive puts one into the arena after the old one
    // has died.
    Snake* snake = player();
    ASSERT_NE(snake, nullptr);
    EXPECT_EQ(snake->node_count, nodes);
    EXPECT_EQ(snake->length, 700);
    EXPECT_EQ(snake->kills, 4);
    EXPECT_FLOAT_EQ(snake->scale, 1.0f);
    // The name is a label of its own in the arena, found under the player's tag plus 2, not a
    // child of the snake.
    auto* name = arena->getChildByTag<eng::Label>(Snake::kPlayerTag + 2);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getTextColor(), (eng::Color4B{255, 0, 0, 255}));
}

TEST_F(ReviveDialogTest, OnlyOneOfferPerMatch) {
    ASSERT_NO_FATAL_FAILURE(start_match());
    player()->length = 150;
    kill_player(arena);
    dialog.reset(offer());
    ASSERT_NE(dialog, nullptr);
    dialog->watch_over();
    dialog->revive();
    dialog = nullptr;

    ASSERT_NE(player(), nullptr);
    // Differs from the 150 of the first death, so the game-over dialog cannot pass with values
    // left over from the first offer.
    player()->length = 5000;
    kill_player(arena);
    EXPECT_EQ(offer(), nullptr);
    ASSERT_NE(game_over_dialog(), nullptr);
    EXPECT_EQ(game_over_dialog()->length, 5000);
}

TEST_F(ReviveDialogTest, ClosingEndsTheMatchWithTheDeadSnakesValues) {
    ASSERT_NO_FATAL_FAILURE(start_match());
    player()->length = 1500;
    player()->kills = 7;
    kill_player(arena);
    dialog.reset(offer());
    ASSERT_NE(dialog, nullptr);
    // Cleared before the tap so that the count of zero videos below covers just the closing.
    host.clear();
    tap(ReviveDialog::kCloseTag);

    EXPECT_EQ(offer(), nullptr);
    GameOverDialog* over = game_over_dialog();
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->length, 1500);
    EXPECT_EQ(over->kills, 7);
    auto* percent = over->getChildByTag<eng::LabelBMFont>(GameOverDialog::kPercentTag);
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->getString(), "62.1%");
    // Closing leaves the flag as the death set it; only a revive turns it back on.
    EXPECT_FALSE(data->get_is_living());
    EXPECT_EQ(host.count("showRewardedVideoAd"), 0);
    // The score panel shows the result too.
    auto* hud = match->getChildByTag<ScoreLayer>(GameScene::kScoreTag);
    ASSERT_NE(hud, nullptr);
    auto* length = hud->getChildByTag<eng::LabelBMFont>(ScoreLayer::kLengthTag);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->getString(), "1500");
}

TEST_F(ReviveDialogTest, OutsideAMatchReviveStillLivesAndGoes) {
    auto root = eng::Scene::create();
    eng::RefPtr<eng::Layer> plain = eng::Layer::create();
    // A plain layer takes the tag under which a match would be found, so the dialog meets a layer
    // that is not a match and has to manage without one.
    root->addChild(plain.get(), 0, GameScene::kSceneTag);
    harness->runScene(root.get());
    make();
    plain->addChild(dialog.get(), 60, 60);
    // Set to false first, so that the true below must come from revive().
    data->set_is_living(false);
    dialog->revive();
    EXPECT_TRUE(data->get_is_living());
    EXPECT_EQ(dialog->getParent(), nullptr);

    make();
    plain->addChild(dialog.get(), 60, 60);
    dialog->close();
    EXPECT_EQ(dialog->getParent(), nullptr);
    // An empty layer shows that closing removed the dialog and put no game-over dialog in its
    // place.
    EXPECT_EQ(plain->getChildrenCount(), 0u);
}
