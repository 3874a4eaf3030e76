/*
 * Runs one shell tick, with the script's due events as its input if there is one.
 */
#include "app/ProgramTick.h"

#include "shell/AppShell.h"

namespace app {

void programTick(ScriptPlayer* script, RecordingEvents& events) {
    if (!script) {
        AppShell::tick();
        return;
    }
    AppShell::tick([script, &events](uint64_t ticksRun) { script->deliverDue(ticksRun, events); });
}

}  // namespace app
