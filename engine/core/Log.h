#pragma once
// The log: printf-style lines of four levels to stderr, or to a sink that the platform or a test
// sets. Lines below the shown level are dropped before they are formatted; by default only warnings
// and errors are shown.
//
//   logDebug    what the game does, step by step, for whoever follows it (hidden by default)
//   logInfo     an event of a normal run worth a line when asked for (hidden by default)
//   logWarning  something is missing or wrong and the program goes on without it
//   logError    something the program cannot do: a run, a file or a feature is lost
//
// log() is logWarning under its short name, the one most call sites use.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// How much a line matters, least first.
enum class LogLevel { Debug, Info, Warning, Error };

/// Writes one printf-style line at the debug level (a newline is added).
void logDebug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/// Writes one printf-style line at the info level.
void logInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/// Writes one printf-style line at the warning level.
void logWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/// Writes one printf-style line at the error level.
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/// The same as logWarning.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// Lines below this level are dropped (default: LogLevel::Warning). Safe from any thread.
void setLogLevel(LogLevel lowestShown);
/// The lowest level written.
[[nodiscard]] LogLevel logLevel();
/// Whether a line of this level would be written.
[[nodiscard]] bool logShows(LogLevel level);
/// "debug", "info", "warning" or "error", in any case, as a level; nothing for any other text.
[[nodiscard]] std::optional<LogLevel> parseLogLevel(std::string_view name);
/// The lower-case name parseLogLevel reads.
[[nodiscard]] const char* logLevelName(LogLevel level);

/// Where lines go, with their level; an empty sink writes to stderr.
using LogSink = std::function<void(LogLevel level, const std::string& line)>;
/// Replaces where lines go. Returns the previous sink.
LogSink setLogSink(LogSink sink);
/// The same for a sink with no use for the level.
LogSink setLogSink(std::function<void(const std::string& line)> sink);
/// Back to stderr. Returns the previous sink.
LogSink setLogSink(std::nullptr_t);

/// Collects the lines of every level while alive (tests): the shown level is debug meanwhile. The
/// previous sink and level come back on destruction.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// All lines logged since construction or the last clear().
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    /// The level of each line, in the order of lines().
    [[nodiscard]] const std::vector<LogLevel>& levels() const { return levels_; }
    /// Number of lines that contain the given text.
    [[nodiscard]] int count(const std::string& needle) const;
    /// Number of lines of one level that contain the given text.
    [[nodiscard]] int count(const std::string& needle, LogLevel level) const;
    void clear() {
        lines_.clear();
        levels_.clear();
    }

  private:
    std::vector<std::string> lines_;
    std::vector<LogLevel> levels_;
    LogSink previous_;
    LogLevel previousLevel_;
};

}  // namespace eng
