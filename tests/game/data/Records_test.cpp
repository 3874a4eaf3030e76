// Records per mode and per challenge level, the personal best, and the record-holder board: how it
// is drawn, how it creeps upward during a day, how a broken record holds for the rest of that day,
// and what a change of the local day does. The clock and the local calendar are faked.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <string>

#include "FakeScreens.h"
#include "GameFixture.h"
#include "data/GameDataManager.h"
#include "data/NameTables.h"
#include "engine/core/Scheduler.h"

using eng::SettingsStore;

namespace {

constexpr int64_t kDay = 86400;
// Noon of some day: the tests move by hours and days from here.
constexpr int64_t kNoon = 20000 * kDay + 12 * 3600;

// A local calendar where every 86400 s is one day, starting at midnight: distinct days never
// share (day, month, year).
eng::CalendarDay fakeLocalDay(int64_t t) {
    const int64_t d = t / kDay;
    return {static_cast<int>(2000 + d / 372), static_cast<int>(1 + (d / 31) % 12),
            static_cast<int>(1 + d % 31)};
}

bool isHolderName(const std::string& name, int language) {
    for (size_t i = names::kHolderFirst; i < names::kHolderFirst + names::kHolderCells; ++i)
        if (name == names::cell(language, i)) return true;
    return false;
}

}  // namespace

class RecordsTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        eng::Services::setClock([this] { return now; });
        eng::Services::setLocalDayFunction(fakeLocalDay);
        data = GameDataManager::getInstance();
    }
    SettingsStore& store() { return *SettingsStore::getInstance(); }
    int board(int mode) { return store().getInt("last_record_for_mode" + std::to_string(mode), -1); }
    std::string holder(int mode) {
        return store().getString("last_record_holder_for_mode" + std::to_string(mode), "?");
    }
    int lastRefresh() { return store().getInt("last_record_time", -1); }
    // Runs a scene with a match layer (tag 1014) of type T and returns the layer.
    template <class T>
    T* runMatch() {
        auto scene = fake::scene();
        T* layer = fake::add<T>(scene.get(), 1014);
        harness->runScene(scene.get());
        return layer;
    }

    int64_t now = kNoon;
    GameDataManager* data = nullptr;
};

// ---- per-mode and per-level records ----

TEST_F(RecordsTest, ModeRecordsAreCachedAndWrittenWithoutAFlush) {
    data->set_highscore(0, 510);
    data->set_highscore(1, 20000);
    data->set_kill_record(0, 4);
    data->set_kill_record(1, 9);
    EXPECT_EQ(data->get_highscore(0), 510);
    EXPECT_EQ(data->get_highscore(1), 20000);
    EXPECT_EQ(data->get_kill_record(0), 4);
    EXPECT_EQ(data->get_kill_record(1), 9);
    EXPECT_EQ(store().getInt("highscore_time_mode", 0), 510);
    EXPECT_EQ(store().getInt("highscore_infinite_mode", 0), 20000);
    EXPECT_EQ(store().getInt("kill_record_time_mode", 0), 4);
    EXPECT_EQ(store().getInt("kill_record_infinite_mode", 0), 9);
    auto flushed = openFlushedView();
    ASSERT_NE(flushed, nullptr);
    EXPECT_EQ(flushed->getInt("highscore_time_mode", 0), 0);
    EXPECT_EQ(flushed->getInt("kill_record_infinite_mode", 0), 0);
}

TEST_F(RecordsTest, ChallengeRecordsNeedARunningChallengeLayer) {
    // No match at all: nothing is written, nothing is read.
    data->set_highscore(2, 300);
    data->set_kill_record(2, 5);
    EXPECT_EQ(data->get_highscore(2), 0);
    EXPECT_EQ(data->get_kill_record(2), 0);
    // A plain match layer is not a challenge layer.
    runMatch<fake::MatchLayer>();
    data->set_highscore(2, 300);
    EXPECT_EQ(data->get_highscore(2), 0);
    EXPECT_EQ(store().getInt("highscore_challenge_mode_level_0", -1), -1);

    fake::ChallengeLayer* level = runMatch<fake::ChallengeLayer>();
    level->level = 17;
    data->set_highscore(2, 300);
    data->set_kill_record(2, 5);
    EXPECT_EQ(store().getInt("highscore_challenge_mode_level_17", 0), 300);
    EXPECT_EQ(store().getInt("kill_record_challenge_mode_level_17", 0), 5);
    EXPECT_EQ(data->get_highscore(2), 300);
    EXPECT_EQ(data->get_kill_record(2), 5);
    level->level = 18;  // another level has its own records
    EXPECT_EQ(data->get_highscore(2), 0);
    // The mode records are untouched, and modes outside 0..2 do nothing.
    EXPECT_EQ(data->get_highscore(0), 0);
    data->set_highscore(3, 99);
    data->set_kill_record(-1, 99);
    EXPECT_EQ(data->get_highscore(3), 0);
    EXPECT_EQ(data->get_kill_record(-1), 0);
}

TEST_F(RecordsTest, PersonalBestFollowsTheGameMode) {
    data->set_game_mode(0);
    data->set_my_best_score(100);
    data->set_game_mode(1);
    EXPECT_EQ(data->get_my_best_score(), 0);
    data->set_my_best_score(5000);
    data->set_game_mode(0);
    EXPECT_EQ(data->get_my_best_score(), 100);
    EXPECT_EQ(store().getInt("my_best_score_in_mode0", 0), 100);
    EXPECT_EQ(store().getInt("my_best_score_in_mode1", 0), 5000);
}

// ---- breaking the record ----

TEST_F(RecordsTest, BreakingTheRecordWritesTheBoardAndFlushes) {
    data->break_record(1, 250000);
    auto flushed = openFlushedView();
    ASSERT_NE(flushed, nullptr);
    EXPECT_TRUE(flushed->getBool("break_mode1_record", false));
    EXPECT_EQ(flushed->getInt("breaked_mode1_record", 0), 250000);
    EXPECT_EQ(flushed->getInt("last_record_for_mode1", 0), 250000);
    EXPECT_EQ(flushed->getInt("breaked_mode1_record_time", 0), kNoon);
    EXPECT_FALSE(flushed->getBool("break_mode0_record", false));
}

TEST_F(RecordsTest, ABrokenRecordCountsUntilTheEndOfItsLocalDay) {
    struct Case {
        const char* what;
        int64_t brokenAt, askedAt;
        bool valid;
    };
    const int64_t midnight = kNoon - 12 * 3600;
    const Case cases[] = {
        {"same moment", kNoon, kNoon, true},
        {"later that day", midnight + 1, midnight + kDay - 1, true},
        {"one second past midnight", midnight + kDay - 1, midnight + kDay, false},
        {"a week later", kNoon, kNoon + 7 * kDay, false},
        {"a clock set back to the day before", kNoon, kNoon - kDay, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now = c.brokenAt;
        data->break_record(0, 9000);
        now = c.askedAt;
        EXPECT_EQ(data->valid_record(0), c.valid);
    }
    // Never broken: the time defaults to now, which is always today.
    EXPECT_TRUE(data->valid_record(1));
}

TEST_F(RecordsTest, SameDayMeansSameDayMonthAndYear) {
    // A calendar that can make two instants agree on some fields only.
    std::map<int64_t, eng::CalendarDay> days = {{1000, {2024, 5, 9}},
                                                {2000, {2024, 5, 9}},
                                                {3000, {2024, 6, 9}},
                                                {4000, {2025, 5, 9}},
                                                {5000, {2024, 5, 10}}};
    eng::Services::setLocalDayFunction([&](int64_t t) { return days.at(t); });
    const std::pair<int64_t, bool> asked[] = {{2000, true}, {3000, false}, {4000, false}, {5000, false}};
    for (auto [t, same] : asked) {
        now = 1000;
        data->break_record(0, 100);
        now = t;
        EXPECT_EQ(data->valid_record(0), same) << t;
    }
}

// ---- the board ----

TEST_F(RecordsTest, FirstRefreshDrawsAFreshBoardAndFlushes) {
    for (int language : {0, 1}) {
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE("language " + std::to_string(language) + " seed " + std::to_string(seed));
            eng::Random::seed(seed);
            data->set_language(language);
            store().setInt("last_record_time", 0);  // never refreshed
            data->update_mvp();
            EXPECT_GE(board(0), 4500);
            EXPECT_LE(board(0), 8999);
            EXPECT_GE(board(1), 115000);
            EXPECT_LT(board(1), 230000);
            EXPECT_TRUE(isHolderName(holder(0), language)) << holder(0);
            EXPECT_TRUE(isHolderName(holder(1), language)) << holder(1);
            EXPECT_EQ(lastRefresh(), kNoon);
        }
    }
    auto flushed = openFlushedView();
    ASSERT_NE(flushed, nullptr);
    EXPECT_EQ(flushed->getInt("last_record_time", 0), kNoon);
    EXPECT_EQ(flushed->getInt("last_record_for_mode0", 0), board(0));
    EXPECT_EQ(flushed->getString("last_record_holder_for_mode1", ""), holder(1));
}

TEST_F(RecordsTest, SameDayRefreshesCreepTowardTheCeilingsAndPastThemByAtMostNine) {
    struct Case {
        int start0, start1;
        int maxStep0, maxStep1;  // largest possible advance from that start
    };
    const Case cases[] = {
        {4500, 115000, 387, 9890},  // a tenth of the gap to 8370 and to 213900
        {8300, 213850, 9, 9},       // a tenth of the gap is 7 and 5: the small step takes over (0 to 9)
        {8370, 213900, 9, 9},       // at the ceiling
        {12000, 300000, 9, 9},      // past it (for instance after the player broke it)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start0) + " / " + std::to_string(c.start1));
        int largest0 = 0;
        int largest1 = 0;
        for (uint64_t seed = 1; seed <= 60; ++seed) {
            eng::Random::seed(seed);
            store().setInt("last_record_time", static_cast<int>(kNoon - 3600));  // an hour ago: same day
            store().setInt("last_record_for_mode0", c.start0);
            store().setInt("last_record_for_mode1", c.start1);
            store().setString("last_record_holder_for_mode0", "");
            data->update_mvp();
            const int step0 = board(0) - c.start0;
            const int step1 = board(1) - c.start1;
            EXPECT_GE(step0, 0);
            EXPECT_LE(step0, c.maxStep0);
            EXPECT_GE(step1, 0);
            EXPECT_LE(step1, c.maxStep1);
            largest0 = std::max(largest0, step0);
            largest1 = std::max(largest1, step1);
            // Every advance draws new holder names.
            EXPECT_TRUE(isHolderName(holder(0), 0));
            EXPECT_EQ(lastRefresh(), kNoon);
        }
        // Far below the ceiling the steps are large, not the 0-to-9 creep.
        if (c.maxStep0 > 9) {
            EXPECT_GT(largest0, 100);
        }
        if (c.maxStep1 > 9) {
            EXPECT_GT(largest1, 2000);
        }
    }
}

// Scores stored at the ends of the int range (a damaged or hand-edited store) stay within it: the
// top one stays at the top instead of wrapping round to a negative score, the bottom one climbs.
TEST_F(RecordsTest, ScoresAtTheEndsOfTheIntRangeStayInIt) {
    struct Case {
        int start;
        int low, high;  // where the score may land after one same-day refresh
    };
    const Case cases[] = {
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX - 3, INT_MAX - 3, INT_MAX},
        {INT_MIN, INT_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            eng::Random::seed(seed);
            store().setInt("last_record_time", static_cast<int>(kNoon - 60));  // today
            store().setInt("last_record_for_mode0", c.start);
            store().setInt("last_record_for_mode1", c.start);
            data->update_mvp();  // as at start-up
            for (int mode : {0, 1}) {
                EXPECT_GE(board(mode), c.low) << "mode " << mode;
                EXPECT_LE(board(mode), c.high) << "mode " << mode;
            }
        }
    }
    // Once more in the running board: the top score is shown as it is stored.
    fake::MatchLayer* match = runMatch<fake::MatchLayer>();
    fake::ScoreLayer* score = fake::add<fake::ScoreLayer>(match, 30);
    store().setInt("last_record_for_mode1", INT_MAX);
    data->set_game_mode(1);
    now += 1200;
    data->update_mvp();
    ASSERT_EQ(score->shown.size(), 1u);
    EXPECT_EQ(score->shown[0].score, "2147483647");
}

TEST_F(RecordsTest, MissingScoresOnASameDayRefreshStartFromTheDefaults) {
    store().setInt("last_record_time", static_cast<int>(kNoon - 60));
    data->update_mvp();
    EXPECT_GE(board(0), 4500);
    EXPECT_LE(board(0), 4500 + 387);
    EXPECT_GE(board(1), 115000);
    EXPECT_LE(board(1), 115000 + 9890);
}

TEST_F(RecordsTest, RecordBrokenTodayInTheCurrentModeFreezesTheBoardButStampsTheTime) {
    store().setInt("last_record_time", static_cast<int>(kNoon - 7200));
    data->set_game_mode(0);
    data->break_record(0, 9100);
    store().setInt("last_record_for_mode1", 150000);
    store().setString("last_record_holder_for_mode0", "kept");
    now = kNoon + 3600;
    data->update_mvp();
    EXPECT_EQ(board(0), 9100);
    EXPECT_EQ(board(1), 150000);
    EXPECT_EQ(holder(0), "kept");
    EXPECT_EQ(lastRefresh(), kNoon + 3600);
}

TEST_F(RecordsTest, RecordBrokenTodayInTheOtherModeDoesNotFreezeTheBoard) {
    // Broken in mode 0 today while mode 1 is current: both advance, mode 0 from the player's score.
    store().setInt("last_record_time", static_cast<int>(kNoon - 60));
    data->set_game_mode(1);
    data->break_record(0, 9100);
    store().setInt("last_record_for_mode1", 120000);
    data->update_mvp();
    EXPECT_GE(board(0), 9100);
    EXPECT_LE(board(0), 9109);
    EXPECT_GE(board(1), 120000);
    EXPECT_LE(board(1), 120000 + 9390);
}

TEST_F(RecordsTest, ABreakOfYesterdayGivesWayToANewBoardThatCreepsAgain) {
    const int64_t yesterday = kNoon - kDay;
    now = yesterday;
    store().setInt("last_record_time", static_cast<int>(yesterday - 60));
    data->set_game_mode(0);
    data->break_record(0, 9100);
    now = yesterday + 3600;
    data->update_mvp();  // same day as the break: frozen
    EXPECT_EQ(board(0), 9100);

    now = kNoon;
    data->update_mvp();  // the next day: a new holder and score
    EXPECT_GE(board(0), 4500);
    EXPECT_LE(board(0), 8999);
    // The break flag is never cleared, but yesterday's break no longer holds.
    EXPECT_TRUE(store().getBool("break_mode0_record", false));
    EXPECT_FALSE(data->valid_record(0));

    const int fresh = board(0);
    store().setString("last_record_holder_for_mode0", "");
    now = kNoon + 1200;
    data->update_mvp();  // same day: the old break does not freeze it
    EXPECT_GE(board(0), fresh);
    EXPECT_LE(board(0), fresh + std::max(9, (8370 - fresh) / 10));
    EXPECT_TRUE(isHolderName(holder(0), 0));
    EXPECT_EQ(lastRefresh(), kNoon + 1200);
}

TEST_F(RecordsTest, AnAdvanceRewritesTheRecordLabelsOfTheRunningMatch) {
    fake::MatchLayer* match = runMatch<fake::MatchLayer>();
    fake::ScoreLayer* score = fake::add<fake::ScoreLayer>(match, 30);
    data->set_game_mode(1);

    // A fresh draw of a new day leaves the labels alone.
    data->update_mvp();
    EXPECT_TRUE(score->shown.empty());

    now += 1200;
    data->update_mvp();
    ASSERT_EQ(score->shown.size(), 1u);
    EXPECT_EQ(score->shown[0].name, holder(1));
    EXPECT_EQ(score->shown[0].score, std::to_string(board(1)));

    // A frozen board (record broken today in the current mode) does not touch them either.
    data->break_record(1, 999999);
    now += 1200;
    data->update_mvp();
    EXPECT_EQ(score->shown.size(), 1u);
}

TEST_F(RecordsTest, LabelsAreOnlyLookedForInAMatchLayersScoreLayer) {
    // A score layer under the scene directly, or under a node with tag 1014 that is no match layer.
    auto scene = fake::scene();
    fake::ScoreLayer* loose = fake::add<fake::ScoreLayer>(scene.get(), 30);
    auto notMatch = eng::Layer::create();
    scene->addChild(notMatch.get(), 0, 1014);
    fake::ScoreLayer* underPlain = fake::add<fake::ScoreLayer>(notMatch.get(), 30);
    harness->runScene(scene.get());
    store().setInt("last_record_time", static_cast<int>(kNoon - 60));
    data->update_mvp();
    EXPECT_TRUE(loose->shown.empty());
    EXPECT_TRUE(underPlain->shown.empty());
    EXPECT_EQ(lastRefresh(), kNoon);  // the store is still refreshed
}

TEST_F(RecordsTest, TheGlobalScheduleRefreshesTheBoardEvery1200Seconds) {
    data->LoadingData();  // refreshes once and starts the schedule
    ASSERT_NE(GlobalSchedule::m_pSchedule, nullptr);
    EXPECT_EQ(lastRefresh(), kNoon);
    now = kNoon + 5;  // the clock moves on; the refresh is driven by the ticks
    harness->runTicks(1200 * 60 - 1);
    EXPECT_EQ(lastRefresh(), kNoon);
    harness->runTicks(1);
    EXPECT_EQ(lastRefresh(), kNoon + 5);
    now = kNoon + 10;
    harness->runTicks(1200 * 60);
    EXPECT_EQ(lastRefresh(), kNoon + 10);

    GlobalSchedule::stop();
    now = kNoon + 20;
    harness->runTicks(1200 * 60);
    EXPECT_EQ(lastRefresh(), kNoon + 10);
}
