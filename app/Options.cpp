#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "app/InputScript.h"
#include "data/LevelDataManager.h"

namespace app {

bool parseWindowSize(const std::string& text, int& width, int& height) {
    return parseFrameSize(text, width, height);
}

std::optional<Options> parseOptions(int argc, const char* const* argv, int& exitCode) {
    Options o;
    CLI::App cli{"quorla: a snake arena game.", "quorla"};
    cli.get_formatter()->column_width(34);
    std::string window;
    bool version = false;
    cli.add_option("--window", window, "Window size in screen units, e.g. 1136x640 (default)")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [](std::string& s) {
                int w = 0, h = 0;
                return parseWindowSize(s, w, h) ? std::string()
                                                : "expected WxH such as 1136x640 (64..16384 each)";
            },
            ""));
    auto* fullscreen =
        cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 or Alt+Enter toggles)");
    cli.add_option("--lang", o.lang, "Language (zh or en), overriding the locale")
        ->type_name("zh|en")
        ->check(CLI::IsMember({"zh", "en"}).description(""));
    cli.add_option("--data-dir", o.dataDir, "Folder for saved data (default: the XDG data folder)")
        ->type_name("DIR");
    cli.add_flag("--mute", o.mute, "No sound");
    auto* headless =
        cli.add_flag("--headless", o.headless, "No window, no audio device; ticks run as fast as possible");
    cli.add_option("--ticks", o.ticks, "Stop after N ticks of 1/60 s")
        ->type_name("N")
        ->check(CLI::PositiveNumber.description(""));
    cli.add_option("--seed", o.seed, "Seed of the game's random source")->type_name("S");
    auto* mode = cli.add_option("--mode", o.mode, "Start straight into a match of this mode")
                     ->type_name("time|infinite|challenge")
                     ->check(CLI::IsMember({"time", "infinite", "challenge"}).description(""));
    auto* level = cli.add_option("--level", o.level,
                                 "Challenge level to start, 1..200 (needs --mode challenge; default: the "
                                 "newest unlocked level)")
                      ->type_name("N")
                      ->check(CLI::Range(1, LevelDataManager::kLastLevel).description(""))
                      ->needs(mode);
    cli.add_option("--input", o.inputFile, "Play a script of touches and keys by tick (see README.md)")
        ->type_name("FILE");
    cli.add_option("--record", o.recordFile, "Write what the player did as such a script")->type_name("FILE");
    cli.add_option("--screenshot", o.screenshotFile, "Write the last drawn frame as PNG at the end")
        ->type_name("FILE");
    cli.add_option("--dump-tree", o.dumpTreeFile, "Write the scene graph at the end as JSON")
        ->type_name("FILE");
    cli.add_option("--stats", o.statsFile, "Write frame and tick figures at the end as JSON")
        ->type_name("FILE");
    cli.add_flag("--stats-overlay", o.statsOverlay,
                 "Start with the statistics overlay shown (F3 toggles it)");
    auto* mouseSteer = cli.add_flag("--mouse-steer", o.mouseSteer,
                                    "Steer toward the mouse pointer, boost with the left button (M toggles)");
    cli.add_flag("--show-ads", o.showAds,
                 "Draw stand-ins for the interstitial and the banner (to check layouts)");
    auto* demo = cli.add_flag("--demo", o.demo, "Show the engine demo scene instead of the game");
    cli.add_flag("--version", version, "Print the version and exit");
    headless->excludes(fullscreen);
    demo->excludes(mode)->excludes(level)->excludes(mouseSteer);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        std::cerr << "quorla: " << e.what() << "\n"
                  << "Run with --help for the list of options.\n";
        exitCode = kUsageError;
        return std::nullopt;
    }
    if (version) {
        std::cout << "quorla " << QUORLA_VERSION << "\n";
        exitCode = 0;
        return std::nullopt;
    }
    if (o.level && o.mode != "challenge") {
        std::cerr << "quorla: --level needs --mode challenge\n";
        exitCode = kUsageError;
        return std::nullopt;
    }
    o.windowGiven = !window.empty();
    if (!window.empty() && !parseWindowSize(window, o.windowWidth, o.windowHeight)) {
        std::cerr << "quorla: --window: expected WxH\n";  // the validator caught it already; belt and braces
        exitCode = kUsageError;
        return std::nullopt;
    }
    if (!o.inputFile.empty() && !o.recordFile.empty() && o.inputFile == o.recordFile) {
        std::cerr << "quorla: --input and --record name the same file\n";
        exitCode = kUsageError;
        return std::nullopt;
    }
    exitCode = 0;
    return o;
}

bool applyScriptSettings(const ScriptSettings& s, const std::string& scriptName, Options& o,
                         std::string& error) {
    auto where = [&](const char* name) { return scriptName + ":" + std::to_string(s.lineOf.at(name)); };
    auto contradicts = [&](const std::string& flag, const char* name, const std::string& value) {
        error = flag + " contradicts " + where(name) + " (" + name + " " + value +
                "); leave the flag out to play the script as it was recorded";
        return false;
    };
    if (s.seed) {
        if (o.seed && *o.seed != *s.seed)
            return contradicts("--seed " + std::to_string(*o.seed), "seed", std::to_string(*s.seed));
        o.seed = s.seed;
    }
    if (s.start) {
        const bool given = o.demo || !o.mode.empty();
        const std::string asked = o.demo ? "demo" : o.mode.empty() ? "menu" : o.mode;
        if (given && asked != *s.start)
            return contradicts(o.demo ? "--demo" : "--mode " + o.mode, "start", *s.start);
        o.demo = *s.start == "demo";
        o.mode = *s.start == "demo" || *s.start == "menu" ? "" : *s.start;
    }
    if (s.level) {
        if (o.level && *o.level != *s.level)
            return contradicts("--level " + std::to_string(*o.level), "level", std::to_string(*s.level));
        o.level = s.level;
    }
    if (s.frameWidthPx && s.frameHeightPx) {
        const std::string frame = std::to_string(*s.frameWidthPx) + "x" + std::to_string(*s.frameHeightPx);
        if (o.fullscreen) return contradicts("--fullscreen", "frame", frame);
        if (o.windowGiven && (o.windowWidth != *s.frameWidthPx || o.windowHeight != *s.frameHeightPx)) {
            return contradicts(
                "--window " + std::to_string(o.windowWidth) + "x" + std::to_string(o.windowHeight), "frame",
                frame);
        }
        o.windowWidth = *s.frameWidthPx;
        o.windowHeight = *s.frameHeightPx;
    }
    if (s.lang) {
        if (!o.lang.empty() && o.lang != *s.lang) return contradicts("--lang " + o.lang, "lang", *s.lang);
        o.lang = *s.lang;
    }
    if (s.mouseSteer) {
        if (o.mouseSteer && !*s.mouseSteer) return contradicts("--mouse-steer", "mouse-steer", "off");
        o.mouseSteer = *s.mouseSteer;
    }
    if (s.ticks && !o.ticks) o.ticks = s.ticks;
    if (o.demo && (!o.mode.empty() || o.level || o.mouseSteer)) {
        error = "the demo takes no mode, level or mouse steering (" + scriptName + " starts the demo)";
        return false;
    }
    if (o.level && o.mode != "challenge") {
        error = "a level needs the challenge mode (" + scriptName + " starts " +
                (o.mode.empty() ? "the menu" : o.mode) + ")";
        return false;
    }
    return true;
}

}  // namespace app
