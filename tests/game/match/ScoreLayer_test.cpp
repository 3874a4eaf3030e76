// The match HUD: the score panel, the live ranking (rows, order, colours, empty rows), the record
// holder of the mode and how the player takes it over, the board on a later day, the challenge
// target list, and the layout inside the visible area in both languages and on a long screen.
#include "match/ScoreLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "FakeScreens.h"
#include "GameFixture.h"
#include "LayoutCases.h"
#include "arena/Snake.h"
#include "arena/WorldLayer.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLayout.h"

using eng::SettingsStore;

namespace {

// The day length shared by kNoon, fakeLocalDay and the cases that set a record one day or one week
// back, so all of them agree on where a day begins.
constexpr int64_t kDay = 86400;
// Noon of day 20000, or 1728043200. Half a day lies free on either side, so moving the clock a
// minute on or six hours back stays within the same day, and the value still fits the int that the
// store keeps times in.
constexpr int64_t kNoon = 20000 * kDay + 12 * 3600;

// Every 86400 s is one local day starting at midnight.
eng::CalendarDay fakeLocalDay(int64_t t) {
    // A month has 31 days and a year 12 such months, or 372 days, so different days never share a
    // date. Day 20000 gives 20000 / 372 = 53, month 645 % 12 = 9 and day 20000 % 31 = 5, which
    // makes the date 2053, 10, 6. No time zone of the machine plays a part.
    const int64_t d = t / kDay;
    return {static_cast<int>(2000 + d / 372), static_cast<int>(1 + (d / 31) % 12),
            static_cast<int>(1 + d % 31)};
}

/// A challenge match layer stand-in with the level's goals.
class FakeChallenge : public eng::Layer, public ChallengeLevelHook, public TargetGoalsHook {
  public:
    int get_lv() const override { return 1; }
    // Hands out a copy, so goals has to be filled before add_target() runs; a later change does
    // not reach the list already built.
    std::array<int, 8> target_goals() const override { return goals; }
    // One slot per kind of goal. All start at zero, and a kind with zero gets neither a label nor
    // an icon.
    std::array<int, 8> goals{};
};

}  // namespace

// Tests write records, name and mode into the store, call build(), add snakes and then refresh the
// board by hand with update_rank() or update_score(). The tree that build() makes is not entered,
// so nothing moves between two checks unless a test moves it. What the HUD shows is read back
// through text() and label() by tag.
class ScoreLayerTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The clock reads the member at each call, so a test moves time simply by assigning now.
        // It and the day function are installed before load(), so that any date taken while
        // loading is already the fake one.
        eng::Services::setClock([this] { return now; });
        eng::Services::setLocalDayFunction(fakeLocalDay);
        load();
    }

    /// Loads the store (again) with a language and the game mode.
    void load(eng::Language language = eng::Language::English, int mode = TIME_MODE) {
        eng::Services::forceLanguage(&language);
        // The pointer is fetched again at each load, because layout tests call this after
        // restarting the harness. The mode is set after LoadingData(), so the one asked for holds
        // whatever the load leaves behind.
        data = GameDataManager::getInstance();
        data->LoadingData();
        data->set_game_mode(mode);
    }

    // Gives tests the raw keys behind GameDataManager, to prepare a record before build() and to
    // see afterwards what the HUD wrote.
    SettingsStore& store() { return *SettingsStore::getInstance(); }

    /// A match layer (not on the stage) holding an arena (tag 10) and a fresh score layer (tag 30).
    void build() {
        // The record holder's labels are checked straight after this method, so store values and
        // mode must be set before calling it. A second call replaces the whole tree, and pointers
        // to the earlier snakes and labels must not be used after that.
        match = eng::RefPtr<fake::MatchLayer>(new fake::MatchLayer());
        match->init();
        arena = WorldLayer::create();
        // A failed assertion here leaves build() only, not the test that called it.
        ASSERT_TRUE(arena);
        match->addChild(arena.get(), 10, 10);
        eng::RefPtr<ScoreLayer> layer = ScoreLayer::create();
        ASSERT_TRUE(layer);
        match->addChild(layer.get(), 30, 30);
        // Not an owning pointer: the match layer holds the HUD as a child, so hud lasts as long as
        // that tree does.
        hud = layer.get();
    }

    /// A snake in the arena with a tag, length and name.
    Snake* snake(int tag, int length, const std::string& name = "") {
        eng::RefPtr<Snake> s = Snake::create({500.f, 500.f}, 5, false, 3, length, 0);
        EXPECT_TRUE(s);
        if (!s) return nullptr;
        // Set once more after create(), so the ranking works with exactly the number the test
        // gave.
        s->length = length;
        // Without a name the tag supplies one, such as "rival204", which keeps unnamed snakes
        // distinguishable on the board.
        s->name = name.empty() ? "rival" + std::to_string(tag) : name;
        // The tag is what marks the player's snake, and the order of these calls is the child
        // order that decides between equal lengths.
        arena->snake_layer->addChild(s.get(), WorldLayer::kSnakeZ, tag);
        return s.get();
    }

    eng::Label* label(int tag) const { return hud->getChildByTag<eng::Label>(tag); }
    // Numbers and names use two label classes, so both are tried. A cast of a null node gives
    // null, which lets an absent tag fall through to a text such as "<missing 5>" and makes the
    // comparison fail readably instead of crashing.
    std::string text(int tag) const {
        eng::Node* n = hud->getChildByTag(tag);
        if (auto* l = dynamic_cast<eng::Label*>(n)) return l->getString();
        if (auto* b = dynamic_cast<eng::LabelBMFont*>(n)) return b->getString();
        return "<missing " + std::to_string(tag) + ">";
    }
    // The cells of a column have consecutive tags, the base tag plus the row counted from 0, so
    // row 2 is the third place.
    std::string rowName(int row) const { return text(ScoreLayer::kRowNameTag + row); }
    std::string rowLength(int row) const { return text(ScoreLayer::kRowLengthTag + row); }

    int64_t now = kNoon;
    GameDataManager* data = nullptr;
    eng::RefPtr<fake::MatchLayer> match;
    eng::RefPtr<WorldLayer> arena;
    ScoreLayer* hud = nullptr;
};

// The snakes are added as 7, 120, 45 and must come out as 120, 45, 7, so neither child order nor
// its reverse would pass.
TEST_F(ScoreLayerTest, RowsListTheArenaLongestFirstAndKeepTheirNumbersWhenEmpty) {
    build();
    snake(204, 7, "Ann");
    Snake* player = snake(Snake::kPlayerTag, 120);
    snake(208, 45, "Bob");
    hud->update_rank();

    // The player's row takes its name from the stored player name and not from the snake, whose
    // own name here is the "rival" text that snake() filled in.
    const std::string me = data->get_player_name();
    EXPECT_EQ(rowName(0), me);
    EXPECT_EQ(rowLength(0), "120");
    EXPECT_EQ(rowName(1), "Bob");
    EXPECT_EQ(rowLength(1), "45");
    EXPECT_EQ(rowName(2), "Ann");
    EXPECT_EQ(rowLength(2), "07");  // two digits on the board ...
    // A refresh writes empty strings into rows without a snake, while a board that was never
    // refreshed holds spaces. The place number is not cleared with them.
    for (int row = 3; row < ScoreLayer::kRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rowName(row), "");
        EXPECT_EQ(rowLength(row), "");
        EXPECT_EQ(text(ScoreLayer::kRowPlaceTag + row), std::to_string(row + 1));
    }

    player->length = 7;
    hud->update_score(player);
    EXPECT_EQ(text(ScoreLayer::kLengthTag), "7");  // ... plainly in the panel
}

// Colour has to follow the player from row to row, so the test refreshes twice and looks at all
// rows each time.
TEST_F(ScoreLayerTest, ThePlayersRowIsGreenWhereverItStands) {
    build();
    Snake* player = snake(Snake::kPlayerTag, 300);
    snake(204, 200);
    snake(208, 100);
    // Collects name, length and place colour of a row, so that one comparison shows whether the
    // three labels change together.
    auto colours = [&](int row) {
        return std::vector<eng::Color4B>{label(ScoreLayer::kRowNameTag + row)->getTextColor(),
                                         label(ScoreLayer::kRowLengthTag + row)->getTextColor(),
                                         label(ScoreLayer::kRowPlaceTag + row)->getTextColor()};
    };
    const std::vector<eng::Color4B> green(3, ScoreLayer::kPlayerRowColor);
    const std::vector<eng::Color4B> white(3, ScoreLayer::kRowColor);

    hud->update_rank();
    EXPECT_EQ(colours(0), green);
    EXPECT_EQ(colours(1), white);
    EXPECT_EQ(colours(2), white);

    // The player falls to the last place: the first row turns white again.
    player->length = 50;
    hud->update_rank();
    EXPECT_EQ(colours(0), white);
    EXPECT_EQ(colours(1), white);
    EXPECT_EQ(colours(2), green);
}

// Comparing each position with the later ones and swapping on strictly greater gives: ABCD, BACD,
// DACB, DCAB, DCBA. Replacing the sort by a stable one would change which of two equal snakes
// stands higher.
TEST_F(ScoreLayerTest, EqualLengthsTakeTheOrderTheExchangeSortLeaves) {
    build();
    // Child order A(10) B(20) C(20) D(30): the swaps leave D C B A, so C ranks above B although B
    // came first (a stable sort would put B first).
    snake(204, 10, "A");
    snake(208, 20, "B");
    snake(212, 20, "C");
    snake(216, 30, "D");
    hud->update_rank();
    EXPECT_EQ((std::vector<std::string>{rowName(0), rowName(1), rowName(2), rowName(3)}),
              (std::vector<std::string>{"D", "C", "B", "A"}));
}

TEST_F(ScoreLayerTest, OnlyTheTopTenAreShown) {
    build();
    // Lengths run from 100 for s0 to 230 for s13, shortest first, so the list has to be fully
    // reversed. Row 0 shows s13 with 230 and row 9 shows s4 with 140; s0 to s3 drop out.
    for (int i = 0; i < 14; ++i) snake(204 + 4 * i, 100 + 10 * i, "s" + std::to_string(i));
    hud->update_rank();
    for (int row = 0; row < ScoreLayer::kRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rowName(row), "s" + std::to_string(13 - row));
        EXPECT_EQ(rowLength(row), std::to_string(230 - 10 * row));
    }
}

// The refresh depends on the layer the HUD hangs in, not merely on an arena with tag 10 beside it.
TEST_F(ScoreLayerTest, OutsideAMatchLayerTheRowsStayBlank) {
    // A score layer in a plain layer with an arena: no match scene, no refresh.
    eng::RefPtr<eng::Layer> plain = eng::Layer::create();
    arena = WorldLayer::create();
    plain->addChild(arena.get(), 10, 10);
    eng::RefPtr<ScoreLayer> layer = ScoreLayer::create();
    plain->addChild(layer.get(), 30, 30);
    hud = layer.get();
    snake(Snake::kPlayerTag, 300);
    hud->update_rank();
    // One space and three spaces are the texts the labels are created with. Finding them unchanged
    // shows that no refresh ran, since a refresh with a snake present would have written the first
    // row.
    EXPECT_EQ(rowName(0), " ");
    EXPECT_EQ(rowLength(0), "   ");
}

// Here the scene really runs, so the refresh comes from the HUD's own timer and no test code calls
// update_rank().
TEST_F(ScoreLayerTest, TheFirstRefreshComesOneSecondAfterEntering) {
    auto scene = fake::scene();
    match = eng::RefPtr<fake::MatchLayer>(new fake::MatchLayer());
    match->init();
    arena = WorldLayer::create();
    match->addChild(arena.get(), 10, 10);  // makes the player's snake on entering
    eng::RefPtr<ScoreLayer> layer = ScoreLayer::create();
    match->addChild(layer.get(), 30, 30);
    hud = layer.get();
    scene->addChild(match.get(), 0, 1014);
    harness->runScene(scene.get());
    arena->pause();  // the snakes hold still, so the board can be checked against them

    // At 60 ticks a second, 50 ticks stay short of the first refresh and the further 20 pass it,
    // which leaves a margin on both sides for the tick that enters the scene.
    harness->runTicks(50);
    for (int row = 0; row < ScoreLayer::kRows; ++row) EXPECT_EQ(rowName(row), " ") << row;
    harness->runTicks(20);
    // The arena's snakes are listed now, the longest first.
    int longest = 0;
    for (const auto& child : arena->snake_layer->getChildren())
        if (auto* s = dynamic_cast<Snake*>(child.get())) longest = std::max(longest, s->length);
    // Without this, an arena with no snakes would leave longest at 0 and the comparison below
    // would be made against "00".
    ASSERT_GT(longest, 0);
    char text[16];
    // The board pads to two digits, so the expected text is formatted the same way; a length of 7
    // would read "07".
    std::snprintf(text, sizeof text, "%02d", longest);
    EXPECT_EQ(rowLength(0), text);
    // Only checked to be filled, because several snakes may share the greatest length and any of
    // them could stand first.
    EXPECT_NE(rowName(0), " ");
}

// Covers the whole takeover: the labels, the flag, the record, its time and the flush to storage,
// followed by a refresh that must change nothing and one that must raise the record.
TEST_F(ScoreLayerTest, ThePlayerTakesTheRecordWhenTheLengthPassesIt) {
    store().setInt("last_record_for_mode0", 100);
    store().setString("last_record_holder_for_mode0", "Rex");
    build();
    EXPECT_EQ(text(ScoreLayer::kHolderNameTag), "Rex");
    EXPECT_EQ(text(ScoreLayer::kHolderScoreTag), "100");

    Snake* player = snake(Snake::kPlayerTag, 100);
    hud->update_rank();  // equal is not enough
    EXPECT_EQ(text(ScoreLayer::kHolderNameTag), "Rex");
    EXPECT_FALSE(store().getBool("break_mode0_record", false));

    // One more than the stored 100 is the smallest length that passes the strict comparison.
    player->length = 101;
    hud->update_rank();
    const std::string me = data->get_player_name();
    EXPECT_EQ(text(ScoreLayer::kHolderNameTag), me);
    EXPECT_EQ(text(ScoreLayer::kHolderScoreTag), "101");
    EXPECT_TRUE(store().getBool("break_mode0_record", false));
    // The takeover writes two numbers, the player's own broken record and the board's last record,
    // and they must agree.
    EXPECT_EQ(store().getInt("breaked_mode0_record", 0), 101);
    EXPECT_EQ(store().getInt("last_record_for_mode0", 0), 101);
    EXPECT_EQ(store().getInt("breaked_mode0_record_time", 0), static_cast<int>(now));
    EXPECT_EQ(openFlushedView()->getInt("last_record_for_mode0", 0), 101);  // flushed

    // No growth, no new record (the time of the record stays); more growth raises it again.
    now += 60;
    // The length is still 101 and the record is now 101 too, so this refresh must not write. The
    // stored time therefore stays 60 seconds behind the clock.
    hud->update_rank();
    EXPECT_EQ(store().getInt("breaked_mode0_record_time", 0), static_cast<int>(now - 60));
    player->length = 180;
    hud->update_rank();
    EXPECT_EQ(text(ScoreLayer::kHolderScoreTag), "180");
    EXPECT_EQ(store().getInt("breaked_mode0_record", 0), 180);
    EXPECT_EQ(store().getInt("breaked_mode0_record_time", 0), static_cast<int>(now));
    // Infinite mode's record is untouched.
    EXPECT_FALSE(store().getBool("break_mode1_record", false));
}

// Names of up to 17 characters: one too wide for its row is drawn smaller, then cut between
// characters, and never reaches the length on its right; a short one stays as it is.
TEST_F(ScoreLayerTest, LongNamesShrinkAndAreCutBeforeTheLengthColumn) {
    // Three kinds of long name: 17 wide one-byte letters, 17 three-byte characters (51 bytes), and
    // a mixture of one-, two- and three-byte characters with 29 bytes for its 17 characters. Only
    // the last two can reveal a cut in the middle of a character.
    std::string ws(17, 'W');
    std::string dragons;
    for (int i = 0; i < 17; ++i) dragons += "\u9f99";
    const std::string mixed = "Wa\u9f99\u00e9W\u9f99\u9f99WWWW\u9f99W\u00e9\u9f99WW";
    for (const std::string& name : {ws, dragons, mixed}) {
        SCOPED_TRACE(name);
        data->set_name_setted(true);
        data->set_setted_name(name);
        // Above the player's 1500, so the first refresh leaves the stored holder, and with it the
        // long name, in place.
        store().setInt("last_record_for_mode0", 2333);
        store().setString("last_record_holder_for_mode0", name);
        build();
        snake(Snake::kPlayerTag, 1500);
        snake(204, 2000, name);
        snake(208, 45, "Mia");
        hud->update_rank();

        // Checks one name label against the number on its right. The name must be cut, be a prefix
        // of the full name, decode without error, be scaled to between 0.7 and 1, and end before
        // the number starts.
        auto fits = [&](int nameTag, int lengthTag, const std::string& full) {
            SCOPED_TRACE(nameTag);
            eng::Label* n = label(nameTag);
            ASSERT_TRUE(n);
            const std::string& shown = n->getString();
            EXPECT_FALSE(shown.empty());
            // Sizes are in bytes, which is enough here because a prefix with fewer bytes also has
            // fewer characters once it decodes cleanly.
            EXPECT_LT(shown.size(), full.size());                // cut ...
            EXPECT_EQ(full.compare(0, shown.size(), shown), 0);  // ... keeping its start
            std::u32string cps;
            EXPECT_EQ(eng::text::decodeUtf8(shown, cps), 0u);  // ... between characters
            // The small allowance covers float rounding when the scale rests exactly on the lower
            // limit.
            EXPECT_GE(n->getScaleX(), 0.7f - 1e-4f);
            EXPECT_LT(n->getScaleX(), 1.f);
            EXPECT_LT(n->getBoundingBox().getMaxX(), label(lengthTag)->getBoundingBox().getMinX());
        };
        fits(ScoreLayer::kHolderNameTag, ScoreLayer::kHolderScoreTag, name);
        fits(ScoreLayer::kRowNameTag, ScoreLayer::kRowLengthTag, name);          // the rival
        fits(ScoreLayer::kRowNameTag + 1, ScoreLayer::kRowLengthTag + 1, name);  // the player

        eng::Label* shortName = label(ScoreLayer::kRowNameTag + 2);
        EXPECT_EQ(shortName->getString(), "Mia");
        EXPECT_FLOAT_EQ(shortName->getScaleX(), 1.f);

        // The player taking the record shows the long name fitted too.
        store().setInt("last_record_for_mode0", 100);
        hud->update_rank();
        EXPECT_EQ(text(ScoreLayer::kHolderScoreTag), "1500");
        fits(ScoreLayer::kHolderNameTag, ScoreLayer::kHolderScoreTag, name);
    }
}

TEST_F(ScoreLayerTest, ScoreAtDeathShowsTheValuesAndChecksTheRecord) {
    store().setInt("last_record_for_mode0", 500);
    build();
    // No snake exists in this test, so the numbers shown and the record of 650 against 500 can
    // come only from the arguments. Both are ints, and swapping them would still compile.
    hud->update_score(4, 650);  // kills first, then length
    EXPECT_EQ(text(ScoreLayer::kLengthTag), "650");
    EXPECT_EQ(text(ScoreLayer::kKillsTag), "4");
    EXPECT_EQ(text(ScoreLayer::kHolderScoreTag), "650");
    EXPECT_EQ(store().getInt("breaked_mode0_record", 0), 650);
}

// Two records compete for the board: the player's 5000 and the holder's 4800. The day the player's
// was set decides between them, not the larger number.
TEST_F(ScoreLayerTest, TheBoardShowsThePlayersRecordOnlyOnTheDayItWasSet) {
    struct Case {
        const char* what;
        int64_t brokenAt;
        bool playerShown;
    };
    // With the clock at noon of 2053, 10, 6, the times fall on the 6th at 06:00, on the 5th, and
    // on day 30 of the month before, so the last case also crosses a month.
    const Case cases[] = {
        {"earlier the same day", kNoon - 6 * 3600, true},
        {"the day before", kNoon - kDay, false},
        {"a week before", kNoon - 7 * kDay, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All five keys are written again in each round, so nothing an earlier round left in the
        // store can decide the result.
        store().setBool("break_mode0_record", true);
        store().setInt("breaked_mode0_record", 5000);
        store().setInt("breaked_mode0_record_time", static_cast<int>(c.brokenAt));
        store().setInt("last_record_for_mode0", 4800);
        store().setString("last_record_holder_for_mode0", "Rex");
        build();
        EXPECT_EQ(hud->get_best_player(), c.playerShown ? data->get_player_name() : "Rex");
        EXPECT_EQ(hud->get_best_score(), c.playerShown ? 5000 : 4800);
        EXPECT_EQ(text(ScoreLayer::kHolderNameTag), hud->get_best_player());
        EXPECT_EQ(text(ScoreLayer::kHolderScoreTag), std::to_string(hud->get_best_score()));
    }
}

// Both modes have a holder in the store, so reading the wrong mode's keys would show Rex and 4800
// instead of a blank.
TEST_F(ScoreLayerTest, TheBoardFollowsTheCurrentMode) {
    store().setString("last_record_holder_for_mode0", "Rex");
    store().setInt("last_record_for_mode0", 4800);
    store().setString("last_record_holder_for_mode1", "Max");
    store().setInt("last_record_for_mode1", 150000);
    data->set_game_mode(INFINITE_MODE);
    build();
    EXPECT_EQ(text(ScoreLayer::kHolderNameTag), "Max");
    EXPECT_EQ(text(ScoreLayer::kHolderScoreTag), "150000");
    // Started after build(), so that the count covers the single get_best_player() call below and
    // not the calls made while building.
    eng::LogCapture log;
    EXPECT_EQ(hud->get_best_player(), "Max");
    EXPECT_EQ(log.count("gamemode 1, 0,1,"), 1);
}

// No update_rank() is called here; update_mvp() itself has to find the HUD in the running scene
// and rewrite its labels.
TEST_F(ScoreLayerTest, ABoardRefreshOfTheStoreReachesTheRunningMatch) {
    auto scene = fake::scene();
    build();
    scene->addChild(match.get(), 0, 1014);
    harness->runScene(scene.get());
    data->update_mvp();  // same day: the holder advances and gets a new name
    // The new name and score are not fixed by the test, so they are read from the store. The
    // fallbacks "?" and -1 make a missing key fail.
    EXPECT_EQ(text(ScoreLayer::kHolderNameTag), store().getString("last_record_holder_for_mode0", "?"));
    EXPECT_EQ(text(ScoreLayer::kHolderScoreTag), std::to_string(store().getInt("last_record_for_mode0", -1)));
}

// The panel starts at length 30 and 0 kills, and since there are no rows to fill, the periodic
// refresh must not be scheduled either.
TEST_F(ScoreLayerTest, ChallengeModeHasThePanelButNoBoard) {
    data->set_game_mode(CHALLENGE_MODE);
    build();
    EXPECT_NE(hud->getChildByTag(ScoreLayer::kPanelTag), nullptr);
    EXPECT_EQ(text(ScoreLayer::kLengthTag), "30");
    EXPECT_EQ(text(ScoreLayer::kKillsTag), "0");
    for (int tag : {ScoreLayer::kBoardTag, ScoreLayer::kHolderNameTag, ScoreLayer::kHolderScoreTag,
                    ScoreLayer::kRowNameTag, ScoreLayer::kRowLengthTag, ScoreLayer::kRowPlaceTag})
        EXPECT_EQ(hud->getChildByTag(tag), nullptr) << tag;
    EXPECT_FALSE(hud->isScheduled("update_rank"));

    // A level completed beyond the record: the record is broken, the missing labels only logged.
    eng::LogCapture log;
    hud->update_score(2, 900);
    EXPECT_EQ(text(ScoreLayer::kLengthTag), "900");
    // The record is written even though no holder labels exist, so a missing label must not stop
    // update_score() half-way.
    EXPECT_EQ(store().getInt("breaked_mode2_record", 0), 900);
    // The spelling is that of the logged text and has to match it exactly.
    EXPECT_EQ(log.count("best player not foound"), 1);
    EXPECT_EQ(log.count("best score not foound"), 1);
}

TEST_F(ScoreLayerTest, TheTargetListHasALabelPerGoalAndAnIconForAllButLength) {
    data->set_game_mode(CHALLENGE_MODE);
    eng::RefPtr<FakeChallenge> level(new FakeChallenge());
    level->init();
    // Slots 0, 5, 6 and 7 are set, with a gap from 1 to 4, which shows that the list closes up
    // over unused kinds while tags still follow the slot number.
    level->goals = {2, 0, 0, 0, 0, 1, 300, 5};
    eng::RefPtr<ScoreLayer> layer = ScoreLayer::create();
    level->addChild(layer.get(), 30, 30);
    hud = layer.get();
    // Called after the HUD has been attached, because the goals are read through the challenge
    // layer above it.
    hud->add_target();

    const std::vector<int> slots = {0, 5, 6, 7};
    const std::vector<std::string> texts = {"0/2", "0/1", "0/300", "0/5"};
    // The labels are aligned at their right edge, so "0/2" and "0/300" end at the same x although
    // their widths differ.
    const float right = 0.95774648f * hud->getContentSize().width;
    auto* title = hud->getChildByTag<eng::Sprite>(ScoreLayer::kTargetTitleTag);
    ASSERT_NE(title, nullptr);
    // Larger than any position on the screen, so the first label passes the comparison and sets
    // the bound for the next.
    float lastY = 1e9f;
    for (size_t n = 0; n < slots.size(); ++n) {
        const int i = slots[n];
        SCOPED_TRACE(i);
        auto* l = hud->getChildByTag<eng::LabelBMFont>(ScoreLayer::kTargetLabelTag + i);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getString(), texts[n]);
        EXPECT_FLOAT_EQ(l->getBoundingBox().getMaxX(), right);
        EXPECT_LT(l->getPositionY(), lastY);  // one row per goal, downwards
        lastY = l->getPositionY();
        eng::Node* icon = hud->getChildByTag(ScoreLayer::kTargetIconTag + i);
        // Slot 6 is the length goal and has a number only; the other kinds must have an icon.
        EXPECT_EQ(icon != nullptr, i != 6);
        // The title stands left of every entry.
        EXPECT_LE(title->getBoundingBox().getMaxX(), l->getBoundingBox().getMinX() + 0.5f);
        if (icon) {
            EXPECT_LE(title->getBoundingBox().getMaxX(), icon->getBoundingBox().getMinX() + 0.5f);
        }
    }
    for (int i : {1, 2, 3, 4}) {
        EXPECT_EQ(hud->getChildByTag(ScoreLayer::kTargetLabelTag + i), nullptr);
        EXPECT_EQ(hud->getChildByTag(ScoreLayer::kTargetIconTag + i), nullptr);
    }
}

TEST_F(ScoreLayerTest, NoTargetListOutsideAChallengeLayer) {
    data->set_game_mode(CHALLENGE_MODE);
    build();
    // Comparing the child count as well as the title catches a stray label or icon under any tag.
    const size_t before = hud->getChildrenCount();
    hud->add_target();
    EXPECT_EQ(hud->getChildrenCount(), before);
    EXPECT_EQ(hud->getChildByTag(ScoreLayer::kTargetTitleTag), nullptr);
}

// The HUD lies inside the visible area, the panel in the top-left corner and the board in the
// top-right one, in both languages and on a normal and a very long screen.
class ScoreLayerLayoutTest : public ScoreLayerTest, public ::testing::WithParamInterface<LayoutCase> {};

// The restart comes first, then the language, then the tree, so every position is worked out for
// the screen and images of this case.
TEST_P(ScoreLayerLayoutTest, EverythingIsOnScreenInItsCorner) {
    const LayoutCase c = GetParam();
    restartHarness(c.widthPx, c.heightPx);
    load(c.language);
    build();
    snake(Snake::kPlayerTag, 12345);
    // Nine rivals and the player fill the ten rows, so no name or length label is left empty for
    // the width check. The player's 12345 puts a five-digit number in the length column.
    for (int i = 1; i < 10; ++i) snake(204 + 4 * i, 100 * i);
    hud->update_rank();

    const eng::Size vs = hud->getContentSize();
    EXPECT_EQ(vs, eng::Director::getInstance()->getVisibleSize());
    for (const eng::RefPtr<eng::Node>& child : hud->getChildren()) {
        SCOPED_TRACE(child->getTag());
        const eng::Rect r = child->getBoundingBox();
        EXPECT_GT(r.size.width, 0.f);
        EXPECT_GE(r.getMinX(), -0.5f);
        EXPECT_LE(r.getMaxX(), vs.width + 0.5f);
        EXPECT_GE(r.getMinY(), -0.5f);
        EXPECT_LE(r.getMaxY(), vs.height + 0.5f);
        // The side is told from the tag: tags from kBoardTag up belong to the board and lower ones
        // to the panel. A new child needs a tag on the proper side of that limit.
        const bool onBoard = child->getTag() >= ScoreLayer::kBoardTag;
        if (onBoard) {
            EXPECT_GT(r.getMinX(), 0.5f * vs.width);
        } else {
            EXPECT_LT(r.getMaxX(), 0.5f * vs.width);
        }
        EXPECT_GT(r.getMinY(), 0.5f * vs.height);
    }
    // Ranking texts sit inside the board.
    const eng::Rect board = hud->getChildByTag(ScoreLayer::kBoardTag)->getBoundingBox();
    // The loop covers the holder's labels and all three columns by their tag range. Tags in the
    // range that no child uses are skipped, so the constants may have gaps but must keep their
    // order.
    for (int tag = ScoreLayer::kHolderNameTag; tag < ScoreLayer::kRowPlaceTag + ScoreLayer::kRows; ++tag) {
        eng::Node* n = hud->getChildByTag(tag);
        if (!n) continue;
        EXPECT_TRUE(board.containsPoint(n->getPosition())) << tag;
    }
}

// The numbers are updated from one digit to six in the same labels, so a scale left over from an
// earlier score would show in a later one.
TEST_P(ScoreLayerLayoutTest, TheLengthAndKillsStayInsideTheirBox) {
    const LayoutCase c = GetParam();
    restartHarness(c.widthPx, c.heightPx);
    load(c.language);
    build();
    auto* panel = hud->getChildByTag<eng::Sprite>(ScoreLayer::kPanelTag);
    ASSERT_NE(panel, nullptr);
    const eng::Rect box = panel->getBoundingBox();
    // The border and a clear band take 7 of the image's 64 rows on every side.
    const float inset = 7.f / 64.f * box.size.height;
    struct Score {
        int kills, length;
    };
    for (const Score& score :
         {Score{0, 7}, Score{3, 30}, Score{12, 4567}, Score{99, 99999}, Score{250, 123456}}) {
        SCOPED_TRACE(testing::Message() << score.length << " long, " << score.kills << " kills");
        hud->update_score(score.kills, score.length);
        auto* length = hud->getChildByTag<eng::LabelBMFont>(ScoreLayer::kLengthTag);
        auto* kills = hud->getChildByTag<eng::LabelBMFont>(ScoreLayer::kKillsTag);
        ASSERT_NE(length, nullptr);
        ASSERT_NE(kills, nullptr);
        EXPECT_EQ(length->getString(), std::to_string(score.length));
        for (const eng::LabelBMFont* number : {length, kills}) {
            const eng::Rect r = number->getBoundingBox();
            EXPECT_GE(r.getMinX(), box.getMinX() + inset) << number->getString();
            EXPECT_LE(r.getMaxX(), box.getMaxX() - inset + 0.01f) << number->getString();
            // Vertically only the middle of the number is checked, while horizontally its whole
            // width must stay within the inset.
            EXPECT_GT(r.getMidY(), box.getMinY() + inset);
            EXPECT_LT(r.getMidY(), box.getMaxY() - inset);
        }
        // Length above kills, one row each; five digits fit at full width.
        EXPECT_GT(length->getBoundingBox().getMidY(), box.getMidY());
        EXPECT_LT(kills->getBoundingBox().getMidY(), box.getMidY());
        // Up to 99999 a number keeps equal scales, so it is not squeezed. A length of 123456 may
        // be narrowed to fit, and only has to stay in the box.
        if (score.length <= 99999) {
            EXPECT_FLOAT_EQ(length->getScaleX(), length->getScaleY());
        }
    }
}

TEST_P(ScoreLayerLayoutTest, TargetIconsStayOnTheScreenBesideTheirNumbersAndClearOfThem) {
    const LayoutCase c = GetParam();
    restartHarness(c.widthPx, c.heightPx);
    load(c.language, CHALLENGE_MODE);
    // A fruit in the first row (the grape's stem reaches the top of its image), and every kind.
    const std::array<int, 8> lists[] = {
        {0, 0, 10, 0, 0, 0, 0, 0}, {0, 0, 16, 16, 0, 0, 0, 4}, {8, 8, 8, 8, 8, 8, 300, 5}};
    for (const std::array<int, 8>& goals : lists) {
        eng::RefPtr<FakeChallenge> level(new FakeChallenge());
        level->init();
        level->goals = goals;
        eng::RefPtr<ScoreLayer> layer = ScoreLayer::create();
        level->addChild(layer.get(), 30, 30);
        layer->add_target();
        const eng::Size vs = layer->getContentSize();
        // The last icon checked, null until the first. Kinds that are skipped do not change it, so
        // in the second list kind 7 is compared with kind 3.
        const eng::Node* above = nullptr;
        for (int i = 0; i < 8; ++i) {
            if (goals[static_cast<size_t>(i)] == 0 || i == 6) continue;
            SCOPED_TRACE(testing::Message() << "kind " << i << " of " << testing::PrintToString(goals));
            eng::Node* icon = layer->getChildByTag(ScoreLayer::kTargetIconTag + i);
            eng::Node* number = layer->getChildByTag(ScoreLayer::kTargetLabelTag + i);
            ASSERT_NE(icon, nullptr);
            ASSERT_NE(number, nullptr);
            const eng::Rect r = icon->getBoundingBox();
            EXPECT_GE(r.getMinY(), 0.f);
            EXPECT_LE(r.getMaxY(), vs.height);
            // Icon and number share a middle line within half a unit, however tall the icon's
            // image is.
            EXPECT_NEAR(r.getMidY(), number->getBoundingBox().getMidY(), 0.5f);
            // The gap is 6 units; the missing hundredth allows for float rounding.
            EXPECT_LE(r.getMaxX() + 5.99f, number->getBoundingBox().getMinX()) << "a gap before the number";
            if (above) {
                EXPECT_LT(r.getMaxY(), above->getBoundingBox().getMinY()) << "clear of the icon above";
            }
            above = icon;
        }
    }
}

// Each layout test runs once per entry of kLayoutCases, so a screen or language added there is
// covered without a change here.
INSTANTIATE_TEST_SUITE_P(LanguagesAndScreens, ScoreLayerLayoutTest, ::testing::ValuesIn(kLayoutCases));
