// The game played from its start without touching the screen: once with the keyboard alone
// (keys_only.txt) and once with a game controller alone (pad_only.txt), along the same way and at the
// same ticks: the loading screen, the main menu, the settings panel (a switch, a typed name), the
// shop (down its list, a skin chosen), a match paused, resumed, paused again and left through the
// confirmation, its game-over dialog back to the main menu, and the quit screen, whose yes ends the
// program. Each stop is a run of the script up to the stop's tick; the stop checks, in the dumped
// tree, the screen and the one control that shows the focus.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "Playthrough.h"
#include "TreeJson.h"
#include "engine/store/SettingsStore.h"

using nlohmann::json;

namespace {

using e2e::childrenOf;

const std::string kFlowDir = std::string(QUORLA_E2E_DIR) + "/";

// Every node of the running scene that says it shows the focus.
void collectFocused(const json& node, std::vector<const json*>& out) {
    if (node.value("focused", false)) out.push_back(&node);
    for (const json& c : childrenOf(node)) collectFocused(c, out);
}

// The first node of a class anywhere under `node`.
const json* findClass(const json& node, const std::string& cls) {
    if (node.value("class", "") == cls) return &node;
    for (const json& c : childrenOf(node))
        if (const json* hit = findClass(c, cls)) return hit;
    return nullptr;
}

// The image a button shows: the texture of its first visible sprite child.
std::string imageOf(const json& button) {
    for (const json& c : childrenOf(button))
        if (c.value("visible", false) && c.contains("texture")) return c["texture"];
    return "";
}

// What a stop expects of the dumped tree: the screen's top class (a child of the scene) and a test
// of the focused control (null: none may show the focus).
struct Stop {
    int tick;
    const char* what;
    const char* screen;
    std::function<void(const json& tree, const json* focused)> check;
};

// The focused control is a menu item with this tag.
auto itemTagged(int tag) {
    return [tag](const json&, const json* f) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->value("tag", -1), tag);
        EXPECT_NE(f->value("class", "").find("MenuItem"), std::string::npos) << f->value("class", "");
    };
}

// The focused control is a button showing this image.
auto buttonShowing(const std::string& image) {
    return [image](const json&, const json* f) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(imageOf(*f), image);
    };
}

// The match layer and its pause panel, leave confirmation and game-over dialog (tags).
constexpr int kMatchTag = 1014;
constexpr int kPauseTag = 80;
constexpr int kLeaveTag = 81;
constexpr int kGameOverTag = 40;

const json* childTagged(const json& node, int tag) {
    for (const json& c : childrenOf(node))
        if (c.value("tag", -1) == tag) return &c;
    return nullptr;
}

// The match's clock at the first stop of its pause, for the stops after it to compare with.
int g_clockAtPause = -1;

// The match layer of a dump, which must be there.
const json& matchOf(const json& tree) {
    static const json none = json::object();
    const json* m = e2e::findByTag(tree["scene"], kMatchTag);
    EXPECT_NE(m, nullptr) << "no match layer";
    return m ? *m : none;
}

// The match is paused with the player's snake alive: the pause panel shows (or, `asking`, waits
// hidden under the leave confirmation), and the focused control is a button showing `image`.
auto pausedOn(const std::string& image, bool asking = false) {
    return [image, asking](const json& tree, const json* f) {
        const json& match = matchOf(tree);
        EXPECT_EQ(match.value("paused", false), true);
        EXPECT_EQ(tree["game"]["living"], true);
        const json* panel = childTagged(match, kPauseTag);
        ASSERT_NE(panel, nullptr) << "no pause panel";
        EXPECT_EQ(panel->value("class", ""), "PauseLayer");
        EXPECT_EQ(panel->value("visible", false), !asking);
        const json* ask = childTagged(match, kLeaveTag);
        EXPECT_EQ(ask != nullptr, asking) << "the leave confirmation";
        if (ask) {
            EXPECT_EQ(ask->value("class", ""), "LeaveDialog");
        }
        buttonShowing(image)(tree, f);
    };
}

// The match runs: no panel, nothing shows the focus, the player's snake alive.
void playing(const json& tree, const json* f) {
    const json& match = matchOf(tree);
    EXPECT_EQ(match.value("paused", true), false);
    EXPECT_EQ(childTagged(match, kPauseTag), nullptr);
    EXPECT_EQ(f, nullptr) << "the focus must not take the match's keys";
    EXPECT_EQ(tree["game"]["living"], true);
}

// The focused control is the skin cell at this list position.
auto skinCell(int position) {
    return [position](const json&, const json* f) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->value("class", ""), "SkinSample");
        EXPECT_EQ(f->value("listPosition", -1), position);
    };
}

const std::vector<Stop>& stops() {
    static const std::vector<Stop> list = {
        {60, "the loading screen", "LoadingScene", nullptr},
        {305, "the first press shows the focus on the time mode", "MainMenuScene", itemTagged(9)},
        {345, "four steps left: the settings button", "MainMenuScene", itemTagged(3)},
        {375, "the panel is open, on the sound switch", "MainMenuScene",
         [](const json& tree, const json* f) {
             ASSERT_NE(f, nullptr);
             EXPECT_EQ(f->value("tag", -1), 11);
             EXPECT_EQ(imageOf(*f), "set_sound_on.png");
             EXPECT_NE(findClass(tree["scene"], "SettingLayer"), nullptr);
         }},
        {395, "the press switched the sound off", "MainMenuScene", buttonShowing("set_sound_off.png")},
        {415, "the name field has the focus and the keyboard", "MainMenuScene",
         [](const json&, const json* f) {
             ASSERT_NE(f, nullptr);
             EXPECT_EQ(f->value("class", ""), "EditBox");
             EXPECT_TRUE(f->value("editing", false));
         }},
        {430, "the name is typed and the field let the keyboard go", "MainMenuScene",
         [](const json&, const json* f) {
             ASSERT_NE(f, nullptr);
             EXPECT_EQ(f->value("text", ""), "Kai");
             EXPECT_FALSE(f->value("editing", true));
         }},
        {450, "back closed the panel; the focus is on the settings button again", "MainMenuScene",
         [](const json& tree, const json* f) {
             itemTagged(3)(tree, f);
             EXPECT_EQ(findClass(tree["scene"], "SettingLayer"), nullptr);
         }},
        {465, "the skin button", "MainMenuScene", itemTagged(5)},
        {550, "the shop starts on its first skin", "SkinScene", skinCell(1)},
        {570, "down the list: the next row, scrolled into the list's window", "SkinScene",
         [](const json& tree, const json* f) {
             skinCell(6)(tree, f);
             ASSERT_NE(f, nullptr);
             const std::vector<e2e::Placed> views = e2e::findAll(tree, e2e::ofClass("TableView"));
             const std::vector<e2e::Placed> cells =
                 e2e::findAll(tree, [f](const json& n) { return &n == f; });
             ASSERT_EQ(views.size(), 1u);
             ASSERT_EQ(cells.size(), 1u);
             const e2e::Placed& v = views[0];
             const e2e::Placed& c = cells[0];
             EXPECT_TRUE(c.y0 >= v.y0 && c.y1 <= v.y1)
                 << "the cell [" << c.y0 << ", " << c.y1 << "] shows whole in the window [" << v.y0 << ", "
                 << v.y1 << "]";
         }},
        {590, "up again", "SkinScene", skinCell(1)},
        {610, "the press chose the first skin for battle", "SkinScene",
         [](const json& tree, const json* f) {
             skinCell(1)(tree, f);
             ASSERT_NE(f, nullptr);
             EXPECT_TRUE(f->value("chosen", false));
             EXPECT_EQ(tree["game"]["battleSkin"], 1);
         }},
        {690, "back: the main menu, on the time mode", "MainMenuScene", itemTagged(9)},
        {870, "the time mode led to help first, on its close button", "HelpScene", itemTagged(11)},
        {950, "the match: the keys steer, nothing shows the focus", "GameScene",
         [](const json& tree, const json* f) {
             EXPECT_EQ(f, nullptr) << "the focus must not take the match's keys";
             EXPECT_EQ(findClass(tree["scene"], "GameOverDialog"), nullptr);
             EXPECT_EQ(tree["game"]["living"], true);
         }},
        {960, "the pause key: the match paused, its panel on resume", "GameScene",
         [](const json& tree, const json* f) {
             pausedOn("gs_pause_resume_en.png")(tree, f);
             g_clockAtPause = matchOf(tree).value("timeLeft", -1);
         }},
        {1030, "over a second later: the clock stands, and the held keys moved nothing", "GameScene",
         [](const json& tree, const json* f) {
             pausedOn("gs_pause_resume_en.png")(tree, f);
             ASSERT_GT(g_clockAtPause, 0) << "the clock at the first stop of the pause";
             EXPECT_EQ(matchOf(tree).value("timeLeft", -1), g_clockAtPause);
         }},
        {1050, "resume: the match goes on, and the released keys steer nothing", "GameScene", playing},
        {1110, "the clock runs again", "GameScene",
         [](const json& tree, const json* f) {
             playing(tree, f);
             ASSERT_GT(g_clockAtPause, 0);
             EXPECT_LT(matchOf(tree).value("timeLeft", 1000), g_clockAtPause);
         }},
        {1150, "paused again, down to leave", "GameScene", pausedOn("gs_pause_leave_en.png")},
        {1175, "leave asks first, on no", "GameScene", pausedOn("quit_no.png", true)},
        {1185, "over to yes", "GameScene", pausedOn("quit_yes.png", true)},
        {1210, "yes left the match: the game-over dialog, on a new match", "GameScene",
         [](const json& tree, const json* f) {
             buttonShowing("gs_resume_en.png")(tree, f);
             EXPECT_EQ(tree["game"]["living"], false);
             const json& match = matchOf(tree);
             EXPECT_EQ(match.value("paused", true), false);
             EXPECT_EQ(childTagged(match, kPauseTag), nullptr);
             EXPECT_EQ(childTagged(match, kLeaveTag), nullptr);
             EXPECT_NE(childTagged(match, kGameOverTag), nullptr);
         }},
        {1230, "over to the menu button", "GameScene", buttonShowing("gs_menu_en.png")},
        {1300, "the main menu again, on the time mode", "MainMenuScene", itemTagged(9)},
        {1390, "back: the quit screen, on no", "QuitScene", itemTagged(4)},
        {1410, "over to yes", "QuitScene", itemTagged(3)},
    };
    return list;
}

class FocusFlow : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        dir = e2e::freshFolder();
        script = dir + GetParam();
        const std::string text = e2e::readFile(kFlowDir + GetParam());
        ASSERT_FALSE(text.empty());
        e2e::writeFile(script, text);
    }

    // Plays the script on a fresh data folder up to `tick` and returns the dumped tree.
    json stopAt(int tick, const std::string& data) {
        const std::string dump = dir + "stop-" + std::to_string(tick) + ".json";
        e2e::Run r = e2e::playScript(data, script, tick, dump);
        EXPECT_EQ(r.status, 0) << r.output;
        return e2e::loadJson(dump);
    }

    std::string dir, script;
};

TEST_P(FocusFlow, EveryScreenOnTheWayWorksWithoutTouchingIt) {
    for (const Stop& stop : stops()) {
        SCOPED_TRACE(std::to_string(stop.tick) + ": " + stop.what);
        const json tree = stopAt(stop.tick, e2e::freshFolder());
        ASSERT_TRUE(tree.is_object());
        bool onScreen = false;
        for (const json& c : childrenOf(tree["scene"]))
            onScreen = onScreen || c.value("class", "") == stop.screen;
        EXPECT_TRUE(onScreen) << "no " << stop.screen << " on the stage";
        std::vector<const json*> focused;
        collectFocused(tree["scene"], focused);
        ASSERT_LE(focused.size(), 1u) << "one control at most shows the focus";
        if (stop.check) {
            stop.check(tree, focused.empty() ? nullptr : focused[0]);
        } else {
            EXPECT_TRUE(focused.empty());
        }
    }
    // The quit screen's yes ends the program by itself, with the name, the sound switch and the
    // skin saved.
    const std::string data = e2e::freshFolder();
    e2e::Run r = e2e::playScript(data, script, 1500, dir + "end.json");
    EXPECT_EQ(r.status, 0) << r.output;
    const json end = e2e::loadJson(dir + "end.json");
    EXPECT_TRUE(end["ended"].get<bool>());
    std::unique_ptr<eng::SettingsStore> store = eng::SettingsStore::open(data);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getString("setted_name", ""), "Kai");
    EXPECT_FALSE(store->getBool("sound_state", true));
    EXPECT_EQ(store->getInt("the_one_in_battle", -1), 1);
}

// The focused level: its page (0-based) and its place on the page (row, column), from the dump.
struct LevelAt {
    int page = -1, row = -1, column = -1;
};

bool findLevel(const json& node, int page, LevelAt& out) {
    if (node.value("class", "") == "LevelLayer") page = node.value("tag", 0) - 20;
    const json& children = childrenOf(node);
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].value("focused", false) && children[i].value("class", "") == "Level") {
            out = {page, static_cast<int>(i) / 6, static_cast<int>(i) % 6};
            return true;
        }
        if (findLevel(children[i], page, out)) return true;
    }
    return false;
}

TEST(FocusStages, TheStageSelectTurnsItsPageWhenTheFocusIsPushedPastAnEdge) {
    const std::string dir = e2e::freshFolder();
    const std::string script = dir + "stage_keys.txt";
    e2e::writeFile(script, e2e::readFile(kFlowDir + "stage_keys.txt"));
    struct Step {
        int tick;
        const char* what;
        int page, row, column;
    };
    const Step steps[] = {
        {515, "the stage select starts on level 1", 0, 0, 0},
        {565, "five steps right: the end of the row", 0, 0, 5},
        {600, "one more: the next page, at the start of the same row", 1, 0, 0},
        {625, "down a row", 1, 1, 0},
        {680, "left past the first column: the page before, at the end of that row", 0, 1, 5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.tick) + ": " + step.what);
        const std::string dump = dir + "stage-" + std::to_string(step.tick) + ".json";
        e2e::Run r = e2e::playScript(e2e::freshFolder(), script, step.tick, dump);
        ASSERT_EQ(r.status, 0) << r.output;
        const json tree = e2e::loadJson(dump);
        const json* stage = findClass(tree["scene"], "StageScene");
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->value("currentPage", -1), step.page);
        LevelAt at;
        ASSERT_TRUE(findLevel(tree["scene"], -1, at)) << "a level shows the focus";
        EXPECT_EQ(at.page, step.page);
        EXPECT_EQ(at.row, step.row);
        EXPECT_EQ(at.column, step.column);
    }
}

INSTANTIATE_TEST_SUITE_P(KeysAndPad, FocusFlow, ::testing::Values("keys_only.txt", "pad_only.txt"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param).find("keys") == 0 ? std::string("Keyboard")
                                                                               : std::string("Controller");
                         });

}  // namespace
