// The log's levels: what each shown level lets through, the names it is asked for by, sinks with
// and without the level, and a capture seeing every level and putting the shown level back.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using eng::LogLevel;

// A sink that keeps what reaches it, and the level and sink it replaced, until it goes.
class Collect {
  public:
    // The level is saved here although the sink leaves it alone, so a test may change it freely
    // and the destructor undoes that.
    Collect() : level_(eng::logLevel()) {
        // The sink captures this object's address, so it must be uninstalled before the object
        // goes.
        previous_ = eng::setLogSink(
            [this](LogLevel level, const std::string& line) { got.emplace_back(level, line); });
    }
    // The body runs before the members are destroyed, so no line can arrive in a list that is
    // already gone.
    ~Collect() {
        eng::setLogSink(std::move(previous_));
        eng::setLogLevel(level_);
    }
    // A copy would restore the sink and level a second time, and the installed sink would still
    // write to the first object.
    Collect(const Collect&) = delete;
    Collect& operator=(const Collect&) = delete;

    std::vector<std::pair<LogLevel, std::string>> got;

  private:
    eng::LogSink previous_;
    LogLevel level_;
};

// One line at each level, numbered so that a test can tell which came through.
void logOneOfEach(int n) {
    eng::logDebug("debug %d", n);
    eng::logInfo("info %d", n);
    eng::logWarning("warning %d", n);
    eng::logError("error %d", n);
    // The line without a level of its own counts as a warning: it comes through at Warning and is
    // held back at Error.
    eng::log("plain %d", n);
}

TEST(Log, EachShownLevelLetsThroughItselfAndWhatMattersMore) {
    struct Case {
        LogLevel shown;
        std::vector<std::string> through;
    };
    const Case cases[] = {
        {LogLevel::Debug, {"debug 1", "info 1", "warning 1", "error 1", "plain 1"}},
        {LogLevel::Info, {"info 1", "warning 1", "error 1", "plain 1"}},
        {LogLevel::Warning, {"warning 1", "error 1", "plain 1"}},
        {LogLevel::Error, {"error 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(eng::logLevelName(c.shown));
        // The collector is made before the level is set, so each round ends by putting back the
        // level from before the test.
        Collect sink;
        eng::setLogLevel(c.shown);
        EXPECT_EQ(eng::logLevel(), c.shown);
        logOneOfEach(1);
        std::vector<std::string> lines;
        for (const auto& [level, line] : sink.got) {
            lines.push_back(line);
            // Asked while the case's level is still in force, so the query has to agree with what
            // was actually let through.
            EXPECT_TRUE(eng::logShows(level)) << line;
        }
        EXPECT_EQ(lines, c.through);
    }
}

TEST(Log, AProgramStartsShowingWarningsAndErrorsOnly) {
    // No test of this program sets the level for good: each puts back what it found.
    EXPECT_EQ(eng::logLevel(), LogLevel::Warning);
    // The collector does not touch the level, so the two lines missing from the five were held
    // back by the starting level alone.
    Collect sink;
    logOneOfEach(2);
    ASSERT_EQ(sink.got.size(), 3u);
    EXPECT_EQ(sink.got[0], (std::pair<LogLevel, std::string>{LogLevel::Warning, "warning 2"}));
    EXPECT_EQ(sink.got[1], (std::pair<LogLevel, std::string>{LogLevel::Error, "error 2"}));
    EXPECT_EQ(sink.got[2], (std::pair<LogLevel, std::string>{LogLevel::Warning, "plain 2"}))
        << "log() is a warning";
}

TEST(Log, LevelsAreReadByNameInAnyCaseAndNothingElseIsALevel) {
    struct Case {
        const char* text;
        std::optional<LogLevel> level;
    };
    // The rejected texts are near misses: a short form, a number, a trailing space and a longer
    // word that begins with a valid name.
    const Case cases[] = {
        {"debug", LogLevel::Debug}, {"DEBUG", LogLevel::Debug},
        {"Info", LogLevel::Info},   {"warning", LogLevel::Warning},
        {"error", LogLevel::Error}, {"", std::nullopt},
        {"verbose", std::nullopt},  {"debug ", std::nullopt},
        {"warn", std::nullopt},     {"1", std::nullopt},
        {"debugx", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eng::parseLogLevel(c.text), c.level) << '"' << c.text << '"';
    }
    for (const LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
        EXPECT_EQ(eng::parseLogLevel(eng::logLevelName(level)), level) << "names read back";
    }
}

TEST(Log, ACaptureSeesEveryLevelAndPutsTheShownLevelAndSinkBack) {
    Collect outer;
    // The strictest level is set first, so that the capture seeing all five lines proves it lifts
    // the level itself.
    eng::setLogLevel(LogLevel::Error);
    {
        eng::LogCapture capture;
        logOneOfEach(3);
        ASSERT_EQ(capture.lines().size(), 5u);
        EXPECT_EQ(capture.count("debug 3", LogLevel::Debug), 1);
        // With a level given, both the text and the level must match. Without one, as in the count
        // of " 3" below, lines of every level are counted.
        EXPECT_EQ(capture.count("debug 3", LogLevel::Warning), 0);
        EXPECT_EQ(capture.count("plain 3", LogLevel::Warning), 1);
        EXPECT_EQ(capture.count(" 3"), 5);
        EXPECT_EQ(capture.levels().front(), LogLevel::Debug);
        capture.clear();
        EXPECT_TRUE(capture.lines().empty());
        EXPECT_TRUE(capture.levels().empty());
    }
    EXPECT_EQ(eng::logLevel(), LogLevel::Error);
    EXPECT_TRUE(outer.got.empty()) << "the capture took the lines";
    logOneOfEach(4);
    ASSERT_EQ(outer.got.size(), 1u) << "the outer sink is back, at the level it set";
    EXPECT_EQ(outer.got[0].second, "error 4");
}

TEST(Log, ASinkWithNoUseForTheLevelGetsTheLinesAsTheyAre) {
    std::vector<std::string> got;
    // This lambda takes the line alone, so setLogSink has to wrap it into a sink that is called
    // with a level too.
    eng::LogSink before = eng::setLogSink([&got](const std::string& line) { got.push_back(line); });
    eng::log("%s has %d %s", "the field", 3, "letters");
    eng::logDebug("hidden");
    eng::LogSink mine = eng::setLogSink(std::move(before));
    EXPECT_EQ(got, std::vector<std::string>{"the field has 3 letters"});
    ASSERT_TRUE(mine) << "the wrapped sink comes back as a sink of lines with levels";
    // Calling the returned sink directly goes past the level filter and still reaches the lambda,
    // so the list it refers to must be alive here.
    mine(LogLevel::Error, "handed on");
    EXPECT_EQ(got.back(), "handed on");
}

TEST(Log, ALineLongerThanTheBufferIsCutNotOverrun) {
    // The capture is what lets this debug line through, as the level shown by default would drop
    // it.
    eng::LogCapture capture;
    const std::string longText(5000, 'x');
    eng::logDebug("%s", longText.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    // The bounds leave the exact buffer size open: the line must keep a useful length and yet be
    // shorter than the 5000 characters given.
    EXPECT_GT(capture.lines()[0].size(), 500u);
    EXPECT_LT(capture.lines()[0].size(), longText.size());
}

}  // namespace
