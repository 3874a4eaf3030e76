// The command line's numbers and the log level a run shows: the functions, and the binary's
// console with and without --verbose and QUORLA_LOG.
#include "app/Options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "E2eSupport.h"

namespace {

// The largest number the parser can return, used as the upper bound in rows that test the text
// rather than a limit.
constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();

// Both bounds belong to the range: 200 in 1..200 is taken and 201 is not, and 0 passes from 0 but
// not from 1. Leading zeros are allowed and stay decimal, so 007 gives 7.
TEST(Options, WholeNumbersAreDigitsInTheirRangeAndNothingElse) {
    // An empty `value` means that the text must be refused; 0 is a result like other numbers and
    // cannot stand for a failure.
    struct Case {
        const char* text;
        uint64_t low, high;
        std::optional<uint64_t> value;
    };
    // With bounds 0..kMost the range check cannot catch an overflow: 18446744073709551616 wrapped
    // to 64 bits would be 0, which lies inside. The parser has to notice the overflow while it
    // reads the digits.
    const Case cases[] = {
        {"1", 1, kMost, 1},
        {"0", 0, kMost, 0},
        {"0", 1, kMost, std::nullopt},
        {"007", 1, 200, 7},
        {"200", 1, 200, 200},
        {"201", 1, 200, std::nullopt},
        {"18446744073709551615", 0, kMost, kMost},
        {"18446744073709551616", 0, kMost, std::nullopt},  // one past the largest
        {"99999999999999999999999", 0, kMost, std::nullopt},
        {"", 0, kMost, std::nullopt},
        {"-1", 0, kMost, std::nullopt},
        {"+1", 0, kMost, std::nullopt},
        {" 1", 0, kMost, std::nullopt},
        {"1 ", 0, kMost, std::nullopt},
        {"1.5", 0, kMost, std::nullopt},
        {"1e3", 0, kMost, std::nullopt},
        {"0x10", 0, kMost, std::nullopt},
        {"ten", 0, kMost, std::nullopt},
        {"\xd9\xa3", 0, kMost, std::nullopt},  // an Arabic-Indic three
    };
    for (const Case& c : cases) {
        // The text is quoted in the message so that the empty and the space-padded rows can be
        // told apart.
        EXPECT_EQ(app::parseWholeNumber(c.text, c.low, c.high), c.value)
            << '"' << c.text << "\" in " << c.low << ".." << c.high;
    }
}

// The variable's value is passed in as an argument, so the order of precedence is checked without
// touching the environment of the test process.
TEST(Options, VerboseWinsThenQuorlaLogThenWarningsAndErrors) {
    struct Case {
        bool verbose;
        const char* env;
        eng::LogLevel level;
        bool warns;
    };
    // An unset and an empty variable count alike, and the case of a level's name does not matter
    // ("INFO"). With --verbose the result is Debug even beside "error", and an unknown name then
    // brings no warning, since it decides nothing. A number such as "2" is no level name.
    const Case cases[] = {
        {false, nullptr, eng::LogLevel::Warning, false}, {false, "", eng::LogLevel::Warning, false},
        {false, "debug", eng::LogLevel::Debug, false},   {false, "INFO", eng::LogLevel::Info, false},
        {false, "error", eng::LogLevel::Error, false},   {true, nullptr, eng::LogLevel::Debug, false},
        {true, "error", eng::LogLevel::Debug, false},    {true, "loud", eng::LogLevel::Debug, false},
        {false, "loud", eng::LogLevel::Warning, true},   {false, "2", eng::LogLevel::Warning, true},
    };
    for (const Case& c : cases) {
        // A null `env` is replaced here because appending a null pointer to a std::string is
        // undefined.
        SCOPED_TRACE(std::string(c.verbose ? "--verbose, " : "") +
                     "QUORLA_LOG=" + (c.env ? c.env : "(unset)"));
        // Starts filled, so that the rows without a warning prove that the function empties the
        // string and does not merely leave it alone.
        std::string warning = "left over";
        EXPECT_EQ(app::chooseLogLevel(c.verbose, c.env, warning), c.level);
        // A row that warns needs a non-null `env`, which is appended to the expected text. The
        // warning must quote the value it refused and list the names it would take.
        if (c.warns) {
            EXPECT_NE(warning.find(std::string("QUORLA_LOG=") + c.env), std::string::npos) << warning;
            EXPECT_NE(warning.find("debug, info, warning or error"), std::string::npos) << warning;
        } else {
            EXPECT_EQ(warning, "");
        }
    }
}

TEST(Options, VerboseIsAFlagOfItsOwn) {
    const char* plain[] = {"quorla"};
    const char* verbose[] = {"quorla", "--verbose"};
    // The flag takes no value: one attached with "=" makes the whole command line a usage error
    // instead of being dropped.
    const char* bad[] = {"quorla", "--verbose=loud"};
    int code = -1;
    const std::optional<app::Options> a = app::parseOptions(1, plain, code);
    // Stops the test here if the parse failed, because reading through an empty optional is
    // undefined.
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->verbose);
    const std::optional<app::Options> b = app::parseOptions(2, verbose, code);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->verbose);
    EXPECT_FALSE(app::parseOptions(2, bad, code));
    EXPECT_EQ(code, app::kUsageError);
}

// The game's trace lines ("-----------------__>>test" at launch, the loading screen's "lds size")
// show only when asked for; a real problem shows always; a QUORLA_LOG that names no level says so once.
TEST(Options, TheConsoleHoldsTheDebugLinesOnlyWhenAskedFor) {
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        const char* env;
        bool debugShown;
        int warnings;  // lines naming QUORLA_LOG
    };
    // The same rules as for chooseLogLevel, seen from outside: a mixed-case name works, and
    // --verbose silences the complaint about an unknown name.
    const Case cases[] = {
        {"by default", {}, nullptr, false, 0},
        {"--verbose", {"--verbose"}, nullptr, true, 0},
        {"QUORLA_LOG=debug", {}, "debug", true, 0},
        {"QUORLA_LOG=Debug", {}, "Debug", true, 0},
        {"QUORLA_LOG=error", {}, "error", false, 0},
        {"an unknown QUORLA_LOG", {}, "chatty", false, 1},
        {"an unknown QUORLA_LOG with --verbose", {"--verbose"}, "chatty", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--headless", "--ticks", "30", "--lang", "en"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        e2e::Env env;
        // The variable is either set or explicitly removed. Left alone, a QUORLA_LOG from the
        // shell that runs the tests would reach the program and change the default case.
        if (c.env) {
            env.set.push_back({"QUORLA_LOG", c.env});
        } else {
            env.unset.push_back("QUORLA_LOG");
        }
        const e2e::Run r = e2e::quorla(args, env);
        ASSERT_EQ(r.status, 0) << r.output;
        // Comparing two truth values checks both directions: the line must be there when asked for
        // and absent otherwise.
        EXPECT_EQ(r.output.find("-----------------__>>test") != std::string::npos, c.debugShown) << r.output;
        EXPECT_EQ(r.output.find("lds size") != std::string::npos, c.debugShown) << r.output;
        int named = 0;
        // Counts the mentions by searching on from one past the last hit, so a warning printed
        // twice gives 2 and fails.
        for (size_t at = r.output.find("QUORLA_LOG="); at != std::string::npos;
             at = r.output.find("QUORLA_LOG=", at + 1)) {
            ++named;
        }
        EXPECT_EQ(named, c.warnings) << r.output;
    }
    // A real problem shows at the default level: a damaged settings file, moved aside.
    const std::string data = e2e::freshFolder();
    // The text is no store, so the program meets a damaged file at its first start on this folder.
    e2e::writeFile(data + "settings.db", "not a store at all");
    e2e::Env quiet;
    quiet.unset.push_back("QUORLA_LOG");
    const e2e::Run r =
        e2e::runProgram(QUORLA_BIN, {"--headless", "--ticks", "30", "--data-dir", data}, quiet);
    // The damage is reported but does not fail the run: the program goes on and exits with 0.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("is not a valid store"), std::string::npos) << r.output;
    // The missing trace line shows that the run was at its default level, so the message about the
    // store came through without debug output switched on.
    EXPECT_EQ(r.output.find("-----------------__>>test"), std::string::npos) << r.output;
}

// Outputs are compared with the script and with each other as files, however their names are spelt.
TEST(Options, TheSameFileIsFoundHoweverItIsSpelt) {
    const std::string dir = e2e::freshFolder();
    e2e::writeFile(dir + "s.txt", "1 back\n");
    // Holds the same text as s.txt, so a comparison by content would wrongly call the two the same
    // file.
    e2e::writeFile(dir + "other.txt", "1 back\n");
    // The folder must exist, because the spellings with sub/.. lead through it.
    ASSERT_EQ(::mkdir((dir + "sub").c_str(), 0755), 0);
    // A hard link has a name of its own but shares the file, so tidying up the paths is not enough
    // to find the match; the file's identity has to be compared.
    ASSERT_EQ(::link((dir + "s.txt").c_str(), (dir + "hard.txt").c_str()), 0);
    ASSERT_EQ(::symlink((dir + "s.txt").c_str(), (dir + "soft.txt").c_str()), 0);
    struct Case {
        std::string a, b;
        bool same;
    };
    // new.txt is never created, and such a name matches by its folder and last part. A path
    // through a folder that does not exist matches nothing here, and an empty name does not even
    // match another empty one.
    const Case cases[] = {
        {dir + "s.txt", dir + "s.txt", true},
        {dir + "s.txt", dir + "./s.txt", true},
        {dir + "s.txt", dir + "sub/../s.txt", true},
        {dir + "s.txt", dir + "hard.txt", true},
        {dir + "s.txt", dir + "soft.txt", true},
        {dir + "new.txt", dir + "sub/../new.txt", true},  // not made yet: its folder and name
        {dir + "new.txt", dir + "./new.txt", true},
        {dir + "s.txt", dir + "other.txt", false},
        {dir + "new.txt", dir + "sub/new.txt", false},
        {dir + "new.txt", dir + "new2.txt", false},
        {dir + "s.txt", dir + "no/such/folder/s.txt", false},
        {"", "", false},
        {dir + "s.txt", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(app::namesSameFile(c.a, c.b), c.same) << c.a << " | " << c.b;
}

// An empty text never quietly stands for "none": not for a file, a folder or a number.
TEST(Options, EmptyOrFlagLikeValuesAreRefusedNotTakenForNames) {
    int code = -1;
    const char* flags[] = {"--data-dir", "--input",  "--record", "--screenshot", "--dump-tree",
                           "--stats",    "--window", "--ticks",  "--seed"};
    for (const char* flag : flags) {
        // The empty text is an argument of its own, as a shell passes "" or an unset variable in
        // quotes.
        const char* argv[] = {"quorla", flag, ""};
        EXPECT_FALSE(app::parseOptions(3, argv, code)) << flag;
        EXPECT_EQ(code, app::kUsageError) << flag;
    }
    // A flag where a name should be is no name: it was a file or folder left out.
    for (const char* flag : {"--data-dir", "--input", "--record", "--screenshot", "--dump-tree", "--stats"}) {
        // Covers a flag with its value attached, a bare flag, a short flag and a lone dash; a
        // leading dash is enough for a refusal.
        for (const char* next : {"--ticks=600", "--ticks", "-h", "-"}) {
            const char* argv[] = {"quorla", "--headless", flag, next};
            EXPECT_FALSE(app::parseOptions(4, argv, code)) << flag << " " << next;
            EXPECT_EQ(code, app::kUsageError) << flag << " " << next;
        }
        // A name that does begin with a dash can still be given by putting ./ before it. Parsing
        // accepts it for --input too, though the test makes no such file.
        const char* dotted[] = {"quorla", flag, "./-odd-name"};
        EXPECT_TRUE(app::parseOptions(3, dotted, code)) << flag << " ./-odd-name";
    }
    // What the command-line fuzzer found: --screenshot took "--ticks=shot.p..." as its file.
    const std::string found = "--ticks=shot.p\316\316\316\316\316\316\316\377\377-data-di-";
    const char* fuzzed[] = {"quorla", "--window", "1136x640", "--screenshot", found.c_str()};
    // The assignment inside the call resets `code` and passes it on by reference, so the value
    // checked next cannot be left over from the loops above.
    EXPECT_FALSE(app::parseOptions(5, fuzzed, code = -1));
    EXPECT_EQ(code, app::kUsageError);

    // --mode challenge is given because --level needs it; that leaves the empty number as the
    // reason for the refusal.
    const char* level[] = {"quorla", "--mode", "challenge", "--level", ""};
    EXPECT_FALSE(app::parseOptions(5, level, code = -1));
    EXPECT_EQ(code, app::kUsageError);
}

}  // namespace
