/*
 * Formats messages, drops those below the shown level and passes the rest to one process-wide
 * sink, or to stderr when none is set. The printf-style functions all go through write(). A mutex
 * guards the sink, while the level is a separate atomic that is read without the lock. LogCapture
 * swaps in its own sink and restores the previous one when it goes.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {

namespace {

// Function-local statics are built on first use, so logging works even from another file's static
// initialisers.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
std::atomic<int>& shownLevel() {
    static std::atomic<int> level{static_cast<int>(LogLevel::Warning)};
    return level;
}

void write(LogLevel level, const char* fmt, va_list args) {
    // Checked first, so a hidden message costs no formatting.
    if (!logShows(level)) return;
    char buffer[1024];
    // Text beyond 1023 characters is cut off; a negative result means the formatting failed.
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    std::string line = n < 0 ? std::string("(bad log format)") : std::string(buffer);
    // The lock is held while the sink runs and is not recursive, so a sink must neither log a
    // shown message nor call setLogSink().
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (currentSink()) {
        currentSink()(level, line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace

void logDebug(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    write(LogLevel::Debug, fmt, args);
    va_end(args);
}

void logInfo(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    write(LogLevel::Info, fmt, args);
    va_end(args);
}

void logWarning(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    write(LogLevel::Warning, fmt, args);
    va_end(args);
}

void logError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    write(LogLevel::Error, fmt, args);
    va_end(args);
}

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    write(LogLevel::Warning, fmt, args);
    va_end(args);
}

void setLogLevel(LogLevel lowestShown) {
    shownLevel().store(static_cast<int>(lowestShown), std::memory_order_relaxed);
}

LogLevel logLevel() {
    return static_cast<LogLevel>(shownLevel().load(std::memory_order_relaxed));
}

bool logShows(LogLevel level) {
    // Relies on the LogLevel values rising with severity.
    return static_cast<int>(level) >= shownLevel().load(std::memory_order_relaxed);
}

// Ignores case but needs the whole name: "WARNING" gives Warning, while "warn" gives nothing.
std::optional<LogLevel> parseLogLevel(std::string_view name) {
    std::string lower;
    for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
        if (lower == logLevelName(level)) return level;
    }
    return std::nullopt;
}

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "warning";
}

// Returns the replaced sink so that the caller can put it back; an empty one means stderr.
LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

LogSink setLogSink(std::function<void(const std::string& line)> sink) {
    // Wrapped in the lambda, an empty function would look like a valid sink and throw when called.
    if (!sink) return setLogSink(nullptr);
    return setLogSink(LogSink([sink = std::move(sink)](LogLevel, const std::string& line) { sink(line); }));
}

// A bare nullptr would otherwise fit both function overloads equally well.
LogSink setLogSink(std::nullptr_t) {
    return setLogSink(LogSink());
}

// The sink keeps a pointer to this object, so the capture must stay in place while installed.
// Nested captures must end in reverse order, since each restores what it found.
LogCapture::LogCapture() : previousLevel_(logLevel()) {
    previous_ = setLogSink(LogSink([this](LogLevel level, const std::string& line) {
        lines_.push_back(line);
        levels_.push_back(level);
    }));
    setLogLevel(LogLevel::Debug);
}

LogCapture::~LogCapture() {
    setLogSink(std::move(previous_));
    setLogLevel(previousLevel_);
}

// Counts matching lines, not occurrences: a line holding the text twice counts once.
int LogCapture::count(const std::string& needle) const {
    int n = 0;
    for (const auto& l : lines_) {
        if (l.find(needle) != std::string::npos) ++n;
    }
    return n;
}

int LogCapture::count(const std::string& needle, LogLevel level) const {
    int n = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        // lines_ and levels_ grow together in the sink, so one index serves both.
        if (levels_[i] == level && lines_[i].find(needle) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace eng
