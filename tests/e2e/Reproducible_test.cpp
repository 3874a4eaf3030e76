// Runs of the binary that must give the same arena whatever happens around the match: a window
// resized in the middle of it, a data folder that earlier runs have written. Each compares the
// arena's snakes and food (places, lengths, tags) of two headless runs of the same seed and script
// and prints the first difference.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ArenaState.h"
#include "E2eSupport.h"
#include "Playthrough.h"
#include "TreeJson.h"
#include "engine/store/SettingsStore.h"

using nlohmann::json;

namespace {

// The snake round a square with the arrow keys, boosting on one side, for 600 ticks; `middle` goes
// in at tick 300.
std::string steering(const std::string& middle = "") {
    return "1 key Up down\n80 key Up up\n80 key Left down\n160 key Left up\n"
           "160 key Down down\n240 key Down up\n240 key Right down\n260 key Space down\n300 key Space up\n" +
           middle +
           "320 key Right up\n320 key Up down\n400 key Up up\n400 key Left down\n480 key Left up\n"
           "480 key Down down\n560 key Down up\n";
}
constexpr int kTicks = 600;

// A time match of seed 7 in English at 1136x640 on the data folder, played by `script`, dumped at
// the end; the arena's facts.
std::vector<std::string> playMatch(const std::string& data, const std::string& dir, const std::string& name,
                                   const std::string& script, std::vector<std::string> extra = {}) {
    e2e::writeFile(dir + name + ".txt", script);
    std::vector<std::string> args = {"--headless",
                                     "--mode",
                                     "time",
                                     "--seed",
                                     "7",
                                     "--lang",
                                     "en",
                                     "--window",
                                     "1136x640",
                                     "--ticks",
                                     std::to_string(kTicks),
                                     "--data-dir",
                                     data,
                                     "--input",
                                     dir + name + ".txt",
                                     "--dump-tree",
                                     dir + name + ".json"};
    args.insert(args.end(), extra.begin(), extra.end());
    e2e::Run r = e2e::runProgram(QUORLA_BIN, args);
    EXPECT_EQ(r.status, 0) << r.output;
    return e2e::arenaFacts(e2e::loadJson(dir + name + ".json"));
}

}  // namespace

// The window's size is the view's, never the arena's: a resize at tick 300 changes what the screen
// shows of the arena and the screens' layout, and nothing of its snakes and food.
TEST(Reproducible, AResizeInTheMiddleOfAMatchLeavesTheArenaAsItWas) {
    const std::string dir = e2e::freshFolder();
    const std::vector<std::string> plain = playMatch(e2e::freshFolder(), dir, "plain", steering());
    ASSERT_GT(plain.size(), 100u) << "a match with snakes and food";
    for (const char* size : {"1024 768", "2436 1125"}) {
        SCOPED_TRACE(size);
        const std::string name = std::string("resized-") + size[0];
        const std::vector<std::string> resized =
            playMatch(e2e::freshFolder(), dir, name, steering(std::string("300 resize ") + size + "\n"));
        // The long way round: the resize shows in the dump's frame, so the run really was resized.
        const json tree = e2e::loadJson(dir + name + ".json");
        EXPECT_EQ(std::to_string(tree["frameSize"][0].get<int>()) + " " +
                      std::to_string(tree["frameSize"][1].get<int>()),
                  size);
        EXPECT_EQ(e2e::firstDifference(plain, resized), "") << "the first difference, unresized | resized";
    }
}

// Saved data is not the match's: the same seed and script give the same arena on a fresh data folder
// and on one that earlier runs wrote (a player's name, records, the record board, the leaderboard);
// and a recording made on a used folder replays to the same arena on it, on another day too.
TEST(Reproducible, AUsedDataFolderPlaysTheSameMatchAsAFreshOne) {
    const std::string dir = e2e::freshFolder();
    const std::string used = e2e::freshFolder();
    const std::string flow = std::string(QUORLA_E2E_DIR) + "/flow/";
    // A name typed in the settings, then a first match played to its end: records and boards.
    ASSERT_EQ(e2e::playScript(used, flow + "settings.txt", 480, dir + "settings.json").status, 0);
    ASSERT_EQ(e2e::playScript(used, flow + "first_match.txt", 1850, dir + "first.json").status, 0);
    ASSERT_TRUE(e2e::exists(used + "leaderboard.json"));
    ASSERT_NE(e2e::readFile(used + "leaderboard.json").find("\"score\""), std::string::npos)
        << "the first match left a score on the board";
    {
        std::unique_ptr<eng::SettingsStore> store = eng::SettingsStore::open(used);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getString("setted_name", ""), "Mia 小龙")
            << "the used folder holds the player's name";
    }

    const std::vector<std::string> fresh = playMatch(e2e::freshFolder(), dir, "fresh", steering());
    ASSERT_GT(fresh.size(), 100u);
    const std::vector<std::string> onUsed =
        playMatch(used, dir, "used", steering(), {"--record", dir + "recording.txt"});
    EXPECT_EQ(e2e::firstDifference(fresh, onUsed), "") << "the first difference, fresh | used folder";

    // The recording, replayed with nothing else on the folder it was made on (which that run wrote
    // to again): the same day, and two days later, when the replay starts a new day's record board
    // where the recorded run went on with the day's.
    auto replay = [&](const std::string& name) {
        e2e::Run r =
            e2e::runProgram(QUORLA_BIN, {"--headless", "--data-dir", used, "--input", dir + "recording.txt",
                                         "--dump-tree", dir + name + ".json"});
        EXPECT_EQ(r.status, 0) << r.output;
        return e2e::arenaFacts(e2e::loadJson(dir + name + ".json"));
    };
    EXPECT_EQ(e2e::firstDifference(onUsed, replay("replay")), "")
        << "the first difference, recorded | replayed the same day";
    {
        std::unique_ptr<eng::SettingsStore> store = eng::SettingsStore::open(used);
        ASSERT_NE(store, nullptr);
        const int last = store->getInt("last_record_time", 0);
        ASSERT_GT(last, 0) << "the runs refreshed the record board";
        store->setInt("last_record_time", last - 2 * 24 * 3600);
        ASSERT_TRUE(store->flush());
    }
    EXPECT_EQ(e2e::firstDifference(onUsed, replay("later")), "")
        << "the first difference, recorded | replayed two days later";
}
