#pragma once
// What the fuzz targets share: a property that fails stops the run (libFuzzer keeps the input), and
// the engine's log lines are counted, so that a target can say how many lines an input must give.
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace fuzz {

/// Lines the engine logged since counting last started.
inline int g_logLines = 0;

inline void check(bool ok) {
    if (!ok) std::abort();
}

/// The lines logged since counting last started must be `expected`; counting starts again.
inline void expectLines(int expected) {
    check(g_logLines == expected);
    g_logLines = 0;
}

/// Sends the engine's log to the counter (once a process) and starts counting from zero.
inline void countLogLines() {
    static const bool sinkSet = [] {
        eng::setLogSink([](const std::string&) { ++g_logLines; });
        return true;
    }();
    (void)sinkSet;
    g_logLines = 0;
}

}  // namespace fuzz
