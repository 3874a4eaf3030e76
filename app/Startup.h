#pragma once
// What the program starts once the engine is set up: the game, the way the phone starts it (the
// application object, the loading screen, then the main menu), or straight into a match of a mode;
// or, with --demo, the engine demo. The desktop host that stands in for the phone's activity belongs
// to the game's start-up.
#include <memory>

#include "app/Options.h"

namespace app {

class Startup {
  public:
    virtual ~Startup() = default;
    /// Whether these options can be served; false with a message on stderr (the program then exits
    /// with kUsageError before anything starts).
    [[nodiscard]] virtual bool accepts(const Options& options) { return true; }
    /// Runs the first scene. The director already has its frame size, files, audio and seed. Each
    /// tick after it is the program's one tick (app/ProgramTick.h).
    virtual void start(const Options& options) = 0;
    /// The challenge level the start began (0 for anything else), for the recording's header.
    [[nodiscard]] virtual int startedLevel() const { return 0; }
    /// The device back key, before the game sees it: true when it was used up here.
    [[nodiscard]] virtual bool takesBackKey() { return false; }
    /// True while key and button presses and typing must not reach the game.
    [[nodiscard]] virtual bool blocksPresses() { return false; }
    /// A key or button press, before the game sees it: true when it was used up here.
    [[nodiscard]] virtual bool takesPress(const ScriptEvent& press) { return false; }
    /// The window lost focus or was minimised (the frame loop is paused).
    virtual void background() {}
    /// The window is back (the frame loop runs again).
    virtual void foreground() {}
    /// The run is over (the director still exists, ended or not): let go of the game and commit
    /// what is saved.
    virtual void finish() {}
};

/// The start-up the options ask for: the demo with --demo, else the game.
[[nodiscard]] std::unique_ptr<Startup> makeStartup(const Options& options);

}  // namespace app
