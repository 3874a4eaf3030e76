// The program played headless from its start, the way a player meets it on a fresh install: the
// loading screen, the main menu, the time-mode button, the help screen, a match, its game-over
// dialog, the menu button, the main menu again; then the quit screen, whose yes ends the program with
// everything saved; and challenge mode, through help and the stage select into a level. The input
// scripts of this folder drive it. Each stop is a run of the same script that ends at the stop's tick
// and dumps the scene graph; the stop checks the screen it shows and that the script's next tap lands
// on the button the player would press. A run of its own opens the settings panel from the main menu,
// types a name, switches the music off and closes the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "Playthrough.h"
#include "TreeJson.h"
#include "engine/store/SettingsStore.h"

using nlohmann::json;

namespace {

using e2e::buttonShowing;
using e2e::childrenOf;
using e2e::findAll;
using e2e::loadJson;
using e2e::ofClass;
using e2e::Placed;
using e2e::Tap;
using e2e::withTag;

const std::string kFlowDir = std::string(QUORLA_E2E_DIR) + "/";

// The classes of the running scene's children, in child order: what the screen is made of.
std::vector<std::string> screenOf(const json& tree) {
    std::vector<std::string> classes;
    for (const json& c : childrenOf(tree["scene"])) classes.push_back(c.value("class", ""));
    return classes;
}

bool has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::string joined(const std::vector<std::string>& list) {
    std::string s;
    for (const std::string& item : list) s += (s.empty() ? "" : ", ") + item;
    return "[" + s + "]";
}

// The first node of a class anywhere in the running scene.
const json* findClass(const json& node, const std::string& cls) {
    if (node.value("class", "") == cls) return &node;
    for (const json& c : childrenOf(node))
        if (const json* hit = findClass(c, cls)) return hit;
    return nullptr;
}

class Flow : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = e2e::freshFolder();
        firstMatch = e2e::readFile(kFlowDir + "first_match.txt");
        thenQuit = e2e::readFile(kFlowDir + "then_quit.txt");
        ASSERT_FALSE(firstMatch.empty());
        ASSERT_FALSE(thenQuit.empty());
        taps = e2e::tapsOf(firstMatch + thenQuit);
    }

    // Plays `script` on a fresh data folder up to `tick` (with `more` flags) and returns the dumped tree.
    json stopAt(const std::string& script, int tick, const std::vector<std::string>& more = {}) {
        const std::string data = e2e::freshFolder();
        const std::string path = dir + "script.txt";
        e2e::writeFile(path, script);
        const std::string dump = dir + "stop-" + std::to_string(tick) + ".json";
        e2e::Run r = e2e::playScript(data, path, tick, dump, more);
        EXPECT_EQ(r.status, 0) << r.output;
        return loadJson(dump);
    }

    // The script's tap at `tick` lands on exactly one button of the dumped screen that `pick` picks.
    void expectTapHits(const json& tree, int tick, const std::function<bool(const json&)>& pick,
                       const std::string& what) {
        ASSERT_TRUE(taps.count(tick)) << "the script has no tap at " << tick;
        const Tap t = taps[tick];
        std::vector<Placed> found = findAll(tree, pick);
        ASSERT_EQ(found.size(), 1u) << what << " is on the screen once";
        EXPECT_TRUE(found[0].contains(t.x, t.y))
            << "the tap at " << tick << " (" << t.x << ", " << t.y << ") misses " << what << " at ["
            << found[0].x0 << ", " << found[0].y0 << "]-[" << found[0].x1 << ", " << found[0].y1 << "]";
        EXPECT_TRUE(found[0].node->value("enabled", false)) << what << " reacts";
    }

    std::string dir, firstMatch, thenQuit;
    std::map<int, Tap> taps;
};

TEST_F(Flow, AFirstRunGoesFromLoadingThroughHelpAndAMatchBackToTheMainMenu) {
    // The loading screen.
    {
        json t = stopAt(firstMatch, 60);
        SCOPED_TRACE("tick 60: " + joined(screenOf(t)));
        EXPECT_TRUE(has(screenOf(t), "LoadingScene"));
    }
    // The main menu, and the time-mode button where the script presses it.
    {
        json t = stopAt(firstMatch, 590);
        SCOPED_TRACE("tick 590: " + joined(screenOf(t)));
        ASSERT_TRUE(has(screenOf(t), "MainMenuScene"));
        EXPECT_EQ(t["sceneStack"], 1);
        expectTapHits(t, 600, buttonShowing("time_mode_en.png"), "the time-mode button");
        EXPECT_EQ(findAll(t, withTag(9002)).size(), 0u) << "no interstitial straight after loading";
    }
    // A fresh data folder: help first, and its close button where the script presses it.
    {
        json t = stopAt(firstMatch, 700);
        SCOPED_TRACE("tick 700: " + joined(screenOf(t)));
        ASSERT_TRUE(has(screenOf(t), "HelpScene"));
        EXPECT_EQ(t["game"]["mode"], 0);
        expectTapHits(t, 720, buttonShowing("set_close.png"), "help's close button");
    }
    // The match of time mode, the player alive.
    {
        json t = stopAt(firstMatch, 790);
        SCOPED_TRACE("tick 790: " + joined(screenOf(t)));
        ASSERT_TRUE(has(screenOf(t), "GameScene"));
        const json* match = findClass(t["scene"], "GameScene");
        ASSERT_NE(match, nullptr);
        EXPECT_EQ(match->value("tag", -1), 1014);
        EXPECT_NE(findClass(*match, "WorldLayer"), nullptr);
        EXPECT_EQ(findClass(*match, "GameOverDialog"), nullptr);
        EXPECT_EQ(t["game"]["living"], true);
    }
    // The player's snake has died: the game-over dialog, and its menu button where the script presses it.
    {
        json t = stopAt(firstMatch, 1500);
        SCOPED_TRACE("tick 1500: " + joined(screenOf(t)));
        ASSERT_TRUE(has(screenOf(t), "GameScene"));
        const json* dialog = findClass(t["scene"], "GameOverDialog");
        ASSERT_NE(dialog, nullptr) << "the snake died and the match ended";
        EXPECT_EQ(dialog->value("tag", -1), 40);
        EXPECT_EQ(t["game"]["living"], false);
        EXPECT_EQ(t["game"]["deadTime"], 1) << "one ended match";
        expectTapHits(t, 1560, buttonShowing("gs_menu_en.png"), "the dialog's menu button");
        EXPECT_EQ(findAll(t, withTag(9002)).size(), 0u) << "no interstitial is drawn without --show-ads";
        EXPECT_EQ(t["host"]["requests"]["interstitial"], 1) << "the ended match asked for one";
    }
    // The main menu again; the first return asks for the run's one menu interstitial (not drawn).
    {
        json t = stopAt(firstMatch, 1700);
        SCOPED_TRACE("tick 1700: " + joined(screenOf(t)));
        ASSERT_TRUE(has(screenOf(t), "MainMenuScene"));
        EXPECT_EQ(findAll(t, withTag(9002)).size(), 0u);
        EXPECT_EQ(t["host"]["requests"]["interstitial"], 2) << "the menu asked for its interstitial";
    }
    {
        json t = stopAt(firstMatch, 1850);
        SCOPED_TRACE("tick 1850: " + joined(screenOf(t)));
        ASSERT_TRUE(has(screenOf(t), "MainMenuScene"));
        EXPECT_FALSE(has(screenOf(t), "GameScene"));
        EXPECT_EQ(findAll(t, withTag(9002)).size(), 0u);
        EXPECT_NE(findAll(t, buttonShowing("time_mode_en.png")).size(), 0u);
    }
}

// The same first run with and without --show-ads: the game asks for the same ads either way and the
// dump counts them; only with the flag are the banner (under the game-over dialog) and the menu's
// interstitial drawn, as overlays 9004 and 9002.
TEST_F(Flow, AdsAreAskedForEitherWayAndDrawnOnlyWithShowAds) {
    struct Stop {
        int tick;
        int interstitials, bannerShows;
        bool bannerWanted;
        json drawn;  // the overlays up with --show-ads
    };
    const Stop stops[] = {
        {1500, 1, 1, true, json::array({"banner"})},
        {1700, 2, 1, false, json::array({"interstitial"})},
        {1850, 2, 1, false, json::array()},
    };
    for (bool show : {false, true}) {
        for (const Stop& s : stops) {
            SCOPED_TRACE((show ? "--show-ads, tick " : "tick ") + std::to_string(s.tick));
            json t = stopAt(firstMatch, s.tick,
                            show ? std::vector<std::string>{"--show-ads"} : std::vector<std::string>{});
            const json& host = t["host"];
            EXPECT_EQ(host["showAds"], show);
            EXPECT_EQ(host["requests"]["interstitial"], s.interstitials);
            EXPECT_EQ(host["requests"]["bannerShow"], s.bannerShows);
            EXPECT_EQ(host["bannerWanted"], s.bannerWanted);
            EXPECT_EQ(host["overlays"], show ? s.drawn : json::array());
            const bool bannerUp = show && s.drawn == json::array({"banner"});
            const bool interstitialUp = show && s.drawn == json::array({"interstitial"});
            EXPECT_EQ(findAll(t, withTag(9004)).size(), bannerUp ? 1u : 0u);
            EXPECT_EQ(findAll(t, withTag(9002)).size(), interstitialUp ? 1u : 0u);
        }
    }
}

TEST_F(Flow, QuitFromTheMenuEndsTheProgramWithEverythingSaved) {
    const std::string data = e2e::freshFolder();
    const std::string script = dir + "quit.txt";
    e2e::writeFile(script, firstMatch + thenQuit);

    // The quit screen over the menu, its yes button where the script presses it.
    {
        json t = stopAt(firstMatch + thenQuit, 1920);
        SCOPED_TRACE("tick 1920: " + joined(screenOf(t)));
        ASSERT_TRUE(has(screenOf(t), "QuitScene"));
        EXPECT_EQ(t["sceneStack"], 2) << "pushed over the main menu";
        expectTapHits(t, 1930, buttonShowing("quit_yes.png"), "the quit screen's yes button");
    }

    // Yes: the program ends by itself, long before its tick limit, and cleanly.
    e2e::Run r = e2e::playScript(data, script, 5000, dir + "quit.json");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("game  snake  exit _+_+_+"), std::string::npos) << r.output;
    json t = loadJson(dir + "quit.json");
    EXPECT_EQ(t["ended"], true);
    EXPECT_LT(t["tick"].get<int>(), 2000);

    // Everything was committed: the store says help has been seen ...
    {
        std::unique_ptr<eng::SettingsStore> store = eng::SettingsStore::open(data);
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->getBool("first_time_or_not", true));
        EXPECT_GT(store->getInt("highscore_time_mode", 0), 0) << "the match's length is the best so far";
    }
    // ... and the next run on that folder goes from the time-mode button straight into a match.
    const std::string again = dir + "again.txt";
    e2e::writeFile(again, e2e::readFile(kFlowDir + "second_run.txt"));
    e2e::Run second = e2e::playScript(data, again, 700, dir + "again.json");
    ASSERT_EQ(second.status, 0) << second.output;
    json t2 = loadJson(dir + "again.json");
    SCOPED_TRACE("second run, tick 700: " + joined(screenOf(t2)));
    EXPECT_TRUE(has(screenOf(t2), "GameScene"));
    EXPECT_FALSE(has(screenOf(t2), "HelpScene"));
}

TEST_F(Flow, TheSettingsPanelKeepsATypedNameAndTheMusicSwitchForTheNextRun) {
    const std::string settings = e2e::readFile(kFlowDir + "settings.txt");
    ASSERT_FALSE(settings.empty());
    taps = e2e::tapsOf(settings);
    // The main menu, its settings button where the script presses it.
    {
        json t = stopAt(settings, 290);
        SCOPED_TRACE("tick 290: " + joined(screenOf(t)));
        ASSERT_TRUE(has(screenOf(t), "MainMenuScene"));
        expectTapHits(t, 300, buttonShowing("mms_set.png"), "the settings button");
    }
    // The panel over the menu: the menu's buttons off, the name field where the script taps it.
    {
        json t = stopAt(settings, 320);
        const json* panel = findClass(t["scene"], "SettingLayer");
        ASSERT_NE(panel, nullptr) << "the settings button opened the panel";
        EXPECT_EQ(panel->value("tag", -1), 20);
        EXPECT_EQ(findAll(t, buttonShowing("time_mode_en.png")).at(0).node->value("enabled", true), false);
        std::vector<Placed> fields = findAll(t, ofClass("EditBox"));
        ASSERT_EQ(fields.size(), 1u);
        EXPECT_TRUE(fields[0].contains(taps[330].x, taps[330].y)) << "the tap at 330 misses the name field";
        EXPECT_EQ((*fields[0].node)["placeholder"], "You") << "the hint is the name made up for the player";
        EXPECT_EQ((*fields[0].node)["text"], "");
    }
    // The name typed and done with: the control character and the broken byte left out.
    {
        json t = stopAt(settings, 390);
        const json* field = findClass(t["scene"], "EditBox");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ((*field)["text"], "Mia 小龙");
        EXPECT_EQ((*field)["editing"], false);
        expectTapHits(t, 400, buttonShowing("set_music_on.png"), "the music switch");
    }
    // The music switch shows off; the close button is where the script presses it.
    {
        json t = stopAt(settings, 410);
        EXPECT_EQ(findAll(t, buttonShowing("set_music_on.png")).size(), 0u);
        EXPECT_EQ(findAll(t, buttonShowing("set_music_off.png")).size(), 1u);
        expectTapHits(t, 420, buttonShowing("set_close.png"), "the close button");
    }
    // Closed: the menu alone, its buttons on again; the run ends at its tick limit with all saved.
    const std::string data = e2e::freshFolder();
    const std::string script = dir + "settings.txt";
    e2e::writeFile(script, settings);
    e2e::Run r = e2e::playScript(data, script, 480, dir + "closed.json");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("music off"), std::string::npos) << r.output;
    {
        json t = loadJson(dir + "closed.json");
        SCOPED_TRACE("tick 480: " + joined(screenOf(t)));
        ASSERT_TRUE(has(screenOf(t), "MainMenuScene"));
        EXPECT_EQ(findClass(t["scene"], "SettingLayer"), nullptr);
        EXPECT_EQ(t["sceneStack"], 1);
        std::vector<Placed> buttons = findAll(t, ofClass("MyMenuItemImage"));
        EXPECT_EQ(buttons.size(), 7u);
        for (const Placed& b : buttons) EXPECT_EQ(b.node->value("enabled", false), true);
    }
    {
        std::unique_ptr<eng::SettingsStore> store = eng::SettingsStore::open(data);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getString("setted_name", ""), "Mia 小龙");
        EXPECT_TRUE(store->getBool("name_setted", false));
        EXPECT_FALSE(store->getBool("music_state", true));
        // The rest is as it was (never written, or written as it stood).
        EXPECT_TRUE(store->getBool("sound_state", true));
        EXPECT_TRUE(store->getBool("user_left_hand", true));
    }
    // The next run on that folder: the new name above the player's snake.
    std::vector<std::string> match = {
        "--headless", "--window", "1136x640",   "--lang",      "en",
        "--seed",     "1",        "--data-dir", data,          "--mode",
        "time",       "--ticks",  "30",         "--dump-tree", dir + "match.json"};
    e2e::Run second = e2e::runProgram(QUORLA_BIN, match);
    ASSERT_EQ(second.status, 0) << second.output;
    json t = loadJson(dir + "match.json");
    std::vector<Placed> snakes = findAll(t, [](const json& n) { return n.value("player", false); });
    ASSERT_EQ(snakes.size(), 1u);
    EXPECT_EQ((*snakes[0].node)["name"], "Mia 小龙");
}

}  // namespace

// Challenge mode from the main menu: the stage select on its first page, the page turned by a swipe
// and back by the left arrow, and level 1 started by a tap on its button and played with the keys.
TEST_F(Flow, TheChallengeButtonLeadsThroughTheStageSelectIntoALevel) {
    const std::string script = e2e::readFile(kFlowDir + "challenge_level.txt");
    ASSERT_FALSE(script.empty());
    taps = e2e::tapsOf(script);
    {
        json t = stopAt(script, 590);
        ASSERT_TRUE(has(screenOf(t), "MainMenuScene"));
        expectTapHits(t, 600, buttonShowing("challenge_mode_en.png"), "the challenge-mode button");
    }
    {
        json t = stopAt(script, 700);
        SCOPED_TRACE("tick 700: " + joined(screenOf(t)));
        ASSERT_TRUE(has(screenOf(t), "HelpScene")) << "a first run sees help first";
        EXPECT_EQ(t["game"]["mode"], 2);
    }
    // The stage select on its first page: level 1 is the newest, the rest of the page locked.
    {
        json t = stopAt(script, 780);
        SCOPED_TRACE("tick 780: " + joined(screenOf(t)));
        ASSERT_TRUE(has(screenOf(t), "StageScene"));
        const json* stage = findClass(t["scene"], "StageScene");
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->value("currentPage", -1), 0);
        EXPECT_EQ(stage->value("tapAllowed", false), true);
        std::vector<Placed> levels = findAll(t, ofClass("Level"));
        EXPECT_EQ(levels.size(), 200u) << "every level has its button";
        std::vector<Placed> first = findAll(t, withTag(101));
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].node->value("levelType", -1), 2);
        EXPECT_EQ(findAll(t, [](const json& n) { return n.value("levelType", -1) == 0; }).size(), 199u);
    }
    // The swipe turned the page; the left arrow is back, where the script presses it.
    {
        json t = stopAt(script, 830);
        SCOPED_TRACE("tick 830: " + joined(screenOf(t)));
        const json* stage = findClass(t["scene"], "StageScene");
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->value("currentPage", -1), 1);
        EXPECT_EQ(stage->value("canMove", false), true);
        expectTapHits(
            t, 840,
            [](const json& n) {
                return n.value("class", "") == "MyMenuItemImage" && n.value("tag", -1) == 6;
            },
            "the left arrow");
    }
    // Back on the first page, with level 1's button under the script's tap.
    {
        json t = stopAt(script, 870);
        SCOPED_TRACE("tick 870: " + joined(screenOf(t)));
        const json* stage = findClass(t["scene"], "StageScene");
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->value("currentPage", -1), 0);
        expectTapHits(t, 880, withTag(101), "level 1's button");
    }
    // Level 1: the challenge match layer with its clock running down from 1:32 and its one goal, a
    // length of 300, on the score layer; the player alive and steered about.
    {
        json t = stopAt(script, 1100);
        SCOPED_TRACE("tick 1100: " + joined(screenOf(t)));
        ASSERT_TRUE(has(screenOf(t), "ChallengeGameScene"));
        EXPECT_FALSE(has(screenOf(t), "StageScene"));
        const json* match = findClass(t["scene"], "ChallengeGameScene");
        ASSERT_NE(match, nullptr);
        EXPECT_EQ(match->value("tag", -1), 1014);
        EXPECT_LT(match->value("timeLeft", 0), 92);
        EXPECT_GT(match->value("timeLeft", 0), 85);
        EXPECT_NE(findClass(*match, "ChallengeWorldLayer"), nullptr);
        auto child = [](const json& parent, int tag) -> const json* {
            for (const json& c : childrenOf(parent))
                if (c.value("tag", -1) == tag) return &c;
            return nullptr;
        };
        const json* score = child(*match, 30);
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(score->value("class", ""), "ScoreLayer");
        const json* goal = child(*score, 66);
        ASSERT_NE(goal, nullptr) << "the length's goal label";
        const std::string text = goal->value("text", "");
        EXPECT_EQ(text.substr(text.find('/')), "/300") << text;
        EXPECT_EQ(t["game"]["living"], true);
        const json* snake = e2e::findByTag(*match, 200);
        ASSERT_NE(snake, nullptr);
        EXPECT_EQ(snake->value("player", false), true);
    }
}
