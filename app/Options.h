#pragma once
// The command line of the desktop program: what a player or a script can ask for.
#include <cstdint>
#include <optional>
#include <string>

#include "app/InputScript.h"
#include "engine/core/Log.h"

namespace app {

struct Options {
    int windowWidth = 1136;  ///< --window WxH (window units; the frame is larger on high-DPI screens)
    int windowHeight = 640;
    bool windowGiven = false;       ///< --window was on the command line
    bool fullscreen = false;        ///< --fullscreen
    std::string lang;               ///< --lang zh|en, empty = the locale's
    std::string dataDir;            ///< --data-dir, empty = the XDG data folder
    bool mute = false;              ///< --mute
    bool headless = false;          ///< --headless: no window, no audio device, ticks as fast as possible
    std::optional<uint64_t> ticks;  ///< --ticks N: stop after N ticks
    std::optional<uint64_t> seed;   ///< --seed S
    std::string mode;               ///< --mode time|infinite|challenge
    std::optional<int> level;       ///< --level N (challenge, 1..200)
    std::string inputFile;          ///< --input FILE
    std::string recordFile;         ///< --record FILE
    std::string screenshotFile;     ///< --screenshot FILE
    std::string dumpTreeFile;       ///< --dump-tree FILE
    std::string statsFile;          ///< --stats FILE: frame and tick figures as JSON at the end
    bool statsOverlay = false;      ///< --stats-overlay: start with the F3 overlay shown
    bool demo = false;              ///< --demo: the engine demo scene instead of the game
    bool mouseSteer = false;        ///< --mouse-steer: the mouse steers the snake (M toggles it in a match)
    bool showAds = false;           ///< --show-ads: draw the interstitial and banner stand-ins
    bool verbose = false;           ///< --verbose: the debug lines of the log too
};

/// Exit status of a bad command line or a malformed input script.
inline constexpr int kUsageError = 2;

/// Parses argv. Returns the options, or nothing with `exitCode` set: 0 after --help or --version
/// (already printed), kUsageError after a bad flag (the message already on stderr).
[[nodiscard]] std::optional<Options> parseOptions(int argc, const char* const* argv, int& exitCode);

/// True when `a` and `b` name the same file on disk: the same device and inode when it exists (links
/// and spellings such as "./s.txt" included), else the same name in the same folder. False when either
/// is empty. (Whole numbers are read by parseWholeNumber, app/InputScript.h.)
[[nodiscard]] bool namesSameFile(const std::string& a, const std::string& b);

/// The log level a run shows: debug with --verbose; else the level QUORLA_LOG names (`quorlaLog`,
/// null when unset); else warnings and errors. A QUORLA_LOG that names no level sets `warning`.
[[nodiscard]] eng::LogLevel chooseLogLevel(bool verbose, const char* quorlaLog, std::string& warning);

/// "1136x640" -> 1136, 640. False for anything else (sizes 64..16384).
[[nodiscard]] bool parseWindowSize(const std::string& text, int& width, int& height);

/// Takes the settings a script begins with (a recording's header) into the options: a setting the
/// command line leaves out is taken from the script, a flag that says otherwise is refused. --ticks
/// is the exception: it stops a replay earlier or runs it on. `scriptName` names the script in
/// messages. False with `error` set ("--seed 5 contradicts rec.txt:3 (seed 77); ...").
[[nodiscard]] bool applyScriptSettings(const ScriptSettings& settings, const std::string& scriptName,
                                       Options& options, std::string& error);

}  // namespace app
