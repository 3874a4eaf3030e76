#pragma once
// The desktop program: sets the engine up from the command line, runs the frame loop in a window or
// headless, and writes what was asked for at the end (screenshot, tree dump, recording).
#include "app/Options.h"

namespace app {

/// Runs the program; returns its exit status (0 fine, 1 a runtime failure, 2 bad input).
[[nodiscard]] int runProgram(const Options& options);

/// main(): parses the command line, then runs.
[[nodiscard]] int programMain(int argc, const char* const* argv);

}  // namespace app
