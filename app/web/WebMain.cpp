// quorla in a browser page: the game as the desktop program starts it (the loading screen, then the
// main menu), in the page's canvas through the browser backend. Each animation frame of the browser
// runs the frame loop: the events since the last frame, the ticks owed (the program's one tick
// function, as on the desktop), one draw.
//
// The page's address may choose what the command line would: ?lang=zh|en, ?mode=time|infinite|
// challenge (&level=N), ?seed=S, ?mute, ?mouse-steer, ?stats-overlay. A value that is not one of these is
// logged and left out.
//
// For the page's tests the program answers three calls from JavaScript: quorla_stats() (the frame
// figures as JSON, as --stats writes them), quorla_stats_reset() (start the figures afresh) and
// quorla_tree() (the tree dump as JSON, as --dump-tree writes it).
#include <emscripten/emscripten.h>

#include <charconv>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/InputScript.h"
#include "app/Options.h"
#include "app/ProgramTick.h"
#include "app/Startup.h"
#include "app/StatsOverlay.h"
#include "app/TreeDump.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/FrameStatistics.h"
#include "engine/platform/RunSetup.h"
#include "engine/platform/web/WebBackend.h"
#include "engine/platform/web/WebStorage.h"
#include "engine/render/DrawList.h"

// clang-format off
EM_JS(void, quorla_page_failed, (const char* message), { Module.quorlaFailed(UTF8ToString(message)); });
EM_JS(void, quorla_page_first_frame, (), { Module.quorlaFirstFrame(); });
EM_JS(void, quorla_page_ended, (), { Module.quorlaEnded(); });
EM_JS(int, quorla_page_query, (char* out, int size), {
    stringToUTF8(typeof location !== "undefined" ? location.search.replace(/^[?]/, "") : "", out, size);
});
// clang-format on

namespace {

// ?a=1&b&c=x as name/value pairs (no percent-decoding: every value the page takes is plain).
std::vector<std::pair<std::string, std::string>> queryPairs() {
    char buffer[512] = {};
    quorla_page_query(buffer, sizeof buffer);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::stringstream in(buffer);
    std::string item;
    while (std::getline(in, item, '&')) {
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        pairs.emplace_back(item.substr(0, eq), eq == std::string::npos ? "" : item.substr(eq + 1));
    }
    return pairs;
}

template <class T>
bool wholeNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

app::Options pageOptions() {
    app::Options o;
    for (const auto& [name, value] : queryPairs()) {
        uint64_t seed = 0;
        int level = 0;
        if (name == "lang" && (value == "zh" || value == "en")) {
            o.lang = value;
        } else if (name == "mode" && (value == "time" || value == "infinite" || value == "challenge")) {
            o.mode = value;
        } else if (name == "level" && wholeNumber(value, level) && level >= 1 && level <= 200) {
            o.level = level;
        } else if (name == "seed" && wholeNumber(value, seed)) {
            o.seed = seed;
        } else if (name == "mute" && value.empty()) {
            o.mute = true;
        } else if (name == "mouse-steer" && value.empty()) {
            o.mouseSteer = true;
        } else if (name == "stats-overlay" && value.empty()) {
            o.statsOverlay = true;
        } else {
            eng::log("quorla: the page's address asks for %s=%s, which is not something it can do; left out",
                     name.c_str(), value.c_str());
        }
    }
    if (o.level && o.mode != "challenge") {
        eng::log("quorla: level=%d needs mode=challenge; left out", *o.level);
        o.level.reset();
    }
    return o;
}

// The page's clock (performance.now()): finer than the C library's, which counts whole milliseconds
// here.
double nowMs() {
    return emscripten_get_now();
}

class PageRun {
  public:
    /// Starts the game; false when it cannot run here (the page then says why).
    bool start() {
        o_ = pageOptions();
        startup_ = app::makeStartup(o_);
        eng::RunFiles files;
        files.dataFolder = std::string(eng::web::kDataFolder) + "/quorla";
        files.assetFolders = {"/assets"};
        if (!o_.lang.empty())
            files.language = o_.lang == "zh" ? eng::Language::Chinese : eng::Language::English;
        if (!eng::setRunFiles(files))
            eng::log("quorla: the data folder cannot be made; nothing will be kept");
        eng::web::keepDataFolderSynced();
        events_.setFilters([this] { return startup_->takesBackKey(); },
                           [this] { return startup_->blocksPresses(); });

        eng::BackendConfig cfg;
        cfg.audio = !o_.mute;
        if (!backend_.open(cfg)) {
            quorla_page_failed(
                "This game draws with WebGL, which this browser does not offer or has switched off. "
                "Try another browser, or turn hardware acceleration on in this one's settings.");
            return false;
        }
        if (o_.lang.empty()) {
            eng::RunFiles language;
            language.locale = backend_.locale();
            (void)eng::setRunFiles(language);
        }
        eng::Audio::install(backend_.createAudio());
        // The canvas's size is known once the backend has read it: the first poll announces it.
        eng::DirectorEvents sizeOnly;
        backend_.pollEvents(sizeOnly);
        const eng::Size px = backend_.getDrawableSizePx();
        (void)eng::beginRun(px.width, px.height, o_.seed);
        startup_->start(o_);

        loop_ =
            std::make_unique<eng::FrameLoop>([this] { return backend_.nowSeconds(); }, [this] { tick(); });
        loop_->setPauseHooks([this] { startup_->background(); }, [this] { startup_->foreground(); });
        overlay_.setShown(o_.statsOverlay);
        lastPresent_ = nowMs();
        overlayShown_ = lastPresent_;
        return true;
    }

    /// One animation frame of the browser.
    void frame() {
        eng::Director* d = eng::Director::getInstance();
        backend_.pollEvents(events_);
        if (backend_.takeStatsKey()) {
            overlay_.toggle();
            if (overlay_.isShown()) overlay_.show(stats_.figures());
        }
        if (events_.isFocused() == loop_->isPaused()) {
            if (loop_->isPaused()) {
                loop_->resume();
            } else {
                loop_->pause();
            }
        }
        if (loop_->isPaused()) {
            lastPresent_ = nowMs();  // time away is no frame's
            return;
        }
        loop_->advance();
        if (d->isEnded()) {
            end();
            return;
        }
        list_.clear();
        eng::buildDrawList(d->getRunningScene(), list_);
        overlay_.appendTo(list_);
        backend_.drawFrame(list_, d->getVisibleOrigin(), d->getVisibleSize());
        const eng::gl::FrameStats& drawn = backend_.renderer().lastFrameStats();
        stats_.addFrame(nowMs() - lastPresent_, drawn.drawCalls, drawn.quads);
        lastPresent_ = nowMs();
        if (overlay_.isShown() && (nowMs() - overlayShown_) / 1e3 >= kOverlaySeconds) {
            overlay_.show(stats_.figures());
            overlayShown_ = lastPresent_;
        }
        if (!firstFrameShown_) {
            firstFrameShown_ = true;
            quorla_page_first_frame();
        }
    }

    [[nodiscard]] std::string statsJson() const {
        const eng::FrameFigures f = stats_.figures();
        nlohmann::ordered_json j;
        j["frames"] = f.frames;
        j["fps"] = f.fps;
        j["frame_ms_p50"] = f.frameMsP50;
        j["frame_ms_p95"] = f.frameMsP95;
        j["frame_ms_max"] = f.frameMsMax;
        j["draw_calls_p50"] = f.drawCallsP50;
        j["quads_p50"] = f.quadsP50;
        j["tick_us_p50"] = f.tickUsP50;
        j["tick_us_p99"] = f.tickUsP99;
        j["tick_us_max"] = f.tickUsMax;
        j["ticks"] = eng::Director::getInstance()->getTickCount();
        j["dropped_ticks"] = loop_ ? loop_->getDroppedTicks() : 0;
        return j.dump();
    }

    void resetStats() { stats_ = eng::FrameStatistics(); }

  private:
    /// Seconds between two readings of the figures the overlay shows.
    static constexpr double kOverlaySeconds = 0.5;

    void tick() {
        const double began = nowMs();
        app::programTick(nullptr, events_);
        stats_.addTick((nowMs() - began) * 1e3);
    }

    // The game ended itself (the quit screen): saved data committed and synced, the page says so.
    void end() {
        emscripten_cancel_main_loop();
        startup_->finish();
        eng::web::syncDataFolder();
        quorla_page_ended();
    }

    app::Options o_;
    std::unique_ptr<app::Startup> startup_;
    app::RecordingEvents events_;
    eng::WebBackend backend_;
    std::unique_ptr<eng::FrameLoop> loop_;
    eng::FrameStatistics stats_;
    app::StatsOverlay overlay_;
    eng::DrawList list_;
    double lastPresent_ = 0;   ///< page clock, milliseconds
    double overlayShown_ = 0;  ///< page clock, milliseconds
    bool firstFrameShown_ = false;
};

PageRun* page = nullptr;  // lives as long as the page: the browser keeps calling its frames

void pageFrame() {
    page->frame();
}

}  // namespace

extern "C" {

/// The frame figures so far as one JSON object (the keys --stats writes, and the ticks run).
EMSCRIPTEN_KEEPALIVE const char* quorla_stats() {
    static std::string text;
    text = page ? page->statsJson() : "null";
    return text.c_str();
}

/// Starts the frame figures afresh (to measure one stretch, a match say).
EMSCRIPTEN_KEEPALIVE void quorla_stats_reset() {
    if (page) page->resetStats();
}

/// The scene graph and the game's state as --dump-tree writes them.
EMSCRIPTEN_KEEPALIVE const char* quorla_tree() {
    static std::string text;
    text = eng::Director::existing() ? app::dumpDirector().dump() : "null";
    return text.c_str();
}

}  // extern "C"

int main() {
    eng::Services::setProgramName("quorla");
    page = new PageRun();
    if (!page->start()) return 1;
    // 0: at the browser's own frame rate (requestAnimationFrame); main returns and the page runs on.
    emscripten_set_main_loop(&pageFrame, 0, false);
    return 0;
}
