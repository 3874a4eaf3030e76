// Settings store: typed round trips and conversions, transaction semantics, crash safety under
// SIGKILL, corrupt files moved aside, the process-wide instance.
#include "engine/store/SettingsStore.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Services.h"

namespace fs = std::filesystem;
using eng::LogCapture;
using eng::SettingsStore;

namespace {

// A fresh folder under the temp directory, removed with everything in it.
class TempDir {
  public:
    // mkdtemp replaces the six X characters in place, so it needs a writable, NUL-terminated
    // buffer; the string is copied into buf and the terminator added by hand. The name it makes is
    // unique, so tests running at the same time do not share a folder. A failure ends the process,
    // since path_ would otherwise stay unset.
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "quorla-store-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        const char* made = ::mkdtemp(buf.data());
        if (!made) std::abort();
        path_ = made;
    }
    // The error_code overload keeps remove_all from throwing out of a destructor. Declare the
    // TempDir before a store that lives in it: locals are destroyed in reverse order, so the store
    // then closes and commits while its folder still exists.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would hold the same path, and the first of the two destructors would delete the
    // folder under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Must match the file name that SettingsStore picks inside its folder;
    // MissingKeysGiveTheDefaults compares the two.
    [[nodiscard]] std::string store() const { return file("settings.db"); }

  private:
    std::string path_;
};

// Replaces whatever the file held. Binary mode and the explicit size keep NUL bytes and line ends
// as given, which the damaged-file tests rely on when they compare bytes later.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, so callers that expect content see a
// mismatch rather than an exception.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The C++ standard fixes the output of mt19937 for a given seed, so the same n and seed give the
// same bytes on every run. EarlierCopiesAreNeverOverwritten uses this to rebuild the expected
// content instead of keeping it.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// Names of the folder's entries that start with "settings.db.corrupt".
std::vector<std::string> corruptCopies(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // rfind with position 0 can match at the start alone, which makes this a prefix test. A
        // moved log such as settings.db.corrupt-1-wal therefore counts as an entry of its own.
        if (name.rfind("settings.db.corrupt", 0) == 0) out.push_back(name);
    }
    return out;
}

// The lines of a capture that report a problem (warnings and errors), without the debug trace.
std::vector<std::string> problems(const LogCapture& capture) {
    // lines() and levels() run in parallel: index i in one belongs to index i in the other.
    // Filtering by level lets tests demand silence or exactly one report, even though commits also
    // write debug lines into the same capture.
    std::vector<std::string> out;
    for (size_t i = 0; i < capture.lines().size(); ++i)
        if (capture.levels()[i] >= eng::LogLevel::Warning) out.push_back(capture.lines()[i]);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Round trips, defaults, transactions

TEST(SettingsStore, MissingKeysGiveTheDefaults) {
    TempDir dir;
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->path(), dir.store());
    EXPECT_TRUE(store->getBool("music_state", true));
    EXPECT_FALSE(store->getBool("name_setted", false));
    EXPECT_EQ(store->getInt("challenge_mode_max_level", 1), 1);
    EXPECT_EQ(store->getInt("total_coin_num", -7), -7);
    EXPECT_FLOAT_EQ(store->getFloat("f", 2.5f), 2.5f);
    EXPECT_DOUBLE_EQ(store->getDouble("d", -1.25), -1.25);
    EXPECT_EQ(store->getString("setted_name", "You"), "You");
    // Opening alone creates the file, before a value is set or flushed.
    EXPECT_TRUE(fs::is_regular_file(dir.store()));
}

TEST(SettingsStore, TypedValuesRoundTripBeforeAndAfterReopening) {
    TempDir dir;
    // Each default passed in check below (99, 9.f and 9.) is absent from its list, so a key that
    // was lost cannot pass as a stored value.
    const std::vector<int> ints = {0, 1, -1, 42, INT_MAX, INT_MIN};
    // The values reach both ends of the float range, from the smallest denormal to just under the
    // maximum. They are compared with EXPECT_EQ, not EXPECT_FLOAT_EQ: a double holds any float
    // exactly, so the way through storage and back must not change a bit.
    const std::vector<float> floats = {0.0f,   0.1f,    -3.75f,
                                       1e-30f, 3.4e38f, std::numeric_limits<float>::denorm_min()};
    const std::vector<double> doubles = {0.1, -2.5e-300, 1e300, 3.141592653589793, 1.0 / 3.0};
    // The same checks run three times: on values still pending, after the flush, and from a store
    // opened anew. A value that is right in memory but wrong on disk fails in the last run alone.
    auto check = [&](const SettingsStore& s) {
        EXPECT_TRUE(s.getBool("b_true", false));
        EXPECT_FALSE(s.getBool("b_false", true));
        for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(s.getInt("i" + std::to_string(i), 99), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i)
            EXPECT_EQ(s.getFloat("f" + std::to_string(i), 9.f), floats[i]);
        for (size_t i = 0; i < doubles.size(); ++i)
            EXPECT_EQ(s.getDouble("d" + std::to_string(i), 9.), doubles[i]);
        // The text mixes a three-byte and a four-byte UTF-8 character, so cutting or re-encoding
        // at a byte boundary would show.
        EXPECT_EQ(s.getString("s", "x"), "Snake \xe8\x9b\x87 \xf0\x9f\x90\x8d");
        EXPECT_EQ(s.getString("empty", "x"), "");
    };
    {
        auto store = SettingsStore::open(dir.path());
        ASSERT_NE(store, nullptr);
        store->setBool("b_true", true);
        store->setBool("b_false", false);
        for (size_t i = 0; i < ints.size(); ++i) store->setInt("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i) store->setFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < doubles.size(); ++i) store->setDouble("d" + std::to_string(i), doubles[i]);
        store->setString("s", "Snake \xe8\x9b\x87 \xf0\x9f\x90\x8d");
        store->setString("empty", "");
        check(*store);
        EXPECT_TRUE(store->flush());
        check(*store);
    }
    // The capture starts after the first store has closed, so the check at the end covers the
    // reopening alone: a cleanly closed store must open without a warning.
    LogCapture capture;
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    check(*store);
    EXPECT_TRUE(problems(capture).empty());
}

TEST(SettingsStore, SpecialRealsRoundTrip) {
    TempDir dir;
    {
        auto store = SettingsStore::open(dir.path());
        ASSERT_NE(store, nullptr);
        store->setDouble("inf", std::numeric_limits<double>::infinity());
        store->setDouble("ninf", -std::numeric_limits<double>::infinity());
        // SQLite turns a NaN bound as a real into NULL, so getting NaN back shows that the store
        // deals with this case itself. The values are read after reopening, which proves the form
        // on disk.
        store->setDouble("nan", std::numeric_limits<double>::quiet_NaN());
        store->setFloat("fnan", std::numeric_limits<float>::quiet_NaN());
        store->setDouble("negzero", -0.0);
    }
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getDouble("inf", 0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(store->getDouble("ninf", 0), -std::numeric_limits<double>::infinity());
    // NaN is unequal to itself, so EXPECT_EQ could not pass here; isnan is the test that works.
    EXPECT_TRUE(std::isnan(store->getDouble("nan", 0)));
    EXPECT_TRUE(std::isnan(store->getFloat("fnan", 0)));
    EXPECT_EQ(store->getInt("nan", 5), 5);  // NaN is no integer
    // Asking with both defaults shows that the default itself comes back. A fixed answer of true
    // or false would fail one of the two lines.
    EXPECT_TRUE(store->getBool("nan", true));
    EXPECT_FALSE(store->getBool("nan", false));
    EXPECT_EQ(store->getDouble("negzero", 1), 0.0);
    // The line above cannot tell -0.0 from 0.0, because they compare equal; the sign bit can. The
    // default of 1 also rules out a missing key.
    EXPECT_TRUE(std::signbit(store->getDouble("negzero", 1)));
}

// NaN and the infinities are no count and no switch: getInt and getBool give the default for them,
// however they were stored (a real from setDouble, or text written by hand or by damage), while
// getFloat and getDouble give them as they are. Text beyond a double's range is no number at all.
TEST(SettingsStore, NonFiniteValuesGiveTheDefaultForIntAndBool) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;    // stored as text
        double real;         // what getDouble makes of it; 0 with realIsDefault
        bool realIsDefault;  // getDouble and getFloat give the default too
    };
    // 1e999 is beyond the double range and counts as no number, unlike "inf", which names infinity
    // outright. The signs, the mixed case and the surrounding blanks show how loosely the names
    // are matched.
    const Case cases[] = {
        {"inf", inf, false},        {"-inf", -inf, false}, {"+inf", inf, false},
        {" Infinity ", inf, false}, {"INF", inf, false},   {"nan", NAN, false},
        {"-nan", NAN, false},       {"1e999", 0, true},    {"-1e999", 0, true},
    };
    auto store = SettingsStore::openInMemory();
    ASSERT_NE(store, nullptr);
    // Checks one stored key against its case through the four numeric getters. The default 2.5 is
    // neither infinite nor NaN, so it cannot be mistaken for a converted value. The cast of an
    // infinite double to float stays infinite, so the float getter is held to the same sign.
    auto expectNonFinite = [&](const std::string& key, const Case& c) {
        EXPECT_EQ(store->getInt(key, 17), 17);
        EXPECT_TRUE(store->getBool(key, true));
        EXPECT_FALSE(store->getBool(key, false));
        if (c.realIsDefault) {
            EXPECT_EQ(store->getDouble(key, 2.5), 2.5);
            EXPECT_EQ(store->getFloat(key, 2.5f), 2.5f);
        } else if (std::isnan(c.real)) {
            EXPECT_TRUE(std::isnan(store->getDouble(key, 2.5)));
            EXPECT_TRUE(std::isnan(store->getFloat(key, 2.5f)));
        } else {
            EXPECT_EQ(store->getDouble(key, 2.5), c.real);
            EXPECT_EQ(store->getFloat(key, 2.5f), static_cast<float>(c.real));
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        // The key is reused for every case, so each set must also replace the previous one. The
        // string getter below must return the text untouched, whatever the numeric getters make of
        // it.
        store->setString("total_coin_num", c.text);
        expectNonFinite("total_coin_num", c);
        EXPECT_EQ(store->getString("total_coin_num", ""), c.text);
        // Overflowing text has no real counterpart to store; its 0 in the table is a filler, and
        // storing it would test an ordinary zero.
        if (!c.realIsDefault) {
            SCOPED_TRACE("the same as a real");
            store->setDouble("as_real", c.real);
            expectNonFinite("as_real", c);
        }
    }
    // Finite values still convert, clamped to the type's range.
    store->setString("big", "1e300");
    // 1e300 fits a double, so unlike 1e999 it is a number: getInt clamps it to INT_MAX, and
    // getFloat to the largest finite float instead of infinity.
    EXPECT_EQ(store->getInt("big", 0), INT_MAX);
    EXPECT_TRUE(store->getBool("big", false));
    EXPECT_EQ(store->getFloat("big", 0), std::numeric_limits<float>::max());
    store->setDouble("big", -1e300);
    EXPECT_EQ(store->getInt("big", 0), INT_MIN);
    EXPECT_EQ(store->getFloat("big", 0), -std::numeric_limits<float>::max());
}

TEST(SettingsStore, UnflushedSetsAreVisibleAndCommittedByDestruction) {
    TempDir dir;
    {
        auto store = SettingsStore::open(dir.path());
        ASSERT_NE(store, nullptr);
        store->setInt("get_coin_times", 3);
        store->setString("setted_name", "Quorla");
        store->setBool("first_time_or_not", false);
        EXPECT_EQ(store->getInt("get_coin_times", 0), 3);
        EXPECT_EQ(store->getString("setted_name", "You"), "Quorla");
        EXPECT_FALSE(store->getBool("first_time_or_not", true));
        // No flush: destruction must commit.
    }
    // The new store reads from disk, so these values can have got there only through the commit
    // made when the block above destroyed the first store.
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("get_coin_times", 0), 3);
    EXPECT_EQ(store->getString("setted_name", "You"), "Quorla");
    EXPECT_FALSE(store->getBool("first_time_or_not", true));
}

TEST(SettingsStore, FlushWithNothingPendingSucceeds) {
    TempDir dir;
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    LogCapture capture;
    EXPECT_TRUE(store->flush());
    // The flushes form a pattern: nothing pending, one set, nothing pending again, then two sets
    // of one key. Success must not depend on there being work to do.
    store->setInt("a", 1);
    EXPECT_TRUE(store->flush());
    EXPECT_TRUE(store->flush());
    store->setInt("a", 2);
    store->setInt("a", 3);  // the last set of a key wins
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->getInt("a", 0), 3);
    EXPECT_TRUE(problems(capture).empty());
}

// The listener hears each commit that wrote something, the one on close included, and nothing else:
// the browser copies the data folder to lasting storage from it.
TEST(SettingsStore, TheCommitListenerHearsEveryCommitThatWroteSomething) {
    TempDir dir;
    int commits = 0;
    // The listener is static, so it belongs to the process and not to one store. It refers to the
    // local counter and therefore has to be taken away before this test returns, as is done
    // further down.
    SettingsStore::setCommitListener([&commits] { ++commits; });
    {
        auto store = SettingsStore::open(dir.path());
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(store->flush());
        // This also shows that creating the store file during open does not reach the listener.
        EXPECT_EQ(commits, 0) << "nothing pending, nothing committed";
        store->setInt("a", 1);
        store->setInt("b", 2);
        EXPECT_TRUE(store->flush());
        EXPECT_EQ(commits, 1) << "one commit for the two sets";
        EXPECT_TRUE(store->flush());
        EXPECT_EQ(commits, 1);
        // Left pending on purpose: the end of the block closes the store, and that commit is the
        // second one counted.
        store->setInt("a", 3);
    }
    EXPECT_EQ(commits, 2) << "the commit on close";
    SettingsStore::setCommitListener(nullptr);
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    store->setInt("a", 4);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(commits, 2) << "a listener taken away hears nothing";
}

// With debug lines shown, each commit that wrote something lists its values before it is made and
// says "done" once it is durable (what scripts/kill-test.sh checks against the file); hidden, it says
// nothing, and sets made meanwhile are not listed later.
TEST(SettingsStore, CommitsAreTracedAtTheDebugLevel) {
    TempDir dir;
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    const std::string path = dir.store();
    {
        LogCapture capture;
        store->setInt("total_coin_num", -150);
        store->setBool("music_state", false);
        store->setDouble("ratio", 0.1);
        // The explicit length 10 keeps the trailing NUL, which a plain C string would lose. The
        // text holds a quote, a backslash, a line end, three bytes of UTF-8 and a NUL, one for
        // each escaping rule of the trace.
        store->setString("setted_name", std::string("M\"i\\a\n\xe5\xb0\x8f\0", 10));
        store->setString("long", std::string(500, 'x'));
        EXPECT_TRUE(store->flush());
        // The whole list is compared, so order counts: the header, the values in the order they
        // were set, then "done". Booleans show as int 0 or 1, bytes outside printable ASCII as \x
        // and two digits, and text is cut after 160 bytes with its full length added.
        const std::vector<std::string> expected = {
            "settings store: commit 1 of 5 values to " + path,
            "settings store: commit 1 writes \"total_coin_num\" = int -150",
            "settings store: commit 1 writes \"music_state\" = int 0",
            "settings store: commit 1 writes \"ratio\" = real 0.1",
            "settings store: commit 1 writes \"setted_name\" = text \"M\\\"i\\\\a\\x0a\\xe5\\xb0\\x8f\\x00\"",
            "settings store: commit 1 writes \"long\" = text \"" + std::string(160, 'x') +
                "\"... (500 bytes)",
            "settings store: commit 1 done",
        };
        EXPECT_EQ(capture.lines(), expected);
        for (eng::LogLevel level : capture.levels()) EXPECT_EQ(level, eng::LogLevel::Debug);
        capture.clear();
        EXPECT_TRUE(store->flush());  // nothing pending: no commit, no lines
        // The count in the header is of sets, not of distinct keys: two sets of one key give "2
        // values". The last value, 8, must be listed.
        store->setInt("total_coin_num", 7);
        store->setInt("total_coin_num", 8);
        EXPECT_TRUE(store->flush());
        EXPECT_EQ(capture.count("commit 2 of 2 values"), 1);
        EXPECT_EQ(capture.count("commit 2 writes \"total_coin_num\" = int 8"), 1);
        EXPECT_EQ(capture.count("commit 2 done"), 1);
    }
    // Debug hidden: no trace, and what was set meanwhile is not listed by a later traced commit.
    eng::setLogLevel(eng::LogLevel::Warning);
    // Set while the level is Warning, before the capture exists, so this set leaves no record for
    // the trace, though it stays pending in the transaction.
    store->setInt("hidden", 1);
    LogCapture capture;
    store->setInt("shown", 2);
    EXPECT_TRUE(store->flush());
    // Commit 3 writes both keys but lists one, so "1 values" counts traced sets. The number is 3
    // because the empty flush earlier took no number. The last check of the test shows that the
    // untraced value is in the store all the same.
    EXPECT_EQ(capture.count("commit 3 of 1 values"), 1);
    EXPECT_EQ(capture.count("hidden"), 0);
    EXPECT_EQ(store->getInt("hidden", 0), 1);
}

TEST(SettingsStore, KeysAndValuesAreAnyText) {
    TempDir dir;
    // The keys cover case, trailing blanks, quotes, SQL text, printf directives, UTF-8, great
    // length and embedded NULs. The two NUL keys share the prefix "nul", so a store that stopped
    // at the first NUL would merge them and the later value would win. Their lengths, 10 and 9,
    // are given explicitly to keep the part after the NUL.
    const std::vector<std::string> keys = {
        "",
        "plain",
        "Plain",
        "plain ",
        "it's",
        "\"quoted\"",
        "'); DROP TABLE settings; --",
        "%s%s%n%d",
        "\xe8\x9b\x87\xe7\x9a\x84\xe5\x90\x8d\xe5\xad\x97",
        "emoji \xf0\x9f\x90\x8d\xf0\x9f\x8d\x8e",
        std::string("nul\0inside", 10),
        std::string("nul\0other", 9),
        std::string(5000, 'k'),
        "last_record_holder_for_mode%d",
    };
    // The index makes each value different, so two keys that fell together would be noticed. The
    // tail is a NUL and a z, and cutting at the NUL would lose both.
    auto valueFor = [](size_t i) {
        return "value " + std::to_string(i) + " '\"; \xc3\xa9\xe4\xb8\xad" + std::string("\0z", 2);
    };
    const std::string big(1 << 20, 'x');
    {
        auto store = SettingsStore::open(dir.path());
        ASSERT_NE(store, nullptr);
        LogCapture capture;
        for (size_t i = 0; i < keys.size(); ++i) store->setString(keys[i], valueFor(i));
        store->setString("big", big);
        EXPECT_TRUE(store->flush());
        EXPECT_TRUE(problems(capture).empty());
    }
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(store->getString(keys[i], "missing"), valueFor(i)) << "key #" << i;
    }
    EXPECT_EQ(store->getString("nul", "missing"), "missing");  // "nul\0inside" is not "nul"
    // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of text.
    EXPECT_TRUE(store->getString("big", "") == big);
}

TEST(SettingsStore, ManyKeysInOneTransaction) {
    TempDir dir;
    {
        auto store = SettingsStore::open(dir.path());
        ASSERT_NE(store, nullptr);
        // The 5000 sets share one transaction, ended by the single flush below. Values are i * 7,
        // so a value stored under a neighbouring key does not match.
        for (int i = 0; i < 5000; ++i)
            store->setInt("highscore_challenge_mode_level_" + std::to_string(i), i * 7);
        EXPECT_TRUE(store->flush());
    }
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    // A sample is enough here: steps of 97 from 0 to 4947 read 52 of the keys, and -1 as the
    // default shows up a missing one.
    for (int i = 0; i < 5000; i += 97) {
        EXPECT_EQ(store->getInt("highscore_challenge_mode_level_" + std::to_string(i), -1), i * 7);
    }
}

TEST(SettingsStore, ValuesConvertBetweenTypes) {
    auto store = SettingsStore::openInMemory();
    ASSERT_NE(store, nullptr);
    store->setInt("int5", 5);
    EXPECT_TRUE(store->getBool("int5", false));
    EXPECT_EQ(store->getFloat("int5", 0), 5.0f);
    EXPECT_EQ(store->getDouble("int5", 0), 5.0);
    EXPECT_EQ(store->getString("int5", ""), "5");
    store->setInt("int0", 0);
    EXPECT_FALSE(store->getBool("int0", true));

    store->setBool("yes", true);
    store->setBool("no", false);
    // A boolean is kept as the integer 1 or 0, which is why it reads as "1" through getString. The
    // default 7 differs from both.
    EXPECT_EQ(store->getInt("yes", 7), 1);
    EXPECT_EQ(store->getInt("no", 7), 0);
    EXPECT_EQ(store->getFloat("yes", 7), 1.0f);
    EXPECT_EQ(store->getString("yes", ""), "1");

    store->setFloat("f", 2.75f);
    EXPECT_EQ(store->getInt("f", 0), 2);  // toward zero
    EXPECT_TRUE(store->getBool("f", false));
    // 2.75 is exact in binary, so the float and the double compare equal and the text form is
    // short. A value like 0.1f would not equal 0.1 here.
    EXPECT_EQ(store->getDouble("f", 0), 2.75);
    EXPECT_EQ(store->getString("f", ""), "2.75");
    store->setDouble("neg", -2.9);
    // -2.9 gives -2: the fraction is dropped toward zero, where rounding down would give -3.
    EXPECT_EQ(store->getInt("neg", 0), -2);
    store->setFloat("fzero", 0.0f);
    EXPECT_FALSE(store->getBool("fzero", true));
    store->setDouble("huge", 1e20);
    // 1e20 is past the int range but well inside that of float, so getInt clamps while the float
    // getter returns the value itself. 1e300 below is past both, and both clamp.
    EXPECT_EQ(store->getInt("huge", 0), INT_MAX);
    EXPECT_EQ(store->getFloat("huge", 0), 1e20f);
    store->setDouble("toobig", 1e300);
    EXPECT_EQ(store->getInt("toobig", 0), INT_MAX);
    EXPECT_EQ(store->getFloat("toobig", 0), std::numeric_limits<float>::max());
    store->setDouble("toosmall", -1e300);
    EXPECT_EQ(store->getFloat("toosmall", 0), -std::numeric_limits<float>::max());

    store->setString("s42", "42");
    EXPECT_EQ(store->getInt("s42", 0), 42);
    EXPECT_TRUE(store->getBool("s42", false));
    EXPECT_EQ(store->getDouble("s42", 0), 42.0);
    store->setString("spaced", " -17 ");
    EXPECT_EQ(store->getInt("spaced", 0), -17);
    store->setString("plus", "+3.5");
    EXPECT_EQ(store->getDouble("plus", 0), 3.5);
    EXPECT_EQ(store->getInt("plus", 0), 3);
    store->setString("bigint", "99999999999");
    // 99999999999 is larger than INT_MAX (2147483647), so numeric text is clamped in the same way
    // as a stored real.
    EXPECT_EQ(store->getInt("bigint", 0), INT_MAX);
    store->setString("words", "true");
    EXPECT_TRUE(store->getBool("words", false));
    // The word true counts as 1 for getInt too, and the word in capitals below shows that case
    // does not matter.
    EXPECT_EQ(store->getInt("words", 0), 1);
    store->setString("wordsF", "FALSE");
    EXPECT_FALSE(store->getBool("wordsF", true));

    // Text must be a number as a whole: a digit prefix as in "12abc", a second point, a doubled
    // sign or a hex form gives the default, not a partial result. Both boolean defaults are tried,
    // so a fixed answer cannot pass, and getString still returns the stored text.
    for (const char* notNumber : {"abc", "", " ", "12abc", "1.2.3", "--1", "+-1", "0x10", "\xe4\xb8\xad"}) {
        store->setString("bad", notNumber);
        EXPECT_EQ(store->getInt("bad", -9), -9) << notNumber;
        EXPECT_TRUE(store->getBool("bad", true)) << notNumber;
        EXPECT_FALSE(store->getBool("bad", false)) << notNumber;
        EXPECT_EQ(store->getFloat("bad", -9.5f), -9.5f) << notNumber;
        EXPECT_EQ(store->getDouble("bad", -9.5), -9.5) << notNumber;
        EXPECT_EQ(store->getString("bad", "d"), notNumber);
    }

    // A set replaces the value whatever its earlier type.
    store->setString("k", "text");
    store->setInt("k", 7);
    EXPECT_EQ(store->getString("k", ""), "7");
    store->setFloat("k", 0.5f);
    EXPECT_EQ(store->getString("k", ""), "0.5");
    store->setBool("k", true);
    EXPECT_EQ(store->getDouble("k", 0), 1.0);
}

TEST(SettingsStore, InMemoryStoreWorksAndHasNoPath) {
    auto store = SettingsStore::openInMemory();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->path().empty());
    store->setInt("a", 4);
    // With no file behind the store there is nothing to make durable, yet flush reports success,
    // so callers need no special case for a store in memory.
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->getInt("a", 0), 4);
}

// ---------------------------------------------------------------------------------------------------
// Crashes (SIGKILL): a killed process keeps exactly what it last flushed

// Every value the crash child writes for counter value i; checked together after each kill.
void writeGeneration(SettingsStore& s, int i) {
    // All the sets belong to one flush, so a kill must show every one of them or none. Generation
    // 10 writes slot3 (10 % 7) but not "big", as 10 is no multiple of 3. Keys skipped in a
    // generation must keep their older values, which catches a transaction that was applied in
    // part. A change here needs the matching change in holdsGeneration.
    s.setInt("counter", i);
    s.setInt("triple", 3 * i);
    s.setString("text", "gen " + std::to_string(i) + " \xe2\x9c\x93 'q\"");
    s.setDouble("half", i * 0.5);
    s.setBool("odd", i % 2 == 1);
    s.setInt("slot" + std::to_string(i % 7), i);
    if (i % 3 == 0)
        s.setString("big",
                    std::string(3000 + static_cast<size_t>(i % 5000), static_cast<char>('a' + i % 26)));
}

// The store must hold generation c exactly: all keys as the flush of c left them, nothing of c + 1.
::testing::AssertionResult holdsGeneration(const SettingsStore& s, int c) {
    // The counter is checked first, because it says which generation the other keys are measured
    // against. With counter 0 nothing has been written yet and there is nothing more to compare.
    if (s.getInt("counter", 0) != c)
        return ::testing::AssertionFailure() << "counter " << s.getInt("counter", 0);
    if (c == 0) return ::testing::AssertionSuccess();
    if (s.getInt("triple", -1) != 3 * c)
        return ::testing::AssertionFailure() << "triple " << s.getInt("triple", -1);
    if (s.getString("text", "") != "gen " + std::to_string(c) + " \xe2\x9c\x93 'q\"") {
        return ::testing::AssertionFailure() << "text " << s.getString("text", "");
    }
    if (s.getDouble("half", -1) != c * 0.5) return ::testing::AssertionFailure() << "half";
    // The default is the opposite of the expected value, so a missing key fails. For c = 3 the
    // default is false and true is expected.
    if (s.getBool("odd", c % 2 == 0) != (c % 2 == 1)) return ::testing::AssertionFailure() << "odd";
    // Slot j must hold the latest generation up to c that leaves remainder j when divided by 7.
    // For c = 10, slot3 holds 10, slot0 holds 7 and slot4 holds 4. For c = 5, slot6 and slot0 were
    // not yet written, so the default -1 is expected.
    for (int j = 0; j < 7; ++j) {
        int expected = -1;
        for (int i = c; i >= 1; --i) {
            if (i % 7 == j) {
                expected = i;
                break;
            }
        }
        if (s.getInt("slot" + std::to_string(j), -1) != expected)
            return ::testing::AssertionFailure() << "slot" << j;
    }
    // The last generation that wrote "big" is c rounded down to a multiple of 3. For c = 10 that
    // is 9: 3009 times the letter j. For c below 3 it is 0, and the key must be missing.
    const int lastBig = c - c % 3;
    const std::string big = s.getString("big", "");
    if (lastBig == 0 ? !big.empty()
                     : big != std::string(3000 + static_cast<size_t>(lastBig % 5000),
                                          static_cast<char>('a' + lastBig % 26))) {
        return ::testing::AssertionFailure() << "big of length " << big.size();
    }
    return ::testing::AssertionSuccess();
}

// Child: continues from the stored counter, flushing one generation after another and reporting each
// completed flush through the pipe, until it is killed.
[[noreturn]] void runCrashChild(const std::string& folder, int reportFd) {
    // The child leaves through _exit with a code of its own for each failure, which the parent
    // prints. A normal exit would run the exit handlers and flush the stdio buffers that were
    // copied from the test process by fork.
    auto store = SettingsStore::open(folder);
    if (!store) ::_exit(3);
    // Starts one past the stored counter, so the numbering runs on across kills and the parent can
    // check it without gaps.
    for (int i = store->getInt("counter", 0) + 1;; ++i) {
        writeGeneration(*store, i);
        if (!store->flush()) ::_exit(4);
        // The report goes out after flush has returned, so a number in the pipe stands for a
        // completed commit. The reverse does not hold: a kill between the two leaves a commit
        // without a report. A write this small to a pipe is atomic, so no half numbers arrive.
        if (::write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(5);
    }
}

TEST(SettingsStoreCrash, SigkillAtRandomMomentsKeepsTheLastFlush) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a writer killed mid-write needs fork(), which WebAssembly has not";
#endif
    TempDir dir;
    // A new seed for every run varies the moments of the kills. It is attached to failure messages
    // so that the same delays can be drawn again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Both ranges are in microseconds, as usleep takes them: up to 3 ms and up to 10 ms.
    std::uniform_int_distribution<int> early(0, 3000);   // after the fork: during opening or a first flush
    std::uniform_int_distribution<int> later(0, 10000);  // after the first flush: inside the flush loop
    const auto start = std::chrono::steady_clock::now();

    int flushed = 0;  // the state every store opening must show
    int kills = 0;
    int killsWithFlushes = 0;
    int inFlightCommitted = 0;
    for (int round = 0; round < 60; ++round) {
        // Each round has its own pipe, so reports of an earlier child cannot mix in. The parent
        // must close its copy of the write end after the fork; otherwise the draining loop after
        // the kill would wait forever instead of seeing the end of the data.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            runCrashChild(dir.path(), fds[1]);
        }
        ::close(fds[1]);
        int reported = flushed;
        int value = 0;
        // Every fifth round, 12 of 60, kills without waiting, to hit the opening of the store or
        // the first flush. The other 48 wait for one report first, so they include a completed
        // flush even on a slow machine.
        if (round % 5 == 0) {
            ::usleep(static_cast<useconds_t>(early(rng)));
        } else {
            // Wait for the first completed flush (however slow the machine), then a random moment.
            pollfd pfd{fds[0], POLLIN, 0};
            ASSERT_EQ(::poll(&pfd, 1, 20000), 1) << "round " << round << ": no flush within 20 s";
            ASSERT_EQ(::read(fds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value))
                << "round " << round;
            // The first report has to continue from the state the parent read in the round before;
            // another number would mean the child opened an older or newer state.
            ASSERT_EQ(value, reported + 1) << "round " << round;
            reported = value;
            ::usleep(static_cast<useconds_t>(later(rng)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        // Waiting for the child also makes sure that it is gone and its file locks are released
        // before the store is opened here.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that ended by itself had a failure of its own, and its code says which: 3 for
        // open, 4 for flush, 5 for the pipe.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the child stopped by itself, exit code "
            << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        ++kills;

        // Every further flush the child completed, in order, continuing from the previous state.
        while (::read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
            // Data already in the pipe outlives the child, so reports sent before the kill are
            // still read here. The loop ends when read returns 0, since no write end is left open.
            ASSERT_EQ(value, reported + 1) << "round " << round;
            reported = value;
        }
        ::close(fds[0]);
        if (reported > flushed) ++killsWithFlushes;

        LogCapture capture;
        // Declared inside the loop body so that it closes before the next fork: an SQLite
        // connection must not be carried into a child process.
        auto store = SettingsStore::open(dir.path());
        ASSERT_NE(store, nullptr) << "round " << round;
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(problems(capture).empty()) << "round " << round << ": " << problems(capture).front();
        const int counter = store->getInt("counter", 0);
        // The flush in flight at the kill may have reached the disk before its report did.
        ASSERT_TRUE(counter == reported || counter == reported + 1)
            << "round " << round << ": store holds " << counter << ", last reported flush " << reported;
        // With 41 as the last report the store may hold 41 or 42. A 42 means that the commit was
        // complete and the kill came before its report.
        if (counter == reported + 1) ++inFlightCommitted;
        ASSERT_TRUE(holdsGeneration(*store, counter)) << "round " << round;
        // Takes the state found on disk, not the last report, as the start of the next round. If
        // 42 was kept, the next child begins at 43, and the checks on the reported numbers expect
        // just that.
        flushed = counter;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "crash test: %d kills, %d after at least one flush, %d with the in-flight flush kept, "
        "%d flushes in all, %.1f s\n",
        kills, killsWithFlushes, inFlightCommitted, flushed, seconds);
    // The 48 waiting rounds guarantee the second bound on their own; rounds with an early kill can
    // only add to it.
    EXPECT_GE(kills, 50);
    EXPECT_GE(killsWithFlushes, 48);
    EXPECT_TRUE(corruptCopies(dir.path()).empty());
}

TEST(SettingsStoreCrash, UnflushedSetsAreLostOnAKill) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a writer killed mid-write needs fork(), which WebAssembly has not";
#endif
    TempDir dir;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        auto store = SettingsStore::open(dir.path());
        if (!store) ::_exit(3);
        store->setInt("total_coin_num", 100);
        store->setString("setted_name", "Flushed");
        if (!store->flush()) ::_exit(4);
        // These three sets stay pending. They change both flushed keys and add a new one, so a
        // leak into the file would show as a changed value or as an extra key.
        store->setInt("total_coin_num", 999);
        store->setString("setted_name", "Pending");
        store->setBool("extra", true);
        // Sent after the last pending set, so the parent cannot kill the child before those sets
        // were made.
        const char ready = 'r';
        if (::write(fds[1], &ready, 1) != 1) ::_exit(5);
        // The child must stay here until it is killed: returning would destroy the store, and its
        // destructor commits what is pending.
        for (;;) ::pause();
    }
    ::close(fds[1]);
    char ready = 0;
    // Blocks until the child is ready. If the child gives up first, the pipe closes, read returns
    // 0 and the assertion fails.
    ASSERT_EQ(::read(fds[0], &ready, 1), 1);
    ::close(fds[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    LogCapture capture;
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(problems(capture).empty());
    EXPECT_EQ(store->getInt("total_coin_num", 0), 100);
    EXPECT_EQ(store->getString("setted_name", "You"), "Flushed");
    EXPECT_FALSE(store->getBool("extra", false));
}

// A write that fails (here: the file size limit, as a full disk would) makes flush() return false with
// a log line; the store keeps its last commit and goes on working.
TEST(SettingsStoreCrash, FailedFlushReturnsFalseAndKeepsTheStoreIntact) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a writer killed mid-write needs fork(), which WebAssembly has not";
#endif
    TempDir dir;
    {
        auto store = SettingsStore::open(dir.path());
        ASSERT_NE(store, nullptr);
        store->setInt("keep", 1);
        ASSERT_TRUE(store->flush());
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored above, a write past the size limit fails with an error that SQLite
        // can report. By default the signal would end the process. The store is opened before the
        // limit is set, so that opening is not affected.
        auto store = SettingsStore::open(dir.path());
        if (!store) ::_exit(3);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Lowering the soft limit alone allows it to be raised again later without privileges. The
        // limit belongs to the process, which is one reason for doing this in a child.
        const rlim_t saved = limit.rlim_cur;
        limit.rlim_cur = 64 * 1024;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(6);
        int code = 0;
        {
            LogCapture capture;
            // A value of 1 MiB is 16 times the limit of 64 KiB, so its commit cannot fit.
            store->setString("huge", std::string(1 << 20, 'h'));
            if (store->flush()) code = 10;
            if (capture.count("settings store") < 1) code = 11;
        }
        limit.rlim_cur = saved;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(7);
        // With the limit lifted, the same store object must take new sets and commit them. Later
        // steps run only while code is 0, so the exit code names the first of these that failed.
        store->setInt("after", 2);
        if (code == 0 && !store->flush()) code = 12;
        if (code == 0 && store->getInt("keep", 0) != 1) code = 13;
        // _exit runs no destructors, so the store has to be closed by hand first.
        store.reset();
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "10: flush succeeded, 11: no log line, 12: later flush failed";
    LogCapture capture;
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(problems(capture).empty());
    EXPECT_EQ(store->getInt("keep", 0), 1);
    EXPECT_EQ(store->getInt("after", 0), 2);
}

// ---------------------------------------------------------------------------------------------------
// Files that are not a valid store

// Opens the folder whose settings.db was spoiled; expects it moved aside to corruptName with exactly one
// log line naming it, and a fresh empty store that works and persists.
void expectMovedAside(const TempDir& dir, const std::string& corruptName = "settings.db.corrupt-1") {
    // The fixed name lets callers inspect the copy afterwards. An ASSERT in here returns from this
    // helper alone; the calling test goes on.
    const std::string corrupt = dir.file(corruptName);
    {
        LogCapture capture;
        auto store = SettingsStore::open(dir.path());
        ASSERT_NE(store, nullptr);
        // Asserted, not just expected, because front() below needs a line to exist.
        ASSERT_EQ(problems(capture).size(), 1u);
        const std::string line = problems(capture).front();
        EXPECT_NE(line.find(dir.store()), std::string::npos) << line;
        EXPECT_NE(line.find(corrupt), std::string::npos) << line;
        EXPECT_TRUE(fs::exists(corrupt));
        EXPECT_TRUE(fs::is_regular_file(dir.store()));
        EXPECT_EQ(store->getInt("total_coin_num", 0), 0);
        EXPECT_EQ(store->getString("setted_name", "You"), "You");
        // 25 differs from the default, so reading it back after reopening proves that the new file
        // is a working store. Callers that go on using the folder find this store in place,
        // closed.
        store->setInt("total_coin_num", 25);
        EXPECT_TRUE(store->flush());
        EXPECT_EQ(problems(capture).size(), 1u);
    }
    LogCapture capture;
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(problems(capture).empty());
    EXPECT_EQ(store->getInt("total_coin_num", 0), 25);
}

// A real store with enough data to span many pages, closed cleanly; returns its bytes.
std::string makeValidStoreFile(const TempDir& dir) {
    {
        // The inner block closes the store before the file is read. SQLite moves the write-ahead
        // log into the main file when the last connection closes, so the bytes returned hold all
        // 300 values. A failed open returns an empty string, which the caller's size check
        // rejects.
        auto store = SettingsStore::open(dir.path());
        if (!store) return {};
        for (int i = 0; i < 300; ++i)
            store->setString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    }
    return readFile(dir.store());
}

TEST(SettingsStoreCorrupt, RandomBytesAreMovedAside) {
    TempDir dir;
    const std::string bytes = randomBytes(4096, 1);
    writeFile(dir.store(), bytes);
    expectMovedAside(dir);
    EXPECT_TRUE(readFile(dir.file("settings.db.corrupt-1")) == bytes);
}

TEST(SettingsStoreCorrupt, SqliteHeaderWithGarbageIsMovedAside) {
    TempDir dir;
    // The explicit length 16 includes the NUL that ends the magic text. With a correct magic and
    // page size, the file looks like SQLite at first sight, so the damage has to be found in the
    // bytes that follow.
    std::string bytes = std::string("SQLite format 3\0", 16) + randomBytes(8192 - 16, 2);
    // The page size is stored high byte first: 0x10 and 0x00 make 0x1000.
    bytes[16] = 0x10;  // page size 4096
    bytes[17] = 0x00;
    writeFile(dir.store(), bytes);
    expectMovedAside(dir);
}

TEST(SettingsStoreCorrupt, ZeroLengthFileIsMovedAside) {
    TempDir dir;
    // SQLite takes an empty file for a new, empty database and opens it without complaint, so the
    // store has to recognise this case by itself.
    writeFile(dir.store(), "");
    expectMovedAside(dir);
    EXPECT_EQ(fs::file_size(dir.file("settings.db.corrupt-1")), 0u);
}

TEST(SettingsStoreCorrupt, FolderInItsPlaceIsMovedAside) {
    TempDir dir;
    fs::create_directory(dir.store());
    // The file inside shows that the folder is moved with its contents, neither emptied nor
    // replaced.
    writeFile(dir.store() + "/inside.txt", "kept");
    expectMovedAside(dir);
    EXPECT_TRUE(fs::is_directory(dir.file("settings.db.corrupt-1")));
    EXPECT_EQ(readFile(dir.file("settings.db.corrupt-1/inside.txt")), "kept");
}

TEST(SettingsStoreCorrupt, TruncatedValidFileIsMovedAside) {
    TempDir setup;
    const std::string valid = makeValidStoreFile(setup);
    ASSERT_GT(valid.size(), 16u * 4096u);
    // The sizes fall on either side of the format's borders: inside the 100-byte header, the
    // header alone, part of the first page, one page, a page and a bit, half the file, one
    // 4096-byte block short and one byte short. The last is the hardest to notice, as nearly
    // everything is still there.
    for (size_t size : {size_t{10}, size_t{99}, size_t{100}, size_t{1000}, size_t{4096}, size_t{4096 + 512},
                        valid.size() / 2, valid.size() - 4096, valid.size() - 1}) {
        SCOPED_TRACE("truncated to " + std::to_string(size) + " of " + std::to_string(valid.size()));
        // A new folder for each size keeps the expected name at corrupt-1.
        TempDir dir;
        writeFile(dir.store(), valid.substr(0, size));
        expectMovedAside(dir);
    }
    // The untouched file is a valid store.
    TempDir dir;
    // The control case: it shows that the bytes themselves are good and that the cut, not the
    // copying, made the others fail.
    writeFile(dir.store(), valid);
    LogCapture capture;
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(problems(capture).empty());
    EXPECT_EQ(store->getString("key299", ""), std::string(200, static_cast<char>('a' + 299 % 26)));
}

TEST(SettingsStoreCorrupt, OtherSqliteDatabasesAreMovedAside) {
    // Another program's database, ours with an extra trigger, ours from an unknown future version.
    const std::string ours =
        "PRAGMA application_id=1364347969; "
        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
    const std::vector<std::string> setups = {
        "CREATE TABLE t(x); INSERT INTO t VALUES(1);",
        ours +
            "PRAGMA user_version=1; CREATE TABLE log(x);"
            "CREATE TRIGGER tr AFTER INSERT ON settings BEGIN INSERT INTO log VALUES(1); END;",
        ours + "PRAGMA user_version=7;",
    };
    for (const std::string& sql : setups) {
        SCOPED_TRACE(sql);
        TempDir dir;
        sqlite3* db = nullptr;
        // These files are built with SQLite directly and are intact databases, so an integrity
        // check alone would let them through. The connection is closed before the store opens the
        // file, so no lock is in the way.
        ASSERT_EQ(sqlite3_open(dir.store().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        expectMovedAside(dir);
    }
}

TEST(SettingsStoreCorrupt, StaleLogGoesAsideWithItsFile) {
    TempDir dir;
    writeFile(dir.store(), randomBytes(3000, 3));
    // A log left beside the new settings.db would be taken by SQLite as belonging to that file. It
    // is moved under the corrupt name with -wal at the end, which keeps the pair together for
    // SQLite as well.
    const std::string wal = randomBytes(5000, 4);
    writeFile(dir.store() + "-wal", wal);
    expectMovedAside(dir);
    EXPECT_TRUE(readFile(dir.file("settings.db.corrupt-1-wal")) == wal)
        << "size " << readFile(dir.file("settings.db.corrupt-1-wal")).size();
}

TEST(SettingsStoreCorrupt, EarlierCopiesAreNeverOverwritten) {
    TempDir dir;
    // A file takes number 1 and a folder number 2, so the next free name is corrupt-3 whatever
    // kind of entry is in the way.
    writeFile(dir.file("settings.db.corrupt-1"), "first");
    fs::create_directory(dir.file("settings.db.corrupt-2"));
    writeFile(dir.store(), randomBytes(100, 5));
    expectMovedAside(dir, "settings.db.corrupt-3");
    // Empties the working store that the call above left behind, which gives a second damaged file
    // in the same folder and so the number 4.
    writeFile(dir.store(), "");
    expectMovedAside(dir, "settings.db.corrupt-4");
    EXPECT_EQ(readFile(dir.file("settings.db.corrupt-1")), "first");
    EXPECT_TRUE(fs::is_directory(dir.file("settings.db.corrupt-2")));
    EXPECT_TRUE(readFile(dir.file("settings.db.corrupt-3")) == randomBytes(100, 5));
    EXPECT_EQ(corruptCopies(dir.path()).size(), 4u);
}

TEST(SettingsStoreCorrupt, UnusableFolderGivesNullAndOneLogLine) {
    TempDir dir;
    writeFile(dir.file("plainfile"), "x");
    // A plain file stands where the folder should be, or where its parent should be, so no folder
    // can be made there. The answer is null and one line, and no store in memory: that fallback
    // belongs to getInstance.
    for (const std::string& folder : {dir.file("plainfile"), dir.file("plainfile/below"), std::string()}) {
        LogCapture capture;
        EXPECT_EQ(SettingsStore::open(folder), nullptr) << folder;
        ASSERT_EQ(problems(capture).size(), 1u) << folder;
        EXPECT_NE(problems(capture).front().find(folder), std::string::npos) << problems(capture).front();
    }
    if (::geteuid() != 0) {  // root may write anywhere
        // Mode 0500 lets the owner enter and list the folder but not create files in it.
        const std::string locked = dir.file("locked");
        fs::create_directory(locked);
        ::chmod(locked.c_str(), 0500);
        LogCapture capture;
        EXPECT_EQ(SettingsStore::open(locked), nullptr);
        EXPECT_EQ(problems(capture).size(), 1u);
        ::chmod(locked.c_str(), 0700);
    }
}

#ifndef __EMSCRIPTEN__  // no users, fork() nor death tests there: the tests below are skipped
// Ends the process: 0 if check() found nothing wrong, else 1 with what it found on stderr. Run in a
// child that cannot write what the test made: as the user nobody when the tests run as root (who may
// write anywhere), else as ourselves.
[[noreturn]] void exitWithoutWriteAccess(const std::function<std::string()>& check) {
    // The order matters: groups first, the user last, because after setuid the process may no
    // longer change its groups. The steps are joined so that a failure in one stops the check,
    // which would otherwise run with root's rights.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        std::fprintf(stderr, "cannot become the user nobody\n");
        std::_Exit(3);
    }
    // An empty string means success. _Exit skips the exit handlers and static destructors that
    // this process copied from the test run.
    const std::string complaint = check();
    if (!complaint.empty()) std::fprintf(stderr, "%s\n", complaint.c_str());
    std::_Exit(complaint.empty() ? 0 : 1);
}

// A writer that commits and is killed before it closes: the last commit lives in the store's log
// (settings.db-wal) beside its index (settings.db-shm).
void commitAndDie(const std::string& folder, int coins) {
    // The child kills itself while the store is still open, so the destructor cannot run and the
    // log is not folded into the main file. The result of flush is not looked at here; the caller
    // checks that the log has content.
    const pid_t child = ::fork();
    if (child == 0) {
        auto store = SettingsStore::open(folder);
        if (store) {
            store->setInt("total_coin_num", coins);
            (void)store->flush();
        }
        ::kill(::getpid(), SIGKILL);
    }
    // Waits until the writer is gone, so that its locks are released before the caller touches the
    // files.
    int status = 0;
    ::waitpid(child, &status, 0);
}

// A good store that cannot be written (the folder is read-only, or the file is) is read, not ignored
// and not moved aside: its values show, its last commit in the log included; changes live in memory
// for the run; and one line says so, not one per write. The file is left as it was.
static void storeThatCannotBeWrittenIsReadAndKeptAsItIs() {
    enum class Case { ReadOnlyFolder, ReadOnlyFolderWithLog, ReadOnlyFolderWithLogNoIndex, ReadOnlyFile };
    for (Case c : {Case::ReadOnlyFolder, Case::ReadOnlyFolderWithLog, Case::ReadOnlyFolderWithLogNoIndex,
                   Case::ReadOnlyFile}) {
        SCOPED_TRACE("case " + std::to_string(static_cast<int>(c)));
        TempDir dir;
        {
            // Closed cleanly with 40 coins. The cases with a log then commit 45 from a killed
            // writer, so the number read later tells whether the log was taken into account.
            auto store = SettingsStore::open(dir.path());
            ASSERT_NE(store, nullptr);
            store->setInt("total_coin_num", 40);
            store->setString("setted_name", "Mia");
        }
        if (c == Case::ReadOnlyFolderWithLog || c == Case::ReadOnlyFolderWithLogNoIndex) {
            commitAndDie(dir.path(), 45);
            ASSERT_GT(fs::file_size(dir.store() + "-wal"), 0u);
            // SQLite normally rebuilds a missing index file beside the log, which it cannot do in
            // a folder without write access. The store must still find the last commit.
            if (c == Case::ReadOnlyFolderWithLogNoIndex) fs::remove(dir.store() + "-shm");
        }
        const int coins = c == Case::ReadOnlyFolder || c == Case::ReadOnlyFile ? 40 : 45;
        // Names and contents are recorded before the modes change, for the comparison after the
        // read-only run.
        std::vector<std::pair<std::string, std::string>> before;
        for (const auto& e : fs::directory_iterator(dir.path()))
            before.emplace_back(e.path().filename().string(), readFile(e.path().string()));
        // The folder was made for its owner alone, so both branches open it to others; without
        // that, the user nobody could not even enter. Mode 0777 leaves the file's own 0444 as the
        // one obstacle, while 0555 blocks changes to the folder instead.
        if (c == Case::ReadOnlyFile) {
            ::chmod(dir.store().c_str(), 0444);
            ::chmod(dir.path().c_str(), 0777);
        } else {
            ::chmod(dir.path().c_str(), 0555);
        }
        // The check runs in a child process, because giving up root cannot be undone. The lambda
        // returns its complaint as text, since a gtest failure recorded in the child would not
        // reach this process.
        EXPECT_EXIT(exitWithoutWriteAccess([&]() -> std::string {
                        LogCapture capture;
                        auto store = SettingsStore::open(dir.path());
                        if (!store) return "no store";
                        if (problems(capture).size() != 1)
                            return "not one line but " + std::to_string(problems(capture).size());
                        const std::string line = problems(capture).front();
                        if (line.find(dir.store()) == std::string::npos ||
                            line.find("not saved") == std::string::npos)
                            return "the line: " + line;
                        if (store->getInt("total_coin_num", 0) != coins)
                            return "coins " + std::to_string(store->getInt("total_coin_num", 0));
                        if (store->getString("setted_name", "") != "Mia")
                            return "name " + store->getString("setted_name", "");
                        // Changes must be visible for the rest of the run although they cannot be
                        // saved, and flush must say so by returning false.
                        store->setInt("total_coin_num", 99);
                        store->setString("setted_name", "Zed");
                        if (store->getInt("total_coin_num", 0) != 99)
                            return "a change is not kept for the run";
                        if (store->flush()) return "flush says it saved";
                        // One more set is left pending, so that closing the store has something it
                        // cannot write. Even then the single line from opening has to remain the
                        // only one.
                        store->setBool("music_state", false);
                        store.reset();
                        if (problems(capture).size() != 1) return "more lines: " + problems(capture).back();
                        return "";
                    }),
                    testing::ExitedWithCode(0), "");
        ::chmod(dir.path().c_str(), 0700);
        ::chmod(dir.store().c_str(), 0644);
        // The read-only file is left out of the comparison because its folder is writable, so
        // files may appear beside it.
        if (c != Case::ReadOnlyFile) {
            // Nothing in the folder changed.
            std::vector<std::pair<std::string, std::string>> after;
            for (const auto& e : fs::directory_iterator(dir.path()))
                after.emplace_back(e.path().filename().string(), readFile(e.path().string()));
            // directory_iterator gives entries in no fixed order, so both lists are sorted before
            // they are compared.
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            EXPECT_TRUE(after == before);
        }
        EXPECT_TRUE(corruptCopies(dir.path()).empty());
        auto store = SettingsStore::open(dir.path());
        ASSERT_NE(store, nullptr);
        // Opened with write access again, the store must show the values from before the run, not
        // 99 and Zed.
        EXPECT_EQ(store->getInt("total_coin_num", 0), coins);
        EXPECT_EQ(store->getString("setted_name", ""), "Mia");
    }
}
#endif

TEST(SettingsStoreCorrupt, StoreThatCannotBeWrittenIsReadAndKeptAsItIs) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a user who cannot write the folder needs fork(), which WebAssembly has not";
#else
    storeThatCannotBeWrittenIsReadAndKeptAsItIs();
#endif
}

// A damaged store (found by fuzzing) that makes SQLite answer "out of memory" every time it is read:
// damage, not a passing shortage, so it goes aside like any other and the next start finds a good store.
TEST(SettingsStoreCorrupt, StoreThatAlwaysRunsOutOfMemoryIsMovedAside) {
    const char* const hex =
        "53514c69746520666f726d61742033000200020200402020000000050000"
        "0002ffff7efe15472032000000010000000400ffffffff0000000000dc00"
        "000000010000000051524c41000000000000000000000000000000000000"
        "000000005200002e63010d00000001650e03230968616c66635f73746174"
        "65ffffffffffffffff653063ffffffffffffffffffffffffffffffffffff"
        "ffffffffffffffffffffffffffffffffffffffffffffff0268b6d5cd79ff"
        "7f000068616c66635f7374617465ffffff635f73746174ffffffffffffff"
        "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
        "653063ffffffffffffffffffffffffffffffffffffffffffffffffffff65"
        "3063";
    std::string bytes;
    // Two hex digits make one byte; the pair ff, for example, becomes 255. The loop tests both
    // characters, so it stops at the end of the text.
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
    // Nine rows of 30 bytes and a last one of 2 make 272, so a digit lost while editing is
    // noticed.
    ASSERT_EQ(bytes.size(), 272u);
    TempDir dir;
    writeFile(dir.store(), bytes);
    // What SQLite makes of it: out of memory, on every connection.
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(dir.store().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        // Makes sure that the file still causes the error this test is about. If an SQLite version
        // answered otherwise, the move below would prove nothing about the out-of-memory case. A
        // new connection for each attempt shows that the error comes from the file and not from
        // the state of one connection.
        EXPECT_EQ(sqlite3_exec(db, "PRAGMA encoding", nullptr, nullptr, nullptr), SQLITE_NOMEM);
        sqlite3_close(db);
    }
    expectMovedAside(dir);
    EXPECT_TRUE(readFile(dir.file("settings.db.corrupt-1")) == bytes);
}

// A real shortage of memory (here: SQLite's heap capped just above what it holds) says nothing about
// the file: a good store is left as it is, and opens with its data once memory is back.
TEST(SettingsStoreCorrupt, RealShortageOfMemoryLeavesTheStoreAlone) {
    TempDir dir;
    {
        auto store = SettingsStore::open(dir.path());
        ASSERT_NE(store, nullptr);
        store->setInt("total_coin_num", 350);
    }
    // The bytes are taken after the store has closed, so a later difference can come only from the
    // failed open.
    const std::string before = readFile(dir.store());
    if (sqlite3_compileoption_used("DEFAULT_MEMSTATUS=0"))  // the browser build's SQLite
        GTEST_SKIP() << "this SQLite keeps no count of its memory, so a heap limit cannot be set";
    {
        LogCapture capture;
        // The call returns the earlier limit, which is put back right after open and before the
        // first check. The limit holds for the whole process, so a return in between would starve
        // the tests that follow.
        const sqlite3_int64 previous = sqlite3_hard_heap_limit64(sqlite3_memory_used() + 4096);
        auto store = SettingsStore::open(dir.path());
        sqlite3_hard_heap_limit64(previous);
        EXPECT_EQ(store, nullptr);
        ASSERT_EQ(problems(capture).size(), 1u);
        EXPECT_NE(problems(capture).front().find("left as it is"), std::string::npos)
            << problems(capture).front();
    }
    EXPECT_TRUE(corruptCopies(dir.path()).empty());
    // Besides not being moved, the file must be unchanged byte for byte: the failed open may not
    // have written to it.
    EXPECT_TRUE(readFile(dir.store()) == before);
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("total_coin_num", 0), 350);
}

// A valid store that cannot be read just now (here: another connection holds an exclusive lock) is
// never moved aside: open gives null with one log line and the file keeps its data.
TEST(SettingsStoreCorrupt, LockedStoreIsLeftAlone) {
    TempDir dir;
    {
        auto store = SettingsStore::open(dir.path());
        ASSERT_NE(store, nullptr);
        store->setInt("total_coin_num", 9);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.store().c_str(), &other), SQLITE_OK);
    // In exclusive locking mode SQLite keeps its lock after COMMIT, until the connection closes.
    // The empty transaction is there to take that lock.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    {
        LogCapture capture;
        EXPECT_EQ(SettingsStore::open(dir.path()), nullptr);
        ASSERT_EQ(problems(capture).size(), 1u);
        EXPECT_NE(problems(capture).front().find(dir.store()), std::string::npos);
        EXPECT_TRUE(corruptCopies(dir.path()).empty());
    }
    // Closing the other connection releases the lock, and the same file then opens with its data.
    sqlite3_close(other);
    auto store = SettingsStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("total_coin_num", 0), 9);
}

TEST(SettingsStoreCorrupt, MissingFolderIsCreated) {
    TempDir dir;
    const std::string folder = dir.file("a/b/c");
    auto store = SettingsStore::open(folder);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->path(), folder + "/settings.db");
    EXPECT_TRUE(fs::is_regular_file(folder + "/settings.db"));
    // Nothing may be left under the .new name once the store is open.
    EXPECT_FALSE(fs::exists(folder + "/settings.db.new"));
}

// ---------------------------------------------------------------------------------------------------
// The process-wide instance

TEST(SettingsStoreInstance, OpensOnFirstUseAndCommitsOnDestroy) {
    TempDir dir;
    const std::string folder = dir.file("data");
    // Has to come before the first getInstance, which opens the store in the folder known at that
    // moment.
    SettingsStore::setDataFolder(folder);
    SettingsStore* store = SettingsStore::getInstance();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(SettingsStore::getInstance(), store);
    EXPECT_EQ(store->path(), folder + "/settings.db");
    store->setInt("the_one_in_battle", 4);  // not flushed
    // Deletes the object and commits its pending set. The old pointer is invalid from here on, so
    // it is fetched again below.
    SettingsStore::destroyInstance();
    SettingsStore::destroyInstance();  // twice is harmless

    store = SettingsStore::getInstance();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("the_one_in_battle", 0), 4);
    SettingsStore::destroyInstance();
    // Folder and instance are shared by the whole process, so both are reset; later tests must not
    // be pointed at a folder that is about to be deleted.
    SettingsStore::setDataFolder("");
}

TEST(SettingsStoreInstance, UnusableFolderFallsBackToMemory) {
    TempDir dir;
    writeFile(dir.file("file"), "x");
    SettingsStore::setDataFolder(dir.file("file"));
    LogCapture capture;
    SettingsStore* store = SettingsStore::getInstance();
    ASSERT_NE(store, nullptr);
    // SettingsStore::open gives null for such a folder, while getInstance falls back to a working
    // store. Its empty path is how a caller can tell that nothing will be kept.
    EXPECT_TRUE(store->path().empty());
    EXPECT_EQ(capture.count("in-memory"), 1);
    store->setBool("music_state", false);
    EXPECT_FALSE(store->getBool("music_state", true));
    EXPECT_TRUE(store->flush());
    SettingsStore::destroyInstance();
    SettingsStore::setDataFolder("");
}

// The folder is named after the program: the game names itself "quorla" at start-up.
TEST(SettingsStoreInstance, DefaultDataFolderFollowsXdgAndTheProgramName) {
    // The value is copied, because the pointer from getenv may become invalid once setenv changes
    // the variable. An optional tells an unset variable from one that is set to an empty text, so
    // restore can put back either state.
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");
    const std::string program = eng::Services::programName();
    ::setenv("HOME", "/home/tester", 1);
    ASSERT_TRUE(eng::Services::setProgramName("quorla"));
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    // Three states of the variable are tried: an absolute path is used, a relative one is ignored,
    // and without it the folder is .local/share under HOME. The program name is the last part in
    // each case.
    EXPECT_EQ(SettingsStore::defaultDataFolder(), "/xdg/data/quorla");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(SettingsStore::defaultDataFolder(), "/home/tester/.local/share/quorla");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SettingsStore::defaultDataFolder(), "/home/tester/.local/share/quorla");
    ASSERT_TRUE(eng::Services::setProgramName("other-game"));
    EXPECT_EQ(SettingsStore::defaultDataFolder(), "/home/tester/.local/share/other-game");
    // Environment and program name belong to the process, so they are put back for the tests that
    // run later.
    ASSERT_TRUE(eng::Services::setProgramName(program));
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) {
            ::setenv(name, v->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    };
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

}  // namespace
