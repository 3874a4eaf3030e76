#pragma once
// Debug log: printf-style lines to stderr, capturable by tests.
#include <functional>
#include <string>
#include <vector>

namespace eng {

/// Writes one printf-style line to the debug log (a newline is added).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// Replaces where log lines go; an empty sink restores stderr. Returns the previous sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

/// Collects log lines while alive (tests); restores the previous sink on destruction.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// All lines logged since construction or the last clear().
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    /// Number of lines that contain the given text.
    [[nodiscard]] int count(const std::string& needle) const;
    void clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace eng
