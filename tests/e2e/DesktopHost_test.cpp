// The desktop host, in process: its overlays on a running director, fed by input scripts the way
// the program feeds them, and the files it keeps in the data folder.
#include "app/DesktopHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "E2eSupport.h"
#include "TreeJson.h"
#include "app/InputScript.h"
#include "app/ProgramTick.h"
#include "app/Startup.h"
#include "app/TreeDump.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/render/Label.h"
#include "engine/render/TextLayout.h"
#include "engine/store/SettingsStore.h"
#include "shell/NativeBridge.h"

using app::DesktopHost;
using json = nlohmann::ordered_json;

namespace {

using e2e::findByTag;

// Stands for the game under the overlays: counts what reaches it and how often its timer fires.
class Probe : public eng::Layer, public eng::InputDelegate {
  public:
    int touches = 0, backs = 0, presses = 0, releases = 0, fired = 0;

    bool init() override {
        if (!Layer::init()) return false;
        setKeypadEnabled(true);
        return true;
    }
    void onEnter() override {
        Layer::onEnter();
        eng::Director* d = eng::Director::getInstance();
        d->getTouchDispatcher()->addTargetedDelegate(this, -128, true);
        d->getInputDispatcher()->addInputDelegate(this);
        schedule([this](float) { ++fired; }, "count");
    }
    void onExit() override {
        eng::Director* d = eng::Director::getInstance();
        d->getTouchDispatcher()->removeDelegate(this);
        d->getInputDispatcher()->removeInputDelegate(this);
        Layer::onExit();
    }
    bool onTouchBegan(eng::Touch*) override {
        ++touches;
        return true;
    }
    void keyBackClicked() override { ++backs; }
    void onKeyPressed(eng::KeyCode) override { ++presses; }
    void onKeyReleased(eng::KeyCode) override { ++releases; }
};

// Texts of the labels under a node of the dump.
std::vector<std::string> textsUnder(const json& node) {
    std::vector<std::string> out;
    if (node.value("class", "") == "Label") out.push_back(node.value("text", ""));
    if (auto it = node.find("children"); it != node.end()) {
        for (const json& c : *it) {
            for (std::string& t : textsUnder(c)) out.push_back(std::move(t));
        }
    }
    return out;
}

// The labels under a node, in child order.
void labelsUnder(const eng::Node* node, std::vector<const eng::Label*>& out) {
    if (const auto* l = dynamic_cast<const eng::Label*>(node)) out.push_back(l);
    for (const auto& c : node->getChildren()) labelsUnder(c.get(), out);
}

// Characters of a text that the font must draw (blanks draw nothing).
size_t inkedChars(const std::string& s) {
    std::u32string chars;
    eng::text::decodeUtf8(s, chars);
    return static_cast<size_t>(
        std::count_if(chars.begin(), chars.end(), [](char32_t c) { return c != U' ' && c != U'\n'; }));
}

std::string videoCaption() {
    json tree = app::dumpDirector();
    const json* video = findByTag(tree["scene"], DesktopHost::kVideoTag);
    if (!video) return "(no video overlay)";
    std::vector<std::string> texts = textsUnder(*video);
    return texts.empty() ? "(no text)" : texts.front();
}

class HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = e2e::freshFolder();
        eng::FileUtils::setSearchPaths({QUORLA_BUILD_DIR "/assets"});
        eng::FileUtils::setWritablePath(dir_);
        eng::SettingsStore::setDataFolder(dir_);
        const eng::Language english = eng::Language::English;
        eng::Services::forceLanguage(&english);
        NativeBridge::reset();
        eng::Director::getInstance()->setFrameSize(1136, 640);
    }
    void TearDown() override {
        if (startup_) startup_->finish();
        host_.reset();
        NativeBridge::setHost(nullptr);
        NativeBridge::reset();
        app::clearDumpWriters();
        GameDataManager::destroyInstance();
        eng::Director::destroyInstance();
        eng::SettingsStore::destroyInstance();
        eng::Services::forceLanguage(nullptr);
    }

    // A plain scene holding a probe, under a host of its own.
    Probe* startProbeScene() {
        host_ = std::make_unique<DesktopHost>(dir_);
        NativeBridge::setHost(host_.get());
        host_->setAppHooks([this] { ++backgrounds_; }, [this] { ++foregrounds_; });
        events_.setFilters([this] { return host_->backKey(); }, [this] { return host_->isCovering(); });
        auto scene = eng::Scene::create();
        auto probe = eng::makeInit<Probe>();
        scene->addChild(probe.get());
        eng::Director::getInstance()->runWithScene(scene.get());
        return probe.get();
    }

    // The game's own start-up, as the program makes it.
    void startGame(app::Options o) {
        o.headless = true;
        startup_ = app::makeStartup(o);
        ASSERT_TRUE(startup_->accepts(o));
        events_.setFilters([this] { return startup_->takesBackKey(); },
                           [this] { return startup_->blocksPresses(); });
        startup_->start(o);
    }

    void script(const std::string& text) {
        app::ParsedScript s = app::parseScript(text);
        ASSERT_EQ(s.error, "") << "line " << s.errorLine;
        player_ = std::make_unique<app::ScriptPlayer>(std::move(s.events));
    }

    // Runs the program's own ticks: host callbacks, then the script's events, then the director.
    void runTo(uint64_t tick) {
        eng::Director* d = eng::Director::getInstance();
        while (d->getTickCount() < tick && !d->isEnded()) app::programTick(player_.get(), events_);
    }

    std::string dir_;
    std::unique_ptr<DesktopHost> host_;
    std::unique_ptr<app::Startup> startup_;
    app::RecordingEvents events_;
    std::unique_ptr<app::ScriptPlayer> player_;
    int backgrounds_ = 0;
    int foregrounds_ = 0;
};

}  // namespace

// The whole road of a video in a match: the request, three seconds of countdown during which the
// match stands still and the player's input goes nowhere, then 50 coins through the reward entry,
// committed to the settings store.
TEST_F(HostTest, RewardedVideoCountsDownThenPaysFiftyCoinsThroughTheRewardEntry) {
    app::Options o;
    o.mode = "time";
    startGame(o);
    runTo(10);
    auto matchClock = [] {
        const json tree = app::dumpDirector();
        const json* match = findByTag(tree["scene"], 1014);
        return match ? match->value("timeLeft", -1) : -1;
    };
    ASSERT_EQ(matchClock(), 300) << "a match of time mode is running";
    GameDataManager* data = GameDataManager::getInstance();
    ASSERT_EQ(data->get_coin_num(), 0);

    NativeBridge::showRewardVideo();  // what the skin screen's free-coins button does
    runTo(11);
    EXPECT_EQ(videoCaption(), "Video… 3");
    runTo(11 + 60);
    EXPECT_EQ(videoCaption(), "Video… 2");
    runTo(11 + 120);
    EXPECT_EQ(videoCaption(), "Video… 1");
    runTo(185);
    EXPECT_EQ(data->get_coin_num(), 0) << "nothing is paid before the end";
    EXPECT_EQ(matchClock(), 300) << "the match stands still under the video (it would show 297)";

    runTo(200);
    EXPECT_EQ(videoCaption(), "(no video overlay)");
    EXPECT_EQ(data->get_coin_num(), 50);
    EXPECT_NE(NativeBridge::getLastShowInterAdTime(), -1)
        << "the reward entry restarts the interstitial pacing";
    runTo(280);
    EXPECT_EQ(matchClock(), 299) << "the clock goes on after the video, from where it stood (else 296)";

    startup_->finish();
    startup_.reset();
    auto store = eng::SettingsStore::open(dir_);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("total_coin_num", -1), 50);
}

// Escape during the video cancels it (the reward entry gets -1: nothing paid) and reaches no layer of
// the game; the next Escape does.
TEST_F(HostTest, EscapeCancelsTheVideoAndGoesNoFurther) {
    Probe* probe = startProbeScene();
    script(
        "5 back\n"
        "50 back\n"
        "60 back\n");
    runTo(10);
    EXPECT_EQ(probe->backs, 1);
    NativeBridge::showRewardVideo();
    runTo(49);
    EXPECT_GT(host_->videoTicksLeft(), 0);
    EXPECT_EQ(NativeBridge::getLastShowInterAdTime(), -1);
    runTo(55);
    EXPECT_EQ(host_->videoTicksLeft(), 0);
    EXPECT_EQ(probe->backs, 1) << "the back key that closed the video went no further";
    EXPECT_NE(NativeBridge::getLastShowInterAdTime(), -1) << "the entry ran, with a negative result";
    EXPECT_EQ(GameDataManager::getInstance()->get_coin_num(), 0);
    runTo(400);
    EXPECT_EQ(probe->backs, 2);
    EXPECT_EQ(GameDataManager::getInstance()->get_coin_num(), 0) << "a cancelled video never pays later";
}

// Full-screen overlays take every touch and key press; releases still pass so that nothing stays
// held. The banner takes only the touches on its strip.
TEST_F(HostTest, OverlaysSwallowTouchesAndPressesWhileUp) {
    Probe* probe = startProbeScene();
    script(
        "2 key Left down\n"
        "12 tap 568 320\n"
        "13 key Left up\n"
        "14 key Right down\n"
        "15 text \"typed\"\n"
        "200 tap 568 320\n"
        "210 tap 568 20\n"
        "211 tap 568 80\n");
    runTo(10);
    NativeBridge::showRewardVideo();
    runTo(20);
    EXPECT_EQ(probe->touches, 0);
    EXPECT_EQ(probe->presses, 1) << "only the press before the video";
    EXPECT_EQ(probe->releases, 1) << "the release during the video passes";
    runTo(205);
    EXPECT_EQ(probe->touches, 1) << "after the video, touches reach the game again";

    NativeBridge::showAdMobBanner(true);
    runTo(212);
    EXPECT_EQ(probe->touches, 2)
        << "the tap on the banner (y 20) is the banner's, the one above it (y 80) the game's";
    NativeBridge::showAdMobBanner(false);
    EXPECT_FALSE(host_->isBannerShown());
}

// While a full-screen overlay is up the game's timers stand still; nodes the game had paused itself
// stay paused afterwards. The app's background and foreground hooks run once each.
TEST_F(HostTest, FullScreenOverlaysFreezeTheGameAndLeaveItsOwnPausesAlone) {
    Probe* probe = startProbeScene();
    auto paused = eng::Node::create();
    int pausedFired = 0;
    probe->addChild(paused.get());
    runTo(10);
    paused->schedule([&](float) { ++pausedFired; }, "t");
    paused->pause();
    const int before = probe->fired;
    NativeBridge::showRewardVideo();
    EXPECT_EQ(backgrounds_, 1);
    NativeBridge::showAdMobInterstitial();  // a second overlay over the first: no second background
    EXPECT_EQ(backgrounds_, 1);
    runTo(100);
    EXPECT_EQ(probe->fired, before);
    runTo(400);  // the interstitial closes after 2 s, the video after 3 s
    EXPECT_EQ(foregrounds_, 1);
    EXPECT_EQ(probe->fired, before + (400 - 10 - DesktopHost::kVideoTicks));
    EXPECT_EQ(pausedFired, 0);
}

// An interstitial closes on a tap (which the game does not get) or by itself after 2 s.
TEST_F(HostTest, InterstitialClosesOnATapOrAfterTwoSeconds) {
    Probe* probe = startProbeScene();
    script("20 tap 100 100\n");
    runTo(10);
    NativeBridge::showAdMobInterstitial();
    EXPECT_TRUE(host_->isCovering());
    runTo(21);
    EXPECT_FALSE(host_->isCovering());
    EXPECT_EQ(probe->touches, 0);

    NativeBridge::showAdMobInterstitial();
    runTo(21 + DesktopHost::kInterstitialTicks - 1);
    EXPECT_TRUE(host_->isCovering());
    runTo(21 + DesktopHost::kInterstitialTicks);
    EXPECT_FALSE(host_->isCovering());
}

// The overlays stay on top when the game changes screens.
TEST_F(HostTest, OverlaysFollowTheRunningScene) {
    startProbeScene();
    runTo(2);
    NativeBridge::showAdMobBanner(true);
    auto next = eng::Scene::create();
    eng::Director::getInstance()->replaceScene(next.get());
    runTo(4);
    ASSERT_EQ(eng::Director::getInstance()->getRunningScene(), next.get());
    eng::Node* banner = next->getChildByTag(DesktopHost::kBannerTag);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getLocalZOrder(), DesktopHost::kOverlayZ);
}

TEST_F(HostTest, LeaderboardKeepsTheBestScoresPerModeAcrossRuns) {
    {
        DesktopHost host(dir_);
        for (int s : {40, 700, 12, 700, 5, 90, 3, 1, 2, 8, 9, 650, 4}) host.submitScore(0, s);
        host.submitScore(1, 33);
        host.submitScore(7, 1000);  // no such mode: ignored
    }
    DesktopHost again(dir_);
    std::vector<int> time;
    for (const DesktopHost::Score& s : again.board(0)) time.push_back(s.score);
    EXPECT_EQ(time, (std::vector<int>{700, 700, 650, 90, 40, 12, 9, 8, 5, 4}));
    ASSERT_EQ(again.board(1).size(), 1u);
    EXPECT_EQ(again.board(1)[0].score, 33);
    EXPECT_TRUE(again.board(2).empty());

    // Asked for, it shows that board as an overlay; a tap closes it.
    startProbeScene();
    script("20 tap 10 10\n");
    runTo(10);
    NativeBridge::showLeaderboard(0);
    const json tree = app::dumpDirector();
    const json* board = findByTag(tree["scene"], DesktopHost::kLeaderboardTag);
    ASSERT_NE(board, nullptr);
    std::vector<std::string> texts = textsUnder(*board);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Leaderboard: time mode");
    EXPECT_NE(texts[2].find("700\n700\n650"), std::string::npos) << texts[2];
    runTo(21);
    EXPECT_FALSE(host_->isCovering());
}

// A board file that is not a board is kept aside, never overwritten; the board starts empty.
TEST_F(HostTest, BrokenLeaderboardFileIsMovedAsideNotLost) {
    const std::string cases[] = {
        "not json at all",
        "[1, 2, 3]",
        R"({"time": {"score": 5}})",
        R"({"time": [{"score": "high", "time": 1}]})",
        R"({"infinite": [{"score": 5}]})",
    };
    const std::string board = dir_ + DesktopHost::kBoardFile;
    int n = 0;
    for (const std::string& broken : cases) {
        ++n;
        e2e::writeFile(board, broken);
        DesktopHost host(dir_);
        EXPECT_TRUE(host.board(0).empty() && host.board(1).empty()) << broken;
        EXPECT_EQ(e2e::readFile(board + ".corrupt-" + std::to_string(n)), broken);
        EXPECT_FALSE(e2e::exists(board)) << broken;
        host.submitScore(0, 10);
        EXPECT_TRUE(e2e::exists(board)) << "the fresh board is saved beside the broken one";
        std::filesystem::remove(board);
    }
}

TEST_F(HostTest, AnalyticsAreOneJsonLinePerMessageInTheDataFolder) {
    DesktopHost host(dir_);
    host.postMessage("normal", "{page:\"mainmenu\", btn:\"time_mode\"}");
    host.postMessage("video", "{page:\"skin\", btn:\"addcoin-start\"} 金币");
    host.postMessage("normal", std::string("bad \xff byte"));
    std::istringstream lines(e2e::readFile(dir_ + DesktopHost::kAnalyticsFile));
    std::vector<json> got;
    for (std::string line; std::getline(lines, line);) got.push_back(json::parse(line));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0]["channel"], "normal");
    EXPECT_EQ(got[0]["text"], "{page:\"mainmenu\", btn:\"time_mode\"}");
    EXPECT_EQ(got[1]["channel"], "video");
    EXPECT_EQ(got[1]["text"], "{page:\"skin\", btn:\"addcoin-start\"} 金币");
    EXPECT_EQ(got[2]["text"], "bad \xEF\xBF\xBD byte")
        << "a broken byte becomes U+FFFD, the line stays valid";
    for (const json& j : got) {
        std::vector<std::string> keys;
        for (const auto& [k, v] : j.items()) keys.push_back(k);
        EXPECT_EQ(keys, (std::vector<std::string>{"time", "channel", "text"}));
        const std::string t = j["time"].get<std::string>();
        EXPECT_EQ(t.size(), 20u) << t;  // 2026-01-02T03:04:05Z
        EXPECT_EQ(t.back(), 'Z') << t;
    }
}

// Every overlay speaks the game's language, and its font draws every character of it (a glyph the
// font lacks would leave a gap in the label, not an error).
TEST_F(HostTest, OverlaysSpeakTheGamesLanguageAndTheFontDrawsEveryCharacter) {
    struct Case {
        eng::Language language;
        std::vector<std::string> video, videoLater, interstitial, board, banner;
    };
    const Case cases[] = {
        {eng::Language::English,
         {"Video… 3", "Escape skips the video (no reward)"},
         {"Video… 2", "Escape skips the video (no reward)"},
         {"interstitial — tap to close"},
         {"Leaderboard: challenge mode", "No scores yet", "tap or Escape to close"},
         {"banner"}},
        {eng::Language::Chinese,
         {"视频… 3", "按 Esc 跳过视频（无奖励）"},
         {"视频… 2", "按 Esc 跳过视频（无奖励）"},
         {"广告 — 点击关闭"},
         {"排行榜：闯关模式", "暂无成绩", "点击或按 Esc 关闭"},
         {"横幅广告"}},
    };
    startProbeScene();
    uint64_t tick = 5;
    runTo(tick);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language == eng::Language::Chinese ? "Chinese" : "English");
        eng::Services::forceLanguage(&c.language);
        NativeBridge::showRewardVideo();
        NativeBridge::showAdMobInterstitial();
        NativeBridge::showLeaderboard(2);
        NativeBridge::showAdMobBanner(true);
        runTo(++tick);
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        const json tree = app::dumpDirector();
        auto textsOf = [&](int tag) {
            const json* o = findByTag(tree["scene"], tag);
            return o ? textsUnder(*o) : std::vector<std::string>{"(no overlay)"};
        };
        EXPECT_EQ(textsOf(DesktopHost::kVideoTag), c.video);
        EXPECT_EQ(textsOf(DesktopHost::kInterstitialTag), c.interstitial);
        EXPECT_EQ(textsOf(DesktopHost::kLeaderboardTag), c.board);
        EXPECT_EQ(textsOf(DesktopHost::kBannerTag), c.banner);
        for (int tag : {DesktopHost::kVideoTag, DesktopHost::kInterstitialTag, DesktopHost::kLeaderboardTag,
                        DesktopHost::kBannerTag}) {
            eng::Node* overlay = scene->getChildByTag(tag);
            ASSERT_NE(overlay, nullptr) << tag;
            std::vector<const eng::Label*> labels;
            labelsUnder(overlay, labels);
            for (const eng::Label* l : labels) {
                EXPECT_EQ(l->getGlyphCount(), inkedChars(l->getString())) << l->getString();
            }
        }
        // The countdown keeps to the language as it ticks.
        tick += 60;
        runTo(tick);
        const json later = app::dumpDirector();
        const json* video = findByTag(later["scene"], DesktopHost::kVideoTag);
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(textsUnder(*video), c.videoLater);

        NativeBridge::showAdMobBanner(false);
        host_->shutdown();
        runTo(++tick);
    }
}
