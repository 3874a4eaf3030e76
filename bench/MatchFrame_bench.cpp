// A frame of a real match drawn through the GL renderer on SDL's offscreen driver (Mesa's software
// GL here): the program's own launch into a time match, then every frame one tick of the game and
// the whole scene built into a draw list, drawn and waited for. The player circles in place, so the
// match goes on with its floor, vignette, snakes, food, joystick, ranking and clock on the screen.
//
// Counters per frame: frame_ms_p50 / p99 / max (wall time of building, drawing and waiting for the
// finished frame; the tick is not in it), build_ms and draw_ms (their medians), draw_calls, quads,
// overlay_batches, nearest_batches and filter_switches (batches sampled nearest, and textures
// switched between linear and nearest sampling, per frame), and alive (share of frames with the player's
// snake on the field: one that died shows the game-over dialog instead, which is not the frame this
// measures). Arguments: the frame's width and height in pixels. Pin it with `taskset -c 0,1` and set
// LP_NUM_THREADS=2 to measure on two cores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchAssets.h"
#include "arena/Snake.h"
#include "arena/SnakeNode.h"
#include "arena/WorldLayer.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessHarness.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/store/SettingsStore.h"
#include "match/GameScene.h"
#include "shell/AppShell.h"
#include "shell/GlobalSchedule.h"

namespace {

double millisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

// The arena of the running match, or null.
WorldLayer* running_arena() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    eng::Node* match = scene ? scene->getChildByTag(GameScene::kSceneTag) : nullptr;
    return match ? match->getChildByTag<WorldLayer>(GameScene::kArenaTag) : nullptr;
}

// Holds the player's stick a quarter turn to the left of its heading: it circles in place.
bool circle_player(WorldLayer* arena) {
    Snake* p = arena ? arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag) : nullptr;
    if (!p || !p->get_head()) return false;
    const eng::Vec2 v = p->get_head()->get_vel();
    p->steer_state = arena::Steer::player;
    p->steer_target = {-v.y, v.x};
    return true;
}

void BM_MatchFrame(benchmark::State& state) {
    const auto w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::string data_dir = (std::filesystem::temp_directory_path() / "quorla-frame-bench").string();
    std::filesystem::remove_all(data_dir);
    std::filesystem::create_directories(data_dir);
    eng::SettingsStore::destroyInstance();
    eng::SettingsStore::setDataFolder(data_dir);
    eng::FileUtils::setWritablePath(data_dir);
    eng::FileUtils::setSearchPaths({assets_folder()});
    eng::Random::seed(1);
    {
        eng::HeadlessHarness harness(static_cast<float>(w), static_cast<float>(h));
        eng::SdlBackend::useOffscreenDriver();
        eng::SdlBackend backend;
        eng::BackendConfig cfg;
        cfg.windowWidth = w;
        cfg.windowHeight = h;
        cfg.hidden = true;
        cfg.vsync = false;
        cfg.audio = false;
        AppShell app;
        AppShell::Launch how;
        how.mode = TIME_MODE;
        if (!backend.open(cfg)) {
            state.SkipWithError("no offscreen GL context");
        } else if (!app.launch(how)) {
            state.SkipWithError("the match could not be made: are the generated assets in place?");
        } else {
            eng::gl::Renderer& gl = backend.renderer();
            gl.setViewport(w, h);
            eng::Director* director = eng::Director::getInstance();
            eng::DrawList list;
            auto frame = [&](double* build_ms, double* draw_ms) {
                const auto start = std::chrono::steady_clock::now();
                list.clear();
                eng::buildDrawList(director->getRunningScene(), list);
                const double built = millisSince(start);
                gl.draw(list, director->getVisibleOrigin(), director->getVisibleSize());
                gl.finish();
                const double all = millisSince(start);
                if (build_ms) *build_ms = built;
                if (draw_ms) *draw_ms = all - built;
                return all;
            };
            // Two seconds in, the textures up: the frames from then on are the match's usual ones.
            for (int t = 0; t < 120; ++t) {
                circle_player(running_arena());
                AppShell::tick();
                frame(nullptr, nullptr);
            }
            std::vector<double> frames, builds, draws;
            double calls = 0, quads = 0, overlays = 0, nearest = 0, switches = 0, alive = 0;
            for (auto _ : state) {
                alive += circle_player(running_arena()) ? 1 : 0;
                AppShell::tick();
                double b = 0, d = 0;
                frames.push_back(frame(&b, &d));
                builds.push_back(b);
                draws.push_back(d);
                const eng::gl::FrameStats& s = gl.lastFrameStats();
                calls += s.drawCalls;
                quads += s.quads;
                overlays += s.overlayBatches;
                nearest += s.nearestBatches;
                switches += s.filterSwitches;
            }
            const auto n = static_cast<double>(frames.size());
            state.counters["frame_ms_p50"] = percentile(frames, 0.5);
            state.counters["frame_ms_p99"] = percentile(frames, 0.99);
            state.counters["frame_ms_max"] = percentile(frames, 1.0);
            state.counters["build_ms"] = percentile(builds, 0.5);
            state.counters["draw_ms"] = percentile(draws, 0.5);
            state.counters["draw_calls"] = calls / n;
            state.counters["quads"] = quads / n;
            state.counters["overlay_batches"] = overlays / n;
            state.counters["nearest_batches"] = nearest / n;
            state.counters["filter_switches"] = switches / n;
            state.counters["alive"] = alive / n;
        }
        backend.close();
    }
    if (GlobalSchedule::m_pSchedule) GlobalSchedule::stop();
    GameDataManager::destroyInstance();
    eng::SpriteFrameCache::destroyInstance();
    eng::SettingsStore::destroyInstance();
    std::error_code ec;
    std::filesystem::remove_all(data_dir, ec);
}

}  // namespace

BENCHMARK(BM_MatchFrame)
    ->Args({1136, 640})
    ->Args({2436, 1125})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
