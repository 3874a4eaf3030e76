// The desktop host, in process: its overlays on a running director, fed by input scripts the way
// the program feeds them, and the files it keeps in the data folder.
#include "app/DesktopHost.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "E2eSupport.h"
#include "TreeJson.h"
#include "app/BonusScreen.h"
#include "app/HostTexts.h"
#include "app/InputScript.h"
#include "app/LeaderboardPanel.h"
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
#include "engine/render/LabelBMFont.h"
#include "engine/render/TextLayout.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/MenuItem.h"
#include "shell/NativeBridge.h"

using app::BoardRow;
using app::BonusScreen;
using app::DesktopHost;
using app::LeaderboardPanel;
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

// Texts of the labels (TrueType and bitmap) under a node of the dump, in child order.
std::vector<std::string> textsUnder(const json& node) {
    std::vector<std::string> out;
    const std::string cls = node.value("class", "");
    if (cls == "Label" || cls == "LabelBMFont") out.push_back(node.value("text", ""));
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

// The seconds the bonus screen shows, from the dump.
std::string bonusSeconds() {
    json tree = app::dumpDirector();
    const json* video = findByTag(tree["scene"], DesktopHost::kVideoTag);
    if (!video) return "(no video overlay)";
    const json* screen = e2e::findByTag(*video, BonusScreen::kSecondsTag);
    return screen ? screen->value("text", "(no text)") : "(no seconds)";
}

// The first child of a class under a node of the running scene with a tag (the overlays).
template <class T>
T* partOf(int overlayTag) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    eng::Node* overlay = scene ? scene->getChildByTag(overlayTag) : nullptr;
    if (!overlay) return nullptr;
    for (const auto& c : overlay->getChildren()) {
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

// The middle of a node on the screen, in design units (what a script's tap names).
eng::Vec2 middleOf(const eng::Node* n) {
    const eng::Size& s = n->getContentSize();
    return n->convertToWorldSpace(eng::Vec2(0.5f * s.width, 0.5f * s.height));
}

std::string tapAt(uint64_t tick, eng::Vec2 p) {
    return std::to_string(tick) + " tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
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
        eng::Services::setClock(nullptr);
        eng::Services::setLocalDayFunction(nullptr);
    }

    // A plain scene holding a probe, under a host of its own (drawing the ads' stand-ins or not).
    Probe* startProbeScene(bool showAds = false) {
        host_ = std::make_unique<DesktopHost>(dir_, showAds);
        NativeBridge::setHost(host_.get());
        host_->setAppHooks([this] { ++backgrounds_; }, [this] { ++foregrounds_; });
        events_.setFilters([this] { return host_->backKey(); }, [this] { return host_->isCovering(); },
                           [this](const app::ScriptEvent& e) {
                               if (e.kind == app::ScriptEvent::Kind::Key) return host_->pressKey(e.key);
                               if (e.kind == app::ScriptEvent::Kind::Button)
                                   return host_->pressButton(e.button);
                               return false;
                           });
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
                           [this] { return startup_->blocksPresses(); },
                           [this](const app::ScriptEvent& e) { return startup_->takesPress(e); });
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

// The whole road of a video in a match: the request, the bonus screen's three seconds during which
// the match stands still and the player's input goes nowhere, then 50 coins through the reward
// entry, committed to the settings store.
TEST_F(HostTest, BonusScreenCountsDownThenPaysFiftyCoinsThroughTheRewardEntry) {
    app::Options o;
    o.mode = "time";
    startGame(o);
    runTo(10);
    auto matchClock = [] {
        const json tree = app::dumpDirector();
        const json* match = findByTag(tree["scene"], 1014);
        return match ? match->value("timeLeft", -1) : -1;
    };
    auto barPercent = [] {
        auto* screen = partOf<BonusScreen>(DesktopHost::kVideoTag);
        auto* bar = screen ? screen->getChildByTag<eng::LoadingBar>(BonusScreen::kBarTag) : nullptr;
        return bar ? bar->getPercent() : -1.f;
    };
    ASSERT_EQ(matchClock(), 300) << "a match of time mode is running";
    GameDataManager* data = GameDataManager::getInstance();
    ASSERT_EQ(data->get_coin_num(), 0);

    NativeBridge::showRewardVideo();  // what the skin screen's free-coins button does
    runTo(11);
    EXPECT_EQ(bonusSeconds(), "3");
    EXPECT_NEAR(barPercent(), 100.f / 180.f, 0.01f);
    runTo(11 + 60);
    EXPECT_EQ(bonusSeconds(), "2");
    EXPECT_NEAR(barPercent(), 100.f * 61.f / 180.f, 0.01f);
    runTo(11 + 120);
    EXPECT_EQ(bonusSeconds(), "1");
    runTo(185);
    EXPECT_EQ(data->get_coin_num(), 0) << "nothing is paid before the end";
    EXPECT_EQ(matchClock(), 300) << "the match stands still under the video (it would show 297)";

    runTo(200);
    EXPECT_EQ(bonusSeconds(), "(no video overlay)");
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

// Every way of giving the bonus screen up ends it at once through the reward entry with a negative
// result: no coins then or later, and the key or button goes no further. A bonus screen left to run
// pays, so the coins below would show a skip that paid.
TEST_F(HostTest, SkippingTheBonusScreenAnyWayPaysNothing) {
    Probe* probe = startProbeScene();
    struct Case {
        const char* how;
        std::string event;  // after the tick number; empty: the skip button's middle is tapped
        int coins;          // what the run adds
    };
    const Case cases[] = {
        {"the skip button", "", 0},
        {"Escape (the back key)", "back", 0},
        {"controller B", "button B down", 0},
        {"Enter on the skip button", "key Enter down", 0},
        {"controller A on the skip button", "button A down", 0},
        {"a tap beside the button", "tap 40 600", 50},
        {"an arrow key", "key Left down", 50},
    };
    GameDataManager* data = GameDataManager::getInstance();
    uint64_t tick = 5;
    runTo(tick);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const int coinsBefore = data->get_coin_num();
        const int pressesBefore = probe->presses, backsBefore = probe->backs, touchesBefore = probe->touches;
        NativeBridge::reset();
        NativeBridge::setHost(host_.get());
        NativeBridge::showRewardVideo();
        runTo(++tick);
        auto* screen = partOf<BonusScreen>(DesktopHost::kVideoTag);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->skipButton(), nullptr);
        const uint64_t at = tick + 30;
        script(c.event.empty() ? tapAt(at, middleOf(screen->skipButton()))
                               : std::to_string(at) + " " + c.event + "\n");
        runTo(at + 1);
        if (c.coins == 0) {
            EXPECT_EQ(host_->videoTicksLeft(), 0) << "the bonus screen has closed";
            runTo(at + 2);  // the host's answer is delivered at the start of the next tick
            EXPECT_NE(NativeBridge::getLastShowInterAdTime(), -1) << "the reward entry ran";
        } else {
            EXPECT_GT(host_->videoTicksLeft(), 0) << "the bonus screen goes on";
        }
        tick = at + DesktopHost::kVideoTicks + 10;
        runTo(tick);
        EXPECT_EQ(data->get_coin_num(), coinsBefore + c.coins);
        EXPECT_EQ(probe->presses, pressesBefore) << "no press reached the game";
        EXPECT_EQ(probe->backs, backsBefore);
        EXPECT_EQ(probe->touches, touchesBefore);
    }
}

// Full-screen overlays take every touch and key press; releases still pass so that nothing stays
// held. The banner (drawn with --show-ads) takes only the touches on its strip.
TEST_F(HostTest, OverlaysSwallowTouchesAndPressesWhileUp) {
    Probe* probe = startProbeScene(true);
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

// The interstitial and the banner are asked for, counted and logged either way; they are drawn only
// with --show-ads. Undrawn, the interstitial neither covers nor freezes the game, and the banner's
// strip is the game's to tap.
TEST_F(HostTest, AdsAreCountedAlwaysAndDrawnOnlyWithShowAds) {
    for (bool showAds : {false, true}) {
        SCOPED_TRACE(showAds ? "--show-ads" : "by default");
        Probe* probe = startProbeScene(showAds);
        backgrounds_ = 0;
        script("20 tap 568 20\n");
        runTo(10);
        const int fired = probe->fired;
        NativeBridge::showAdMobInterstitial();
        NativeBridge::showAdMobBanner(true);
        NativeBridge::showAdMobBanner(true);  // asked twice: counted twice, shown once
        runTo(21);
        const json host = host_->describe();
        EXPECT_EQ(host["showAds"], showAds);
        EXPECT_EQ(host["requests"]["interstitial"], 1);
        EXPECT_EQ(host["requests"]["bannerShow"], 2);
        EXPECT_EQ(host["bannerWanted"], true);
        EXPECT_EQ(host["overlays"], showAds ? json::array({"interstitial", "banner"}) : json::array());
        EXPECT_EQ(host_->isCovering(), showAds);
        EXPECT_EQ(host_->isBannerShown(), showAds);
        EXPECT_EQ(backgrounds_, showAds ? 1 : 0);
        EXPECT_EQ(probe->fired - fired, showAds ? 0 : 11)
            << "the game's timer stands still only under a drawn ad";
        EXPECT_EQ(probe->touches, showAds ? 0 : 1) << "the tap at the bottom edge";

        NativeBridge::showAdMobBanner(false);
        EXPECT_EQ(host_->describe()["requests"]["bannerHide"], 1);
        EXPECT_FALSE(host_->isBannerWanted());
        host_->shutdown();
        NativeBridge::setHost(nullptr);
        NativeBridge::reset();
    }
}

// While a full-screen overlay is up the game's timers stand still; nodes the game had paused itself
// stay paused afterwards. The app's background and foreground hooks run once each.
TEST_F(HostTest, FullScreenOverlaysFreezeTheGameAndLeaveItsOwnPausesAlone) {
    Probe* probe = startProbeScene(true);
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

// A drawn interstitial closes on a tap (which the game does not get) or by itself after 2 s.
TEST_F(HostTest, InterstitialClosesOnATapOrAfterTwoSeconds) {
    Probe* probe = startProbeScene(true);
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
    startProbeScene(true);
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
        host.setBoardSources([] { return std::string("Ada 李"); }, nullptr);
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
    EXPECT_EQ(again.board(1)[0].name, "Ada 李") << "the name is kept with the score";
    EXPECT_TRUE(again.board(2).empty());
}

// The rows the board shows: the player's scores under the name they were made with, and the day's
// record holder among them unmarked; best first, an equal score keeping the player ahead; ten at
// most; dates by the game's calendar. The panel draws them, a band on the player's rows only.
TEST_F(HostTest, LeaderboardRowsShowRankNameScoreAndDateWithThePlayersOwnMarked) {
    int64_t now = 0;
    eng::Services::setClock([&now] { return now; });
    eng::Services::setLocalDayFunction([](int64_t s) {
        return eng::CalendarDay{2026, 3, static_cast<int>(s)};
    });  // day = the seconds
    std::string player = "Ada";
    std::map<int, DesktopHost::Score> holders{{0, {500, 20, "Grant"}}, {1, {1000, 21, "Mei 梅"}}};
    auto submit = [&](int mode, int score, int64_t at) {
        now = at;
        host_->submitScore(mode, score);
    };

    startProbeScene();
    host_->setBoardSources([&player] { return player; },
                           [&holders](int mode) {
                               auto it = holders.find(mode);
                               return it == holders.end() ? std::nullopt
                                                          : std::optional<DesktopHost::Score>(it->second);
                           });
    submit(0, 300, 5);
    player = "Bo";
    submit(0, 700, 6);
    submit(0, 500, 7);  // level with the holder
    const std::vector<BoardRow> time = host_->rows(0);
    const std::vector<BoardRow> timeWanted{
        {1, "Bo", 700, "2026-03-06", true},
        {2, "Bo", 500, "2026-03-07", true},
        {3, "Grant", 500, "2026-03-20", false},
        {4, "Ada", 300, "2026-03-05", true},
    };
    EXPECT_EQ(time, timeWanted);

    // Ten rows at most: the holder on top pushes the player's lowest score off the board.
    for (int i = 1; i <= 10; ++i) submit(1, i * 10, i);
    const std::vector<BoardRow> infinite = host_->rows(1);
    ASSERT_EQ(infinite.size(), DesktopHost::kBoardSize);
    EXPECT_EQ(infinite.front(), (BoardRow{1, "Mei 梅", 1000, "2026-03-21", false}));
    EXPECT_EQ(infinite.back(), (BoardRow{10, "Bo", 20, "2026-03-02", true}));
    EXPECT_EQ(host_->board(1).size(), 10u) << "the holder is shown, never stored";

    EXPECT_TRUE(host_->rows(2).empty()) << "no scores and no holder";

    // The panel: one row of labels per row, the band on the player's rows alone.
    runTo(2);
    NativeBridge::showLeaderboard(0);
    auto* panel = partOf<LeaderboardPanel>(DesktopHost::kLeaderboardTag);
    ASSERT_NE(panel, nullptr);
    for (size_t i = 0; i < timeWanted.size(); ++i) {
        SCOPED_TRACE(timeWanted[i].name + " " + std::to_string(timeWanted[i].score));
        eng::Node* band = panel->getChildByTag(LeaderboardPanel::kRowTag + static_cast<int>(i));
        EXPECT_EQ(band != nullptr, timeWanted[i].own);
        if (band) {
            EXPECT_EQ(band->getName(), "own");
        }
    }
    EXPECT_EQ(panel->getChildByTag(LeaderboardPanel::kRowTag + 4), nullptr) << "no fifth row";
    const json tree = app::dumpDirector();
    const json* board = findByTag(tree["scene"], DesktopHost::kLeaderboardTag);
    ASSERT_NE(board, nullptr);
    const std::vector<std::string> texts = textsUnder(*board);
    const std::vector<std::string> heading(texts.begin(), texts.begin() + 6);
    EXPECT_EQ(heading, (std::vector<std::string>{"COIL CARNIVAL", "Time mode: best lengths", "RANK", "NAME",
                                                 "SCORE", "DATE"}));
    const std::vector<std::string> firstRows(texts.begin() + 6, texts.begin() + 14);
    EXPECT_EQ(firstRows,
              (std::vector<std::string>{"1", "700", "2026-03-06", "Bo", "2", "500", "2026-03-07", "Bo"}));
}

// A board saved before names were kept shows its scores under the player's name as it is now.
TEST_F(HostTest, LeaderboardScoresWithoutANameAreThePlayers) {
    e2e::writeFile(dir_ + DesktopHost::kBoardFile, R"({"time": [{"score": 80, "time": 1}]})");
    startProbeScene();
    ASSERT_EQ(host_->rows(0).size(), 1u);
    EXPECT_EQ(host_->rows(0)[0].name, "You") << "no name source: the player stands as You";
    EXPECT_TRUE(host_->rows(0)[0].own);
    host_->setBoardSources([] { return std::string("Kim"); }, nullptr);
    EXPECT_EQ(host_->rows(0)[0].name, "Kim");
}

// The leaderboard closes on its close button, a tap anywhere, Escape, B, Enter or A; none of them
// reaches the game.
TEST_F(HostTest, LeaderboardClosesEveryWayAndTheGameGetsNothing) {
    Probe* probe = startProbeScene();
    const char* events[] = {"", "tap 30 30", "back", "button B down", "key Enter down", "button A down"};
    uint64_t tick = 5;
    runTo(tick);
    for (const char* event : events) {
        SCOPED_TRACE(*event ? event : "the close button");
        NativeBridge::showLeaderboard(1);
        runTo(++tick);
        ASSERT_TRUE(host_->isCovering());
        auto* panel = partOf<LeaderboardPanel>(DesktopHost::kLeaderboardTag);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->closeButton(), nullptr);
        const uint64_t at = tick + 10;
        script(*event ? std::to_string(at) + " " + event + "\n" : tapAt(at, middleOf(panel->closeButton())));
        runTo(at);
        EXPECT_TRUE(host_->isCovering()) << "still up before the event";
        runTo(at + 1);
        EXPECT_FALSE(host_->isCovering());
        tick = at + 1;
    }
    EXPECT_EQ(probe->touches + probe->backs + probe->presses, 0);
}

// A board file that is not a board is kept aside, never overwritten; the board starts empty.
TEST_F(HostTest, BrokenLeaderboardFileIsMovedAsideNotLost) {
    const std::string cases[] = {
        "not json at all",
        "[1, 2, 3]",
        R"({"time": {"score": 5}})",
        R"({"time": [{"score": "high", "time": 1}]})",
        R"({"infinite": [{"score": 5}]})",
        R"({"time": [{"score": 5, "time": 1, "name": 7}]})",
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

// A score or a time that no board entry can hold (past 32 bits, negative, a date past year 9999)
// drops that entry alone, with a log line; the rest of the board stays, and the file is not moved
// aside. What is saved next holds only the good entries.
TEST_F(HostTest, LeaderboardEntriesOutOfRangeAreDroppedOneByOne) {
    struct Case {
        const char* entry;  // the middle entry of three
        const char* what;   // named in the log line
    };
    const Case cases[] = {
        {R"({"score": 18446744073709551615, "time": 3})", "score"},
        {R"({"score": 4294967297, "time": 3})", "score"},
        {R"({"score": 2147483648, "time": 3})", "score"},
        {R"({"score": -1, "time": 3})", "score"},
        {R"({"score": -9223372036854775808, "time": 3})", "score"},
        {R"({"score": 7, "time": 40000000000000000})", "time"},
        {R"({"score": 7, "time": 253402300800})", "time"},
        {R"({"score": 7, "time": -1})", "time"},
        {R"({"score": 7, "time": 18446744073709551615})", "time"},
    };
    const std::string board = dir_ + DesktopHost::kBoardFile;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string text =
            std::string(R"({"time": [{"score": 2147483647, "time": 253402300799, "name": "Top"}, )") +
            c.entry + R"(, {"score": 0, "time": 0, "name": "Low"}]})";
        e2e::writeFile(board, text);
        std::optional<DesktopHost> host;
        {
            eng::LogCapture log;
            host.emplace(dir_);
            EXPECT_EQ(log.count(std::string("entry 2 of time mode has its ") + c.what + " out of range"), 1);
            EXPECT_EQ(log.lines().size(), 1u);
        }
        const std::vector<DesktopHost::Score> kept{{INT_MAX, 253402300799, "Top"}, {0, 0, "Low"}};
        EXPECT_EQ(host->board(0), kept);
        EXPECT_FALSE(e2e::exists(board + ".corrupt-1")) << "a board with a bad entry is still a board";
        EXPECT_EQ(e2e::readFile(board), text) << "nothing is written until the board changes";
        for (const BoardRow& r : host->rows(0)) EXPECT_EQ(r.date.size(), 10u) << r.date;

        host->submitScore(0, 5);
        host.reset();
        const json saved = json::parse(e2e::readFile(board));
        ASSERT_EQ(saved["time"].size(), 3u);
        for (const json& e : saved["time"]) {
            EXPECT_GE(e["score"].get<int64_t>(), 0);
            EXPECT_LE(e["score"].get<int64_t>(), INT_MAX);
        }
        EXPECT_EQ(DesktopHost(dir_).board(0).size(), 3u);
    }
}

// A board's names are held as the name field holds a name: control and direction-changing characters
// left out, 17 characters at most, cut between clusters. The player's name is kept so when a score is
// submitted; one that is not valid UTF-8 (a damaged store) is no name, and the score stands as the
// player's. Whatever is held is what loads again.
TEST_F(HostTest, LeaderboardNamesAreHeldAsTheNameFieldHoldsThem) {
    const std::string board = dir_ + DesktopHost::kBoardFile;
    e2e::writeFile(board, R"({"time": [{"score": 9, "time": 1, "name": "\u202eAda\u0007"},
                                       {"score": 8, "time": 1, "name": "abcdefghijklmnopqrstuvwxyz"},
                                       {"score": 7, "time": 1, "name": "abcdefghijklmnope\u0301"},
                                       {"score": 6, "time": 1, "name": "\u0301Bo"},
                                       {"score": 5, "time": 1, "name": "Kim"}]})");
    std::string player = "Bad\xff name";
    {
        eng::LogCapture log;
        DesktopHost host(dir_);
        EXPECT_EQ(log.count("has a name with characters a name cannot hold"), 4);
        std::vector<std::string> names;
        for (const DesktopHost::Score& s : host.board(0)) names.push_back(s.name);
        EXPECT_EQ(names,
                  (std::vector<std::string>{"Ada", "abcdefghijklmnopq", "abcdefghijklmnop", "Bo", "Kim"}));
        host.setBoardSources([&player] { return player; }, nullptr);
        host.submitScore(1, 40);
        player = "Mei\xe2\x80\x8f\xe2\x81\xa6";
        host.submitScore(1, 30);
        EXPECT_EQ(host.board(1), (std::vector<DesktopHost::Score>{{40, host.board(1)[0].time, "You"},
                                                                  {30, host.board(1)[1].time, "Mei"}}));
    }
    eng::LogCapture log;
    DesktopHost again(dir_);
    EXPECT_EQ(log.lines().size(), 0u) << "what was saved is a good board";
    ASSERT_EQ(again.board(1).size(), 2u);
    EXPECT_EQ(again.board(1)[0].name, "You");
    EXPECT_EQ(again.board(1)[1].name, "Mei");
    EXPECT_EQ(again.board(0).size(), 5u);
}

// A negative score is never put on the board, and a clock outside the board's dates dates a score at
// the nearest end, so that what is saved always loads again.
TEST_F(HostTest, LeaderboardTakesOnlyWhatItCanLoadAgain) {
    int64_t now = 0;
    eng::Services::setClock([&now] { return now; });
    {
        DesktopHost host(dir_);
        host.submitScore(0, -3);
        EXPECT_TRUE(host.board(0).empty());
        now = -50;
        host.submitScore(0, 10);
        now = int64_t{1} << 62;
        host.submitScore(0, 20);
        now = 1700000000;
        host.submitScore(0, INT_MAX);
    }
    const std::vector<DesktopHost::Score> wanted{
        {INT_MAX, 1700000000, "You"}, {20, 253402300799, "You"}, {10, 0, "You"}};
    eng::LogCapture log;
    EXPECT_EQ(DesktopHost(dir_).board(0), wanted);
    EXPECT_EQ(log.lines().size(), 0u);
}

// A save that cannot be written (here: past the process's file-size limit, as a full disk refuses
// it) removes its half-written file, says so in one line and leaves the board on disk as it was.
TEST_F(HostTest, AFailedLeaderboardSaveLeavesTheOldBoardAndNoTemporaryFile) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string board = dir_ + DesktopHost::kBoardFile;
    const std::string old = R"({"time": [{"score": 12, "time": 1, "name": "Old"}]})";
    e2e::writeFile(board, old);
    // In a child process (forked, so that it shares the folder), as the limit and the ignored signal
    // must not reach the other tests. The limit holds for its stderr too: it reports by exit status.
    auto saveUnderALimit = [this, &board] {
        std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of ending the process
        rlimit small{};
        small.rlim_cur = small.rlim_max = 64;
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) std::_Exit(3);
        eng::LogCapture log;
        DesktopHost host(dir_);
        host.submitScore(0, 500);
        if (log.count("leaderboard could not be saved as " + board) != 1) std::_Exit(4);
        std::_Exit(e2e::exists(board + ".new") ? 5 : 0);
    };
    EXPECT_EXIT(saveUnderALimit(), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(e2e::exists(board + ".new"));
    EXPECT_EQ(e2e::readFile(board), old);
    EXPECT_EQ(DesktopHost(dir_).board(0), (std::vector<DesktopHost::Score>{{12, 1, "Old"}}));
}

// The analytics log's time is checked as it is made: a clock the calendar cannot hold is written as
// its seconds, never as a made-up date.
TEST_F(HostTest, AnalyticsTimesOutsideTheCalendarAreWrittenAsSeconds) {
    int64_t now = 0;
    eng::Services::setClock([&now] { return now; });
    DesktopHost host(dir_);
    const std::pair<int64_t, std::string> cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1767225600, "2026-01-01T00:00:00Z"},
        {int64_t{1} << 62, "@4611686018427387904"},
        {INT64_MAX, "@9223372036854775807"},
    };
    for (const auto& [t, text] : cases) {
        now = t;
        host.postMessage("normal", "x");
    }
    std::istringstream lines(e2e::readFile(dir_ + DesktopHost::kAnalyticsFile));
    size_t i = 0;
    for (std::string line; std::getline(lines, line); ++i) {
        ASSERT_LT(i, std::size(cases));
        EXPECT_EQ(json::parse(line)["time"], cases[i].second);
    }
    EXPECT_EQ(i, std::size(cases));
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

// Where a node lies on the screen: its content rectangle carried through every transform above it.
eng::Rect worldBox(const eng::Node* n) {
    const eng::Size& s = n->getContentSize();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (eng::Vec2 c :
         {eng::Vec2(0, 0), eng::Vec2(s.width, 0), eng::Vec2(0, s.height), eng::Vec2(s.width, s.height)}) {
        const eng::Vec2 w = n->convertToWorldSpace(c);
        x0 = std::min(x0, w.x), y0 = std::min(y0, w.y), x1 = std::max(x1, w.x), y1 = std::max(y1, w.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool inside(const eng::Rect& inner, const eng::Rect& outer) {
    constexpr float kSlack = 0.5f;
    return inner.getMinX() >= outer.getMinX() - kSlack && inner.getMaxX() <= outer.getMaxX() + kSlack &&
           inner.getMinY() >= outer.getMinY() - kSlack && inner.getMaxY() <= outer.getMaxY() + kSlack;
}

bool overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

std::string textOf(const eng::Node* n) {
    if (const auto* l = dynamic_cast<const eng::Label*>(n)) return l->getString();
    if (const auto* b = dynamic_cast<const eng::LabelBMFont*>(n)) return b->getString();
    return "(button)";
}

// On every screen shape and in both languages, a full leaderboard (the longest names) and the bonus
// screen keep their texts and buttons on their panel, no two of them overlapping (a name running
// into its score, a row into the hint), and the panel on the screen.
TEST_F(HostTest, OverlayTextsStayOnTheirPanelApartOnEveryScreenShape) {
    startProbeScene();
    host_->setBoardSources([] { return std::string("蛇蛇嘉年华蛇蛇嘉年华蛇蛇嘉年华蛇蛇"); },
                           [](int) {
                               return std::optional<DesktopHost::Score>({99999, 1, "WWWWWWWWWWWWWWWWW"});
                           });
    for (int i = 0; i < 10; ++i) host_->submitScore(0, 10000 + i);
    struct Shape {
        int w, h;
    };
    uint64_t tick = 2;
    runTo(tick);
    for (Shape shape : {Shape{1136, 640}, Shape{2436, 1125}, Shape{1024, 768}, Shape{2048, 1536}}) {
        for (eng::Language language : {eng::Language::English, eng::Language::Chinese}) {
            SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) +
                         (language == eng::Language::Chinese ? " Chinese" : " English"));
            eng::Services::forceLanguage(&language);
            eng::Director* d = eng::Director::getInstance();
            d->setFrameSize(static_cast<float>(shape.w), static_cast<float>(shape.h));
            const eng::Rect screen(d->getVisibleOrigin().x, d->getVisibleOrigin().y,
                                   d->getVisibleSize().width, d->getVisibleSize().height);
            NativeBridge::showRewardVideo();
            runTo(++tick);
            NativeBridge::showLeaderboard(0);
            runTo(++tick);
            std::vector<std::pair<eng::Node*, eng::MenuItem*>> panels;  // each panel, its corner button
            if (auto* bonus = partOf<BonusScreen>(DesktopHost::kVideoTag)) panels.push_back({bonus, nullptr});
            if (auto* board = partOf<LeaderboardPanel>(DesktopHost::kLeaderboardTag))
                panels.push_back({board, board->closeButton()});
            ASSERT_EQ(panels.size(), 2u);
            for (auto [root, corner] : panels) {
                const eng::Rect panel = worldBox(root->getChildByTag(1));
                EXPECT_TRUE(inside(panel, screen)) << root->getDescription();
                std::vector<const eng::Node*> parts;
                std::vector<const eng::Node*> todo{root};
                while (!todo.empty()) {
                    const eng::Node* n = todo.back();
                    todo.pop_back();
                    const bool text =
                        dynamic_cast<const eng::Label*>(n) || dynamic_cast<const eng::LabelBMFont*>(n);
                    if (text || dynamic_cast<const eng::MenuItem*>(n)) parts.push_back(n);
                    for (const auto& c : n->getChildren()) todo.push_back(c.get());
                }
                ASSERT_GT(parts.size(), 3u);
                for (size_t i = 0; i < parts.size(); ++i) {
                    const eng::Rect box = worldBox(parts[i]);
                    if (parts[i] == corner) {
                        EXPECT_TRUE(inside(box, screen)) << "the close button is on the screen";
                    } else {
                        EXPECT_TRUE(inside(box, panel)) << textOf(parts[i]) << " leaves its panel";
                    }
                    for (size_t j = i + 1; j < parts.size(); ++j) {
                        EXPECT_FALSE(overlap(box, worldBox(parts[j])))
                            << textOf(parts[i]) << " overlaps " << textOf(parts[j]);
                    }
                }
            }
            host_->shutdown();
            runTo(++tick);
        }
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
         {"Your bonus arrives in", "3", "Escape or B skips it (no reward)"},
         {"Your bonus arrives in", "2", "Escape or B skips it (no reward)"},
         {"interstitial — tap to close"},
         {"COIL CARNIVAL", "Challenge mode: best lengths", "RANK", "NAME", "SCORE", "DATE", "No scores yet",
          "tap, Escape or B to close"},
         {"banner"}},
        {eng::Language::Chinese,
         {"奖励即将到账", "3", "按 Esc 或 B 跳过（无奖励）"},
         {"奖励即将到账", "2", "按 Esc 或 B 跳过（无奖励）"},
         {"广告 — 点击关闭"},
         {"蛇蛇嘉年华", "闯关模式 · 最佳长度", "名次", "昵称", "分数", "日期", "暂无成绩",
          "点击、按 Esc 或 B 关闭"},
         {"横幅广告"}},
    };
    startProbeScene(true);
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
