#include "engine/core/Assert.h"

#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace eng {

void assertionFailed(const char* condition, const char* message, const char* file, int line) {
    // A test may have the log captured: the line goes to stderr whatever the sink, and to the sink too.
    LogSink sink = setLogSink(nullptr);
    logError("%s:%d: assertion failed: %s: %s", file, line, condition, message);
    if (sink)
        sink(LogLevel::Error, std::string(file) + ":" + std::to_string(line) +
                                  ": assertion failed: " + condition + ": " + message);
    std::abort();
}

}  // namespace eng
