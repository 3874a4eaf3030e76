#pragma once
// The program's tick with an input script, the same windowed, headless and in a browser (no SDL
// here): the shell's one tick (host callbacks, input, director) with a script's events of that tick
// as its input.
#include "app/InputScript.h"

namespace app {

/// Advances the program by exactly one tick: AppShell::tick with the events of `script` (may be null)
/// due by then, delivered through `events` as live ones are (recorded when it records).
void programTick(ScriptPlayer* script, RecordingEvents& events);

}  // namespace app
