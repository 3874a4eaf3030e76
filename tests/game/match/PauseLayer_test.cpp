// Pausing a match: what opens and closes the pause panel (P, the controller's Start, the window
// losing focus; not the phone's back key), that nothing in the match moves while it is up, that a
// resumed match goes on exactly as if it had never stopped, and that leaving ends the match with
// everything a death leaves behind.
#include "match/PauseLayer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "MatchFixture.h"
#include "NodeProbes.h"
#include "ScriptedMatch.h"
#include "dialogs/GameOverDialog.h"
#include "dialogs/ReviveDialog.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/render/LabelBMFont.h"
#include "engine/ui/Menu.h"
#include "match/ChallengeGameScene.h"
#include "match/LeaveDialog.h"
#include "shell/AppShell.h"

namespace {

/// Ticks a match runs before the tests pause it: the rivals are out and moving by then.
constexpr int kWarmUpTicks = 150;
/// Ticks of the pop-in, after which the panel's buttons are where a finger finds them.
constexpr int kPopInTicks = 15;

const char* mode_name(int mode) {
    return mode == TIME_MODE ? "time" : mode == INFINITE_MODE ? "infinite" : "challenge";
}

std::string mode_label(const ::testing::TestParamInfo<int>& param) {
    return mode_name(param.param);
}

/// Every key and value of a settings store file, as text.
std::map<std::string, std::string> store_rows(const std::string& folder) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    const std::string path = (std::filesystem::path(folder) / "settings.db").string();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, CAST(value AS TEXT) FROM settings", -1, &st, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            rows[key ? key : ""] = value ? value : "(null)";
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

class PauseTest : public MatchFixture {
  protected:
    void SetUp() override {
        MatchFixture::SetUp();
        // Records and the interstitial pacing carry times: every run of a test sees the same one.
        eng::Services::setClock([] { return int64_t{1'700'000'000}; });
    }

    /// Starts a real match of `mode` (level 1 in challenge mode) and runs it for `ticks` ticks, at
    /// the end of which the player's snake must be alive unless `may_die`.
    void start(int mode, int ticks = kWarmUpTicks, bool may_die = false) {
        if (mode == CHALLENGE_MODE) {
            GameDataManager::getInstance()->set_game_mode(CHALLENGE_MODE);
            scene = ChallengeGameScene::scene(1);
            ASSERT_TRUE(scene);
            harness->runScene(scene.get());
            match = scene->getChildByTag<GameScene>(GameScene::kSceneTag);
            ASSERT_TRUE(match);
            controls = match->getChildByTag<ControllerLayer>(GameScene::kControlsTag);
            arena = match->getChildByTag<WorldLayer>(GameScene::kArenaTag);
        } else {
            start_match(mode);
        }
        ASSERT_TRUE(match && arena && controls);
        harness->runTicks(ticks);
        if (!may_die) {
            ASSERT_TRUE(player()) << "the player's snake lives after the warm-up";
        }
    }

    /// A second run in the same test: a fresh director and a fresh data folder, the same seed.
    void fresh_run() {
        drop_match();
        restartHarness(1136, 640);
        const std::string folder = dataDir + "/run-" + std::to_string(++runs_);
        std::filesystem::create_directories(folder);
        eng::SettingsStore::destroyInstance();
        eng::SettingsStore::setDataFolder(folder);
        eng::FileUtils::setWritablePath(folder);
        folder_ = folder;
        eng::Random::seed(1);
        host.clear();
        GameDataManager::getInstance()->LoadingData();
    }

    [[nodiscard]] std::string folder() const { return folder_.empty() ? dataDir : folder_; }

    [[nodiscard]] PauseLayer* panel() const { return match->getChildByTag<PauseLayer>(GameScene::kPauseTag); }
    [[nodiscard]] LeaveDialog* confirmation() const {
        return match->getChildByTag<LeaveDialog>(GameScene::kLeaveTag);
    }

    /// A button of the pause panel or of the confirmation, by its tag in the menu.
    template <class Dialog>
    [[nodiscard]] eng::Node* button(Dialog* dialog, int tag) const {
        if (!dialog || !dialog->getBackground()) return nullptr;
        eng::Node* menu = dialog->getBackground()->getChildByTag(Dialog::kMenuTag);
        return menu ? menu->getChildByTag(tag) : nullptr;
    }

    /// Waits for the pop-in, then taps the middle of a button, as a finger would.
    void press(eng::Node* item) {
        ASSERT_TRUE(item);
        harness->runTicks(kPopInTicks);
        harness->tap(centreOf(item));
        harness->runTicks(1);
    }

    [[nodiscard]] uint64_t state() const { return scripted::hash_of(*arena, match); }

    [[nodiscard]] std::string clock_text() const {
        auto* label = match->getChildByTag<eng::LabelBMFont>(GameScene::kCountdownTag);
        return label ? label->getString() : std::string("(no clock)");
    }

    static eng::InputDispatcher* input() { return eng::Director::getInstance()->getInputDispatcher(); }

  private:
    int runs_ = 0;
    std::string folder_;
};

// ---- what opens and closes the panel ----

TEST_F(PauseTest, PAndStartEachOpenThePanelAndTheSameInputClosesItAgain) {
    struct Input {
        const char* name;
        void (*press)();
        void (*release)();
    };
    const Input inputs[] = {
        {"P", [] { input()->keyPressed(eng::KeyCode::P); }, [] { input()->keyReleased(eng::KeyCode::P); }},
        {"Start", [] { input()->gamepadButton(eng::GamepadButton::Start, true); },
         [] { input()->gamepadButton(eng::GamepadButton::Start, false); }},
    };
    start(TIME_MODE);
    for (const Input& in : inputs) {
        SCOPED_TRACE(in.name);
        in.press();
        in.release();
        EXPECT_TRUE(match->is_paused());
        ASSERT_TRUE(panel());
        EXPECT_EQ(panel()->getLocalZOrder(), GameScene::kPauseTag);
        harness->runTicks(30);
        in.press();
        EXPECT_FALSE(match->is_paused());
        EXPECT_FALSE(panel());
        in.release();
        EXPECT_FALSE(match->is_paused()) << "a release does nothing";
    }
}

TEST_F(PauseTest, ThePhonesBackKeyInAMatchStillDoesNothing) {
    start(TIME_MODE);
    const int before = match->time_left;
    harness->backKey();  // the device back key, as the phone's glue delivers it
    EXPECT_FALSE(match->is_paused());
    EXPECT_FALSE(panel());
    harness->runTicks(120);
    EXPECT_LT(match->time_left, before) << "the match goes on";
}

TEST_F(PauseTest, LosingFocusOpensThePanelWhichStaysUpWithTheMusicPausedWhenFocusComesBack) {
    start(TIME_MODE);
    ASSERT_TRUE(audio().isMusicPlaying());
    AppShell shell;
    shell.applicationLostFocus();
    EXPECT_TRUE(match->is_paused());
    EXPECT_TRUE(panel());
    EXPECT_FALSE(audio().isMusicPlaying());

    shell.applicationWillEnterForeground();
    harness->runTicks(60);
    EXPECT_TRUE(match->is_paused()) << "coming back leaves the panel up";
    EXPECT_TRUE(panel());
    EXPECT_FALSE(audio().isMusicPlaying()) << "the music waits for the match to resume";

    press(button(panel(), PauseLayer::kResumeTag));
    EXPECT_FALSE(match->is_paused());
    EXPECT_TRUE(audio().isMusicPlaying());
}

TEST_F(PauseTest, GoingToTheBackgroundUnderAHostOverlayOpensNoPanel) {
    // The host's overlays (a video) send the game to the background without the window losing focus.
    start(TIME_MODE);
    AppShell shell;
    shell.applicationDidEnterBackground();
    EXPECT_FALSE(match->is_paused());
    shell.applicationWillEnterForeground();
    EXPECT_TRUE(audio().isMusicPlaying());
}

TEST_F(PauseTest, NothingPausesAMatchWhoseEndOfLifeIsUnderWayOrThatSomeoneElseStopped) {
    start(TIME_MODE);
    match->pause();  // as the desktop host's overlays stop the scene
    EXPECT_FALSE(match->pause_key());
    EXPECT_FALSE(panel());
    match->resume();

    player()->length = 200;  // long enough for the revive offer
    arena->s_dead(Snake::kPlayerTag);
    ASSERT_TRUE(match->getChildByTag(GameScene::kReviveTag));
    EXPECT_FALSE(match->pause_key()) << "the revive offer is up";
    input()->keyPressed(eng::KeyCode::P);
    EXPECT_FALSE(panel());

    auto* offer = match->getChildByTag<ReviveDialog>(GameScene::kReviveTag);
    offer->close();
    ASSERT_TRUE(match->getChildByTag(GameScene::kGameOverTag));
    EXPECT_FALSE(match->pause_key()) << "the game-over dialog is up";
    EXPECT_FALSE(panel());
}

// ---- standing still ----

class PauseModes : public PauseTest, public ::testing::WithParamInterface<int> {};

TEST_P(PauseModes, NothingInTheMatchMovesWhileThePanelIsUp) {
    const int mode = GetParam();
    start(mode);
    // A finger steering from before the pause, and a held boost key.
    const eng::Vec2 pad = world(controls->pad_center);
    harness->touchBegan(1, pad + eng::Vec2(40.f, 10.f));
    input()->keyPressed(eng::KeyCode::Space);
    harness->runTicks(5);

    ASSERT_TRUE(match->pause_match());
    const uint64_t held = state();
    const int time_left = match->time_left;
    const std::string clock = clock_text();
    const eng::Vec2 ball_at = ball();
    const eng::Vec2 layer_at = arena->getPosition();

    // Ten seconds of a finger wandering over the panel, keys and buttons pressed (the panel's).
    for (int t = 0; t < 600; ++t) {
        if (t % 10 == 0) harness->touchMoved(1, pad + eng::Vec2(-40.f, static_cast<float>(t % 80) - 40.f));
        if (t == 100) input()->keyPressed(eng::KeyCode::Left);
        if (t == 200) input()->gamepadButton(eng::GamepadButton::A, true);
        if (t == 300) input()->gamepadAxis(eng::GamepadAxis::LeftX, 1.f);
        harness->runTicks(1);
    }
    EXPECT_EQ(state(), held) << "the snakes, the food and the draws of the " << mode_name(mode) << " match";
    EXPECT_EQ(match->time_left, time_left);
    EXPECT_EQ(clock_text(), clock);
    EXPECT_EQ(ball(), ball_at) << "the joystick follows no finger";
    EXPECT_EQ(arena->getPosition(), layer_at);
    EXPECT_TRUE(match->is_paused());
}

TEST_P(PauseModes, AResumedMatchGoesOnAsIfItHadNeverStopped) {
    const int mode = GetParam();
    constexpr int kAfter = 240;  // ticks played after the resume, through at least three clock ticks

    start(mode);
    ASSERT_TRUE(match->pause_match());
    harness->runTicks(300);
    press(button(panel(), PauseLayer::kResumeTag));
    EXPECT_FALSE(match->is_paused());
    EXPECT_FALSE(panel());
    // The tap itself and the pop-in ran kPopInTicks + 1 ticks paused; the match then runs its own.
    harness->runTicks(kAfter - 1);
    const uint64_t resumed = state();
    const int resumed_clock = match->time_left;

    fresh_run();
    start(mode, kWarmUpTicks + kAfter, true);
    EXPECT_EQ(state(), resumed) << "the " << mode_name(mode) << " match played straight through";
    EXPECT_EQ(match->time_left, resumed_clock);
    if (mode != INFINITE_MODE) {
        EXPECT_LT(resumed_clock, 300);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, PauseModes, ::testing::Values(TIME_MODE, INFINITE_MODE, CHALLENGE_MODE),
                         mode_label);

TEST_F(PauseTest, APressMadeOnThePanelIsNotHeldForTheMatchOnceItResumes) {
    // The controller's A presses the panel's buttons; a boost that began there would surprise.
    start(TIME_MODE);
    ASSERT_TRUE(match->pause_match());
    input()->gamepadButton(eng::GamepadButton::A, true);
    input()->keyPressed(eng::KeyCode::Space);
    input()->keyPressed(eng::KeyCode::P);
    harness->runTicks(5);
    EXPECT_FALSE(match->is_paused());
    ASSERT_TRUE(player());
    EXPECT_FALSE(player()->speeding);

    // Held from before the pause, the boost goes on after it.
    input()->keyReleased(eng::KeyCode::Space);
    input()->keyPressed(eng::KeyCode::Space);
    harness->runTicks(2);
    ASSERT_TRUE(player()->speeding);
    ASSERT_TRUE(match->pause_match());
    harness->runTicks(30);
    ASSERT_TRUE(match->pause_key());
    harness->runTicks(2);
    EXPECT_TRUE(player()->speeding);
}

// ---- the panel's buttons ----

TEST_F(PauseTest, LeaveAsksFirstAndNoGoesBackToThePanelStillPaused) {
    start(TIME_MODE);
    ASSERT_TRUE(match->pause_match());
    const uint64_t held = state();
    press(button(panel(), PauseLayer::kLeaveTag));
    ASSERT_TRUE(confirmation());
    EXPECT_FALSE(panel()->isVisible()) << "one panel at a time";
    EXPECT_TRUE(match->is_paused());

    press(button(confirmation(), LeaveDialog::kNoTag));
    EXPECT_FALSE(confirmation());
    ASSERT_TRUE(panel());
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_TRUE(match->is_paused());
    EXPECT_TRUE(player());
    EXPECT_EQ(state(), held);

    // With the question up, P resumes the match as it does from the panel.
    press(button(panel(), PauseLayer::kLeaveTag));
    ASSERT_TRUE(confirmation());
    input()->keyPressed(eng::KeyCode::P);
    EXPECT_FALSE(match->is_paused());
    EXPECT_FALSE(confirmation());
    EXPECT_FALSE(panel());
    EXPECT_TRUE(player());
}

TEST_F(PauseTest, ThePanelsAreInsideTheScreenInBothLanguagesAtBothShapes) {
    const eng::Language languages[] = {eng::Language::English, eng::Language::Chinese};
    for (auto frame : {eng::Size(1136, 640), eng::Size(2436, 1125)}) {
        for (const eng::Language& language : languages) {
            SCOPED_TRACE(std::to_string(static_cast<int>(frame.width)) +
                         (language == eng::Language::Chinese ? " zh" : " en"));
            drop_match();
            restartHarness(frame.width, frame.height);
            eng::Services::forceLanguage(&language);
            GameDataManager::getInstance()->LoadingData();
            start(TIME_MODE, 1);
            const eng::Vec2 o = harness->director()->getVisibleOrigin();
            const eng::Size vs = harness->director()->getVisibleSize();
            const eng::Rect screen(o.x, o.y, vs.width, vs.height);
            ASSERT_TRUE(match->pause_match());
            harness->runTicks(kPopInTicks);
            const std::string suffix = language == eng::Language::Chinese ? ".png" : "_en.png";
            EXPECT_EQ(imageOf(button(panel(), PauseLayer::kResumeTag)), "gs_pause_resume" + suffix);

            const eng::Rect box = worldBox(panel()->getBackground());
            EXPECT_TRUE(inside(box, screen));
            eng::Node* title = panel()->getBackground()->getChildByTag(PauseLayer::kTitleTag);
            ASSERT_TRUE(title);
            EXPECT_TRUE(inside(worldBox(title), screen));
            const eng::Rect resume = worldBox(button(panel(), PauseLayer::kResumeTag));
            const eng::Rect leave = worldBox(button(panel(), PauseLayer::kLeaveTag));
            EXPECT_TRUE(inside(resume, box));
            EXPECT_TRUE(inside(leave, box));
            EXPECT_FALSE(resume.intersectsRect(leave));
            EXPECT_FALSE(resume.intersectsRect(worldBox(title)));

            match->ask_leave();
            harness->runTicks(kPopInTicks);
            ASSERT_TRUE(confirmation());
            const eng::Rect ask = worldBox(confirmation()->getBackground());
            EXPECT_TRUE(inside(ask, screen));
            const eng::Rect yes = worldBox(button(confirmation(), LeaveDialog::kYesTag));
            const eng::Rect no = worldBox(button(confirmation(), LeaveDialog::kNoTag));
            EXPECT_TRUE(inside(yes, ask));
            EXPECT_TRUE(inside(no, ask));
            EXPECT_LT(yes.getMaxX(), no.getMinX()) << "yes on the left, as on the quit screen";
            eng::Node* question = confirmation()->getBackground()->getChildByTag(LeaveDialog::kQuestionTag);
            ASSERT_TRUE(question);
            EXPECT_TRUE(inside(worldBox(question), ask));
            EXPECT_FALSE(worldBox(question).intersectsRect(yes));
            eng::Services::forceLanguage(nullptr);
        }
    }
}

TEST_F(PauseTest, AMissingImageIsLoggedAndLosesNothing) {
    // Without the panel the match goes on unpaused; without the confirmation the panel stays up.
    struct Case {
        const char* missing;
        bool panel;
        const char* logged;
    };
    const Case cases[] = {
        {"gs_pause_title_en.png", false, "pause panel: the title image is missing"},
        {"gs_pause_leave_en.png", false, "gs_pause_leave_en.png is missing"},
        {"gs_leave_ask_en.png", true, "leave confirmation: the question image is missing"},
        {"quit_no.png", true, "quit_no.png is missing"},
    };
    const eng::Language english = eng::Language::English;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // The generated assets, less one.
        const std::filesystem::path assets =
            std::filesystem::path(dataDir) / (std::string("assets-") + c.missing);
        std::filesystem::create_directories(assets);
        for (const auto& entry : std::filesystem::directory_iterator(QUORLA_ASSETS_DIR)) {
            if (entry.path().filename() != c.missing)
                std::filesystem::create_symlink(entry.path(), assets / entry.path().filename());
        }
        drop_match();
        restartHarness(1136, 640);
        eng::FileUtils::setSearchPaths({assets.string()});
        eng::Services::forceLanguage(&english);
        GameDataManager::getInstance()->LoadingData();
        start(TIME_MODE, 30);

        eng::LogCapture log;
        EXPECT_EQ(match->pause_key(), c.panel);
        EXPECT_EQ(match->is_paused(), c.panel);
        if (c.panel) {
            match->ask_leave();
            EXPECT_FALSE(confirmation());
            ASSERT_TRUE(panel());
            EXPECT_TRUE(panel()->isVisible());
            EXPECT_TRUE(match->is_paused());
            EXPECT_TRUE(player());
        } else {
            EXPECT_FALSE(panel());
            const int before = match->time_left;
            harness->runTicks(60);
            EXPECT_EQ(match->time_left, before - 1) << "the match goes on";
        }
        EXPECT_GE(log.count(c.logged), 1) << ::testing::PrintToString(log.lines());
    }
    eng::FileUtils::setSearchPaths({QUORLA_ASSETS_DIR});
}

// ---- leaving ----

/// Everything the end of a match leaves behind.
struct Ending {
    std::vector<RecordingHost::Call> calls;    ///< the host: score, analytics, ads
    std::map<std::string, std::string> store;  ///< the settings store, flushed
    bool living = true;
    int dead_time = 0;
    bool game_over_dialog = false;
    bool revive_offer = false;
    int shown_length = -1;
    int shown_kills = -1;
    uint64_t arena = 0;
    std::vector<std::string> music;  ///< the music calls since the end
};

class LeaveTest : public PauseTest, public ::testing::WithParamInterface<int> {
  protected:
    /// Plays a match of `mode` to the warm-up, gives the player `length`, then ends it: by leaving
    /// from the pause panel (after standing still for a while) or by the arena's death; then runs
    /// on for a second, so that the interstitial comes.
    Ending end_match(int mode, int length, bool leave) {
        Ending out;
        fresh_run();
        start(mode);
        if (HasFatalFailure()) return out;
        player()->length = length;
        player()->kills = 2;
        if (leave) {
            EXPECT_TRUE(match->pause_match());
            harness->runTicks(200);
            press(button(panel(), PauseLayer::kLeaveTag));
            audio().clear();
            press(button(confirmation(), LeaveDialog::kYesTag));
            EXPECT_FALSE(panel());
            EXPECT_FALSE(confirmation());
            EXPECT_FALSE(match->is_paused());
            EXPECT_TRUE(match->has_left());
        } else {
            audio().clear();
            arena->s_dead(Snake::kPlayerTag);
            harness->runTicks(1);
        }
        for (const auto& e : audio().events())
            if (e.call.find("Music") != std::string::npos) out.music.push_back(e.call);
        harness->runTicks(60);
        GameDataManager* data = GameDataManager::getInstance();
        data->save();
        out.calls = host.calls();
        out.store = store_rows(folder());
        out.living = data->get_is_living();
        out.dead_time = data->get_dead_time();
        out.revive_offer = match->getChildByTag(GameScene::kReviveTag) != nullptr;
        if (auto* dialog = match->getChildByTag<GameOverDialog>(GameScene::kGameOverTag)) {
            out.game_over_dialog = true;
            out.shown_length = dialog->length;
            out.shown_kills = dialog->kills;
        }
        out.arena = state();
        return out;
    }
};

TEST_P(LeaveTest, LeavingEndsTheMatchWithEverythingADeathLeaves) {
    const int mode = GetParam();
    const Ending death = end_match(mode, 64, false);
    const Ending left = end_match(mode, 64, true);
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(death.game_over_dialog)
        << "the death this is compared with ends the " << mode_name(mode) << " match";
    EXPECT_FALSE(death.living);
    EXPECT_GE(death.calls.size(), 1u);

    EXPECT_TRUE(left.game_over_dialog);
    EXPECT_EQ(left.shown_length, 64);
    EXPECT_EQ(left.shown_kills, 2);
    EXPECT_EQ(left.shown_length, death.shown_length);
    EXPECT_EQ(left.shown_kills, death.shown_kills);
    EXPECT_EQ(left.living, death.living);
    EXPECT_EQ(left.dead_time, death.dead_time);
    EXPECT_EQ(left.revive_offer, death.revive_offer);
    EXPECT_EQ(left.calls, death.calls) << "the score, the analytics and the interstitial, in order";
    EXPECT_EQ(left.store, death.store) << "the records and every other saved value";
    EXPECT_EQ(left.music, death.music);
    EXPECT_EQ(left.arena, death.arena) << "the body turned into the same food; the rivals went on alike";
}

TEST_P(LeaveTest, ASnakeLongEnoughForTheReviveIsNotOfferedItWhenThePlayerLeaves) {
    const int mode = GetParam();
    const Ending death = end_match(mode, 200, false);
    const Ending left = end_match(mode, 200, true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(death.revive_offer) << "a crash at this length is offered the revive";
    EXPECT_FALSE(death.game_over_dialog);
    EXPECT_FALSE(left.revive_offer) << "the player chose to end the match";
    EXPECT_TRUE(left.game_over_dialog);
    EXPECT_EQ(left.shown_length, 200);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, LeaveTest, ::testing::Values(TIME_MODE, INFINITE_MODE, CHALLENGE_MODE),
                         mode_label);

}  // namespace
