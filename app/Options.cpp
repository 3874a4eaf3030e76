/*
 * Turns the command line into Options and then reconciles them with the settings an input script
 * begins with. parseOptions declares the flags with CLI11, lets it split the words, and does its
 * own reading of numbers, window size and file names so that a refusal can say exactly what was
 * expected. Whoever loads a script calls applyScriptSettings afterwards on the same Options, which
 * fills the gaps and repeats the checks on combinations that a script can bring about. Bad input
 * is reported by a return value and a message, not by an exception to the caller.
 */
#include "app/Options.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "app/InputScript.h"
#include "data/LevelDataManager.h"
#include "shell/GameName.h"

namespace app {

namespace {

constexpr uint64_t kMostTicks = std::numeric_limits<uint64_t>::max();
/// Columns the help is laid out in.
constexpr size_t kHelpWidth = 100;

// "a", "a or b", "a, b or c".
std::string orList(std::vector<std::string> names) {
    // CLI11 keeps excluded and needed options in sets of pointers, whose order follows addresses;
    // sorting the names keeps the help text the same from run to run.
    std::sort(names.begin(), names.end());
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // The separator goes before every name but the first. With three names, i = 1 puts ", "
        // and i = 2, the last, puts " or "; with two names, i = 1 is already the last.
        if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
        out += names[i];
    }
    return out;
}

std::string longName(const CLI::Option* opt) {
    const std::vector<std::string>& longs = opt->get_lnames();
    // CLI11 stores long names without their dashes, so they are put back here. An option with no
    // long name falls back to the name CLI11 gives it.
    return longs.empty() ? opt->get_name() : "--" + longs.front();
}

// Words of `text` in lines of at most `width` columns (a longer word gets a line of its own).
std::vector<std::string> wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        // The 1 is the joining space: at width 10, "abcd" and "efghi" make 4 + 1 + 5 = 10 and
        // share a line, while a six-letter second word starts a new one. The check for an empty
        // line keeps an overlong word from pushing a blank line before itself.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The help as a table: flag, value, what it does, the last wrapped in its column. What a flag
// cannot go with is said in words at the end of what it does.
class HelpTable : public CLI::Formatter {
  public:
    // CLI11 calls this for cli.help(). All rows are gathered before anything is printed, because
    // the column widths depend on the longest cell.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const override {
        struct Row {
            std::string flag, value, text;
        };
        // The heading is an ordinary row, so it takes part in the widths and lines up with the
        // rest.
        std::vector<Row> rows = {{"flag", "value", "what it does"}};
        for (const CLI::Option* opt : app->get_options()) {
            Row r;
            r.flag = longName(opt);
            if (!opt->get_snames().empty()) r.flag = "-" + opt->get_snames().front() + ", " + r.flag;
            // A type size of 0 marks a plain flag, which takes no value; its cell stays empty.
            if (opt->get_type_size() != 0) r.value = opt->get_type_name();
            r.text = opt->get_description();
            std::vector<std::string> excluded;
            // CLI11 records an exclusion on both options, so one excludes() call below shows up in
            // the help of both flags.
            for (const CLI::Option* other : opt->get_excludes()) excluded.push_back(longName(other));
            if (!excluded.empty()) r.text += ". Not with " + orList(excluded);
            std::vector<std::string> needed;
            for (const CLI::Option* other : opt->get_needs()) needed.push_back(longName(other));
            if (!needed.empty()) r.text += ". Needs " + orList(needed);
            rows.push_back(r);
        }
        size_t flagWidth = 0, valueWidth = 0;
        for (const Row& r : rows) {
            flagWidth = std::max(flagWidth, r.flag.size());
            valueWidth = std::max(valueWidth, r.value.size());
        }
        // Left margin of 2, the flag column, a gap of 2, the value column, a gap of 2. With
        // "--stats-overlay" (15) and "time|infinite|challenge" (23) as the widest cells this is
        // 44, which leaves 56 columns for the text.
        const size_t indent = 2 + flagWidth + 2 + valueWidth + 2;
        // Tested by adding rather than subtracting, since these are unsigned: an indent over 100
        // would wrap round to a huge width. Text gets at least 30 columns even if the table then
        // runs past kHelpWidth.
        const size_t textWidth = kHelpWidth > indent + 30 ? kHelpWidth - indent : 30;
        std::ostringstream out;
        out << app->get_description() << "\n\nUsage: " << name << " [flags]\n\n";
        for (const Row& r : rows) {
            const std::vector<std::string> lines = wrap(r.text, textWidth);
            // The subtraction cannot go below zero, as flagWidth is the maximum over these same
            // rows; the same holds for indent on the next line.
            std::string start = "  " + r.flag + std::string(flagWidth - r.flag.size() + 2, ' ') + r.value;
            start += std::string(indent - start.size(), ' ');
            // At least one pass, so that an option with no description still shows its flag and
            // value.
            for (size_t i = 0; i < std::max<size_t>(lines.size(), 1); ++i) {
                std::string line =
                    (i == 0 ? start : std::string(indent, ' ')) + (i < lines.size() ? lines[i] : "");
                while (!line.empty() && line.back() == ' ') line.pop_back();
                out << line << "\n";
            }
        }
        return out.str();
    }
};

// A whole number flag read from its text, or a sentence saying what it must be.
bool readWholeNumber(const char* flag, const std::string& text, uint64_t low, uint64_t high,
                     uint64_t& value) {
    // `value` is written only on success, so a refused text leaves the caller's number as it was.
    const std::optional<uint64_t> n = parseWholeNumber(text, low, high);
    if (!n) {
        std::cerr << "quorla: " << flag << " must be a whole number from " << low << " to " << high
                  << ", not \"" << printable(text) << "\"\n";
        return false;
    }
    value = *n;
    return true;
}

// What a path names on disk: the file's device and inode when it exists; else its folder's, and its
// name in that folder. Nothing when not even the folder is there.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  ///< empty when the file exists
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link and its target give the same device and inode. The name stays
    // empty, or two names of one file would compare as different.
    if (::stat(path.c_str(), &st) == 0) return FileIdentity{st.st_dev, st.st_ino, {}};
    const std::filesystem::path p(path);
    // A bare "s.txt" has no parent path and is looked up in ".", the same folder "./s.txt" gives.
    // So the two match even before the file is created.
    const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
    if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, p.filename().string()};
}

}  // namespace

bool namesSameFile(const std::string& a, const std::string& b) {
    // An empty text stands for a flag not given: two absent outputs must not count as a clash.
    if (a.empty() || b.empty()) return false;
    // Equal texts match even when their folder does not exist and neither has an identity.
    if (a == b) return true;
    const std::optional<FileIdentity> ia = identityOf(a);
    // `ia` is tested first because two empty optionals compare equal: without it, two different
    // paths in missing folders would pass for the same file.
    return ia && ia == identityOf(b);
}

eng::LogLevel chooseLogLevel(bool verbose, const char* quorlaLog, std::string& warning) {
    warning.clear();
    // --verbose is settled before QUORLA_LOG is looked at, so a bad value there brings no warning
    // in a verbose run.
    if (verbose) return eng::LogLevel::Debug;
    // A variable set to an empty text counts as unset, without a warning.
    if (!quorlaLog || !*quorlaLog) return eng::LogLevel::Warning;
    if (const std::optional<eng::LogLevel> level = eng::parseLogLevel(quorlaLog)) return *level;
    // Handed back rather than logged here, because the caller must first set the level this
    // function returns; programMain logs it after that.
    warning = std::string("quorla: QUORLA_LOG=") + quorlaLog +
              " names no log level (debug, info, warning or error); showing warnings and errors";
    return eng::LogLevel::Warning;
}

bool parseWindowSize(const std::string& text, int& width, int& height) {
    return parseFrameSize(text, width, height);
}

std::optional<Options> parseOptions(int argc, const char* const* argv, int& exitCode) {
    Options o;
    CLI::App cli{std::string(kGameName) + ", a snake arena game.", "quorla"};
    cli.formatter(std::make_shared<HelpTable>());
    cli.set_help_flag("-h,--help", "Print this help and exit");
    // Taken as texts, so that the checks after parsing judge the range and the message can quote
    // what was typed.
    std::string window, ticks, seed, level;
    bool version = false;
    // The returned option pointers are kept where a later step needs them: count() tells a flag
    // that was given from one left at its default, and excludes() links flags together.
    auto* windowFlag = cli.add_option("--window", window,
                                      "Window size in screen units, each side 64 to 16384 (default 1136x640)")
                           ->type_name("WxH");
    auto* fullscreen =
        cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 or Alt+Enter toggles it)");
    // type_name already lists the choices; the blank description keeps IsMember from adding its
    // own list to the value column of the help.
    cli.add_option("--lang", o.lang, "Language, instead of the locale's")
        ->type_name("zh|en")
        ->check(CLI::IsMember({"zh", "en"}).description(""));
    auto* dataDir =
        cli.add_option("--data-dir", o.dataDir, "Folder for saved data (default: the XDG data folder)")
            ->type_name("DIR");
    cli.add_flag("--mute", o.mute, "No sound");
    auto* headless =
        cli.add_flag("--headless", o.headless, "No window, no audio device; ticks run as fast as possible");
    // A number given twice counts the last time, as it always has (a script may add to a command line).
    auto* ticksFlag = cli.add_option("--ticks", ticks, "Stop after N ticks of 1/60 s (N from 1)")
                          ->type_name("N")
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    auto* seedFlag =
        cli.add_option("--seed", seed, "Seed of the game's random source (default: from the clock, logged)")
            ->type_name("S")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    auto* mode = cli.add_option("--mode", o.mode, "Start straight into a match of this mode")
                     ->type_name("time|infinite|challenge")
                     ->check(CLI::IsMember({"time", "infinite", "challenge"}).description(""));
    // That --level goes with one particular mode cannot be put as a CLI11 needs(), which asks only
    // whether the other flag is present. The mode's value is compared after parsing.
    auto* levelFlag =
        cli.add_option("--level", level,
                       "Challenge level to start, 1 to 200, with --mode challenge (default: the "
                       "newest unlocked level)")
            ->type_name("N")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    auto* input =
        cli.add_option("--input", o.inputFile, "Play a script of touches and keys by tick (see README.md)")
            ->type_name("FILE");
    auto* record = cli.add_option("--record", o.recordFile, "Write what the player did as such a script")
                       ->type_name("FILE");
    auto* screenshot =
        cli.add_option("--screenshot", o.screenshotFile, "Write the last drawn frame as PNG at the end")
            ->type_name("FILE");
    auto* dumpTree = cli.add_option("--dump-tree", o.dumpTreeFile, "Write the scene graph at the end as JSON")
                         ->type_name("FILE");
    auto* stats = cli.add_option("--stats", o.statsFile, "Write frame and tick figures at the end as JSON")
                      ->type_name("FILE");
    cli.add_flag("--stats-overlay", o.statsOverlay,
                 "Start with the statistics overlay shown (F3 toggles it)");
    auto* mouseSteer =
        cli.add_flag("--mouse-steer", o.mouseSteer,
                     "Steer toward the mouse pointer, boost with the left button (M toggles it)");
    cli.add_flag("--show-ads", o.showAds,
                 "Draw stand-ins for the interstitial and the banner (to check layouts)");
    auto* demo = cli.add_flag("--demo", o.demo, "Show the engine demo scene instead of the game");
    cli.add_flag("--verbose", o.verbose, "Show the debug lines of the log too (as QUORLA_LOG=debug does)");
    cli.add_flag("--version", version, "Print the version and exit");
    headless->excludes(fullscreen);
    // excludes() returns the option it was called on, so each link of the chain adds to --demo.
    // This covers the command line alone; applyScriptSettings checks again once a script has had
    // its say.
    demo->excludes(mode)->excludes(levelFlag)->excludes(mouseSteer);

    try {
        // --help also arrives as an exception. CallForHelp derives from ParseError, so its handler
        // must stay first, or asking for help would end as a usage error.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        // Its message may quote what was typed: shown with its control characters escaped.
        std::cerr << "quorla: " << printable(e.what()) << "\n"
                  << "Run with --help for the list of options.\n";
        exitCode = kUsageError;
        return std::nullopt;
    }
    // An ordinary flag, seen only after the whole line has parsed: an unknown flag beside it is
    // still an error, but the checks below are skipped, so "--version --ticks 0" prints the
    // version and succeeds.
    if (version) {
        std::cout << "quorla (" << kGameName << ") " << QUORLA_VERSION << "\n";
        exitCode = 0;
        return std::nullopt;
    }
    // Set once for all the checks below, each of which just returns nothing; the last lines put it
    // back to 0. A new check added between them needs no exit code of its own.
    exitCode = kUsageError;
    // A file or folder named by an empty text would quietly mean none (the XDG data folder for
    // --data-dir): refused instead.
    const std::pair<CLI::Option*, const std::string*> paths[] = {
        {dataDir, &o.dataDir},           {input, &o.inputFile},       {record, &o.recordFile},
        {screenshot, &o.screenshotFile}, {dumpTree, &o.dumpTreeFile}, {stats, &o.statsFile}};
    // The command-line reader takes the word after a file flag as its value even when it is another
    // flag ("--screenshot --ticks=600" would name a file "--ticks=600" and run with no tick limit): a
    // name that begins with '-' is refused, and one really so named is written "./-name".
    for (const auto& [flag, value] : paths) {
        // An absent flag also leaves its text empty, so only count() can tell it from one given an
        // empty name.
        if (flag->count() == 0) continue;
        const char* what = flag == dataDir ? "folder" : "file";
        if (value->empty()) {
            std::cerr << "quorla: " << longName(flag) << " needs a " << what << " name, not an empty text\n";
            return std::nullopt;
        }
        if ((*value)[0] == '-') {
            std::cerr << "quorla: " << longName(flag) << " needs a " << what << " name, not \""
                      << printable(*value) << "\", which looks like a flag (for a " << what
                      << " so named, write ./" << printable(*value) << ")\n";
            return std::nullopt;
        }
    }
    uint64_t n = 0;
    // Options keeps ticks, seed and level as optionals, filled only when the flag was given. That
    // is how a seed of 0 differs from no seed, and how applyScriptSettings knows what it may fill
    // in.
    if (ticksFlag->count() > 0) {
        if (!readWholeNumber("--ticks", ticks, 1, kMostTicks, n)) return std::nullopt;
        o.ticks = n;
    }
    if (seedFlag->count() > 0) {
        if (!readWholeNumber("--seed", seed, 0, std::numeric_limits<uint64_t>::max(), n)) return std::nullopt;
        o.seed = n;
    }
    if (levelFlag->count() > 0) {
        const auto last = static_cast<uint64_t>(LevelDataManager::kLastLevel);
        if (!readWholeNumber("--level", level, 1, last, n)) return std::nullopt;
        // The cast cannot lose anything: n lies between 1 and kLastLevel here.
        o.level = static_cast<int>(n);
    }
    // This runs before any script is read, so --level needs --mode challenge beside it on the
    // command line, even if the script would start that mode.
    if (o.level && o.mode != "challenge") {
        std::cerr << "quorla: --level needs --mode challenge\n";
        return std::nullopt;
    }
    // Remembered apart from the size, because the default 1136x640 looks just like a size asked
    // for and would otherwise contradict a script recorded at another one.
    o.windowGiven = windowFlag->count() > 0;
    if (o.windowGiven && !parseWindowSize(window, o.windowWidth, o.windowHeight)) {
        std::cerr << "quorla: --window must be a width and a height in screen units joined by x, such as "
                     "1136x640, each a whole number from "
                  << kMinFrameSidePx << " to " << kMaxFrameSidePx << ", not \"" << printable(window)
                  << "\"\n";
        return std::nullopt;
    }
    // Files compared as what they are on disk, not as texts: "./s.txt" and "s.txt", or a link to it,
    // are the same file, and writing one output over the script or another output loses it.
    const std::pair<const char*, const std::string*> outputs[] = {{"--record", &o.recordFile},
                                                                  {"--screenshot", &o.screenshotFile},
                                                                  {"--dump-tree", &o.dumpTreeFile},
                                                                  {"--stats", &o.statsFile}};
    for (const auto& [flag, path] : outputs) {
        // Outputs that were not given are empty, and namesSameFile answers false for those.
        if (namesSameFile(o.inputFile, *path)) {
            std::cerr << "quorla: --input and " << flag << " name the same file (" << printable(*path)
                      << "); writing it would overwrite the script\n";
            return std::nullopt;
        }
    }
    // j starts after i, so each pair is compared once and no output with itself: four outputs make
    // six comparisons.
    for (size_t i = 0; i < std::size(outputs); ++i) {
        for (size_t j = i + 1; j < std::size(outputs); ++j) {
            if (namesSameFile(*outputs[i].second, *outputs[j].second)) {
                std::cerr << "quorla: " << outputs[i].first << " and " << outputs[j].first
                          << " name the same file (" << printable(*outputs[j].second)
                          << "); one would overwrite the other\n";
                return std::nullopt;
            }
        }
    }
    exitCode = 0;
    return o;
}

// Settings are taken in one at a time, so when this returns false `o` may already hold some of the
// script's values; the caller should give up the run rather than go on with it.
bool applyScriptSettings(const ScriptSettings& s, const std::string& scriptName, Options& o,
                         std::string& error) {
    // Looked up only when a contradiction is reported. Whoever fills ScriptSettings must record
    // the line under the same name used here, such as "frame" for the two frame sides.
    auto where = [&](const char* name) { return scriptName + ":" + std::to_string(s.lineOf.at(name)); };
    // Always returns false, so that a check can set the message and leave in one statement.
    auto contradicts = [&](const std::string& flag, const char* name, const std::string& value) {
        error = flag + " contradicts " + where(name) + " (" + name + " " + value +
                "); leave the flag out to play the script as it was recorded";
        return false;
    };
    if (s.seed) {
        // A flag that agrees with the script is fine: against a script's seed 77, --seed 77 passes
        // and --seed 5 is refused.
        if (o.seed && *o.seed != *s.seed)
            return contradicts("--seed " + std::to_string(*o.seed), "seed", std::to_string(*s.seed));
        o.seed = s.seed;
    }
    if (s.start) {
        // --demo and --mode are two flags but one "start" setting in a script. They are folded
        // into one word to compare, then split again: "demo" sets the flag, "menu" leaves both
        // unset, and any other word is the mode.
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
    // The frame counts only when both sides are there. --fullscreen is refused whatever the size,
    // since the screen's own size is not known at this point.
    if (s.frameWidthPx && s.frameHeightPx) {
        const std::string frame = std::to_string(*s.frameWidthPx) + "x" + std::to_string(*s.frameHeightPx);
        if (o.fullscreen) return contradicts("--fullscreen", "frame", frame);
        // Without --window the default size is no request, so the script's frame simply replaces
        // it.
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
        // There is no flag for "off", so a false here means nothing was said. Just one combination
        // disagrees: the flag given and the script saying off.
        if (o.mouseSteer && !*s.mouseSteer) return contradicts("--mouse-steer", "mouse-steer", "off");
        o.mouseSteer = *s.mouseSteer;
    }
    // No contradiction here: with --ticks 60 a script of 600 ticks stops at 60, and without the
    // flag it stops at 600.
    if (s.ticks && !o.ticks) o.ticks = s.ticks;
    // Checked on the merged result, as each side may be fine alone: --mouse-steer on the command
    // line with a script that starts the demo and has no mouse-steer line gets this far.
    if (o.demo && (!o.mode.empty() || o.level || o.mouseSteer)) {
        error = "the demo takes no mode, level or mouse steering (" + scriptName + " starts the demo)";
        return false;
    }
    // Catches, for one, a script that gives a level but starts the menu or another mode. A level
    // from the script with --mode challenge from the command line passes.
    if (o.level && o.mode != "challenge") {
        error = "a level needs the challenge mode (" + scriptName + " starts " +
                (o.mode.empty() ? "the menu" : o.mode) + ")";
        return false;
    }
    return true;
}

}  // namespace app
