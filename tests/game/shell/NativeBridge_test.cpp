// The host bridge: every call reaches the host with its arguments, the interstitial pacing, the
// three entries the host calls (queued from any thread, delivered on the frame loop), and what a
// finished rewarded video pays, plus score submission, skin ownership and the rating flag.
#include "shell/NativeBridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FakeScreens.h"
#include "GameFixture.h"
#include "data/GameDataManager.h"
#include "engine/core/Log.h"
#include "shell/AppShell.h"

using Call = RecordingHost::Call;

// Checks the bridge in both directions with a recording host and a settable clock. Outgoing calls
// are compared with what the host recorded. Incoming results are queued by onAdRewardDismissed and
// take effect only when deliverPending or the frame tick drains them, so tests of that path queue
// first, drain, then look at coins, timestamps and messages. The later tests call GameDataManager
// directly for rewards, scores, skins and the rating flag, and some of them reopen the flushed
// store to see that a value was written out.
class NativeBridgeTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The lambda reads the member at each call, so a test moves time simply by assigning to
        // now.
        eng::Services::setClock([this] { return now; });
        data = GameDataManager::getInstance();
        data->LoadingData();
        host.clear();
    }
    eng::Scene* runScene() {
        auto scene = fake::scene();
        harness->runScene(scene.get());
        return scene.get();
    }
    int64_t now = 1'700'000'000;
    GameDataManager* data = nullptr;
};

TEST_F(NativeBridgeTest, EveryCallReachesItsHostMethod) {
    struct Case {
        std::function<void()> call;
        Call expected;
    };
    // Numbers and booleans arrive at the host as strings, and both interstitial entries end in the
    // same host method. The last two rows check that embedded quotes and multi-byte UTF-8, a
    // four-byte sequence included, pass through unchanged.
    const std::vector<Case> cases = {
        {[] { NativeBridge::showRewardVideo(); }, {"showRewardedVideoAd", {}}},
        {[] { NativeBridge::showAdMobBanner(true); }, {"showBannerAd", {"true"}}},
        {[] { NativeBridge::showAdMobBanner(false); }, {"showBannerAd", {"false"}}},
        {[] { NativeBridge::showAdMobMRect(false); }, {"showRectAd", {"false"}}},
        {[] { NativeBridge::showAdMobInterstitial(); }, {"showInterstitialAd", {}}},
        {[] { NativeBridge::showChartboostInterstitial(); }, {"showInterstitialAd", {}}},
        {[] { NativeBridge::rateApp(); }, {"rateApp", {}}},
        {[] { NativeBridge::submitScore(1, 4321); }, {"submitScore", {"1", "4321"}}},
        {[] { NativeBridge::showLeaderboard(2); }, {"showLeaderboard", {"2"}}},
        {[] { NativeBridge::postMessage("normal", "{page:\"mainmenu\", btn:\"time_mode\"}"); },
         {"postMessage", {"normal", "{page:\"mainmenu\", btn:\"time_mode\"}"}}},
        {[] { NativeBridge::postMessage("video", "\xe6\xb8\xb8\xe5\xae\xa2 \xf0\x9f\x90\x8d"); },
         {"postMessage", {"video", "\xe6\xb8\xb8\xe5\xae\xa2 \xf0\x9f\x90\x8d"}}},
    };
    for (const Case& c : cases) {
        // Starting each case from an empty record makes the size check prove exactly one host call
        // per bridge call.
        host.clear();
        c.call();
        ASSERT_EQ(host.calls().size(), 1u) << c.expected.method;
        EXPECT_EQ(host.calls()[0], c.expected) << c.expected.method;
    }
    eng::LogCapture log;
    NativeBridge::submitScore(0, 77);
    EXPECT_EQ(log.count("sub mt 0 score 77"), 1);
}

TEST_F(NativeBridgeTest, EmptyOperationsAndAMissingHostDoNothing) {
    // These run while the host is still attached; with it detached, an empty record would prove
    // nothing about them.
    NativeBridge::buyCoins(1);
    NativeBridge::closeBuyDialog();
    NativeBridge::logEvent_SkinGet(3);
    NativeBridge::logEvent_Buy1();
    NativeBridge::logEvent_Buy2();
    NativeBridge::logEvent_Rate(3);
    NativeBridge::logEvent_RateCancel(3);
    NativeBridge::logEvent_RateSuccess();
    NativeBridge::logEvent_RateChallengeRecord(5);
    NativeBridge::logEvent_GameModeChoose(0);
    NativeBridge::logEvent_GameContinue();
    EXPECT_TRUE(host.calls().empty());

    // The recording object still exists but is no longer attached, so these calls must return
    // without using the null host, and its record must stay empty.
    NativeBridge::setHost(nullptr);
    NativeBridge::showRewardVideo();
    NativeBridge::showAdMobBanner(true);
    NativeBridge::showAdMobInterstitial();
    NativeBridge::submitScore(0, 1);
    NativeBridge::postMessage("normal", "x");
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(NativeBridgeTest, InterstitialsWaitMoreThan49SecondsAfterARewardedVideo) {
    // Before any video: shown.
    EXPECT_EQ(NativeBridge::getLastShowInterAdTime(), -1);
    NativeBridge::showAdMobInterstitial();
    EXPECT_EQ(host.count("showInterstitialAd"), 1);
    // Showing one does not restart the pause.
    NativeBridge::showAdMobInterstitial();
    EXPECT_EQ(host.count("showInterstitialAd"), 2);

    for (int result : {0, -1}) {  // a cancelled video restarts the pause too
        SCOPED_TRACE(result);
        host.clear();
        // On the second pass the clock already stands 500 s after the first dismissal. The early
        // rows can be refused only if the cancelled video moved the timestamp as well.
        const int64_t dismissed = now;
        NativeBridge::onAdRewardDismissed(result);
        NativeBridge::deliverPending();
        EXPECT_EQ(NativeBridge::getLastShowInterAdTime(), dismissed);
        // Pairs of seconds since the dismissal and whether an interstitial is shown. The limit is
        // strict: 49 is still refused, 50 passes.
        const std::pair<int64_t, bool> checks[] = {
            {0, false}, {48, false}, {49, false}, {50, true}, {500, true}};
        for (auto [after, shown] : checks) {
            now = dismissed + after;
            host.clear();
            NativeBridge::showAdMobInterstitial();
            NativeBridge::showChartboostInterstitial();
            // Two calls are expected because both entries obey the same pause, and showing the
            // first does not hold back the second.
            EXPECT_EQ(host.count("showInterstitialAd"), shown ? 2 : 0) << after << " s after";
        }
    }
}

TEST_F(NativeBridgeTest, HostEntriesWaitForTheFrameLoop) {
    const int coins = data->get_coin_num();
    NativeBridge::onPause();
    NativeBridge::onResume();
    NativeBridge::onAdRewardDismissed(0);
    // Three entries were called but one is pending: the pause and resume pair adds nothing to the
    // count.
    EXPECT_EQ(NativeBridge::pendingCount(), 1u);
    EXPECT_EQ(data->get_coin_num(), coins);  // nothing happens outside the frame loop
    EXPECT_EQ(NativeBridge::getLastShowInterAdTime(), -1);

    // The frame tick drains the queue itself, where other tests call deliverPending directly.
    AppShell::tick();
    EXPECT_EQ(NativeBridge::pendingCount(), 0u);
    EXPECT_EQ(data->get_coin_num(), coins + 50);
    EXPECT_EQ(NativeBridge::getLastShowInterAdTime(), now);
    EXPECT_EQ(data->get_last_admob_time(), now);
}

TEST_F(NativeBridgeTest, EntriesFromOtherThreadsAreAllDeliveredOnce) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "needs threads, which the browser build runs without";
#endif
    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Results alternate by parity, so each thread reports 100 watched and 100 cancelled
            // videos whatever its index. Eight threads give 800 watched videos, hence 800 * 50 =
            // 40000 coins.
            for (int i = 0; i < kPerThread; ++i) NativeBridge::onAdRewardDismissed((t + i) % 2 == 0 ? 0 : -1);
        });
    }
    // The frame loop drains while the host is still calling.
    int delivered = 0;
    // The return value is the number of entries delivered by that call, so the sum exposes both
    // lost and repeated ones. Delivery stays on the test's own thread.
    for (int i = 0; i < 50; ++i) delivered += NativeBridge::deliverPending();
    for (auto& th : threads) th.join();
    // This last drain has to follow the joins, since threads may go on queuing after the fiftieth
    // pass above.
    delivered += NativeBridge::deliverPending();
    EXPECT_EQ(delivered, kThreads * kPerThread);
    EXPECT_EQ(data->get_coin_num(), kThreads * kPerThread / 2 * 50);
}

TEST_F(NativeBridgeTest, WatchedVideosPayFiftyCoinsAndCancelledOnesNothing) {
    struct Case {
        int result;
        int coins;
    };
    // The sign of the result decides: zero and above pay, negatives do not. Results 1 and 7 bring
    // the same 50, so the value is not an amount.
    const Case cases[] = {{0, 50}, {1, 50}, {7, 50}, {-1, 0}, {-100, 0}};
    for (const Case& c : cases) {
        const int before = data->get_coin_num();
        NativeBridge::onAdRewardDismissed(c.result);
        NativeBridge::deliverPending();
        EXPECT_EQ(data->get_coin_num() - before, c.coins) << c.result;
    }
    auto flushed = openFlushedView();
    ASSERT_NE(flushed, nullptr);
    // Three of the five cases pay, so the stored total is 3 * 50 = 150 from an empty balance.
    EXPECT_EQ(flushed->getInt("total_coin_num", 0), 150);
}

TEST_F(NativeBridgeTest, RewardTableAndItsLogLines) {
    // Indexed by reward kind. From a balance of 10, kind 0 leads to 13 and kind 7 to 65010.
    const int expected[] = {3, 50, 500, 900, 5000, 12000, 25000, 65000};
    for (int kind = 0; kind < 8; ++kind) {
        data->set_coin_num(10);
        // A new capture in each pass keeps the counts below to the lines of this kind alone.
        eng::LogCapture log;
        data->get_reward(kind);
        EXPECT_EQ(data->get_coin_num(), 10 + expected[kind]) << kind;
        EXPECT_EQ(log.count("--------->>>\xe8\xb0\xa2\xe8\xb0\xa2\xe8\xa7\x82\xe7\x9c\x8b___get_reward___" +
                            std::to_string(kind)),
                  1);
        EXPECT_EQ(log.count("ad coin 1: 10"), 1);
        EXPECT_EQ(log.count("ad coin 2: " + std::to_string(10 + expected[kind])), 1);
    }
    // Kinds outside the table pay nothing, and a balance at the top of the range stays there.
    data->set_coin_num(10);
    data->get_reward(8);
    data->get_reward(-1);
    EXPECT_EQ(data->get_coin_num(), 10);
    // The balance is 20 below the largest 32-bit int, so adding 50 must clamp instead of
    // overflowing.
    data->set_coin_num(2147483647 - 20);
    data->get_reward(1);
    EXPECT_EQ(data->get_coin_num(), 2147483647);
    EXPECT_TRUE(host.calls().empty());  // paid outside the skin screen: silently
}

TEST_F(NativeBridgeTest, AVideoWatchedWhileTheReviveDialogIsUpRevivesAndPaysNothing) {
    // Indexed by game mode; the page name in the message follows the mode set below.
    const char* pages[] = {"revive_TIME", "revive_INFINITE", "revive_CHALLENGE"};
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        host.clear();
        auto scene = fake::scene();
        auto* match = fake::add<fake::MatchLayer>(scene.get(), 1014);
        // The dialog must be a child of the match layer, with these tags, for the reward to find
        // it.
        auto* dialog = fake::add<fake::ReviveDialog>(match, 60);
        harness->runScene(scene.get());
        data->set_game_mode(mode);
        const int coins = data->get_coin_num();
        NativeBridge::onAdRewardDismissed(0);
        NativeBridge::deliverPending();
        EXPECT_EQ(dialog->revived, 1);
        EXPECT_EQ(data->get_coin_num(), coins);
        // The video still counts as watched: its time is recorded although no coins are paid.
        EXPECT_EQ(data->get_last_admob_time(), now);
        ASSERT_EQ(host.calls().size(), 1u);
        EXPECT_EQ(
            host.calls()[0],
            (Call{"postMessage",
                  {"video", std::string("{page:\"") + pages[mode] + "\", btn:\"revive-start-success\"}"}}));
    }
}

TEST_F(NativeBridgeTest, AReviveDialogOutsideAMatchLayerIsNotAsked) {
    auto scene = fake::scene();
    // Each dialog misses one condition. The first has the right tag but hangs directly from the
    // scene; the other sits under a node with the match tag that is not a match layer. Neither is
    // revived, so the reward falls back to 50 coins.
    auto* loose = fake::add<fake::ReviveDialog>(scene.get(), 60);
    auto* plain = fake::add<eng::Layer>(scene.get(), 1014);
    auto* underPlain = fake::add<fake::ReviveDialog>(plain, 60);
    harness->runScene(scene.get());
    data->get_reward(1);
    EXPECT_EQ(loose->revived + underPlain->revived, 0);
    EXPECT_EQ(data->get_coin_num(), 50);
}

TEST_F(NativeBridgeTest, OnTheSkinScreenTheCoinLabelFollowsAtOnce) {
    auto scene = fake::scene();
    auto* skins = fake::add<fake::SkinScreen>(scene.get(), 1131);
    harness->runScene(scene.get());
    eng::LogCapture log;
    data->get_reward(1);
    // The fake screen keeps each balance it was told to show, so this checks both the value and
    // that it was updated once.
    EXPECT_EQ(skins->shownCoins, std::vector<int>{50});
    EXPECT_EQ(log.count("ss update coin, 50"), 1);
    EXPECT_EQ(
        host.calls(),
        (std::vector<Call>{{"postMessage", {"video", "{page:\"skin\", btn:\"addcoin-start-success\"}"}}}));

    // With the purchase dialog open (tag 60) the event is the free-coin one.
    host.clear();
    // A plain layer is enough here: the tag alone, not the dialog's type, switches the event.
    fake::add<eng::Layer>(skins, 60);
    data->get_reward(1);
    EXPECT_EQ(skins->shownCoins, (std::vector<int>{50, 100}));
    EXPECT_EQ(
        host.calls(),
        (std::vector<Call>{{"postMessage", {"video", "{page:\"skin\", btn:\"freecoin-start-success\"}"}}}));
}

TEST_F(NativeBridgeTest, OnlyANewPersonalBestIsSubmitted) {
    data->set_game_mode(1);
    data->set_my_best_score(500);
    struct Case {
        int score;
        bool submitted;
        int bestAfter;
    };
    // Rows depend on their order, as each starts from the best left by the one before. Equalling
    // 500 submits nothing, 501 raises the best, and 0 is then compared with 501.
    const Case cases[] = {
        {499, false, 500}, {500, false, 500}, {501, true, 501}, {0, false, 501}, {9000, true, 9000}};
    for (const Case& c : cases) {
        host.clear();
        eng::LogCapture log;
        data->submitScore(c.score);
        EXPECT_EQ(log.count("\xe6\x8f\x90\xe4\xba\xa4\xe5\x88\x86\xe6\x95\xb0\xef\xbc\x8c" +
                            std::to_string(c.score)),
                  1);
        EXPECT_EQ(host.count("submitScore"), c.submitted ? 1 : 0) << c.score;
        if (c.submitted) {
            // The first argument is the game mode set at the top of the test, the second the
            // score.
            EXPECT_EQ(host.last("submitScore")->args,
                      (std::vector<std::string>{"1", std::to_string(c.score)}));
        }
        EXPECT_EQ(data->get_my_best_score(), c.bestAfter);
    }
    // Each mode has its own best.
    data->set_game_mode(0);
    host.clear();
    // A score of 10 is far below the 9000 reached in mode 1, yet it is submitted because mode 0
    // has its own lower best.
    data->submitScore(10);
    EXPECT_EQ(host.count("submitScore"), 1);
}

TEST_F(NativeBridgeTest, SkinsThreeAndBelowAreAlwaysOwnedOthersByTheirKey) {
    for (int s = -1; s <= 3; ++s) EXPECT_TRUE(GameDataManager::own_snake(s)) << s;
    for (int s = 4; s <= 70; ++s) EXPECT_FALSE(GameDataManager::own_snake(s)) << s;
    // Skin s is stored under s + 1.
    eng::SettingsStore::getInstance()->setBool("if_snake_5_owend", true);
    EXPECT_TRUE(GameDataManager::own_snake(4));
    EXPECT_FALSE(GameDataManager::own_snake(5));
    data->buy_a_kind_of_snake(12);
    EXPECT_TRUE(GameDataManager::own_snake(12));
    auto flushed = openFlushedView();
    ASSERT_NE(flushed, nullptr);
    // Buying skin 12 must write key 13 and flush it, not just change the value in memory.
    EXPECT_TRUE(flushed->getBool("if_snake_13_owend", false));
}

TEST_F(NativeBridgeTest, RatingFlagAndRatingStart) {
    EXPECT_FALSE(GameDataManager::isRateClicked());
    // Starting and finishing a rating leaves the clicked flag alone; here it turns true only after
    // writeRateClicked.
    data->rate_start();
    data->rate_over();
    EXPECT_FALSE(GameDataManager::isRateClicked());
    EXPECT_TRUE(data->is_rate_started());  // never cleared by coming back
    EXPECT_EQ(data->get_rate_start_time(), now);
    GameDataManager::writeRateClicked();
    EXPECT_TRUE(GameDataManager::isRateClicked());
    auto flushed = openFlushedView();
    ASSERT_NE(flushed, nullptr);
    EXPECT_TRUE(flushed->getBool("rateClicked", false));
}
