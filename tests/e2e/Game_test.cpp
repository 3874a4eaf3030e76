// Runs of the quorla binary with the game: straight into a match, through the loading screen, and a
// recorded match replayed from the command its recording names.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "E2eSupport.h"
#include "TreeJson.h"

using nlohmann::json;

namespace {

using e2e::findByTag;
using e2e::loadJson;

const json* childByTag(const json& node, int tag) {
    if (auto it = node.find("children"); it != node.end()) {
        for (const json& c : *it) {
            if (c.value("tag", -2) == tag) return &c;
        }
    }
    return nullptr;
}

float at(const json& node, size_t i) {
    return node["position"][i].get<float>();
}

// Steers the snake round a square with the arrow keys, so that it stays well inside the arena.
const char* kSquare =
    "1 key Up down\n80 key Up up\n80 key Left down\n160 key Left up\n"
    "160 key Down down\n240 key Down up\n240 key Right down\n320 key Right up\n"
    "320 key Up down\n400 key Up up\n400 key Left down\n480 key Left up\n"
    "480 key Down down\n560 key Down up\n";

}  // namespace

// Two seconds into a match: the arena (tag 10) in the match layer (tag 1014) holds the player's
// living snake (tag 200), at least the 17 segments and 30 points it starts with (it may have eaten
// on the way), whose head has left the arena's centre while the arena moved to keep it in the middle
// of the screen. Rivals are placed away from the player, so two seconds are safe.
TEST(Game, TwoSecondsIntoAMatchThePlayersSnakeHasMovedFromTheCentre) {
    std::string dir = e2e::freshFolder();
    e2e::Run r = e2e::quorla(
        {"--headless", "--mode", "time", "--ticks", "120", "--seed", "1", "--dump-tree", dir + "out.json"});
    ASSERT_EQ(r.status, 0) << r.output;
    json tree = loadJson(dir + "out.json");
    EXPECT_EQ(tree["tick"], 120);
    EXPECT_TRUE(tree["game"]["living"].get<bool>());
    const json* match = childByTag(tree["scene"], 1014);
    ASSERT_NE(match, nullptr) << tree.dump(1).substr(0, 2000);
    EXPECT_EQ(match->value("class", ""), "GameScene");
    const json* arena = childByTag(*match, 10);
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->value("class", ""), "WorldLayer");
    EXPECT_FALSE(arena->contains("scale")) << "the arena is unscaled, so positions add up";
    const json* snake = findByTag(*arena, 200);
    ASSERT_NE(snake, nullptr);
    EXPECT_EQ(snake->value("class", ""), "Snake");
    EXPECT_TRUE(snake->value("player", false));
    EXPECT_GE(snake->value("length", 0), 30);
    EXPECT_GE(snake->value("nodeCount", 0), 17);
    ASSERT_EQ((*snake)["children"].size(), snake->value("nodeCount", 0)) << "a snake holds its segments only";

    // The head's offset from the arena's centre, in arena units; and its place on the screen.
    const json& head = (*snake)["children"][0];
    const float cx = (*arena)["size"][0].get<float>() / 2, cy = (*arena)["size"][1].get<float>() / 2;
    EXPECT_GT(std::hypot(at(head, 0) - cx, at(head, 1) - cy), 100.f) << head.dump();
    float sx = at(*arena, 0) + at(head, 0), sy = at(*arena, 1) + at(head, 1);
    for (const json* n : {static_cast<const json*>(&tree["scene"]), match, snake}) {
        sx += at(*n, 0);
        sy += at(*n, 1);
    }
    const float midX = tree["visibleOrigin"][0].get<float>() + tree["visibleSize"][0].get<float>() / 2;
    const float midY = tree["visibleOrigin"][1].get<float>() + tree["visibleSize"][1].get<float>() / 2;
    EXPECT_NEAR(sx, midX, 12.f);
    EXPECT_NEAR(sy, midY, 12.f);
}

TEST(Game, ModeFlagStartsAMatchOfThatMode) {
    for (auto [flag, mode] : {std::pair{"time", 0}, std::pair{"infinite", 1}}) {
        std::string dir = e2e::freshFolder();
        e2e::Run r =
            e2e::quorla({"--headless", "--mode", flag, "--ticks", "5", "--dump-tree", dir + "t.json"});
        ASSERT_EQ(r.status, 0) << flag << "\n" << r.output;
        json tree = loadJson(dir + "t.json");
        EXPECT_EQ(tree["game"]["mode"], mode) << flag;
        EXPECT_TRUE(tree["game"]["living"].get<bool>()) << flag;
        EXPECT_NE(childByTag(tree["scene"], 1014), nullptr) << flag;
    }
}

// --mode challenge --level 3 starts level 3 (two kills to make, 92 s): the challenge layer and its
// arena with the six fruits, the countdown running, and on the score layer the goal list, one label
// per goal tagged 60 + slot ("progress/goal"), with its icon at 70 + slot.
TEST(Game, ChallengeModeStartsTheLevelAsked) {
    std::string dir = e2e::freshFolder();
    e2e::Run r = e2e::quorla({"--headless", "--mode", "challenge", "--level", "3", "--ticks", "130", "--seed",
                              "1", "--dump-tree", dir + "t.json"});
    ASSERT_EQ(r.status, 0) << r.output;
    json tree = loadJson(dir + "t.json");
    EXPECT_EQ(tree["game"]["mode"], 2);
    const json* match = childByTag(tree["scene"], 1014);
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->value("class", ""), "ChallengeGameScene");
    EXPECT_EQ(match->value("level", 0), 3);
    EXPECT_EQ(match->value("levelTime", 0), 92);
    EXPECT_EQ((*match)["goals"], json({0, 0, 0, 0, 0, 0, 0, 2}));

    // Two seconds off the clock.
    const json* clock = childByTag(*match, 50);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->value("class", ""), "LabelBMFont");
    EXPECT_EQ(clock->value("text", ""), "1:30");
    EXPECT_EQ(match->value("timeLeft", 0), 90);

    const json* arena = childByTag(*match, 10);
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->value("class", ""), "ChallengeWorldLayer");
    for (const json& n : (*arena)["fruitsPresent"]) EXPECT_GE(n.get<int>(), 9);

    const json* hud = childByTag(*match, 30);
    ASSERT_NE(hud, nullptr);
    const json* kills = childByTag(*hud, 67);
    ASSERT_NE(kills, nullptr);
    EXPECT_EQ(kills->value("class", ""), "LabelBMFont");
    EXPECT_EQ(kills->value("text", ""), "0/2");
    EXPECT_NE(childByTag(*hud, 77), nullptr) << "the kills goal's icon";
    EXPECT_NE(childByTag(*hud, 5), nullptr) << "the goal list's title";
    for (int slot = 0; slot < 7; ++slot) EXPECT_EQ(childByTag(*hud, 60 + slot), nullptr) << slot;

    // Without --level the newest unlocked level starts: level 1 in a fresh data folder.
    std::string fresh = e2e::freshFolder();
    e2e::Run first =
        e2e::quorla({"--headless", "--mode", "challenge", "--ticks", "5", "--dump-tree", fresh + "t.json"});
    ASSERT_EQ(first.status, 0) << first.output;
    json t = loadJson(fresh + "t.json");
    const json* level = childByTag(t["scene"], 1014);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->value("level", 0), 1);
    EXPECT_EQ((*level)["goals"], json({0, 0, 0, 0, 0, 0, 300, 0}));
}

// Without --mode the game starts as on the phone: the loading screen, then the first screen after
// it (0.5 s before the load, at least 2.5 s after it, a 0.6 s fade).
TEST(Game, WithoutAModeTheLoadingScreenLeadsToTheFirstScreen) {
    std::string dir = e2e::freshFolder();
    e2e::Run early = e2e::quorla({"--headless", "--ticks", "30", "--dump-tree", dir + "early.json"});
    ASSERT_EQ(early.status, 0) << early.output;
    json e = loadJson(dir + "early.json");
    ASSERT_FALSE((*e["scene"].find("children")).empty());
    EXPECT_EQ(e["scene"]["children"][0].value("class", ""), "LoadingScene");

    e2e::Run late = e2e::quorla({"--headless", "--ticks", "400", "--dump-tree", dir + "late.json"});
    ASSERT_EQ(late.status, 0) << late.output;
    json l = loadJson(dir + "late.json");
    EXPECT_EQ(l["sceneStack"], 1);
    EXPECT_NE(l["scene"].value("class", ""), "TransitionFade");
    for (const json& c : l["scene"]["children"]) EXPECT_NE(c.value("class", ""), "LoadingScene");
}

// A recorded match, replayed with the command its header names (no flag but the input), ends in the
// very same tree: the recording's settings start the same match.
TEST(Game, RecordedMatchReplaysFromItsHeaderCommand) {
    std::string dir = e2e::freshFolder();
    e2e::writeFile(dir + "square.txt", kSquare);
    e2e::Run first =
        e2e::quorla({"--headless", "--mode", "infinite", "--ticks", "400", "--seed", "11", "--input",
                     dir + "square.txt", "--record", dir + "rec.txt", "--dump-tree", dir + "a.json"});
    ASSERT_EQ(first.status, 0) << first.output;
    std::string rec = e2e::readFile(dir + "rec.txt");
    std::istringstream lines(rec);
    std::vector<std::string> args;
    for (std::string line; std::getline(lines, line);) {
        const std::string lead = "# replay: quorla ";
        if (line.rfind(lead, 0) != 0) continue;
        std::istringstream words(line.substr(lead.size()));
        for (std::string w; words >> w;) args.push_back(w == "THIS_FILE" ? dir + "rec.txt" : w);
    }
    ASSERT_FALSE(args.empty()) << rec;
    EXPECT_NE(rec.find("\nstart infinite\n"), std::string::npos) << "the settings keep the mode:\n" << rec;
    EXPECT_NE(rec.find("\nseed 11\n"), std::string::npos) << rec;
    args.insert(args.end(), {"--dump-tree", dir + "b.json"});
    e2e::Run again = e2e::quorla(args);
    ASSERT_EQ(again.status, 0) << again.output;
    json a = loadJson(dir + "a.json"), b = loadJson(dir + "b.json");
    EXPECT_EQ(a["scene"], b["scene"]);
    EXPECT_EQ(a["tick"], b["tick"]);
}

// With --mouse-steer the pointer steers: a pointer left of the screen centre sends the head left.
// Without the flag the same pointer does nothing, and the head goes its own way.
TEST(Game, MouseSteerFlagSteersTowardThePointer) {
    std::string dir = e2e::freshFolder();
    e2e::writeFile(dir + "pointer.txt", "1 pointer 100 320\n");
    auto headX = [&](bool steer) {
        std::vector<std::string> args = {
            "--headless",        "--mode",      "time",        "--ticks", "100", "--seed", "3", "--input",
            dir + "pointer.txt", "--dump-tree", dir + "t.json"};
        if (steer) args.push_back("--mouse-steer");
        e2e::Run r = e2e::quorla(args);
        EXPECT_EQ(r.status, 0) << r.output;
        json tree = loadJson(dir + "t.json");
        const json* snake = findByTag(tree["scene"], 200);
        if (!snake) return 0.f;
        const json* arena = findByTag(tree["scene"], 10);
        return at((*snake)["children"][0], 0) - (*arena)["size"][0].get<float>() / 2;
    };
    const float steered = headX(true), free = headX(false);
    EXPECT_LT(steered, -300.f) << "100 ticks toward the left";
    EXPECT_NE(steered, free);
}

// What the data folder chose is written down too: a challenge started without --level records the
// level it played, so that a replay plays that level whatever the folder has unlocked since.
TEST(Game, ARecordedChallengeKeepsTheLevelItPlayed) {
    std::string dir = e2e::freshFolder();
    e2e::Run r = e2e::quorla(
        {"--headless", "--mode", "challenge", "--ticks", "5", "--seed", "2", "--record", dir + "rec.txt"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string rec = e2e::readFile(dir + "rec.txt");
    EXPECT_NE(rec.find("\nstart challenge\nlevel 1\n"), std::string::npos) << rec;
}
