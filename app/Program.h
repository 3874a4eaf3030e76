#pragma once
// The desktop program: sets the engine up from the command line, runs the frame loop in a window or
// headless, and writes what was asked for at the end (screenshot, tree dump, recording).
#include <cstdint>

#include "app/Options.h"

namespace app {

/// Runs the program; returns its exit status (0 fine, 1 a runtime failure, 2 bad input).
[[nodiscard]] int runProgram(const Options& options);

/// From now on the game's clock (eng::Services::nowSeconds) reads `began` plus the director's ticks
/// in whole seconds, not the wall clock. Headless runs use it.
void useTickClock(int64_t began);

/// main(): parses the command line, then runs.
[[nodiscard]] int programMain(int argc, const char* const* argv);

}  // namespace app
