// Runs of the quorla binary that need no GL: scripted input, tree dumps, recordings, bad input.
#include "app/Program.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "E2eSupport.h"
#include "TreeJson.h"
#include "engine/core/Director.h"
#include "engine/core/Services.h"

using nlohmann::json;

namespace {

using e2e::childrenOf;
using e2e::findByTag;
using e2e::loadJson;

// World position of the node with a tag, summing the positions on the way down (the demo's
// containers are unscaled and unrotated; the test checks that, rather than assuming it).
bool worldPositionOf(const json& node, int tag, float& x, float& y, float px = 0.f, float py = 0.f) {
    // Adds the node's own position to the sum of its ancestors'. Anchors and sizes do not enter,
    // unlike in the placing code of Playthrough.h. For example, a node at (10, 5) in a container
    // at (100, 50) gives (110, 55).
    float nx = px + node["position"][0].get<float>();
    float ny = py + node["position"][1].get<float>();
    // Tested before the scale and rotation below, because a node's own scale or rotation moves its
    // children and not its own position; a scaled target is still found.
    if (node.value("tag", -1) == tag) {
        x = nx;
        y = ny;
        return true;
    }
    // Below a scaled or rotated node plain sums would be wrong, so the search gives up on that
    // branch. The caller then sees a failed lookup instead of a tap in the wrong place.
    if (node.contains("scale") || node.contains("rotation")) return false;
    for (const json& c : childrenOf(node)) {
        // Depth first, and the first node with the tag wins; x and y are written only when one is
        // found.
        if (worldPositionOf(c, tag, x, y, nx, ny)) return true;
    }
    return false;
}

// The tags by which the demo's nodes are found in a dump. They have to agree with those the demo
// gives its nodes, or the lookups fail.
constexpr int kTagField = 10, kTagMore = 21, kTagFewer = 22, kTagStatus = 30, kTagName = 40;

// Points for the taps of a script. A button that was not found keeps 0, 0, and findButtons has
// then already recorded a failure.
struct Buttons {
    float moreX = 0, moreY = 0, fewerX = 0, fewerY = 0, nameX = 0, nameY = 0;
};

// Where the demo's buttons are, read from a dump of an untouched run.
Buttons findButtons(const std::string& dir) {
    // Uses EXPECT throughout because GoogleTest's ASSERT macros need a function that returns void.
    // A failure here is therefore recorded and the calling test goes on.
    Buttons b;
    // Callers use these positions in runs with other seeds, such as 77 and 78, so the layout of
    // the buttons must not depend on the seed.
    e2e::Run r = e2e::quorla(
        {"--demo", "--headless", "--ticks", "2", "--seed", "1", "--dump-tree", dir + "plain.json"});
    EXPECT_EQ(r.status, 0) << r.output;
    json tree = loadJson(dir + "plain.json");
    EXPECT_TRUE(worldPositionOf(tree["scene"], kTagMore, b.moreX, b.moreY)) << tree.dump(1);
    EXPECT_TRUE(worldPositionOf(tree["scene"], kTagFewer, b.fewerX, b.fewerY));
    EXPECT_TRUE(worldPositionOf(tree["scene"], kTagName, b.nameX, b.nameY));
    return b;
}

// Writes a point as a script expects it, x and y with a space between. std::to_string gives six
// decimals, so 568 becomes 568.000000 and fractions reach the script.
std::string at(float x, float y) {
    return std::to_string(x) + " " + std::to_string(y);
}

}  // namespace

TEST(Program, ScriptedTapOnAMenuButtonRunsItsAction) {
    std::string dir = e2e::freshFolder();
    Buttons b = findButtons(dir);
    // The tap comes at tick 3 and the background touch, with finger 1, at ticks 6 and 7. The
    // status must still say one press afterwards: touching the background counts for nothing.
    e2e::writeFile(dir + "press.txt",
                   "# press More, then touch the background\n"
                   "3 tap " +
                       at(b.moreX, b.moreY) +
                       "\n"
                       "6 down 1 20 320\n"
                       "7 up 1 20 320\n");
    // Ten ticks leave a few after the last event at tick 7, so its effects are in the dump.
    e2e::Run r = e2e::quorla({"--demo", "--headless", "--ticks", "10", "--seed", "1", "--input",
                              dir + "press.txt", "--dump-tree", dir + "pressed.json"});
    ASSERT_EQ(r.status, 0) << r.output;
    json tree = loadJson(dir + "pressed.json");
    EXPECT_EQ(tree["tick"], 10);
    const json* status = findByTag(tree["scene"], kTagStatus);
    // The node is read through the pointer next, so a missing one has to end the test here.
    ASSERT_NE(status, nullptr);
    // The demo's status text is read from the node's "name" in the dump.
    EXPECT_EQ(status->value("name", ""), "presses 1, last More, sprites 400");
    const json* field = findByTag(tree["scene"], kTagField);
    ASSERT_NE(field, nullptr);
    // Counts the sprites in the scene itself, because the status text alone could say 400 without
    // their being there.
    EXPECT_EQ((*field)["children"].size(), 400u) << "More adds 100 sprites to the 300";
}

// A recording replays to the very same tree with nothing else on the command line: its settings
// start the run as it was. The same input on another seed gives another tree, so the comparison can
// fail.
TEST(Program, RecordingReplaysToTheSameTree) {
    std::string dir = e2e::freshFolder();
    Buttons b = findButtons(dir);
    // Finger 4 goes down on Fewer, slides by 3.3 and 1.7 and lifts there, which still presses the
    // button. The odd fractions check that coordinates survive being recorded and read back. The
    // key events touch no button; they are there to be recorded.
    e2e::writeFile(dir + "play.txt", "2 tap " + at(b.moreX, b.moreY) +
                                         "\n"
                                         "9 down 4 " +
                                         at(b.fewerX, b.fewerY) +
                                         "\n"
                                         "10 move 4 " +
                                         at(b.fewerX + 3.3f, b.fewerY - 1.7f) +
                                         "\n"
                                         "12 up 4 " +
                                         at(b.fewerX + 3.3f, b.fewerY - 1.7f) +
                                         "\n"
                                         "20 key Left down\n"
                                         "25 key Left up\n"
                                         "40 tap " +
                                         at(b.moreX, b.moreY) + "\n");
    e2e::Run first =
        e2e::quorla({"--demo", "--headless", "--ticks", "40", "--seed", "77", "--lang", "en", "--input",
                     dir + "play.txt", "--record", dir + "rec.txt", "--dump-tree", dir + "first.json"});
    ASSERT_EQ(first.status, 0) << first.output;
    std::string rec = e2e::readFile(dir + "rec.txt");
    // The newlines on both sides make these matches of whole lines: "seed 77" would not be
    // satisfied by "seed 770".
    for (const char* line : {"\nseed 77\n", "\nstart demo\n", "\nframe 1136x640\n", "\nlang en\n",
                             "\nmouse-steer off\n", "\nticks 40\n", "\n20 key Left down\n"}) {
        EXPECT_NE(rec.find(line), std::string::npos) << "the recording holds" << line << rec;
    }

    // No seed, language, mode or tick count is given: they must come from the recording, or the
    // trees will differ.
    e2e::Run again =
        e2e::quorla({"--headless", "--input", dir + "rec.txt", "--dump-tree", dir + "again.json"});
    ASSERT_EQ(again.status, 0) << again.output;
    // The files are compared as parsed JSON, so spacing does not matter, but a difference in one
    // value anywhere in the tree does.
    json a = loadJson(dir + "first.json"), b2 = loadJson(dir + "again.json");
    EXPECT_EQ(a, b2);
    // Expected are three presses: More brings 300 sprites to 400, Fewer takes them back to 300,
    // and the last More makes 400 again.
    const json* status = findByTag(a["scene"], kTagStatus);
    ASSERT_NE(status, nullptr);
    // The tap at tick 40 is due at the end of the run: delivered, as it was live.
    EXPECT_EQ(status->value("name", ""), "presses 3, last More, sprites 400");

    // Same script, language and length as the first run; the seed is what differs, so the sprites
    // must depend on it.
    e2e::Run other = e2e::quorla({"--demo", "--headless", "--ticks", "40", "--seed", "78", "--lang", "en",
                                  "--input", dir + "play.txt", "--dump-tree", dir + "other.json"});
    ASSERT_EQ(other.status, 0) << other.output;
    EXPECT_NE(a, loadJson(dir + "other.json"));
}

// A flag that says otherwise than the recording is refused, naming the setting's line; flags that
// agree are fine, and --ticks may stop a replay early.
TEST(Program, FlagsThatContradictARecordingAreRefused) {
    std::string dir = e2e::freshFolder();
    e2e::writeFile(dir + "play.txt", "3 key Left down\n5 key Left up\n");
    e2e::Run first = e2e::quorla({"--demo", "--headless", "--ticks", "30", "--seed", "77", "--lang", "en",
                                  "--input", dir + "play.txt", "--record", dir + "rec.txt"});
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string rec = dir + "rec.txt";
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> refused = {
        {{"--seed", "78"}, "--seed 78 contradicts REC:4 (seed 77)"},
        {{"--mode", "time"}, "--mode time contradicts REC:5 (start demo)"},
        {{"--window", "1024x768"}, "--window 1024x768 contradicts REC:6 (frame 1136x640)"},
        {{"--lang", "zh"}, "--lang zh contradicts REC:7 (lang en)"},
        {{"--mouse-steer"}, "--mouse-steer contradicts REC:8 (mouse-steer off)"},
    };
    for (const Case& c : refused) {
        std::vector<std::string> args = {"--headless", "--input", rec, "--dump-tree", dir + "never.json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        e2e::Run r = e2e::quorla(args);
        std::string says = c.says;
        // Replaces the three letters REC with the path. A new row must contain REC, since replace
        // throws when find returns npos.
        says.replace(says.find("REC"), 3, rec);
        EXPECT_EQ(r.status, 2) << c.args[0] << "\n" << r.output;
        EXPECT_NE(r.output.find(says), std::string::npos) << c.args[0] << "\n" << r.output;
        // A dump was asked for, so its absence shows that the contradiction was found before the
        // run began.
        EXPECT_FALSE(e2e::exists(dir + "never.json")) << c.args[0] << " started a run";
    }
    // --demo agrees with the recorded "start demo". The recording is 30 ticks long, and --ticks 12
    // cuts it short without counting as a contradiction.
    e2e::Run agreeing =
        e2e::quorla({"--headless", "--input", rec, "--seed", "77", "--window", "1136x640", "--lang", "en",
                     "--demo", "--ticks", "12", "--dump-tree", dir + "t.json"});
    ASSERT_EQ(agreeing.status, 0) << agreeing.output;
    EXPECT_EQ(loadJson(dir + "t.json")["tick"], 12);
}

// Typing reaches the edit box that holds the keyboard, through the same path a real keyboard takes.
TEST(Program, ScriptedTypingFillsTheNameField) {
    std::string dir = e2e::freshFolder();
    Buttons b = findButtons(dir);
    // The text at tick 2 comes before the tap that gives the box the keyboard, so it is dropped.
    // Then the box holds "Zoë 小明", the delete takes off one whole character, though 明 is three
    // bytes in UTF-8, and "!" makes it "Zoë 小!". Return gives up the keyboard, so the text at tick
    // 8 is dropped too.
    e2e::writeFile(dir + "type.txt",
                   "2 text \"ignored: nobody holds the keyboard\"\n"
                   "3 tap " +
                       at(b.nameX, b.nameY) +
                       "\n"
                       "4 text \"Zoë 小明\"\n"
                       "5 delete\n"
                       "6 text \"!\"\n"
                       "7 return\n"
                       "8 text \"after return: ignored\"\n");
    e2e::Run r = e2e::quorla({"--demo", "--headless", "--ticks", "10", "--input", dir + "type.txt",
                              "--dump-tree", dir + "t.json"});
    ASSERT_EQ(r.status, 0) << r.output;
    json tree = loadJson(dir + "t.json");
    const json* box = findByTag(tree["scene"], kTagName);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->value("class", ""), "EditBox");
    // The fallbacks here and below, "?" and true, are the wrong answers on purpose: a field
    // missing from the dump fails the test instead of passing by default.
    EXPECT_EQ(box->value("text", "?"), "Zoë 小!");
    EXPECT_FALSE(box->value("editing", true));
}

TEST(Program, BackKeyEndsTheDemo) {
    std::string dir = e2e::freshFolder();
    e2e::writeFile(dir + "back.txt", "5 back\n");
    // The limit of 600 ticks lies far beyond the key at tick 5, so a smaller tick count in the
    // dump shows that the key ended the run and not the limit.
    e2e::Run r = e2e::quorla({"--demo", "--headless", "--ticks", "600", "--input", dir + "back.txt",
                              "--dump-tree", dir + "t.json"});
    ASSERT_EQ(r.status, 0) << r.output;
    json tree = loadJson(dir + "t.json");
    EXPECT_TRUE(tree["ended"].get<bool>());
    EXPECT_LT(tree["tick"].get<int>(), 600);
}

// A bad command line says what is wrong, exits with 2 and starts nothing: no output file appears.
TEST(Program, BadFlagsExitWithStatusTwoAndStartNothing) {
    std::string dir = e2e::freshFolder();
    // A valid script, so the row that also records into it can be refused for naming the same file
    // twice and not for its content.
    e2e::writeFile(dir + "ok.txt", "1 back\n");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Levels run from 1 to 200, hence the rows with 0 and 201. The paths cover a folder that does
    // not exist, a folder given where a file belongs, and a place under /proc, where Linux lets
    // nobody create folders, not even root.
    const std::vector<Case> cases = {
        {{"--window", "12x"}, "--window"},
        {{"--window", "800x600x2"}, "--window"},
        {{"--window", "-800x600"}, "--window"},
        {{"--window", "10x10"}, "--window"},
        {{"--lang", "fr"}, "--lang"},
        {{"--ticks", "0"}, "--ticks"},
        {{"--ticks", "ten"}, "--ticks"},
        {{"--seed", "abc"}, "--seed"},
        {{"--mode", "race"}, "--mode"},
        {{"--level", "3"}, "--level"},
        {{"--mode", "time", "--level", "2"}, "--level needs --mode challenge"},
        {{"--headless", "--fullscreen"}, "--fullscreen"},
        {{"--demo", "--mode", "time"}, "--demo"},
        {{"--demo", "--mouse-steer"}, "--demo"},
        {{"--show-ads=sometimes"}, "--show-ads"},
        {{"--mode", "challenge", "--level", "0"}, "--level"},
        {{"--mode", "challenge", "--level", "201"}, "--level"},
        {{"--mode", "challenge", "--level", "3x"}, "--level"},
        {{"--bogus"}, "--bogus"},
        {{"--input", dir + "missing.txt"}, "missing.txt"},
        {{"--input", dir + "ok.txt", "--record", dir + "ok.txt"}, "same file"},
        {{"--record", dir + "no/such/folder/r.txt"}, "--record"},
        {{"--screenshot", dir}, "is a folder"},
        {{"--dump-tree", "/proc/no-such-dir/t.json"}, "--dump-tree"},
    };
    for (const Case& c : cases) {
        // The order matters: the dump flag and its file come last, so that cutting the list to
        // three entries removes exactly these two and leaves the headless run of 5 ticks.
        std::vector<std::string> args = {"--headless", "--ticks", "5", "--dump-tree", dir + "never.json"};
        // An output flag under test replaces the default one, so the check below stays meaningful.
        if (c.args[0] == "--dump-tree") args.resize(3);
        // The case's flags follow the defaults, so the rows for --ticks give that flag twice; the
        // bad second value must still be refused.
        args.insert(args.end(), c.args.begin(), c.args.end());
        e2e::Run r = e2e::quorla(args);
        std::string shown = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(r.status, 2) << shown << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << shown << "\n" << r.output;
        EXPECT_FALSE(e2e::exists(dir + "never.json")) << shown << " started a run";
    }
}

TEST(Program, MalformedScriptExitsTwoNamingFileAndLine) {
    std::string dir = e2e::freshFolder();
    e2e::writeFile(dir + "bad.txt", "# fine so far\n1 tap 10 10\n2 squeeze 0 1 1\n3 back\n");
    e2e::Run r = e2e::quorla({"--headless", "--ticks", "5", "--input", dir + "bad.txt", "--dump-tree",
                              dir + "never.json", "--record", dir + "never.txt"});
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("bad.txt:3: unknown event 'squeeze'"), std::string::npos) << r.output;
    EXPECT_FALSE(e2e::exists(dir + "never.json"));
    EXPECT_FALSE(e2e::exists(dir + "never.txt"));

    // Random bytes are refused the same way, never crash.
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 7919 + 13) % 256));
    e2e::writeFile(dir + "noise.txt", noise);
    e2e::Run n = e2e::quorla({"--headless", "--ticks", "5", "--input", dir + "noise.txt"});
    // Status 2 is the ordinary refusal; a crash would end the program with another status.
    EXPECT_EQ(n.status, 2) << n.output;
    EXPECT_NE(n.output.find("noise.txt:1:"), std::string::npos) << n.output;
}

TEST(Program, HelpListsEveryFlagAndVersionPrints) {
    e2e::Run help = e2e::quorla({"--help"});
    EXPECT_EQ(help.status, 0);
    // The flags are looked up one by one in the help text; a new flag is not covered until it is
    // added to this list.
    for (const char* flag : {"--window", "--fullscreen", "--lang", "--data-dir", "--mute", "--headless",
                             "--ticks", "--seed", "--mode", "--level", "--input", "--record", "--screenshot",
                             "--dump-tree", "--mouse-steer", "--show-ads", "--demo", "--version"}) {
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
    }
    e2e::Run v = e2e::quorla({"--version"});
    EXPECT_EQ(v.status, 0);
    // rfind from position 0 can match only at the very start, so this checks that the output
    // begins with the program's name and a space.
    EXPECT_EQ(v.output.rfind("quorla ", 0), 0u) << v.output;
}

TEST(Program, WithoutADisplayAWindowedRunSaysSoAndFails) {
    e2e::Env env;
    // The SDL driver setting is removed as well, because one such as "offscreen" would let a
    // window open without a display.
    env.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    e2e::Run r = e2e::quorla({"--ticks", "5"}, env);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
}

// Headless runs keep the game's time by the ticks, so that a slow machine cannot make the loading
// screen (which waits for as long as the loading took) hand over to the menu at another tick.
TEST(Program, HeadlessClockFollowsTheTicksNotTheWallClock) {
    eng::Director* d = eng::Director::getInstance();
    // The Director is shared by the whole process and may have ticked before, so the test works
    // from its present count instead of assuming 0.
    const uint64_t first = d->getTickCount();
    auto runTicks = [d](int n) {
        for (int i = 0; i < n; ++i) d->tick();
    };
    // From here the time is 1000 seconds plus one for each 60 ticks counted, rounded down; a count
    // of 130 gives 1002.
    app::useTickClock(1000);
    EXPECT_EQ(eng::Services::nowSeconds(), 1000 + static_cast<int64_t>(first / 60));
    // Goes to the last tick before a full second. From 130 ticks that is 60 - 10 - 1 = 49 more, to
    // 179, and the single tick below reaches 180.
    runTicks(static_cast<int>(60 - first % 60) - 1);
    const int64_t before = eng::Services::nowSeconds();
    runTicks(1);
    EXPECT_EQ(eng::Services::nowSeconds(), before + 1) << "a whole second is 60 ticks";
    runTicks(600);
    // One second from the single tick and ten from the 600 make 11.
    EXPECT_EQ(eng::Services::nowSeconds(), before + 11) << "600 ticks take a few milliseconds here";
    // The clock and the Director are global to the process; both are put back so that later tests
    // do not inherit a clock that follows ticks. The clock goes first, as it counts the
    // Director's.
    eng::Services::setClock(nullptr);
    eng::Director::destroyInstance();
}

// A scripted resize changes the frame as the window's does: the dump shows the new frame and the
// view it gives, and a recording of the run holds the resize at its tick.
TEST(Program, ScriptedResizeChangesTheFrameAndIsRecorded) {
    std::string dir = e2e::freshFolder();
    e2e::writeFile(dir + "resize.txt", "5 resize 1024 768\n");
    // Starts from 1136x640, so that the size in the dump can only come from the scripted resize.
    e2e::Run r =
        e2e::quorla({"--demo", "--headless", "--window", "1136x640", "--ticks", "10", "--input",
                     dir + "resize.txt", "--record", dir + "rec.txt", "--dump-tree", dir + "t.json"});
    ASSERT_EQ(r.status, 0) << r.output;
    json tree = loadJson(dir + "t.json");
    EXPECT_EQ(tree["frameSize"], json({1024, 768}));
    // The height sets the scale: 768 / 640 = 1.2 pixels to a design unit, so 1024 pixels show 1024
    // / 1.2, about 853.33 units.
    const float visibleWidth = tree["visibleSize"][0];
    EXPECT_NEAR(visibleWidth, 1024.f / 1.2f, 0.01f) << "640 design rows fill 768 pixels";
    // Matched as a whole line, with tick 5 in it, so a resize recorded at another tick fails.
    EXPECT_NE(e2e::readFile(dir + "rec.txt").find("\n5 resize 1024 768\n"), std::string::npos)
        << e2e::readFile(dir + "rec.txt");
}
