// The main menu, the help screen and the quit screen: where the buttons sit on every screen shape,
// the way into the first match through help, help opened from the menu and left again, the one menu
// interstitial of a run, the back key to the quit screen and back, and quitting with everything saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "NodeProbes.h"
#include "challenge/StageScene.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "match/GameScene.h"
#include "menus/HelpScene.h"
#include "menus/MainMenuScene.h"
#include "menus/QuitScene.h"
#include "widgets/MyMenuItemImage.h"

namespace {

// The harness steps time in ticks, so waits are written as multiples of this; half a second is 30
// ticks.
constexpr int kTicksPerSecond = 60;

// The recorded calls are compared whole, method and arguments, so even a changed space in the
// payload makes the mode test fail.
const RecordingHost::Call kTimeModeEvent{"postMessage", {"normal", "{page:\"mainmenu\", btn:\"time_mode\"}"}};
const RecordingHost::Call kInfiniteModeEvent{"postMessage",
                                             {"normal", "{page:\"mainmenu\", btn:\"infinite_mode\"}"}};
const RecordingHost::Call kChallengeModeEvent{"postMessage",
                                              {"normal", "{page:\"mainmenu\", btn:\"challenge_mode\"}"}};

// A test puts a menu on the stage with show_menu(), presses buttons with real taps, lets the fade
// finish with settle() and then asks running<T>() or match() which screen is up. What the game
// asks of the platform, such as ads, events and the leaderboard, is read from the recording host.
class MainMenuTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The tests read and set stored values straight away, so the store is loaded here; after
        // restartHarness() a test has to load it again itself.
        GameDataManager::getInstance()->LoadingData();
    }

    // Looked up at each call and not kept, because quitting destroys the object and the next
    // getInstance() makes a new one.
    GameDataManager* data() const { return GameDataManager::getInstance(); }
    eng::Director* director() const { return harness->director(); }

    /// Runs a new main menu and the tick that puts it on the stage; returns its scene.
    eng::Scene* show_menu(bool skip) {
        // The local reference ends with this method and the director keeps the scene alive. The
        // returned pointer is therefore good only while the scene is on the stage or in the scene
        // stack.
        eng::RefPtr<eng::Scene> scene = MainMenuScene::scene(skip);
        harness->runScene(scene.get());
        return scene.get();
    }

    /// Runs ticks until no transition runs (a fade of 0.6 s takes 36), then one more.
    void settle() {
        // A press only requests the change, and the fade begins on the next tick. Without this
        // tick the wait below could find no transition yet and end at once.
        harness->runTicks(1);
        // The limit of 120 ticks stops a fade that never ends. A failure leaves settle() only, so
        // tests still check the running screen afterwards.
        ASSERT_TRUE(harness->runUntil([&] { return !director()->isTransitioning(); }, 2 * kTicksPerSecond));
        harness->runTicks(1);
    }

    /// The running main menu's button with a tag.
    MyMenuItemImage* menu_button(int tag) const {
        // Each step yields null when the one before it did, so a call while another screen is
        // running returns null rather than reading a menu that is not there.
        auto* menu = running<MainMenuScene>();
        auto* buttons = menu ? menu->getChildByTag<eng::Menu>(MainMenuScene::kMenuTag) : nullptr;
        return buttons ? buttons->getChildByTag<MyMenuItemImage>(tag) : nullptr;
    }

    /// Presses the running main menu's button with a tag, with a finger on its centre.
    void press(int tag) {
        // The button is looked up for each press, since the menu may have been replaced in the
        // meantime. The tap then goes through the normal touch path, where a disabled button does
        // not react.
        MyMenuItemImage* item = menu_button(tag);
        ASSERT_NE(item, nullptr) << "no button " << tag << " on the running main menu";
        harness->tap(centreOf(item));
    }

    /// Presses the help screen's close button.
    void press_close() {
        auto* help = running<HelpScene>();
        ASSERT_NE(help, nullptr);
        // The lookup ends in one null check, so a missing menu and a missing button fail at the
        // same assertion.
        auto* menu = help->getChildByTag<eng::Menu>(HelpScene::kMenuTag);
        auto* close = menu ? menu->getChildByTag<MyMenuItemImage>(HelpScene::kCloseTag) : nullptr;
        ASSERT_NE(close, nullptr);
        harness->tap(centreOf(close));
    }

    /// Presses yes (QuitScene::kYesTag) or no on the quit screen.
    void press_quit(int tag) {
        // A press on yes destroys the store object and ends the app, so after it a test must not
        // use pointers it took before.
        auto* quit = running<QuitScene>();
        ASSERT_NE(quit, nullptr);
        auto* menu = quit->getChildByTag<eng::Menu>(QuitScene::kMenuTag);
        auto* item = menu ? menu->getChildByTag<MyMenuItemImage>(tag) : nullptr;
        ASSERT_NE(item, nullptr);
        harness->tap(centreOf(item));
    }

    /// The fade that runs right now, or null.
    eng::TransitionScene* fade() const {
        // While a fade runs, the transition itself is the running scene, which is why running<T>()
        // is asked only after settle().
        return dynamic_cast<eng::TransitionScene*>(director()->getRunningScene());
    }

    /// The match layer of the running scene (tag 1014), or null.
    GameScene* match() const {
        eng::Scene* scene = director()->getRunningScene();
        // A stage select or help scene has no such child and gives null, and so does an ended app,
        // which has no running scene.
        return scene ? scene->getChildByTag<GameScene>(GameScene::kSceneTag) : nullptr;
    }
};

// Positions are shares of the visible area measured from its origin, so one table of numbers
// serves all shapes. Only the lift for long screens and the language's images vary.
TEST_F(MainMenuTest, ButtonsSitInTheVisibleAreaInBothLanguagesOnEveryScreenShape) {
    struct Case {
        float frameW, frameH;
        eng::Language language;
    };
    const Case cases[] = {{1136, 640, eng::Language::Chinese},
                          {1136, 640, eng::Language::English},
                          {2436, 1125, eng::Language::Chinese},
                          {2436, 1125, eng::Language::English},
                          {1024, 768, eng::Language::English}};
    for (const Case& c : cases) {
        const bool zh = c.language == eng::Language::Chinese;
        SCOPED_TRACE(testing::Message() << c.frameW << "x" << c.frameH << (zh ? " zh" : " en"));
        // The restart has to come before the language and the load, and the menu after them,
        // because the images are chosen when the menu is built.
        restartHarness(c.frameW, c.frameH);
        eng::Services::forceLanguage(&c.language);
        data()->LoadingData();
        show_menu(true);
        const eng::Size v = director()->getVisibleSize();
        const eng::Vec2 o = director()->getVisibleOrigin();
        const eng::Rect visible(o.x, o.y, v.width, v.height);
        // Long screens lift the title and the small buttons.
        const float e = c.frameW / c.frameH >= 2.f ? 0.03f * v.height : 0.f;

        auto* screen = running<MainMenuScene>();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->isKeypadEnabled());
        auto* menu = screen->getChildByTag<eng::Menu>(MainMenuScene::kMenuTag);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getLocalZOrder(), 1);
        auto* bg = screen->getChildByTag<eng::Sprite>(MainMenuScene::kBackgroundTag);
        auto* title = screen->getChildByTag<eng::Sprite>(MainMenuScene::kTitleTag);
        ASSERT_TRUE(bg && title);
        // inside() takes the inner box first. Here the screen must lie within the background; for
        // the buttons further down it is the other way round.
        EXPECT_TRUE(inside(visible, worldBox(bg))) << "the background covers the screen";
        EXPECT_EQ(title->getTexture()->getName(), zh ? "mms_title.png" : "mms_title_en_android.png");
        EXPECT_NEAR(centreOf(title).x, o.x + 0.27112676f * v.width, 0.01f);
        EXPECT_NEAR(centreOf(title).y, o.y + 0.56208333f * v.height + e, 0.01f);

        struct Button {
            int tag;
            std::string image;
            float x, y;  // centre, shares of W and H from the visible origin (e added for the small row)
            bool small;
        };
        // Only the mode buttons carry words and have an image per language; the small buttons use
        // the same image in both.
        const std::string en = zh ? "" : "_en";
        const Button buttons[] = {
            {MainMenuScene::kInfiniteTag, "infinite_mode" + en + ".png", 0.73532864f, 0.79479167f, false},
            {MainMenuScene::kChallengeTag, "challenge_mode" + en + ".png", 0.73532864f, 0.52760417f, false},
            {MainMenuScene::kTimeTag, "time_mode" + en + ".png", 0.73532864f, 0.25885417f, false},
            {MainMenuScene::kSettingsTag, "mms_set.png", 0.07394366f, 0.10729167f, true},
            {MainMenuScene::kSkinsTag, "mms_theme.png", 0.1842385f, 0.10729167f, true},
            {MainMenuScene::kLeaderboardTag, "mms_rank.png", 0.29453334f, 0.10729167f, true},
            {MainMenuScene::kHelpTag, "mms_help.png", 0.40482818f, 0.10729167f, true},
        };
        // A: the infinite-mode image drawn (0.3392 W - e) wide would rest at scale A; the mode
        // buttons rest a little smaller than that.
        MyMenuItemImage* infinite = menu_button(MainMenuScene::kInfiniteTag);
        ASSERT_NE(infinite, nullptr);
        // With no lift, a width of 1000 and an image 339.2 wide, a is 1; the small buttons then
        // rest at 1 and the mode buttons at about 0.938. On long screens the lift also makes the
        // buttons slightly smaller.
        const float a = (0.33920188f * v.width - e) / infinite->getContentSize().width;
        std::vector<eng::Rect> boxes;
        for (const Button& b : buttons) {
            SCOPED_TRACE(b.image);
            MyMenuItemImage* item = menu_button(b.tag);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(imageOf(item), b.image);
            EXPECT_TRUE(item->isEnabled());
            EXPECT_NEAR(centreOf(item).x, o.x + b.x * v.width, 0.01f);
            EXPECT_NEAR(centreOf(item).y, o.y + b.y * v.height + (b.small ? e : 0.f), 0.01f);
            EXPECT_FLOAT_EQ(item->getBaseScaleX(), b.small ? a : 0.93793103f * a);
            const eng::Rect box = worldBox(item);
            EXPECT_TRUE(inside(box, visible)) << "the button is wholly on the screen";
            // Each box is compared with those already collected, so the seven buttons are checked
            // as 21 pairs, each once.
            for (const eng::Rect& other : boxes) EXPECT_FALSE(box.intersectsRect(other)) << "buttons overlap";
            boxes.push_back(box);
        }
    }
}

// Both screens are run directly without passing through the menu, so the layout checks do not
// depend on how the screens are reached.
TEST_F(MainMenuTest, HelpAndQuitScreensFitTheScreenAndQuitButtonsSitOnThePanel) {
    const float shapes[][2] = {{1136, 640}, {2436, 1125}, {1024, 768}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape[0] << "x" << shape[1]);
        restartHarness(shape[0], shape[1]);
        data()->LoadingData();
        const eng::Size v = director()->getVisibleSize();
        const eng::Vec2 o = director()->getVisibleOrigin();
        const eng::Rect visible(o.x, o.y, v.width, v.height);

        // The temporary reference lasts until runScene() returns; from then on the director holds
        // the scene.
        harness->runScene(HelpScene::scene().get());
        auto* help = running<HelpScene>();
        ASSERT_NE(help, nullptr);
        auto* helpBg = help->getChildByTag<eng::Sprite>(HelpScene::kBackgroundTag);
        auto* tips = help->getChildByTag<eng::Sprite>(HelpScene::kTextTag);
        auto* helpMenu = help->getChildByTag<eng::Menu>(HelpScene::kMenuTag);
        ASSERT_TRUE(helpBg && tips && helpMenu);
        auto* close = helpMenu->getChildByTag<MyMenuItemImage>(HelpScene::kCloseTag);
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(inside(visible, worldBox(helpBg))) << "the background covers the screen";
        EXPECT_TRUE(inside(worldBox(tips), visible)) << "the help text fits the screen";
        // The larger of the two shares must be 1. Together with the check above, this means the
        // text is scaled as large as it can be without leaving the screen.
        EXPECT_NEAR(std::max(worldBox(tips).size.width / v.width, worldBox(tips).size.height / v.height), 1.f,
                    1e-4f)
            << "and fills it in one direction";
        EXPECT_TRUE(inside(worldBox(close), visible));
        EXPECT_NEAR(worldBox(close).size.width, 0.073943662f * v.width, 0.01f);
        EXPECT_NEAR(centreOf(close).x, o.x + 0.93779343f * v.width, 0.01f);
        EXPECT_NEAR(centreOf(close).y, o.y + 0.89433818f * v.height, 0.01f);

        harness->runScene(QuitScene::scene().get());
        auto* quit = running<QuitScene>();
        ASSERT_NE(quit, nullptr);
        auto* quitMenu = quit->getChildByTag<eng::Menu>(QuitScene::kMenuTag);
        ASSERT_NE(quitMenu, nullptr);
        eng::Sprite* quitBg = nullptr;
        eng::Sprite* panel = nullptr;
        // Background and panel are recognised by their texture names, so renaming either image
        // leaves its pointer null and stops the test at the assertion below.
        for (const auto& child : quit->getChildren()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
            if (!sprite) continue;
            if (sprite->getTexture()->getName() == "ls_bg.png") quitBg = sprite;
            if (sprite->getTexture()->getName() == "quit_bg_en.png") panel = sprite;
        }
        ASSERT_TRUE(quitBg && panel);
        EXPECT_TRUE(inside(visible, worldBox(quitBg))) << "the background covers the screen";
        // The background keeps the proportions 1136 to 640 and covers the screen. A view 1704 wide
        // and 640 high needs a height of 960, which overhangs at top and bottom; a narrower view
        // just uses its own height.
        EXPECT_NEAR(worldBox(quitBg).size.height, std::max(v.height, v.width * 640.f / 1136.f), 0.01f);
        EXPECT_NEAR(centreOf(panel).x, o.x + 0.5f * v.width, 0.01f);
        EXPECT_NEAR(centreOf(panel).y, o.y + 0.5f * v.height, 0.01f);
        for (int tag : {QuitScene::kYesTag, QuitScene::kNoTag}) {
            auto* item = quitMenu->getChildByTag<MyMenuItemImage>(tag);
            ASSERT_NE(item, nullptr);
            // Wholly inside the panel, not only by the centre, so a button that sticks out over
            // the edge fails.
            EXPECT_TRUE(inside(worldBox(item), worldBox(panel))) << "button " << tag << " lies on the panel";
            EXPECT_NEAR(worldBox(item).size.width, 0.075117371f * v.width, 0.01f);
            EXPECT_NEAR(centreOf(item).y, o.y + 0.39270833f * v.height, 0.01f);
        }
    }
}

// The argument of show_menu() separates the menu after loading (true) from one returned to
// (false). Only the second kind uses up the run's interstitial.
TEST_F(MainMenuTest, TheMenuShowsItsInterstitialOnlyOnTheFirstReturn) {
    // Straight after loading: none, and the run's one interstitial stays to come.
    show_menu(true);
    // Three seconds are well past the one-second delay, so an interstitial that was merely late
    // would still be caught.
    harness->runTicks(3 * kTicksPerSecond);
    EXPECT_EQ(host.count("showInterstitialAd"), 0);
    EXPECT_TRUE(data()->getCanShowChartbootInterstitial());

    // The first return (after a match, say): one interstitial 1 s after the menu entered.
    show_menu(false);
    // The permission is used up when the menu enters, before the ad is requested, so leaving
    // within the second does not bring it back.
    EXPECT_FALSE(data()->getCanShowChartbootInterstitial());
    // show_menu() has already run a tick, so these 58 stay just under 60 in total, and the two
    // that follow cross the mark.
    harness->runTicks(kTicksPerSecond - 2);
    EXPECT_EQ(host.count("showInterstitialAd"), 0) << "not before 1 s";
    harness->runTicks(2);
    EXPECT_EQ(host.count("showInterstitialAd"), 1);

    // Later returns: none.
    for (int i = 0; i < 2; ++i) {
        // Every round builds a new menu, which shows that the "already shown" state belongs to the
        // run and not to the menu object.
        show_menu(false);
        harness->runTicks(3 * kTicksPerSecond);
    }
    EXPECT_EQ(host.count("showInterstitialAd"), 1);
}

// Follows one choice through the fade, help and the chosen mode, then repeats it from a new menu
// once the first-time flag is gone.
TEST_F(MainMenuTest, TheFirstModeChoiceGoesThroughHelpAndTheNextStraightIntoTheMatch) {
    struct Case {
        int tag;
        int mode;
        RecordingHost::Call event;
    };
    const Case cases[] = {{MainMenuScene::kTimeTag, TIME_MODE, kTimeModeEvent},
                          {MainMenuScene::kInfiniteTag, INFINITE_MODE, kInfiniteModeEvent},
                          {MainMenuScene::kChallengeTag, CHALLENGE_MODE, kChallengeModeEvent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event.args[1]);
        // A restart per mode gives each case a clean stage, and the first-time flag that the case
        // before cleared is set again below.
        restartHarness(1136, 640);
        data()->LoadingData();
        data()->set_first_time(true);
        // The stored mode is made to differ from the button under test: infinite before the time
        // button, time before the other two. Otherwise a button that sets nothing could pass.
        data()->set_game_mode(c.mode == TIME_MODE ? INFINITE_MODE : TIME_MODE);
        host.clear();
        show_menu(true);

        press(c.tag);
        press(c.tag);  // a second tap before the screen changes does nothing more
        // The count is taken after both taps, so a second event or a second scene change would
        // show here.
        EXPECT_EQ(host.count("postMessage"), 1);
        ASSERT_NE(host.last("postMessage"), nullptr);
        EXPECT_EQ(*host.last("postMessage"), c.event);
        EXPECT_EQ(data()->get_game_mode(), c.mode);
        harness->runTicks(1);
        ASSERT_NE(fade(), nullptr);
        EXPECT_FLOAT_EQ(fade()->getDurationSeconds(), 0.6f);
        settle();
        ASSERT_NE(running<HelpScene>(), nullptr) << "a fresh install sees help first";
        EXPECT_TRUE(data()->get_first_time()) << "until help is left";
        // Help replaces the menu on this path, unlike help opened by its own button, which is
        // pushed on top of it.
        EXPECT_EQ(director()->getSceneStackSize(), 1u);

        // Challenge mode starts on the stage select, the others in a match.
        auto mode_screen = [&]() -> eng::Node* {
            // Evaluated at each call, since the running scene changes between uses. The return
            // type is spelled out because the two branches yield different pointer types.
            if (c.mode == CHALLENGE_MODE) return running<StageScene>();
            return match();
        };
        press_close();
        settle();
        ASSERT_NE(mode_screen(), nullptr) << "help leads on into the chosen mode";
        EXPECT_FALSE(data()->get_first_time());
        // The fallback is true, so a key that was never written fails the check too.
        EXPECT_FALSE(eng::SettingsStore::getInstance()->getBool("first_time_or_not", true));
        EXPECT_EQ(director()->getSceneStackSize(), 1u);

        // The next choice goes straight into the match.
        show_menu(false);
        press(c.tag);
        settle();
        EXPECT_NE(mode_screen(), nullptr);
        EXPECT_EQ(running<HelpScene>(), nullptr);
        // One event from each choice since host.clear(): the second tap and the way through help
        // added none.
        EXPECT_EQ(host.count("postMessage"), 2);
    }
}

TEST_F(MainMenuTest, HelpFromTheMenuReturnsToThatMenuWhichThenCountsAsAReturn) {
    // With the flag cleared, closing help goes back; with it set, as in the next test, closing
    // help starts a match instead.
    data()->set_first_time(false);
    eng::Scene* menuScene = show_menu(true);
    EXPECT_FALSE(data()->isHelpEnter());

    press(MainMenuScene::kHelpTag);
    // Set at the press, before the help scene is up.
    EXPECT_TRUE(data()->isHelpEnter());
    harness->runTicks(1);
    ASSERT_NE(fade(), nullptr);
    EXPECT_FLOAT_EQ(fade()->getDurationSeconds(), 0.2f);
    settle();
    ASSERT_NE(running<HelpScene>(), nullptr);
    EXPECT_EQ(director()->getSceneStackSize(), 2u) << "help is pushed over the menu";

    press_close();
    settle();
    // The pointer may be compared because the menu stayed in the scene stack under help and was
    // not destroyed.
    EXPECT_EQ(director()->getRunningScene(), menuScene) << "the same menu, not a new one on top";
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
    // Back on the menu it behaves like one returned to: the run's interstitial 1 s later.
    harness->runTicks(kTicksPerSecond + 1);
    EXPECT_EQ(host.count("showInterstitialAd"), 1);

    // The back key leaves help as the close button does; the interstitial is not shown again.
    press(MainMenuScene::kHelpTag);
    settle();
    ASSERT_NE(running<HelpScene>(), nullptr);
    harness->backKey();
    settle();
    EXPECT_EQ(director()->getRunningScene(), menuScene);
    // Twice the delay, so a second interstitial would have had time to appear.
    harness->runTicks(2 * kTicksPerSecond);
    EXPECT_EQ(host.count("showInterstitialAd"), 1);
    EXPECT_EQ(data()->get_game_mode(), TIME_MODE) << "help chooses no mode";
}

// The help button takes the same way into a match as a mode button on a fresh install, but without
// choosing a mode: the current one is used.
TEST_F(MainMenuTest, HelpOpenedBeforeTheFirstMatchLeadsIntoAMatchOfTheCurrentMode) {
    ASSERT_TRUE(data()->get_first_time());
    show_menu(true);
    press(MainMenuScene::kHelpTag);
    settle();
    ASSERT_NE(running<HelpScene>(), nullptr);
    press_close();
    settle();
    ASSERT_NE(match(), nullptr);
    EXPECT_EQ(data()->get_game_mode(), TIME_MODE);
    EXPECT_FALSE(data()->get_first_time());
    EXPECT_TRUE(data()->isHelpEnter()) << "the match reads and clears it when it ends";
}

TEST_F(MainMenuTest, TheLeaderboardFollowsTheMode) {
    show_menu(true);
    eng::Scene* menuScene = director()->getRunningScene();
    press(MainMenuScene::kLeaderboardTag);
    // The mode changes while the menu stays on the stage, so the button has to read it at each
    // press and not when the menu is built.
    data()->set_game_mode(INFINITE_MODE);
    press(MainMenuScene::kLeaderboardTag);
    std::vector<std::string> boards;
    // Other host calls may lie between the two presses, so only the leaderboard's are gathered, in
    // order.
    for (const RecordingHost::Call& call : host.calls())
        if (call.method == "showLeaderboard") boards.push_back(call.args.at(0));
    EXPECT_EQ(boards, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(director()->getRunningScene(), menuScene);
}

// The leaderboard and a mode button are tried while disabled, then the leaderboard once more, to
// show that it works when enabled and that the silence before was not a missed tap.
TEST_F(MainMenuTest, DisabledButtonsDoNotReactUntilEnabledAgain) {
    show_menu(true);
    auto* screen = running<MainMenuScene>();
    ASSERT_NE(screen, nullptr);
    screen->disable_or_not(true);
    // Walks the tags from kSettingsTag to kTimeTag and needs them to be consecutive: a number
    // without a button stops the test at the assertion.
    for (int tag = MainMenuScene::kSettingsTag; tag <= MainMenuScene::kTimeTag; ++tag) {
        ASSERT_NE(menu_button(tag), nullptr);
        EXPECT_FALSE(menu_button(tag)->isEnabled()) << tag;
    }
    // Positions taken while enabled would be the same; the presses find nothing to press.
    press(MainMenuScene::kLeaderboardTag);
    press(MainMenuScene::kTimeTag);
    // A full second lets a wrongly started fade finish, so the menu check below would notice it.
    harness->runTicks(kTicksPerSecond);
    EXPECT_EQ(host.count("showLeaderboard"), 0);
    EXPECT_EQ(host.count("postMessage"), 0);
    EXPECT_NE(running<MainMenuScene>(), nullptr);

    screen->disable_or_not(false);
    for (int tag = MainMenuScene::kSettingsTag; tag <= MainMenuScene::kTimeTag; ++tag)
        EXPECT_TRUE(menu_button(tag)->isEnabled()) << tag;
    press(MainMenuScene::kLeaderboardTag);
    EXPECT_EQ(host.count("showLeaderboard"), 1);
}

// The same menu serves both rounds, so the second one also shows that a menu returned to accepts
// the back key again.
TEST_F(MainMenuTest, TheBackKeyOpensTheQuitScreenAndNoOrTheBackKeyReturns) {
    eng::Scene* menuScene = show_menu(true);
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "no button");
        // Cleared before each way in and each way out, because the whole list of host calls is
        // compared, order and number included.
        host.clear();
        harness->backKey();
        harness->backKey();  // a second press before the screen changes opens nothing more
        harness->runTicks(1);
        ASSERT_NE(fade(), nullptr);
        EXPECT_FLOAT_EQ(fade()->getDurationSeconds(), 0.6f);
        settle();
        ASSERT_NE(running<QuitScene>(), nullptr);
        EXPECT_EQ(director()->getSceneStackSize(), 2u) << "pushed over the menu";
        // The menu's rectangular ad goes away before the banner appears; the reverse order would
        // fail.
        EXPECT_EQ(host.calls(),
                  (std::vector<RecordingHost::Call>{{"showRectAd", {"false"}}, {"showBannerAd", {"true"}}}));

        host.clear();
        if (byBackKey) {
            harness->backKey();
        } else {
            press_quit(QuitScene::kNoTag);
        }
        settle();
        EXPECT_EQ(director()->getRunningScene(), menuScene);
        EXPECT_EQ(director()->getSceneStackSize(), 1u);
        // The back key on the quit screen means no, so it must not end the app.
        EXPECT_FALSE(director()->isEnded());
        // The quit screen shows the banner; the menu it returns to hides it again.
        EXPECT_EQ(host.calls(), (std::vector<RecordingHost::Call>{{"showBannerAd", {"true"}},
                                                                  {"showBannerAd", {"false"}}}));
    }
}

// Compares storage before and after quitting, so that it is quitting which is shown to write the
// values out.
TEST_F(MainMenuTest, QuittingLeavesNothingUnsavedAndEndsTheApp) {
    // Values whose setters write without flushing.
    data()->set_first_time(false);
    data()->set_setted_name("Ann");
    data()->set_max_level(7);
    {
        auto before = openFlushedView();
        ASSERT_NE(before, nullptr);
        ASSERT_TRUE(before->getBool("first_time_or_not", true)) << "not flushed yet: the test can tell";
    }
    // Not zero, so that the last check can tell a new store object from this one.
    data()->set_dead_time(3);
    show_menu(true);
    harness->backKey();
    settle();
    ASSERT_NE(running<QuitScene>(), nullptr);
    // Confirms that the schedule exists at this point; otherwise finding it null after quitting
    // would prove nothing.
    ASSERT_NE(GlobalSchedule::m_pSchedule, nullptr);

    eng::LogCapture log;
    press_quit(QuitScene::kYesTag);
    EXPECT_EQ(log.count("game  snake  exit _+_+_+"), 1);
    // Gone as soon as the press returns, whereas the director ends only on the following tick.
    EXPECT_EQ(GlobalSchedule::m_pSchedule, nullptr) << "the board refresh stopped";
    harness->runTicks(1);
    EXPECT_TRUE(director()->isEnded());
    EXPECT_EQ(director()->getRunningScene(), nullptr);

    // A newly opened view holds what reached storage, independent of the store object that was
    // destroyed with the app.
    auto after = openFlushedView();
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(after->getBool("first_time_or_not", true));
    EXPECT_EQ(after->getString("setted_name", ""), "Ann");
    EXPECT_EQ(after->getInt("challenge_mode_max_level", 1), 7);
    // The store object went with the app: a new one starts unloaded.
    EXPECT_EQ(GameDataManager::getInstance()->get_dead_time(), 0);
}

}  // namespace
