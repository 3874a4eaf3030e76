// The game state store: first-run defaults, what the start-up load reads and resets, which setters
// write and which flush, the size factors and the long-screen test, and the services on it.
#include "data/GameDataManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"

using eng::SettingsStore;

namespace {

// Puts a frame of the given width into the frame cache under a name (the real sheets come from the
// generated assets; these tests pin the sizes).
void addTestFrame(const std::string& name, float width, float height = 30.f) {
    // The texture is shared and its pixels don't matter here, since the tests read back the
    // frame's width and the height is left at its default. Adding a frame under a name already in
    // use puts the new one in its place, which the reload test below relies on.
    auto frame = eng::SpriteFrame::createWithTexture(eng::Texture::white(), eng::Rect(0, 0, width, height));
    eng::SpriteFrameCache::getInstance()->addSpriteFrame(frame.get(), name);
}

}  // namespace

class GameDataManagerTest : public GameFixture {
  protected:
    // LoadingData runs on each call, on whichever instance currently exists, so a second call in a
    // test is a reload and not a plain fetch. Values a test wants read at start-up must be in the
    // store, and its frames in the cache, before this is called.
    GameDataManager* loaded() {
        GameDataManager* data = GameDataManager::getInstance();
        data->LoadingData();
        return data;
    }
    // Replaces the whole file if it exists. The stream is a temporary, so it is closed at the end
    // of the statement and the text is on disk before the next line reads it.
    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(dataDir + "/" + name) << text;
    }
};

TEST_F(GameDataManagerTest, FreshInstallLoadsTheDefaults) {
    GameDataManager* data = loaded();
    EXPECT_TRUE(data->get_isMusicOn());
    EXPECT_TRUE(data->get_isSoundOn());
    EXPECT_TRUE(data->get_use_left_hand());
    EXPECT_EQ(data->get_coin_num(), 0);
    EXPECT_EQ(data->get_the_one_in_battle(), 0);
    EXPECT_EQ(data->get_get_coin_times(), 0);
    EXPECT_FALSE(data->get_name_setted());
    EXPECT_EQ(data->get_setted_name(), "You");
    EXPECT_TRUE(data->get_first_time());
    EXPECT_EQ(data->get_max_level(), 1);
    // Mode 0 is the time mode and mode 1 the infinite mode, as the keys highscore_time_mode and
    // highscore_infinite_mode in the next test show.
    for (int mode : {0, 1}) {
        EXPECT_EQ(data->get_highscore(mode), 0) << mode;
        EXPECT_EQ(data->get_kill_record(mode), 0) << mode;
    }
    EXPECT_EQ(data->get_my_best_score(), 0);
    EXPECT_EQ(data->get_game_mode(), 0);
    EXPECT_EQ(data->get_current_page(), 0);
    EXPECT_EQ(data->get_dead_time(), 0);
    EXPECT_EQ(data->get_complete_time(), 0);
    // The start value is -1 and not 0, unlike the counters above, so code that compares it must
    // allow for a negative time.
    EXPECT_EQ(data->get_last_admob_time(), -1);
    EXPECT_FALSE(data->get_is_living());
    EXPECT_FALSE(data->isHelpEnter());
    EXPECT_FALSE(data->is_rate_started());
    EXPECT_TRUE(data->getCanShowChartbootInterstitial());
    EXPECT_FALSE(GameDataManager::isRateClicked());
}

TEST_F(GameDataManagerTest, StoredValuesAreReadUnderTheirKeys) {
    {
        // The inner block ends the life of this pointer together with the store it points to, so
        // the checks below can't use it after destroyInstance.
        SettingsStore* s = SettingsStore::getInstance();
        s->setBool("music_state", false);
        s->setBool("sound_state", false);
        s->setBool("user_left_hand", false);
        s->setInt("total_coin_num", 1234);
        s->setInt("the_one_in_battle", 17);
        // The key's number is one above the skin's: skin 17 is owned under if_snake_18_owend, as
        // skin 9 is under if_snake_10_owend further down. Without this line the load would reject
        // the stored 17 and the check on the chosen skin would read 0.
        s->setBool("if_snake_18_owend", true);  // a chosen skin is an owned one
        s->setInt("get_coin_times", 5);
        s->setBool("name_setted", true);
        s->setString("setted_name", "Quill \xe8\x9b\x87");
        s->setBool("first_time_or_not", false);
        s->setInt("highscore_time_mode", 800);
        s->setInt("highscore_infinite_mode", 9000);
        s->setInt("kill_record_time_mode", 3);
        s->setInt("kill_record_infinite_mode", 11);
        s->setInt("challenge_mode_max_level", 42);
        s->setInt("my_best_score_in_mode1", 777);
        SettingsStore::destroyInstance();  // as if the app had quit and started again
    }
    GameDataManager* data = loaded();
    EXPECT_FALSE(data->get_isMusicOn());
    EXPECT_FALSE(data->get_isSoundOn());
    EXPECT_FALSE(data->get_use_left_hand());
    EXPECT_EQ(data->get_coin_num(), 1234);
    EXPECT_EQ(data->get_the_one_in_battle(), 17);
    EXPECT_EQ(data->get_get_coin_times(), 5);
    EXPECT_TRUE(data->get_name_setted());
    EXPECT_EQ(data->get_setted_name(), "Quill \xe8\x9b\x87");
    EXPECT_FALSE(data->get_first_time());
    EXPECT_EQ(data->get_highscore(0), 800);
    EXPECT_EQ(data->get_highscore(1), 9000);
    EXPECT_EQ(data->get_kill_record(0), 3);
    EXPECT_EQ(data->get_kill_record(1), 11);
    EXPECT_EQ(data->get_max_level(), 42);
    // The personal best follows the current game mode and is read from the store each time.
    EXPECT_EQ(data->get_my_best_score(), 0);
    // The mode picks the key. In mode 0 nothing was stored under my_best_score_in_mode0, hence the
    // 0 above; in mode 1 the key becomes my_best_score_in_mode1, which holds 777. No reload is
    // needed between the two.
    data->set_game_mode(1);
    EXPECT_EQ(data->get_my_best_score(), 777);
}

// A chosen skin counts if it lies in 1 to 70 and is owned; otherwise the load plays with 0 and
// logs it once. The cases cover both ends of the range, an integer maximum, and the same skin 17
// with and without its purchase.
TEST_F(GameDataManagerTest, AStoredChosenSkinThatIsNoOwnedSkinMeansNoneIsChosen) {
    struct Case {
        const char* what;
        int stored;
        bool owns_17;  ///< skin 17 was bought
        int chosen;    ///< what the game then plays with (0: a draw)
    };
    const Case cases[] = {
        {"none chosen", 0, false, 0},        {"a skin owned from the start", 3, false, 3},
        {"a bought skin", 17, true, 17},     {"a skin not bought", 17, false, 0},
        {"past the last skin", 71, true, 0}, {"below the first", -5, true, 0},
        {"far out", 2147483647, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            SettingsStore* s = SettingsStore::getInstance();
            s->setInt("the_one_in_battle", c.stored);
            // Written in both directions because the store's content carries over from one case to
            // the next: the purchase made for "a bought skin" has to be taken back for "a skin not
            // bought".
            s->setBool("if_snake_18_owend", c.owns_17);
            SettingsStore::destroyInstance();
        }
        eng::LogCapture log;
        // The manager is the same object as in the case before, so the load must also overwrite
        // the earlier choice: after 17 was accepted, the next case expects 0.
        GameDataManager* data = loaded();
        EXPECT_EQ(data->get_the_one_in_battle(), c.chosen);
        // A line is expected just when the load changed the value. Stored 0 gives 0 and stays
        // silent, since no choice is not an error; stored 71 gives 0 and logs once.
        EXPECT_EQ(log.count("is not an owned skin of 1 to 70; none is chosen"), c.chosen == c.stored ? 0 : 1);
        // The stored value is left for the player to overwrite by choosing a skin.
        EXPECT_EQ(SettingsStore::getInstance()->getInt("the_one_in_battle", 0), c.stored);
    }
}

// The skins owned as a list: what the store held at the load (skins 1 to 3 always), then every
// purchase, once each and in order; the same as asking own_snake skin by skin.
TEST_F(GameDataManagerTest, OwnedSkinsAreTheStoredOnesAndFollowEveryPurchase) {
    SettingsStore::getInstance()->setBool("if_snake_10_owend", true);  // skin 9
    SettingsStore::getInstance()->setBool("if_snake_41_owend", true);  // skin 40
    GameDataManager* data = loaded();
    EXPECT_EQ(data->owned_skins(), (std::vector<int>{1, 2, 3, 9, 40}));
    // Bought out of order and with skin 9 already owned, so the list must insert in sorted
    // position and ignore the repeat: 1, 2, 3, 9, 40 becomes 1, 2, 3, 9, 12, 40, 70.
    data->buy_a_kind_of_snake(70);
    data->buy_a_kind_of_snake(12);
    data->buy_a_kind_of_snake(9);
    EXPECT_EQ(data->owned_skins(), (std::vector<int>{1, 2, 3, 9, 12, 40, 70}));
    for (int skin = 1; skin <= 70; ++skin) {
        const std::vector<int>& owned = data->owned_skins();
        EXPECT_EQ(std::find(owned.begin(), owned.end(), skin) != owned.end(),
                  GameDataManager::own_snake(skin))
            << skin;
    }
    // Read again by the next load, and before any load on first use.
    SettingsStore::getInstance()->setBool("if_snake_21_owend", true);  // skin 20
    // Skin 20 was put straight into the store without a purchase, so it can appear here only
    // through the reload. That 12 and 70 are still listed shows that purchases reach the store and
    // not just the list in memory.
    EXPECT_EQ(loaded()->owned_skins(), (std::vector<int>{1, 2, 3, 9, 12, 20, 40, 70}));
    // The new instance is asked without LoadingData, so the list has to be filled from the store
    // on first use. Most other fields stay unread until a load.
    GameDataManager::destroyInstance();
    EXPECT_EQ(GameDataManager::getInstance()->owned_skins(), (std::vector<int>{1, 2, 3, 9, 12, 20, 40, 70}));
}

// A frame asked for by key is looked up by its name once, until the next load; a missing one is
// looked up and logged on every ask.
TEST_F(GameDataManagerTest, FramesByKeyAreLookedUpOnceALoadAndMissingOnesEveryTime) {
    GameDataManager* data = loaded();
    addTestFrame("keyed.png", 10.f);
    int names = 0;
    // Counts how often the name is built. A hit on the key must not call this at all, which is
    // what the count of 1 after two lookups proves.
    auto keyed = [&names] {
        ++names;
        return std::string("keyed.png");
    };
    eng::SpriteFrame* first = data->frame_by_key(7, keyed);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, data->get_frame("keyed.png"));
    EXPECT_EQ(data->frame_by_key(7, keyed), first);
    EXPECT_EQ(names, 1);

    // A new load (new sprite sheets) forgets the keys.
    data->LoadingData();
    // Same name, new width. A pointer remembered from before the load would still report 10, so
    // the 20 below shows that the key was looked up afresh.
    addTestFrame("keyed.png", 20.f);
    eng::SpriteFrame* reloaded = data->frame_by_key(7, keyed);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FLOAT_EQ(reloaded->getOriginalSize().width, 20.f);
    EXPECT_EQ(names, 2);

    // Capture starts after the load, so what the load itself logged is not in the count. A failed
    // lookup is not remembered, so two asks give two lines, and a frame added later under that
    // name can still be found.
    eng::LogCapture log;
    auto missing = [] { return std::string("nope.png"); };
    EXPECT_EQ(data->frame_by_key(8, missing), nullptr);
    EXPECT_EQ(data->frame_by_key(8, missing), nullptr);
    EXPECT_EQ(log.count("can't find frame, nope.png"), 2);
}

TEST_F(GameDataManagerTest, SettersWriteTheirKeysAndOnlyTheSwitchesCoinsAndSkinFlush) {
    struct Case {
        const char* key;
        std::function<void(GameDataManager*)> set;
        // Must be false when the key is missing, or a setter that wrote nothing would pass. That
        // is why each default given to the getter differs from the value set: music_state defaults
        // to true and is set to false, max level defaults to 1 and is set to 12.
        std::function<bool(const SettingsStore&)> holdsNewValue;
        // Whether the setter commits at once. When false, the write is visible in this process but
        // not yet to another connection.
        bool flushes;
    };
    // A new persistent setter belongs here with its key and its flush behaviour. The best score
    // row depends on the load having put the mode at 0, which makes its key
    // my_best_score_in_mode0.
    const std::vector<Case> cases = {
        {"music_state", [](GameDataManager* d) { d->set_isMusicOn(false); },
         [](const SettingsStore& s) { return !s.getBool("music_state", true); }, true},
        {"sound_state", [](GameDataManager* d) { d->set_isSoundOn(false); },
         [](const SettingsStore& s) { return !s.getBool("sound_state", true); }, true},
        {"total_coin_num", [](GameDataManager* d) { d->set_coin_num(250); },
         [](const SettingsStore& s) { return s.getInt("total_coin_num", 0) == 250; }, true},
        {"user_left_hand", [](GameDataManager* d) { d->set_use_left_hand(false); },
         [](const SettingsStore& s) { return !s.getBool("user_left_hand", true); }, true},
        {"the_one_in_battle", [](GameDataManager* d) { d->set_the_one_in_battle(9); },
         [](const SettingsStore& s) { return s.getInt("the_one_in_battle", 0) == 9; }, true},
        {"get_coin_times", [](GameDataManager* d) { d->set_get_coin_times(4); },
         [](const SettingsStore& s) { return s.getInt("get_coin_times", 0) == 4; }, false},
        {"name_setted", [](GameDataManager* d) { d->set_name_setted(true); },
         [](const SettingsStore& s) { return s.getBool("name_setted", false); }, false},
        {"setted_name", [](GameDataManager* d) { d->set_setted_name("Marlow"); },
         [](const SettingsStore& s) { return s.getString("setted_name", "You") == "Marlow"; }, false},
        {"first_time_or_not", [](GameDataManager* d) { d->set_first_time(false); },
         [](const SettingsStore& s) { return !s.getBool("first_time_or_not", true); }, false},
        {"challenge_mode_max_level", [](GameDataManager* d) { d->set_max_level(12); },
         [](const SettingsStore& s) { return s.getInt("challenge_mode_max_level", 1) == 12; }, false},
        {"my_best_score_in_mode0", [](GameDataManager* d) { d->set_my_best_score(321); },
         [](const SettingsStore& s) { return s.getInt("my_best_score_in_mode0", 0) == 321; }, false},
        {"highscore_time_mode", [](GameDataManager* d) { d->set_highscore(0, 60); },
         [](const SettingsStore& s) { return s.getInt("highscore_time_mode", 0) == 60; }, false},
        {"kill_record_infinite_mode", [](GameDataManager* d) { d->set_kill_record(1, 7); },
         [](const SettingsStore& s) { return s.getInt("kill_record_infinite_mode", 0) == 7; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        GameDataManager* data = loaded();
        c.set(data);
        // The process's own store sees the write at once.
        EXPECT_TRUE(c.holdsNewValue(*SettingsStore::getInstance()));
        // A second connection sees only what was committed.
        auto flushed = openFlushedView();
        ASSERT_NE(flushed, nullptr);
        // Checked in both directions: a flushing setter must be visible to the second connection,
        // and a non-flushing one must not be. Making a quiet setter commit would fail here just as
        // forgetting a flush would.
        EXPECT_EQ(c.holdsNewValue(*flushed), c.flushes);
        // The view is let go before the next write, so the later check opens a new one and can't
        // answer from what this one saw.
        flushed.reset();
        if (!c.flushes) {
            // A later flushing setter carries the pending write along.
            data->set_coin_num(data->get_coin_num() + 1);
            auto after = openFlushedView();
            ASSERT_NE(after, nullptr);
            EXPECT_TRUE(c.holdsNewValue(*after));
        }
        // Start the next case from an empty store.
        GameDataManager::destroyInstance();
        // Teardown goes from user to provider: first the manager, then the schedule, last the
        // store. The database files can be removed only after the store has closed them.
        GlobalSchedule::stop();
        SettingsStore::destroyInstance();
        std::filesystem::remove(dataDir + "/settings.db");
        // SQLite keeps committed pages in the -wal file until a checkpoint, so the side files have
        // to go with the database; otherwise an earlier case's data could meet the new file.
        // Removing a file that isn't there is no error.
        std::filesystem::remove(dataDir + "/settings.db-wal");
        std::filesystem::remove(dataDir + "/settings.db-shm");
    }
}

TEST_F(GameDataManagerTest, ValuesWithoutAKeyAreNotStored) {
    GameDataManager* data = loaded();
    data->set_language(1);
    data->set_game_mode(2);
    data->set_current_page(3);
    data->set_dead_time(4);
    data->set_complete_time(5);
    data->set_is_living(true);
    data->set_last_admob_time(99);
    data->set_force(2.f);
    // An explicit save rules out a pending write as the reason the values are gone after the
    // restart: they have no key, so there is nothing to flush.
    data->save();
    EXPECT_EQ(data->get_language(), 1);
    EXPECT_EQ(data->get_game_mode(), 2);
    EXPECT_EQ(data->get_current_page(), 3);
    EXPECT_EQ(data->get_dead_time(), 4);
    EXPECT_EQ(data->get_complete_time(), 5);
    EXPECT_TRUE(data->get_is_living());
    EXPECT_EQ(data->get_last_admob_time(), 99);
    EXPECT_FLOAT_EQ(data->get_force(), 2.f);
    // Nothing of that survives a restart of the app.
    GameDataManager::destroyInstance();
    GlobalSchedule::stop();
    SettingsStore::destroyInstance();
    // The old pointer went with the destroyed manager and must be fetched again. Language and
    // force are not compared after this, because the load works them out anew from the device and
    // the screen.
    data = loaded();
    EXPECT_EQ(data->get_game_mode(), 0);
    EXPECT_EQ(data->get_dead_time(), 0);
    EXPECT_FALSE(data->get_is_living());
    EXPECT_EQ(data->get_last_admob_time(), -1);
}

// Sets each run value to something other than its default, loads again on the same instance, and
// checks which ones fall back. The two that stay are held in memory alone: they outlive a load but
// not destroyInstance, as the next test shows.
TEST_F(GameDataManagerTest, LoadingResetsTheRunButKeepsTheRewardTimeAndTheHelpFlag) {
    // A fixed clock lets the rate start time be compared exactly; rate_start stamps the current
    // time, and the load sets it back to 0.
    eng::Services::setClock([] { return int64_t{1'700'000'000}; });
    GameDataManager* data = loaded();
    data->set_game_mode(2);
    data->set_current_page(4);
    data->set_dead_time(3);
    data->set_complete_time(2);
    data->set_is_living(true);
    data->setCanShowChartbootInterstitial(false);
    data->set_last_admob_time(1234);
    data->setHelpEnter(true);
    data->rate_start();
    EXPECT_TRUE(data->is_rate_started());
    EXPECT_EQ(data->get_rate_start_time(), 1'700'000'000);
    // Drawing a name marks it as used in the current language's list. The check after it makes
    // sure there is something to clear, so that the empty lists after the load mean something.
    data->get_a_name();
    ASSERT_EQ(data->used_names(data->get_language()).size(), 1u);

    data->LoadingData();
    EXPECT_EQ(data->get_game_mode(), 0);
    EXPECT_EQ(data->get_current_page(), 0);
    EXPECT_EQ(data->get_dead_time(), 0);
    EXPECT_EQ(data->get_complete_time(), 0);
    EXPECT_FALSE(data->get_is_living());
    EXPECT_TRUE(data->getCanShowChartbootInterstitial());
    EXPECT_FALSE(data->is_rate_started());
    EXPECT_EQ(data->get_rate_start_time(), 0);
    EXPECT_TRUE(data->used_names(0).empty());
    EXPECT_TRUE(data->used_names(1).empty());
    EXPECT_EQ(data->get_last_admob_time(), 1234);
    EXPECT_TRUE(data->isHelpEnter());
}

// getInstance by itself doesn't read these fields. "Hollis" was written to the store, yet the
// fresh instance gives an empty name, and not "You" either, since that default is applied by the
// load.
TEST_F(GameDataManagerTest, ANewInstanceAfterDestroyIsUnloaded) {
    GameDataManager* data = loaded();
    data->set_last_admob_time(50);
    data->setHelpEnter(true);
    data->set_setted_name("Hollis");
    GameDataManager::destroyInstance();
    GameDataManager* fresh = GameDataManager::getInstance();
    EXPECT_EQ(fresh->get_setted_name(), "");
    EXPECT_EQ(fresh->get_last_admob_time(), -1);
    EXPECT_FALSE(fresh->isHelpEnter());
    EXPECT_TRUE(fresh->used_names(0).empty());
    EXPECT_TRUE(fresh->used_names(1).empty());
}

TEST_F(GameDataManagerTest, LanguageComesFromTheDevice) {
    const eng::Language chinese = eng::Language::Chinese;
    eng::Services::forceLanguage(&chinese);
    // Language 1 is Chinese and 0 is English. The language is asked for on each load, so the
    // second forced value takes effect on the same instance.
    EXPECT_EQ(loaded()->get_language(), 1);
    const eng::Language english = eng::Language::English;
    eng::Services::forceLanguage(&english);
    EXPECT_EQ(loaded()->get_language(), 0);
}

// ---- size factors and the long-screen test ----

TEST_F(GameDataManagerTest, LongScreenTestIsInclusiveAtTwoAndShrinksAllFourFactors) {
    constexpr float kFrameWidth = 40.f;  // content width of frame "012.png" in these tests
    struct Case {
        float frameW, frameH;
        bool longScreen;
    };
    const Case cases[] = {
        {1136, 640, false},                       // 1.775
        {1999, 1000, false},                      // just under twice as wide
        {2000, 1000, true},                       // exactly twice: counts as long
        {2001, 1000, true},  {2436, 1125, true},  // a long phone
        {1024, 768, false},                       // a square-ish tablet
        {1280, 640, true},                        // exactly 2.0 again, other numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frameW) + "x" + std::to_string(c.frameH));
        // The order matters: the harness is restarted for the new screen first, then the search
        // path and the test frame are set, and the load comes last because it divides by the
        // frame's width.
        restartHarness(c.frameW, c.frameH);
        eng::FileUtils::setSearchPaths({dataDir});  // no sheets: only the test frame
        EXPECT_EQ(GameDataManager::isIphoneX(), c.longScreen);
        addTestFrame("012.png", kFrameWidth);
        GameDataManager* data = loaded();
        // The factors follow the visible size in design units, not the frame size in pixels, so
        // the expected values are built from this and not from frameW and frameH. The frame size
        // decides just the long-screen flag here.
        const eng::Size v = eng::Director::getInstance()->getVisibleSize();
        const float k = c.longScreen ? 0.75f : 1.f;
        const float segment = v.width / v.height * 0.016114948f * v.width * k;
        const float food = v.width / v.height * 0.0055102039f * v.width * k;
        EXPECT_NEAR(data->get_snake_node_height(), segment, 1e-3f);
        // The scale is the wanted size divided by the width of 012.png, so a sprite drawn at it is
        // exactly that size. On 1136 x 640 this gives 32.494 / 40 = 0.812. Food is drawn from the
        // same frame and divides by the same width.
        EXPECT_NEAR(data->get_snake_node_scale(), segment / kFrameWidth, 1e-5f);
        EXPECT_NEAR(data->get_food_height(), food, 1e-3f);
        EXPECT_NEAR(data->get_food_scale(), food / kFrameWidth, 1e-5f);
        // Force is derived from the segment after shrinking, so the 0.75 reaches it once, through
        // the segment. Applying the factor to force as well would shrink it twice.
        EXPECT_NEAR(data->get_force(), segment * (4.f / 3.f) / 3.35111957f, 1e-3f);
    }
}

// Fixed numbers for one known screen, so a slip made both in the code and in the formula copied
// into the test above would still show.
TEST_F(GameDataManagerTest, DesignScreenGivesTheKnownUnits) {
    eng::FileUtils::setSearchPaths({dataDir});
    addTestFrame("012.png", 32.f);
    GameDataManager* data = loaded();
    // 1136 x 640: a = 1.775 x 0.016114948 = 0.0286040327, segment = a x 1136 = 32.494 design units.
    EXPECT_NEAR(data->get_snake_node_height(), 32.4942f, 1e-3f);
    EXPECT_NEAR(data->get_snake_node_scale(), 32.4942f / 32.f, 1e-4f);
    // 1.775 x 0.0055102039 x 1136 = 11.1108, within the tolerance. The force below is 32.4942 x (4
    // / 3) / 3.35111957 = 12.9287.
    EXPECT_NEAR(data->get_food_height(), 11.1111f, 1e-3f);
    EXPECT_NEAR(data->get_force(), 12.9287f, 1e-3f);
}

TEST_F(GameDataManagerTest, MissingBodyFrameIsLoggedAndLeavesSpritesUnscaled) {
    // With the data directory as the sole search path no sheet is found, and no test frame is
    // added, so 012.png is missing when the load asks for it.
    eng::FileUtils::setSearchPaths({dataDir});
    eng::LogCapture log;
    GameDataManager* data = loaded();
    // One line, although both the segment and the food scale depend on this frame: the load must
    // look it up once and share the result.
    EXPECT_EQ(log.count("can't find frame, 012.png"), 1);
    EXPECT_EQ(log.count("can't find frame, 012.png", eng::LogLevel::Warning), 1)
        << "a missing frame is a fault";
    EXPECT_EQ(log.count("sprites stay unscaled"), 1);
    // With no width to divide by, both scales fall back to 1. Segment height and force need just
    // the screen size, so they still come out positive and finite.
    EXPECT_FLOAT_EQ(data->get_snake_node_scale(), 1.f);
    EXPECT_FLOAT_EQ(data->get_food_scale(), 1.f);
    EXPECT_TRUE(std::isfinite(data->get_force()));
    EXPECT_GT(data->get_snake_node_height(), 0.f);
}

TEST_F(GameDataManagerTest, GeneratedSheetsLoadCleanlyAndGiveTheBodyFrame) {
    if (!eng::FileUtils::isFileExist("s70.plist")) GTEST_SKIP() << "assets not generated";
    eng::LogCapture log;
    GameDataManager* data = loaded();
    // The load must not complain about a sheet or a frame when the assets are there. Matching on
    // "plist" catches any message that names a sheet file, whatever its wording.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("plist"), std::string::npos) << line;
        EXPECT_EQ(line.find("can't find frame"), std::string::npos) << line;
    }
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : {"skin_scene.plist", "challenge.plist", "s1.plist", "s70.plist", "f1.plist",
                              "f6.plist", "shop_layer.plist"})
        EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(sheet)) << sheet;
    eng::SpriteFrame* body = data->get_body_sf(false);
    ASSERT_NE(body, nullptr);
    // The real frame's width depends on the assets, so the relation is checked instead of a
    // number: scale times width must give back the height.
    EXPECT_NEAR(data->get_snake_node_scale() * body->getOriginalSize().width, data->get_snake_node_height(),
                1e-3f);
    EXPECT_NEAR(data->get_food_scale() * body->getOriginalSize().width, data->get_food_height(), 1e-3f);
}

// ---- services ----

TEST_F(GameDataManagerTest, FrameLookupLogsMissingFramesAndPicksTheBodyFrame) {
    addTestFrame("011.png", 10.f);
    addTestFrame("012.png", 20.f);
    // Fetched without a load, so the cache holds the two test frames as added and no sheet can
    // replace them. True picks 011.png, 10 wide; false picks 012.png, 20 wide.
    GameDataManager* data = GameDataManager::getInstance();
    eng::LogCapture log;
    ASSERT_NE(data->get_body_sf(true), nullptr);
    EXPECT_FLOAT_EQ(data->get_body_sf(true)->getOriginalSize().width, 10.f);
    EXPECT_FLOAT_EQ(data->get_body_sf(false)->getOriginalSize().width, 20.f);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(data->get_frame("nope.png"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "can't find frame, nope.png");
}

TEST_F(GameDataManagerTest, SkinIndexReadsTheOrderListOnEveryCall) {
    // Points the lookup at the test's own directory, so the order file written here is the one
    // read and not a generated one.
    eng::FileUtils::setSearchPaths({dataDir});
    auto writeOrder = [&](const std::vector<std::string>& items) {
        std::string text = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><array>";
        for (const auto& s : items) text += "<string>" + s + "</string>";
        writeFile("skins_index.plist", text + "</array></plist>\n");
    };
    GameDataManager* data = GameDataManager::getInstance();
    writeOrder({"3", "1", "2"});
    // The argument is a position counted from 0, the result a skin number counted from 1. In the
    // list 3, 1, 2, position 0 holds skin 3.
    EXPECT_EQ(data->getSkin_index(0), 3);
    EXPECT_EQ(data->getSkin_index(2), 2);
    writeOrder({"7", "8", "9"});  // nothing is cached
    EXPECT_EQ(data->getSkin_index(0), 7);

    eng::LogCapture log;
    // The list has three entries, so 3 is the first position past its end. Both bad positions give
    // 0, which is no skin, and log one line each.
    EXPECT_EQ(data->getSkin_index(3), 0);
    EXPECT_EQ(data->getSkin_index(-1), 0);
    EXPECT_EQ(log.count("no position"), 2);

    // An entry must be a number from start to end: "6x" gives 0 and isn't read as 6. One bad entry
    // doesn't spoil the others, as position 0 still gives 5.
    writeOrder({"5", "five", "6x"});
    log.clear();
    EXPECT_EQ(data->getSkin_index(0), 5);
    EXPECT_EQ(data->getSkin_index(1), 0);
    EXPECT_EQ(data->getSkin_index(2), 0);
    EXPECT_EQ(log.count("is not a skin number"), 2);
}

TEST_F(GameDataManagerTest, MissingOrBrokenSkinOrderFallsBackToTheIdentityOrder) {
    eng::FileUtils::setSearchPaths({dataDir});
    GameDataManager* data = GameDataManager::getInstance();
    // The three inputs are no file, XML cut off in the middle, and well-formed XML whose root is
    // not an array. The cast is needed because a bare nullptr has a different type from the
    // strings, and the loop's list could not be deduced.
    for (const char* content :
         {static_cast<const char*>(nullptr), "<plist><array><string>1", "<plist><dict/></plist>"}) {
        SCOPED_TRACE(content ? content : "(missing)");
        // Clears the previous round's file, so the null case really has none.
        std::filesystem::remove(dataDir + "/skins_index.plist");
        if (content) writeFile("skins_index.plist", content);
        eng::LogCapture log;
        // In the fallback, position i holds skin i + 1: 0 gives 1, 69 gives 70, and 70 is already
        // past the end and gives 0.
        EXPECT_EQ(data->getSkin_index(0), 1);
        EXPECT_EQ(data->getSkin_index(69), 70);
        EXPECT_EQ(data->getSkin_index(70), 0);
        // At least one line, not an exact count, because the file is tried again on each lookup
        // and may be reported more than once.
        EXPECT_GE(log.count("skins_index.plist"), 1);
    }
}

TEST_F(GameDataManagerTest, GeneratedSkinOrderIsTheIdentity) {
    if (!eng::FileUtils::isFileExist("skins_index.plist")) GTEST_SKIP() << "assets not generated";
    GameDataManager* data = GameDataManager::getInstance();
    eng::LogCapture log;
    for (int i = 0; i < 70; ++i) EXPECT_EQ(data->getSkin_index(i), i + 1);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GameDataManagerTest, TimestampFollowsTheClock) {
    int64_t now = 1'234'567'890;
    // The clock captures now by reference, so raising the variable moves the time without setting
    // the clock again.
    eng::Services::setClock([&] { return now; });
    EXPECT_EQ(GameDataManager::get_timestamp(), 1'234'567'890);
    now += 61;
    EXPECT_EQ(GameDataManager::get_timestamp(), 1'234'567'951);
}

// A stored name is read as the name field would keep it: a name edited in, or kept from before the
// field left such characters out, never turns the text around it or runs past 17 characters. One
// that is not valid UTF-8 gives the default name; the store keeps what it holds until a name is set.
TEST_F(GameDataManagerTest, AStoredNameIsReadAsTheNameFieldKeepsIt) {
    struct Case {
        std::string stored;
        std::string name;
        int logLines;
    };
    // The second name has a text-direction character at each end, and both are dropped; its
    // literal is split because the A would otherwise be read as part of the hex escape. The 26
    // letters are cut to 17, ending at q. In the fourth, the e is character 17 and its combining
    // accent 18, so the pair is dropped whole and 16 letters remain. The byte ff never occurs in
    // UTF-8, so the last gives "You".
    const Case cases[] = {
        {"Anna \xe5\xb0\x8f\xe8\x9b\x87", "Anna \xe5\xb0\x8f\xe8\x9b\x87", 0},
        {"\xe2\x80\xae"
         "Anna\xe2\x81\xa6",
         "Anna", 1},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopq", 1},
        {"abcdefghijklmnope\xcc\x81", "abcdefghijklmnop", 1},
        {"Bad\xff", "You", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SettingsStore::getInstance()->setString("setted_name", c.stored);
        eng::LogCapture log;
        GameDataManager* data = loaded();
        EXPECT_EQ(data->get_setted_name(), c.name);
        EXPECT_EQ(log.count("store: the player's name"), c.logLines);
        // Cleaning happens on the way in and is not written back, so the store must still hold the
        // original bytes after the load.
        EXPECT_EQ(SettingsStore::getInstance()->getString("setted_name", ""), c.stored);
        GameDataManager::destroyInstance();
    }
}
