#include "app/Program.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/InputScript.h"
#include "app/Paths.h"
#include "app/ProgramTick.h"
#include "app/Startup.h"
#include "app/StatsOverlay.h"
#include "app/TreeDump.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/FrameStatistics.h"
#include "engine/platform/RunSetup.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/sdl/SdlAudio.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/render/DrawList.h"
#include "shell/GameName.h"
#include "shell/LoadingScene.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// An output file must be writable before anything starts, so a typo fails at once, not after a run.
bool outputWritable(const std::string& flag, const std::string& path) {
    if (path.empty()) return true;
    fs::path p(path);
    fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        std::cerr << "quorla: " << flag << " " << printable(path) << ": is a folder\n";
        return false;
    }
    if (!fs::is_directory(dir, ec) || ::access(dir.c_str(), W_OK) != 0) {
        std::cerr << "quorla: " << flag << " " << printable(path) << ": the folder "
                  << printable(dir.string()) << " does not exist or is not writable\n";
        return false;
    }
    return true;
}

// The data folder may be missing (it is made, parents and all), but what is there must be a folder.
bool dataFolderUsable(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) return true;
    std::cerr << "quorla: --data-dir " << printable(path) << ": is a file, not a folder\n";
    return false;
}

// The script of --input, read and parsed; false with the reason on stderr.
bool loadScript(const std::string& path, LoadedScript& out) {
    out = loadScriptFile(path);
    if (out.error.empty()) return true;
    if (out.errorLine > 0) {
        std::cerr << printable(path) << ":" << out.errorLine << ": " << out.error << "\n";
    } else {
        std::cerr << "quorla: --input " << printable(path) << ": " << out.error << "\n";
    }
    return false;
}

void drawInto(eng::Backend& backend, eng::DrawList& list, eng::FramePixels* capture,
              const StatsOverlay& overlay) {
    eng::Director* d = eng::Director::getInstance();
    list.clear();
    eng::buildDrawList(d->getRunningScene(), list);
    overlay.appendTo(list);
    backend.drawFrame(list, d->getVisibleOrigin(), d->getVisibleSize(), capture);
}

// Headless screenshot: the same renderer through SDL's offscreen driver, at the frame size.
bool headlessScreenshot(const std::string& path, const StatsOverlay& overlay) {
    eng::Director* d = eng::Director::getInstance();
    eng::SdlBackend::useOffscreenDriver();
    eng::SdlBackend backend;
    eng::BackendConfig cfg;
    cfg.windowWidth = static_cast<int>(d->getFrameSize().width);
    cfg.windowHeight = static_cast<int>(d->getFrameSize().height);
    cfg.hidden = true;
    cfg.vsync = false;
    cfg.audio = false;
    cfg.resizable = false;
    if (!backend.open(cfg)) {
        eng::logError("screenshot: no offscreen GL context; %s not written", path.c_str());
        return false;
    }
    eng::DrawList list;
    eng::FramePixels shot;
    drawInto(backend, list, &shot, overlay);
    backend.close();
    return eng::saveScreenshot(shot, path);
}

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Three decimals are more than the clocks behind the figures can tell.
double rounded(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

bool writeStats(const std::string& path, eng::FrameFigures f) {
    f.assetLoadMs = LoadingScene::lastLoadMillis();
    nlohmann::ordered_json j;
    j["frames"] = f.frames;
    j["fps"] = rounded(f.fps);
    j["frame_ms_p50"] = rounded(f.frameMsP50);
    j["frame_ms_p95"] = rounded(f.frameMsP95);
    j["frame_ms_max"] = rounded(f.frameMsMax);
    j["draw_calls_p50"] = rounded(f.drawCallsP50);
    j["quads_p50"] = rounded(f.quadsP50);
    j["tick_us_p50"] = rounded(f.tickUsP50);
    j["tick_us_p99"] = rounded(f.tickUsP99);
    j["tick_us_max"] = rounded(f.tickUsMax);
    j["peak_rss_mib"] = rounded(f.peakRssMib);
    j["heap_live_mib"] = rounded(f.heapLiveMib);
    j["heap_held_mib"] = rounded(f.heapHeldMib);
    j["startup_ms"] = rounded(f.startupMs);
    j["asset_load_ms"] = rounded(f.assetLoadMs);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << j.dump(2) << "\n";
    out.close();
    if (!out) {
        eng::logError("quorla: --stats %s could not be written", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Headless ticks run as fast as the machine goes, so there the game's clock follows the ticks: the
// loading screen then waits the same number of ticks however busy the machine is, and a script
// replays against the same scenes every time.
void useTickClock(int64_t began) {
    eng::Services::setClock([began] {
        const double seconds =
            static_cast<double>(eng::Director::getInstance()->getTickCount()) * eng::kTickSeconds;
        return began + static_cast<int64_t>(seconds);
    });
}

namespace {

// Ctrl-C or SIGTERM ends a headless run the way its last tick would: the stats, the recording and
// the tree dump are still written. A second signal while it finishes kills it as usual.
volatile std::sig_atomic_t stopSignal = 0;

void noteStopSignal(int signal) {
    stopSignal = signal;
}

void catchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = noteStopSignal;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

class Run {
  public:
    explicit Run(const Options& o) : o_(o) {}

    int go() {
        if (!prepare()) return kUsageError;
        int status = o_.headless ? headless() : windowed();
        if (status == 0 || status == kFinishedWithErrors) status = finish(status);
        startup_->finish();
        eng::Director::destroyInstance();
        eng::Audio::install(nullptr);
        return status == kFinishedWithErrors ? 1 : status;
    }

  private:
    static constexpr int kFinishedWithErrors = -1;

    bool prepare() {
        // A script's settings (a recording's header) are options too: they decide what starts.
        if (!o_.inputFile.empty()) {
            LoadedScript script;
            if (!loadScript(o_.inputFile, script)) return false;
            std::string error;
            if (!applyScriptSettings(script.settings, printable(o_.inputFile), o_, error)) {
                std::cerr << "quorla: " << error << "\n";
                return false;
            }
            player_ = std::make_unique<ScriptPlayer>(std::move(script.events));
        }
        startup_ = makeStartup(o_);
        if (!startup_->accepts(o_)) return false;
        if (!outputWritable("--record", o_.recordFile) ||
            !outputWritable("--screenshot", o_.screenshotFile) ||
            !outputWritable("--dump-tree", o_.dumpTreeFile) || !outputWritable("--stats", o_.statsFile)) {
            return false;
        }
        if (!o_.dataDir.empty() && !dataFolderUsable(o_.dataDir)) return false;
        eng::RunFiles files;
        files.dataFolder = o_.dataDir.empty() ? eng::FileUtils::defaultDataFolder() : o_.dataDir;
        std::string assets = findAssetFolder(executableFolder());
        if (assets.empty()) {
            eng::log("quorla: no assets folder next to the program; images and sounds will be missing");
        } else {
            files.assetFolders = {assets};
        }
        if (!o_.lang.empty())
            files.language = o_.lang == "zh" ? eng::Language::Chinese : eng::Language::English;
        if (!eng::setRunFiles(files)) {
            std::cerr << "quorla: the data folder " << printable(files.dataFolder) << " cannot be made\n";
            return false;
        }
        if (!o_.recordFile.empty()) events_.startRecording();
        events_.setFilters([this] { return startup_->takesBackKey(); },
                           [this] { return startup_->blocksPresses(); },
                           [this](const ScriptEvent& e) { return startup_->takesPress(e); });
        return true;
    }

    // One whole program tick (the director's: the arena step and every timer), timed.
    void tick() {
        const auto began = std::chrono::steady_clock::now();
        programTick(player_.get(), events_);
        stats_.addTick(secondsSince(began) * 1e6);
    }

    int headless() {
        // No sound, and nobody reads the calls: only the music's state is kept, so a long run holds
        // no growing list of every sound played.
        eng::Audio::install(std::make_unique<eng::RecordingAudio>(false));
        eng::Director* d = eng::Director::getInstance();
        seed_ =
            eng::beginRun(static_cast<float>(o_.windowWidth), static_cast<float>(o_.windowHeight), o_.seed);
        startFrame_ = d->getFrameSize();
        useTickClock(eng::Services::nowSeconds());
        startup_->start(o_);
        overlay_.setShown(o_.statsOverlay);  // seen only in the screenshot
        eng::FrameLoop loop([] { return 0.0; }, [this] { tick(); });
        if (o_.ticks) loop.setTickLimit(*o_.ticks);
        catchStopSignals();
        if (!o_.ticks) eng::log("quorla: headless with no --ticks: running until the game ends (or Ctrl-C)");
        // Headless, each tick is a frame: its time runs from the end of the one before.
        auto frameBegan = std::chrono::steady_clock::now();
        while (!loop.reachedTickLimit() && !d->isEnded() && stopSignal == 0) {
            loop.runTicks(1);
            if (stats_.frames() == 0) stats_.setStartupMs(secondsSince(began_) * 1e3);
            stats_.addFrame(secondsSince(frameBegan) * 1e3, 0, 0);
            frameBegan = std::chrono::steady_clock::now();
            logMemoryWhenDue(frameBegan);
        }
        if (stopSignal != 0) {
            eng::log("quorla: stopped by signal %d after %llu ticks", static_cast<int>(stopSignal),
                     static_cast<unsigned long long>(d->getTickCount()));
        }
        eng::Services::setClock(nullptr);
        return 0;
    }

    int windowed() {
        if (eng::SdlBackend::displayMissing()) {
            std::cerr << "quorla: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                         "Run it on a desktop, or with --headless (add --screenshot FILE for a picture).\n";
            return 1;
        }
        eng::BackendConfig cfg;
        cfg.windowWidth = o_.windowWidth;
        cfg.windowHeight = o_.windowHeight;
        cfg.fullscreen = o_.fullscreen;
        cfg.audio = !o_.mute;
        cfg.iconFile = "app_icon.png";
        cfg.title = kGameName;
        // Every size the window can take is one a recording can hold.
        cfg.minWindowWidth = kMinFrameSidePx;
        cfg.minWindowHeight = kMinFrameSidePx;
        if (!backend_.open(cfg)) {
            std::cerr << "quorla: no window could be opened (see the log above)\n";
            return 1;
        }
        if (o_.lang.empty()) {
            eng::RunFiles language;
            language.locale = backend_.locale();
            (void)eng::setRunFiles(language);
        }
        eng::Audio::install(backend_.createAudio());
        eng::Director* d = eng::Director::getInstance();
        eng::Size px = backend_.getDrawableSizePx();
        seed_ = eng::beginRun(px.width, px.height, o_.seed);
        startFrame_ = d->getFrameSize();
        startup_->start(o_);

        eng::FrameLoop loop([this] { return backend_.nowSeconds(); }, [this] { tick(); });
        loop.setPauseHooks([this] { startup_->background(); }, [this] { startup_->foreground(); });
        if (o_.ticks) loop.setTickLimit(*o_.ticks);
        eng::DrawList list;
        overlay_.setShown(o_.statsOverlay);
        // A frame's time runs from one present to the next (the first one's from here).
        auto lastPresent = std::chrono::steady_clock::now();
        auto overlayShown = lastPresent;
        while (!events_.quitWasRequested() && !d->isEnded() && !loop.reachedTickLimit()) {
            backend_.pollEvents(events_);
            if (backend_.takeStatsKey()) {
                overlay_.toggle();
                if (overlay_.isShown()) overlay_.show(stats_.figures());
            }
            if (events_.isFocused() == loop.isPaused()) {
                if (loop.isPaused()) {
                    loop.resume();
                } else {
                    loop.pause();
                }
            }
            if (loop.isPaused()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                lastPresent = std::chrono::steady_clock::now();  // time away is no frame's
                continue;
            }
            loop.advance();
            if (d->isEnded()) break;
            drawInto(backend_, list, nullptr, overlay_);
            if (stats_.frames() == 0) stats_.setStartupMs(secondsSince(began_) * 1e3);
            const eng::gl::FrameStats& drawn = backend_.renderer().lastFrameStats();
            stats_.addFrame(secondsSince(lastPresent) * 1e3, drawn.drawCalls, drawn.quads);
            lastPresent = std::chrono::steady_clock::now();
            logMemoryWhenDue(lastPresent);
            // The overlay's figures are read twice a second: often enough to follow, rarely enough
            // that working out the percentiles costs the frames nothing to speak of.
            if (overlay_.isShown() && secondsSince(overlayShown) >= kOverlaySeconds) {
                overlay_.show(stats_.figures());
                overlayShown = lastPresent;
            }
            if (!backend_.hasVsync()) {
                double wait = loop.secondsUntilNextTick();
                if (wait > 0.0005) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            }
        }
        return 0;
    }

    // Every kMemoryLogSeconds, an info line of what the heap and the process hold, so that a long
    // run (a soak) can follow its memory from the log. The heap's live bytes are the program's own;
    // the resident memory also holds what the allocator keeps for itself (under a sanitizer its
    // quarantine of freed blocks and its caches, which grow for a long while by themselves).
    void logMemoryWhenDue(std::chrono::steady_clock::time_point now) {
        if (now < nextMemoryLog_) return;
        nextMemoryLog_ = now + std::chrono::seconds(kMemoryLogSeconds);
        if (!eng::logShows(eng::LogLevel::Info)) return;
        const eng::HeapFigures heap = eng::heapFigures();
        eng::logInfo("memory at %.0f s: heap %llu KiB live, %llu KiB held (counted by %s); %.0f KiB resident",
                     secondsSince(began_), static_cast<unsigned long long>(heap.liveBytes / 1024),
                     static_cast<unsigned long long>(heap.heldBytes / 1024),
                     eng::heapCounterName(heap.counter), eng::residentMib() * 1024.0);
    }

    int finish(int status) {
        eng::Director* d = eng::Director::getInstance();
        // Events due at the last tick were live in the recorded run too: a replay delivers them.
        if (player_) player_->deliverDue(d->getTickCount(), events_);
        bool ok = true;
        if (!o_.screenshotFile.empty()) {
            if (overlay_.isShown()) overlay_.show(stats_.figures());
            if (o_.headless) {
                ok = headlessScreenshot(o_.screenshotFile, overlay_) && ok;
            } else if (backend_.hasSurface()) {
                eng::DrawList list;
                eng::FramePixels shot;
                drawInto(backend_, list, &shot, overlay_);
                ok = eng::saveScreenshot(shot, o_.screenshotFile) && ok;
            }
        }
        if (!o_.dumpTreeFile.empty()) ok = writeTreeDump(o_.dumpTreeFile) && ok;
        if (!o_.recordFile.empty()) {
            ok = events_.writeTo(o_.recordFile,
                                 "quorla input script, recorded\n"
                                 "replay: quorla --headless --input THIS_FILE\n"
                                 "(on the data folder as it was when the recording began; the settings below "
                                 "start the run as it was, and a flag that says otherwise is refused)",
                                 recordedSettings()) &&
                 ok;
        }
        backend_.close();
        // Last, so that the peak memory is the whole run's.
        if (!o_.statsFile.empty()) ok = writeStats(o_.statsFile, stats_.figures()) && ok;
        return ok ? status : kFinishedWithErrors;
    }

    // Everything that decides how the run went, so that a replay starts the same way.
    ScriptSettings recordedSettings() const {
        ScriptSettings s;
        s.seed = seed_;
        s.start = o_.demo ? "demo" : o_.mode.empty() ? "menu" : o_.mode;
        if (startup_->startedLevel() > 0) s.level = startup_->startedLevel();
        s.frameWidthPx = static_cast<int>(startFrame_.width);
        s.frameHeightPx = static_cast<int>(startFrame_.height);
        s.lang = eng::Services::language() == eng::Language::Chinese ? "zh" : "en";
        s.mouseSteer = o_.mouseSteer;
        uint64_t ticks = eng::Director::getInstance()->getTickCount();
        // A recording that filled up ends where its events do.
        if (const std::optional<uint64_t> stopped = events_.stoppedAtTick())
            ticks = std::min(ticks, *stopped);
        // A script's ticks count from 1: a window closed before its first tick still writes a
        // recording that plays.
        s.ticks = std::max<uint64_t>(ticks, 1);
        return s;
    }

    /// Seconds between two readings of the figures the overlay shows.
    static constexpr double kOverlaySeconds = 0.5;
    /// Seconds between two memory lines of the log (info level).
    static constexpr int kMemoryLogSeconds = 10;

    Options o_;  ///< the command line with the input script's settings taken in
    std::unique_ptr<Startup> startup_;
    std::unique_ptr<ScriptPlayer> player_;
    RecordingEvents events_;
    eng::SdlBackend backend_;
    uint64_t seed_ = 0;
    eng::Size startFrame_;  ///< the frame size the run started with
    const std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
    eng::FrameStatistics stats_;
    std::chrono::steady_clock::time_point nextMemoryLog_ = began_ + std::chrono::seconds(kMemoryLogSeconds);
    StatsOverlay overlay_;
};

}  // namespace

int runProgram(const Options& options) {
    return Run(options).go();
}

int programMain(int argc, const char* const* argv) {
    eng::Services::setProgramName("quorla");
    int code = 0;
    std::optional<Options> o = parseOptions(argc, argv, code);
    if (!o) return code;
    std::string warning;
    eng::setLogLevel(chooseLogLevel(o->verbose, std::getenv("QUORLA_LOG"), warning));
    if (!warning.empty()) eng::logWarning("%s", warning.c_str());
    // Running out of memory (under a ulimit, say) ends the run with a sentence, not an abort.
    try {
        return runProgram(*o);
    } catch (const std::bad_alloc&) {
        std::cerr << "quorla: out of memory; the run is given up\n";
        return 1;
    }
}

}  // namespace app
