// The name tables, rival names with the used-name lists, and the player's name.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "GameFixture.h"
#include "data/GameDataManager.h"
#include "data/NameTables.h"

namespace {

// Whether bytes are well-formed UTF-8 with at least one character outside ASCII.
bool isUtf8WithCjk(const std::string& s) {
    // Becomes true only on a three-byte sequence, so plain ASCII, an empty string, or text whose
    // only wide characters take two or four bytes gives false.
    bool wide = false;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length: 0xe6 >> 4 is 0xe, so three bytes. A
        // continuation byte in lead position matches no case and gives 0, which is refused below.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        // Checking the length first keeps the loop below from reading past the end when the last
        // character is cut short.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        wide = wide || n == 3;
        i += n;
    }
    return wide;
}

// N is deduced from the table, so one body serves both sizes. The function must return void
// because ASSERT_LT leaves it with a plain return; the calling test then carries on.
template <size_t N>
void checkTable(const char (&table)[N][names::kCellBytes], size_t minBytes, size_t maxBytes, bool chinese) {
    std::set<std::string> seen;
    for (size_t i = 0; i < N; ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        // The bounded length stops at the cell's edge, so a cell without a terminator yields
        // kCellBytes instead of running on into the next one.
        const size_t len = strnlen(table[i], names::kCellBytes);
        ASSERT_LT(len, names::kCellBytes) << "not terminated inside its cell";
        const std::string name(table[i], len);
        EXPECT_GE(len, minBytes) << name;
        EXPECT_LE(len, maxBytes) << name;
        EXPECT_TRUE(seen.insert(name).second) << "repeated: " << name;
        if (chinese) {
            EXPECT_TRUE(isUtf8WithCjk(name)) << name;
        } else {
            // The cast matters: isalpha is undefined for a negative char.
            for (char c : name) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c))) << name;
        }
    }
}

}  // namespace

TEST(NameTables, HaveTheirSizesAndDistinctNamesOfTheRightLength) {
    static_assert(std::size(names::kChinese) == 235);
    static_assert(std::size(names::kEnglish) == 240);
    checkTable(names::kChinese, 6, 23, true);
    checkTable(names::kEnglish, 3, 11, false);
    // These compare addresses, not text: cell() has to point into the table itself, which the
    // index arithmetic on rival names relies on.
    EXPECT_EQ(names::cell(1, 0), names::kChinese[0]);
    EXPECT_EQ(names::cell(0, 239), names::kEnglish[239]);
    EXPECT_EQ(names::cell(2, 5), names::kEnglish[5]);  // any language but 1 is English
}

class NamesTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        data = GameDataManager::getInstance();
    }
    GameDataManager* data = nullptr;
};

TEST_F(NamesTest, RivalNamesDoNotRepeatUntil181HaveBeenHandedOut) {
    for (int language : {0, 1}) {
        SCOPED_TRACE("language " + std::to_string(language));
        data->set_language(language);
        // Holds pointers, so it tells cells apart; as no table repeats a name, different cells
        // also mean different names.
        std::set<const char*> given;
        for (int i = 0; i < 180; ++i) {
            const char* name = data->get_a_name();
            // A rival name is one of the first 200 cells of this language's table.
            const char* first = names::cell(language, 0);
            // Byte distance divided by cell size gives the index. The division would hide a
            // pointer into the middle of a cell, so the address is compared again below.
            const ptrdiff_t cell = (name - first) / static_cast<ptrdiff_t>(names::kCellBytes);
            EXPECT_GE(cell, 0);
            EXPECT_LT(cell, 200);
            EXPECT_EQ(name, names::cell(language, static_cast<size_t>(cell)));
            EXPECT_TRUE(given.insert(name).second) << "repeated after " << i << " names: " << name;
        }
        EXPECT_EQ(data->used_names(language).size(), 180u);
        // The 181st name is still new, and then the list starts over.
        EXPECT_EQ(given.count(data->get_a_name()), 0u);
        // The 181st name is not kept in the list either: the size goes from 180 to 0, and the next
        // call makes it 1.
        EXPECT_TRUE(data->used_names(language).empty());
        data->get_a_name();
        EXPECT_EQ(data->used_names(language).size(), 1u);
    }
}

TEST_F(NamesTest, EachLanguageKeepsItsOwnList) {
    data->set_language(1);
    for (int i = 0; i < 10; ++i) data->get_a_name();
    data->set_language(0);
    for (int i = 0; i < 3; ++i) data->get_a_name();
    EXPECT_EQ(data->used_names(1).size(), 10u);
    EXPECT_EQ(data->used_names(0).size(), 3u);
    data->set_language(7);  // another language: the English list
    data->get_a_name();
    EXPECT_EQ(data->used_names(0).size(), 4u);
    // The start-up load empties both.
    data->LoadingData();
    EXPECT_TRUE(data->used_names(0).empty());
    EXPECT_TRUE(data->used_names(1).empty());
}

TEST_F(NamesTest, AfterTheListEmptiesEveryNameCanComeBack) {
    data->set_language(0);
    std::set<const char*> seen;
    // Twenty full rounds of 181 names. A single round leaves 19 of the 200 cells out, so only
    // several rounds together can show them all.
    for (int i = 0; i < 181 * 20; ++i) seen.insert(data->get_a_name());
    EXPECT_EQ(seen.size(), 200u);  // all 200 rival cells, and no holder cell
}

TEST_F(NamesTest, RecordHolderNamesComeFromTheLast35Cells) {
    for (int language : {0, 1}) {
        data->set_language(language);
        std::set<std::string> seen;
        for (int i = 0; i < 2000; ++i) {
            const std::string name = data->get_mvp_name(0);
            bool holderCell = false;
            // Compared by text, since the name is held as a string. Cells 235 to 239 of the
            // English table lie outside this range, so drawing one would fail.
            for (size_t c = 200; c < 235; ++c) holderCell = holderCell || name == names::cell(language, c);
            EXPECT_TRUE(holderCell) << name;
            seen.insert(name);
        }
        // With 2000 draws over 35 cells, about 57 each, a cell that can be drawn is practically
        // certain to turn up.
        EXPECT_EQ(seen.size(), 35u) << language;
    }
}

TEST_F(NamesTest, ChinesePlayerNameIsGuestWithSixDigitsAndIsKept) {
    data->set_language(1);
    const std::string name = data->get_player_name();
    const std::string guest = "\xe6\xb8\xb8\xe5\xae\xa2";  // 游客
    // Sizes are in bytes: two three-byte characters plus six digits make 12. It is an ASSERT
    // because the lines below index into the name.
    ASSERT_EQ(name.size(), guest.size() + 6) << name;
    EXPECT_EQ(name.substr(0, guest.size()), guest);
    for (char c : name.substr(guest.size())) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << name;
    EXPECT_NE(name[guest.size()], '0');
    EXPECT_TRUE(data->get_name_setted());
    EXPECT_EQ(data->get_player_name(), name);
    // Stored and flushed: it survives a restart, whatever the language then is.
    auto flushed = openFlushedView();
    ASSERT_NE(flushed, nullptr);
    EXPECT_EQ(flushed->getString("setted_name", ""), name);
    EXPECT_TRUE(flushed->getBool("name_setted", false));
    flushed.reset();
    // Both singletons go, so the name can only come back from the store. The old data pointer is
    // dead from here until it is fetched again.
    GameDataManager::destroyInstance();
    eng::SettingsStore::destroyInstance();
    const eng::Language english = eng::Language::English;
    // Under English a newly made name would be "You", so getting the guest name back shows that it
    // was loaded.
    eng::Services::forceLanguage(&english);
    data = GameDataManager::getInstance();
    data->LoadingData();
    EXPECT_EQ(data->get_player_name(), name);
}

TEST_F(NamesTest, GuestNumbersSpanSixDigits) {
    data->set_language(1);
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        eng::Random::seed(seed);
        // Without clearing the flag, the name from the first seed would be kept and the other 199
        // seeds would check nothing new.
        data->set_name_setted(false);
        const std::string name = data->get_player_name();
        const int number = std::stoi(name.substr(6));
        EXPECT_GE(number, 100000) << name;
        EXPECT_LE(number, 999999) << name;
    }
}

TEST_F(NamesTest, OtherLanguagesGetYouAndTheFlagIsSet) {
    data->LoadingData();
    data->set_language(0);
    // Reading the stored name gives the default but leaves the flag alone; get_player_name() is
    // the call that sets it.
    EXPECT_EQ(data->get_setted_name(), "You");
    EXPECT_FALSE(data->get_name_setted());
    EXPECT_EQ(data->get_player_name(), "You");
    EXPECT_TRUE(data->get_name_setted());
    auto flushed = openFlushedView();
    ASSERT_NE(flushed, nullptr);
    EXPECT_TRUE(flushed->getBool("name_setted", false));
    EXPECT_EQ(flushed->getString("setted_name", ""), "You");
}

TEST_F(NamesTest, ARenamedOrClearedNameIsWhatThePlayerIsCalled) {
    data->LoadingData();
    data->set_language(0);
    // This first call sets the flag and flushes "You", the value the last check expects to find on
    // disk.
    data->get_player_name();
    data->set_setted_name("Wren \xf0\x9f\x90\x8d");
    EXPECT_EQ(data->get_player_name(), "Wren \xf0\x9f\x90\x8d");
    data->set_setted_name("");
    // An empty name counts as a choice: it is returned as it is, not replaced by "You".
    EXPECT_EQ(data->get_player_name(), "");
    // Renaming writes without a flush.
    auto flushed = openFlushedView();
    ASSERT_NE(flushed, nullptr);
    // The default "?" tells an absent key from a stored empty name.
    EXPECT_EQ(flushed->getString("setted_name", "?"), "You");
}
