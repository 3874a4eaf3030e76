// The pause panel in the desktop program: Escape (the desktop's back key), P and the controller's
// Start open and close it in a match played by script; leaving through its buttons, tapped where the
// dumped screen shows them, ends the match with the game-over dialog and its analytics line; and the
// window losing focus opens it, in process, through the program's own start-up.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "E2eSupport.h"
#include "Playthrough.h"
#include "TreeJson.h"
#include "app/InputScript.h"
#include "app/ProgramTick.h"
#include "app/Startup.h"
#include "app/TreeDump.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/store/SettingsStore.h"
#include "match/GameScene.h"
#include "shell/NativeBridge.h"

namespace {

using json = nlohmann::json;

constexpr int kMatchTag = 1014;
constexpr int kPauseTag = 80;
constexpr int kLeaveTag = 81;
constexpr int kGameOverTag = 40;

/// The match layer of a dump, or null.
const json* matchOf(const json& tree) {
    return e2e::findByTag(tree["scene"], kMatchTag);
}

/// The child of a dumped node with a tag (the match layer's panels and dialogs), or null.
const json* childByTag(const json& node, int tag) {
    for (const json& child : e2e::childrenOf(node))
        if (child.value("tag", -1) == tag) return &child;
    return nullptr;
}

/// Runs a time-mode match headless with the script's events for `ticks` ticks and returns the dump.
json play(const std::string& folder, const std::string& events, int ticks) {
    const std::string script = folder + "script.txt";
    const std::string dump = folder + "tree.json";
    e2e::writeFile(script, "start time\n" + events);
    const e2e::Run run = e2e::playScript(folder + "data", script, ticks, dump);
    EXPECT_EQ(run.status, 0) << run.output;
    return json::parse(e2e::readFile(dump), nullptr, false);
}

/// The centre of the first button of the dump that shows `texture`; false when there is none.
bool buttonCentre(const json& tree, const std::string& texture, e2e::Tap& at) {
    const std::vector<e2e::Placed> found = e2e::findAll(tree, e2e::buttonShowing(texture));
    if (found.empty()) return false;
    at = {0.5f * (found[0].x0 + found[0].x1), 0.5f * (found[0].y0 + found[0].y1)};
    return true;
}

std::string tapAt(int tick, const e2e::Tap& at) {
    return std::to_string(tick) + " tap " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
}

TEST(PauseRun, EscapePAndStartEachOpenThePanelAndStopTheClockUntilPressedAgain) {
    struct Case {
        const char* name;
        const char* open;   ///< the input at tick 30
        const char* close;  ///< the same input at tick 150
    };
    const Case cases[] = {
        {"Escape", "30 back\n", "150 back\n"},
        {"P", "30 key P down\n31 key P up\n", "150 key P down\n151 key P up\n"},
        {"Start", "30 button Start down\n31 button Start up\n",
         "150 button Start down\n151 button Start up\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = e2e::freshFolder();
        const json up = play(folder, c.open, 100);
        const json* match = matchOf(up);
        ASSERT_TRUE(match);
        EXPECT_EQ(match->value("paused", false), true);
        const json* panel = childByTag(*match, kPauseTag);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->value("class", ""), "PauseLayer");

        // Paused from tick 30 to 150, the clock has run 30 + 50 ticks by tick 200: one second.
        const json down = play(e2e::freshFolder(), std::string(c.open) + c.close, 200);
        match = matchOf(down);
        ASSERT_TRUE(match);
        EXPECT_EQ(match->value("paused", true), false);
        EXPECT_FALSE(childByTag(*match, kPauseTag));
        EXPECT_EQ(match->value("timeLeft", -1), 299) << "without the pause it would show 297";
    }
}

TEST(PauseRun, LeavingThroughTheButtonsEndsTheMatchWithTheGameOverDialogAndItsAnalytics) {
    std::string events = "30 back\n";
    const json paused = play(e2e::freshFolder(), events, 60);
    e2e::Tap leave;
    ASSERT_TRUE(buttonCentre(paused, "gs_pause_leave_en.png", leave));

    events += tapAt(70, leave);
    const json asked = play(e2e::freshFolder(), events, 100);
    const json* match = matchOf(asked);
    ASSERT_TRUE(match);
    ASSERT_TRUE(childByTag(*match, kLeaveTag)) << "the tap on leave asks first";
    EXPECT_EQ(match->value("paused", false), true);
    e2e::Tap yes;
    ASSERT_TRUE(buttonCentre(asked, "quit_yes.png", yes));

    events += tapAt(110, yes);
    const std::string folder = e2e::freshFolder();
    const json ended = play(folder, events, 200);
    match = matchOf(ended);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->value("paused", true), false);
    EXPECT_FALSE(childByTag(*match, kPauseTag));
    EXPECT_FALSE(childByTag(*match, kLeaveTag));
    const json* dialog = childByTag(*match, kGameOverTag);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->value("class", ""), "GameOverDialog");
    EXPECT_EQ(ended["game"].value("living", true), false);
    const std::string analytics = e2e::readFile(folder + "data/analytics.log");
    EXPECT_NE(analytics.find("gameover_TIME"), std::string::npos) << analytics;
}

// ---- in process: the program's start-up, fed as the window feeds it ----

class PauseStartup : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = e2e::freshFolder();
        eng::FileUtils::setSearchPaths({QUORLA_BUILD_DIR "/assets"});
        eng::FileUtils::setWritablePath(dir_);
        eng::SettingsStore::setDataFolder(dir_);
        eng::Services::forceLanguage(&english_);
        NativeBridge::reset();
        eng::Random::seed(1);
        eng::Director::getInstance()->setFrameSize(1136, 640);
        app::Options o;
        o.headless = true;
        o.mode = "time";
        startup_ = app::makeStartup(o);
        ASSERT_TRUE(startup_->accepts(o));
        events_.setFilters([this] { return startup_->takesBackKey(); },
                           [this] { return startup_->blocksPresses(); });
        startup_->start(o);
    }

    void TearDown() override {
        if (startup_) startup_->finish();
        startup_.reset();
        app::clearDumpWriters();
        eng::Director::destroyInstance();
        eng::SettingsStore::destroyInstance();
        eng::Services::forceLanguage(nullptr);
    }

    void runTo(uint64_t tick) {
        eng::Director* d = eng::Director::getInstance();
        while (d->getTickCount() < tick && !d->isEnded()) app::programTick(nullptr, events_);
    }

    static GameScene* match() { return GameScene::running(); }

    const eng::Language english_ = eng::Language::English;
    std::string dir_;
    std::unique_ptr<app::Startup> startup_;
    app::RecordingEvents events_;
};

TEST_F(PauseStartup, LosingFocusOpensThePanelAndComingBackLeavesItUpForEscapeToClose) {
    runTo(30);
    ASSERT_TRUE(match());
    ASSERT_FALSE(match()->is_paused());

    startup_->background();  // what the frame loop calls when the window loses focus
    EXPECT_TRUE(match()->is_paused());
    startup_->foreground();
    runTo(400);
    ASSERT_TRUE(match());
    EXPECT_TRUE(match()->is_paused()) << "the panel is still up";
    EXPECT_EQ(match()->time_left, 300);

    events_.backKey();  // Escape
    EXPECT_FALSE(match()->is_paused());
    runTo(460);
    EXPECT_EQ(match()->time_left, 299) << "the clock goes on from where it stood";
}

}  // namespace
