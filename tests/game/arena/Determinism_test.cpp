// Reproducibility: a seeded match of 3,600 ticks played by a script ends in the same state every
// time (a golden hash of the arena), and a recording of what was played, written out and read
// back, replays to that same state.
//
// The golden value changes whenever the rules of the game change on purpose (movement, food,
// contacts, steering, the roster, the match layer) or the order of random draws does: then check
// that the change was meant and put in the new value that the failure message prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameFixture.h"
#include "ScriptedMatch.h"

namespace {

constexpr uint64_t kGoldenHash = 0x0651d016000262cdULL;
constexpr uint64_t kSeed = 20240607;
constexpr uint32_t kScriptSeed = 4242;
constexpr uint64_t kTicks = 3600;

class DeterminismTest : public GameFixture {
  protected:
    /// A fresh director, fresh game singletons and an empty store of its own for each run, so that
    /// nothing one run saved (the player's name, records) changes the next.
    void fresh_run() {
        restartHarness(1136.f, 640.f);
        eng::SettingsStore::destroyInstance();
        const std::string folder = dataDir + "/run" + std::to_string(++runs_);
        std::filesystem::create_directories(folder);
        eng::SettingsStore::setDataFolder(folder);
        eng::FileUtils::setWritablePath(folder);
        GameDataManager::getInstance()->LoadingData();
    }
    /// The script of the test, aimed at the controls of a fresh match.
    std::vector<scripted::TouchEvent> script() {
        fresh_run();
        eng::Vec2 pad, button;
        EXPECT_TRUE(scripted::controls_of(*harness, pad, button));
        return scripted::make_script(kScriptSeed, kTicks, pad, button);
    }
    scripted::Outcome run(const std::vector<scripted::TouchEvent>& events,
                          std::vector<scripted::TouchEvent>* recorded = nullptr) {
        fresh_run();
        return scripted::play(*harness, TIME_MODE, kSeed, kTicks, events, recorded);
    }

  private:
    int runs_ = 0;
};

TEST_F(DeterminismTest, ASeededScriptedMatchEndsInTheGoldenState) {
    const std::vector<scripted::TouchEvent> events = script();
    ASSERT_GT(events.size(), 500u);
    const scripted::Outcome first = run(events);
    // The match was a real one: rivals came and went, the player died and came back.
    EXPECT_GT(first.snakes_created, 20);
    EXPECT_GE(first.deaths, 1);

    const scripted::Outcome second = run(events);
    EXPECT_EQ(second.hash, first.hash) << "two runs of one seed and script differ";
    EXPECT_EQ(first.hash, kGoldenHash) << std::hex << "the final state's hash is 0x" << first.hash;

    // Another seed is another match.
    fresh_run();
    const scripted::Outcome other = scripted::play(*harness, TIME_MODE, kSeed + 1, kTicks, events);
    EXPECT_NE(other.hash, first.hash);
}

TEST_F(DeterminismTest, ARecordedMatchReplaysToTheSameState) {
    const std::vector<scripted::TouchEvent> events = script();
    std::vector<scripted::TouchEvent> recorded;
    const scripted::Outcome played = run(events, &recorded);
    ASSERT_EQ(recorded, events);

    // Written out and read back: every bit of every coordinate survives.
    const std::string text = scripted::to_text(recorded);
    std::vector<scripted::TouchEvent> read;
    std::string error;
    ASSERT_TRUE(scripted::from_text(text, read, error)) << error;
    ASSERT_EQ(read, recorded);

    const scripted::Outcome replayed = run(read);
    EXPECT_EQ(replayed.hash, played.hash);
    EXPECT_EQ(replayed.deaths, played.deaths);

    // A recording that lost a touch replays to another state: here the first stroke of the
    // steering thumb (while the player's fresh snake surely lives) lost all its moves.
    std::vector<scripted::TouchEvent> damaged;
    bool first_stroke = true;
    for (const scripted::TouchEvent& e : read) {
        if (e.id == 1 && e.phase == scripted::TouchEvent::Phase::Up) first_stroke = false;
        if (first_stroke && e.phase == scripted::TouchEvent::Phase::Move) continue;
        damaged.push_back(e);
    }
    ASSERT_LT(damaged.size(), read.size());
    EXPECT_NE(run(damaged).hash, played.hash);

    // A broken line is refused with its number, as the program refuses it, and what was read
    // before is kept as it was.
    EXPECT_FALSE(scripted::from_text("12 down 1 0x1p+4 0x1p+5\n13 hop 1 0x1p+4 0x1p+5\n", read, error));
    EXPECT_EQ(error, "line 2: unknown event 'hop'");
    EXPECT_EQ(read, recorded);
    EXPECT_FALSE(scripted::from_text("12 down 1 0x1p+4\n", read, error));
    EXPECT_EQ(error, "line 1: 'down' takes <id> <x> <y>");
    EXPECT_FALSE(scripted::from_text("12 down 1 16 32\n14 key Left down\n", read, error));
    EXPECT_EQ(error, "tick 14: 14 key Left down: a match script holds touches down, move and up only");
    EXPECT_EQ(read, recorded);
}

}  // namespace
