// App start: what AppShell sets up, the loading screen's layout and timing (load after 0.5 s, bar
// steps every 0.02 s, the way out after max(load seconds, 2.5 s) through a 0.6 s fade), and what the
// app does in the background and when it comes back.
#include "shell/AppShell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "arena/WorldLayer.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Image.h"
#include "engine/ui/LoadingBar.h"
#include "match/GameScene.h"
#include "menus/MainMenuScene.h"
#include "shell/AudioManager.h"
#include "shell/GlobalSchedule.h"
#include "shell/LoadingScene.h"
#include "shell/NativeBridge.h"
#include "shell/Warmup.h"

namespace {

constexpr int kTicksPerSecond = 60;

}  // namespace

class AppShellTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        eng::Services::setClock([this] { return clockSeconds(); });
    }
    // The clock: `now`, plus `loadSeconds` from the second reading on (the first reading is the one
    // the loading scene takes before the load).
    int64_t clockSeconds() {
        ++readings;
        return readings == 1 ? now : now + loadSeconds;
    }
    // Writes a plain image of a size into the data folder and puts the folder on the search path.
    void writeImage(const std::string& name, int w, int h) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 200);
        ASSERT_TRUE(eng::savePng(dataDir + "/" + name, w, h, rgba.data(), false));
        eng::FileUtils::setSearchPaths({dataDir, QUORLA_ASSETS_DIR});
    }
    void writeLoadingImages() {
        writeImage("ls_bg.png", 1136, 640);
        writeImage("mms_title.png", 500, 250);
        writeImage("mms_title_en_android.png", 520, 240);
        writeImage("loading.png", 300, 100);
        writeImage("loading_en.png", 360, 90);
        writeImage("ldline.png", 600, 24);
    }
    // The loading layer of the running scene, or null.
    LoadingScene* loadingLayer() const {
        eng::Scene* s = harness->director()->getRunningScene();
        if (!s) return nullptr;
        for (const auto& child : s->getChildren())
            if (auto* l = dynamic_cast<LoadingScene*>(child.get())) return l;
        return nullptr;
    }
    // Launches the app and runs the first tick, which puts the loading scene on the stage.
    void launch() {
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        harness->runTicks(1);
        ASSERT_NE(loadingLayer(), nullptr);
    }
    bool loaded() const { return GlobalSchedule::m_pSchedule != nullptr; }
    float barPercent() const {
        auto* bar =
            loadingLayer() ? loadingLayer()->getChildByTag<eng::LoadingBar>(LoadingScene::kBarTag) : nullptr;
        return bar ? bar->getPercent() : -1.f;
    }
    // Ticks until pred holds (at most maxTicks); the count run, or -1.
    template <class Pred>
    int ticksUntil(Pred pred, int maxTicks = 20 * kTicksPerSecond) {
        for (int i = 0; i <= maxTicks; ++i) {
            if (pred()) return i;
            harness->runTicks(1);
        }
        return -1;
    }

    AppShell app;
    int64_t now = 1'700'000'000;
    int64_t loadSeconds = 0;
    int readings = 0;
};

TEST_F(AppShellTest, LaunchSetsUpTheDirectorAndRunsTheLoadingScene) {
    eng::LogCapture log;
    launch();
    eng::Director* d = harness->director();
    EXPECT_EQ(d->getWinSize(), eng::Size(1136, 640));
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(log.count("-----------------__>>test"), 1);
    EXPECT_EQ(log.count("-----------------__>>test", eng::LogLevel::Debug), 1)
        << "a trace line, hidden by default";
    // Entering the stage hides the banner.
    EXPECT_EQ(host.calls(), (std::vector<RecordingHost::Call>{{"showBannerAd", {"false"}}}));
}

TEST_F(AppShellTest, LaunchOnALongScreenKeepsTheDesignSpaceAndCrops) {
    restartHarness(2436, 1125);
    launch();
    const eng::Size v = harness->director()->getVisibleSize();
    EXPECT_FLOAT_EQ(v.width, 1136.f);
    EXPECT_LT(v.height, 640.f);
}

TEST_F(AppShellTest, LoadRunsHalfASecondAfterEntering) {
    launch();
    EXPECT_FALSE(loaded());
    // The scene entered at the start of tick 1: the load runs in tick 30, 0.5 s later.
    ASSERT_GE(ticksUntil([&] { return loaded(); }), 0);
    EXPECT_EQ(harness->director()->getTickCount(), 30u);
    // The load read the store, started the board refresh and preloaded the audio.
    EXPECT_EQ(GameDataManager::getInstance()->get_setted_name(), "You");
    int preloads = 0;
    for (const auto& e : audio().events()) preloads += e.call.rfind("preload", 0) == 0 ? 1 : 0;
    EXPECT_EQ(preloads, 5);
}

TEST_F(AppShellTest, BarFillsIn125StepsOfWholePercentsInAboutTwoAndAHalfSeconds) {
    writeLoadingImages();
    loadSeconds = 4;  // the screen stays past the bar's own end
    launch();
    ASSERT_GE(ticksUntil([&] { return loaded(); }), 0);
    std::vector<float> shown;
    int ticks = 0;
    while (barPercent() < 100.f && ticks < 10 * kTicksPerSecond) {
        harness->runTicks(1);
        ++ticks;
        if (shown.empty() || shown.back() != barPercent()) shown.push_back(barPercent());
    }
    // Whole percents, rising, one step of 0.8 at a time (floor of k x 0.8), then 100.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 100.f);
    for (size_t i = 0; i + 1 < shown.size(); ++i) {
        EXPECT_EQ(shown[i], std::floor(shown[i])) << i;
        EXPECT_LT(shown[i], shown[i + 1]) << i;
        EXPECT_LE(shown[i + 1] - shown[i], 1.f) << i;
    }
    // 125 steps of 0.02 s (50 a second) = 2.5 s, then the step that shows 100.
    EXPECT_NEAR(ticks, 150, 3);
    EXPECT_EQ(shown.size(), 101u);  // 0 to 100, each whole percent once
    EXPECT_NEAR(loadingLayer()->progress_percent, 100.f, 0.01f);
}

TEST_F(AppShellTest, FirstScreenFollowsAfterAtLeastTwoAndAHalfSeconds) {
    struct Case {
        int64_t loadSeconds;
        int ticksToLeave;  // from the load to the start of the fade
    };
    // max(e, 2.5) s after the load the screen asks for the fade; the director starts it at the
    // beginning of the next tick.
    const Case cases[] = {{0, 151}, {1, 151}, {2, 151}, {3, 181}, {5, 301}};
    for (const Case& c : cases) {
        SCOPED_TRACE("load of " + std::to_string(c.loadSeconds) + " s");
        restartHarness(1136, 640);
        readings = 0;
        loadSeconds = c.loadSeconds;
        launch();
        ASSERT_GE(ticksUntil([&] { return loaded(); }), 0);
        const int leave = ticksUntil([&] { return harness->director()->isTransitioning(); });
        EXPECT_EQ(leave, c.ticksToLeave);
        // The bar is full once the fade starts, whatever the load took.
        auto* fade = dynamic_cast<eng::TransitionScene*>(harness->director()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDurationSeconds(), 0.6f);
        // 0.6 s later the first screen runs: the main menu.
        const int fadeTicks = ticksUntil([&] { return !harness->director()->isTransitioning(); });
        EXPECT_NEAR(fadeTicks, 36, 1);
        eng::Scene* first = harness->director()->getRunningScene();
        ASSERT_NE(first, nullptr);
        ASSERT_FALSE(first->getChildren().empty());
        auto* menu = dynamic_cast<MainMenuScene*>(first->getChildren().front().get());
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->skip_interstitial) << "no interstitial straight after loading";
    }
}

TEST_F(AppShellTest, TheBarIsFullWhenTheScreenLeavesEvenAfterASlowLoad) {
    writeLoadingImages();
    loadSeconds = 4;
    launch();
    ASSERT_GE(ticksUntil([&] { return loaded(); }), 0);
    LoadingScene* layer = loadingLayer();
    eng::RefPtr<LoadingScene> keep(layer);
    // Full after about 2.5 s, then it waits until 4 s.
    EXPECT_NEAR(ticksUntil([&] { return barPercent() == 100.f; }), 150, 2);
    EXPECT_FALSE(harness->director()->isTransitioning());
    ticksUntil([&] { return harness->director()->isTransitioning(); });
    auto* bar = layer->getChildByTag<eng::LoadingBar>(LoadingScene::kBarTag);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 100.f);
    EXPECT_FALSE(layer->isScheduled("loading_action"));
}

TEST_F(AppShellTest, LoadingLayoutFollowsTheVisibleArea) {
    writeLoadingImages();
    for (eng::Language lang : {eng::Language::Chinese, eng::Language::English}) {
        const bool zh = lang == eng::Language::Chinese;
        SCOPED_TRACE(zh ? "Chinese" : "English");
        eng::Services::forceLanguage(&lang);
        restartHarness(1920, 1080);  // visible 1136 x 639 from origin (0, 0.5)
        eng::LogCapture log;
        auto layer = LoadingScene::create();
        ASSERT_NE(layer, nullptr);
        const eng::Size v = harness->director()->getVisibleSize();
        const eng::Vec2 o = harness->director()->getVisibleOrigin();
        struct Expect {
            int tag, z;
            float x, y, height;  // centre and drawn height in design units
        };
        eng::Node* text = layer->getChildByTag(3);
        ASSERT_NE(text, nullptr);
        const float textH = text->getBoundingBox().size.height;
        const Expect expected[] = {
            {1, 0, o.x + 0.5f * v.width, o.y + 0.5f * v.height, 640.f},
            {2, 1, o.x + 0.5f * v.width, o.y + 0.62473933f * v.height, 0.36875f * v.height},
            {3, 2, o.x + 0.5f * v.width, o.y + 0.27716667f * v.height,
             (zh ? 0.14136017f : 0.14685659f) * v.height},
            {4, 3, o.x + 0.5f * v.width, o.y + 0.27716667f * v.height + (zh ? 0.31f : 0.315f) * textH,
             0.043645446f * v.height},
        };
        for (const Expect& e : expected) {
            SCOPED_TRACE("tag " + std::to_string(e.tag));
            eng::Node* n = layer->getChildByTag(e.tag);
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->getLocalZOrder(), e.z);
            const eng::Rect box = n->getBoundingBox();
            EXPECT_NEAR(box.origin.x + box.size.width / 2, e.x, 0.01f);
            EXPECT_NEAR(box.origin.y + box.size.height / 2, e.y, 0.01f);
            EXPECT_NEAR(box.size.height, e.height, 0.01f);
        }
        // The text images follow the device language.
        EXPECT_NEAR(text->getContentSize().width, zh ? 300.f : 360.f, 0.01f);
        EXPECT_NEAR(layer->getChildByTag(2)->getContentSize().width, zh ? 500.f : 520.f, 0.01f);
        EXPECT_EQ(log.count("lds size "), 1);
        EXPECT_EQ(log.count("lds size ", eng::LogLevel::Debug), 1);
    }
}

TEST_F(AppShellTest, MissingImagesAreLoggedAndLoadingGoesOn) {
    eng::FileUtils::setSearchPaths({dataDir});  // nothing there
    eng::LogCapture log;
    launch();
    EXPECT_GE(log.count("is missing; it is left out"), 3);
    ASSERT_GE(ticksUntil([&] { return loaded(); }), 0);
    EXPECT_GE(ticksUntil([&] { return harness->director()->isTransitioning(); }), 0);
}

TEST_F(AppShellTest, BackgroundPausesTheMusicAndForegroundResumesItOnlyForALivingPlayer) {
    launch();
    ticksUntil([&] { return loaded(); });
    GameDataManager* data = GameDataManager::getInstance();
    AudioManager* music = AudioManager::getInstance();
    struct Case {
        bool living, musicOn, plays;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.living) + std::to_string(c.musicOn));
        data->set_isMusicOn(true);
        music->playGameBgMusic();
        app.applicationDidEnterBackground();
        EXPECT_FALSE(music->isPlayingBgMusic());
        data->set_is_living(c.living);
        data->set_isMusicOn(c.musicOn);
        app.applicationWillEnterForeground();
        EXPECT_EQ(music->isPlayingBgMusic(), c.plays);
    }
    // Coming back from the rating page keeps the rating started (nothing is granted).
    data->rate_start();
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_TRUE(data->is_rate_started());
}

TEST_F(AppShellTest, HostCallbacksAreDeliveredByTheTicksAfterLaunch) {
    launch();
    ticksUntil([&] { return loaded(); });
    const int coins = GameDataManager::getInstance()->get_coin_num();
    NativeBridge::onAdRewardDismissed(0);
    AppShell::tick();
    EXPECT_EQ(GameDataManager::getInstance()->get_coin_num(), coins + 50);
}

// The program's one tick, as every platform runs it: the host's queued callbacks first, then the
// input of the tick (which sees their effect and the ticks run so far), then one director tick.
TEST_F(AppShellTest, OneTickDeliversHostCallbacksThenTheInputThenRunsTheDirector) {
    launch();
    ticksUntil([&] { return loaded(); });
    GameDataManager* data = GameDataManager::getInstance();
    const int coins = data->get_coin_num();
    const uint64_t before = harness->director()->getTickCount();
    NativeBridge::onAdRewardDismissed(0);
    int inputs = 0;
    AppShell::tick([&](uint64_t ticksRun) {
        ++inputs;
        EXPECT_EQ(ticksRun, before);
        EXPECT_EQ(data->get_coin_num(), coins + 50) << "the reward came before the input";
        EXPECT_EQ(harness->director()->getTickCount(), before) << "the director ticks after the input";
    });
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(harness->director()->getTickCount(), before + 1);
    EXPECT_EQ(NativeBridge::pendingCount(), 0u);
}

// A new player's name is made up and committed by the start-up load, so that the tick that starts
// the first match commits nothing (a commit waits for the disk): launched straight into a match on
// a fresh store, the name is on disk before the first tick, and that tick writes no commit.
TEST_F(AppShellTest, TheStartUpLoadCommitsANewPlayersNameSoTheMatchStartCommitsNothing) {
    for (eng::Language language : {eng::Language::English, eng::Language::Chinese}) {
        SCOPED_TRACE(static_cast<int>(language));
        restartHarness(1136, 640);
        eng::Services::forceLanguage(&language);
        eng::SettingsStore::getInstance()->setBool("name_setted", false);
        eng::SettingsStore::getInstance()->flush();
        AppShell shell;
        AppShell::Launch how;
        how.mode = INFINITE_MODE;
        ASSERT_TRUE(shell.launch(how));
        const std::unique_ptr<eng::SettingsStore> flushed = openFlushedView();
        EXPECT_TRUE(flushed->getBool("name_setted", false));
        EXPECT_EQ(flushed->getString("setted_name", ""), GameDataManager::getInstance()->get_setted_name());

        int commits = 0;
        eng::SettingsStore::setCommitListener([&commits] { ++commits; });
        AppShell::tick();
        eng::SettingsStore::setCommitListener(nullptr);
        EXPECT_EQ(commits, 0);
        ASSERT_NE(GameScene::running(), nullptr);
    }
}

// The loading screen runs the screens' warm-up over its ticks, a little in each, and has all of it
// done when the main menu comes: the atlases then hold what a warm-up done at once puts in them.
TEST_F(AppShellTest, TheLoadingScreenSpreadsTheWarmUpAndFinishesItBeforeTheMenu) {
    for (eng::Language language : {eng::Language::English, eng::Language::Chinese}) {
        SCOPED_TRACE(static_cast<int>(language));
        restartHarness(1136, 640);
        eng::Services::forceLanguage(&language);
        eng::FontAtlas::purgeCache();
        readings = 0;
        launch();
        ASSERT_GE(ticksUntil([&] { return loaded(); }), 0);
        EXPECT_TRUE(warmup::queued()) << "the load tick only queues the warm-up";
        ASSERT_GE(ticksUntil([&] { return running<MainMenuScene>() != nullptr; }), 0);
        EXPECT_FALSE(warmup::queued());
        const float nameSize = WorldLayer::name_font_size(harness->director()->getVisibleSize().height);
        const size_t spread = eng::FontAtlas::get(WorldLayer::kNameFont, nameSize)->getGlyphCount();

        eng::FontAtlas::purgeCache();
        warmup::warm_up_screens();
        const size_t atOnce = eng::FontAtlas::get(WorldLayer::kNameFont, nameSize)->getGlyphCount();
        EXPECT_GT(atOnce, 40u);  // the rivals' names are in it
        EXPECT_EQ(spread, atOnce);
        eng::FontAtlas::purgeCache();
    }
}
