// The tick that starts a match, the slowest of a match: the arena is built in it (the player's snake,
// fourteen rivals with their name labels, the food groups and the food), the board and the controls
// come on the stage, and the first step runs. Each iteration is a run of its own: the program's
// launch straight into an infinite match (the start-up load and its warm-up, untimed), then that one
// program tick, timed; then everything is torn down, the font, texture, sprite-frame and bitmap-font
// caches emptied, so that no iteration finds what an earlier one loaded.
//
//   MatchStartTick/0: on a used data folder (the player's name is stored)
//   MatchStartTick/1: on a fresh data folder (the tick also invents the player's name and commits
//                     it to the store: a wait for the disk)
//   MatchStartFromMenu: the tick in which the menus' mode button starts a match, the match scene
//                     made and entered in one tick
//
// Counters: p50_us, p99_us and max_us of the timed ticks (the mean is the benchmark's own time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchAssets.h"
#include "data/GameDataManager.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessHarness.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/store/SettingsStore.h"
#include "match/GameScene.h"
#include "shell/AppShell.h"
#include "shell/GlobalSchedule.h"
#include "shell/LoadingScene.h"

namespace {

double microsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, std::vector<double> us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    auto at = [&us](double q) { return us[static_cast<size_t>(q * static_cast<double>(us.size() - 1))]; };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = us.back();
}

/// One run: a data folder, the engine and the game's singletons, torn down with every cache.
class Run {
  public:
    Run(const std::string& data_dir, bool fresh) {
        if (fresh) std::filesystem::remove_all(data_dir);
        std::filesystem::create_directories(data_dir);
        eng::SettingsStore::destroyInstance();
        eng::SettingsStore::setDataFolder(data_dir);
        eng::FileUtils::setWritablePath(data_dir);
        eng::FileUtils::setSearchPaths({assets_folder()});
        eng::Audio::install(std::make_unique<eng::RecordingAudio>(false));
        eng::Random::seed(1);
        harness_ = std::make_unique<eng::HeadlessHarness>();
    }
    ~Run() {
        harness_->runScene(eng::Scene::create().get());
        if (GlobalSchedule::m_pSchedule) GlobalSchedule::stop();
        GameDataManager::destroyInstance();
        harness_.reset();
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::destroyInstance();
        eng::BMFontConfiguration::purgeCache();
        eng::FontAtlas::purgeCache();
        eng::SettingsStore::destroyInstance();
        eng::Audio::install(nullptr);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

  private:
    std::unique_ptr<eng::HeadlessHarness> harness_;
};

const std::string& data_folder() {
    static const std::string dir = (std::filesystem::temp_directory_path() / "quorla-start-bench").string();
    return dir;
}

void BM_MatchStartTick(benchmark::State& state) {
    const bool fresh = state.range(0) == 1;
    if (!fresh) {
        // A first run stores the player's name; the timed ones find it.
        Run first(data_folder(), true);
        AppShell shell;
        AppShell::Launch how;
        how.mode = INFINITE_MODE;
        if (shell.launch(how)) AppShell::tick();
    }
    std::vector<double> us;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Run run(data_folder(), fresh);
            AppShell shell;
            AppShell::Launch how;
            how.mode = INFINITE_MODE;
            if (!shell.launch(how)) {
                state.SkipWithError("the match could not be made: are the generated assets in place?");
                break;
            }
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            AppShell::tick();
            us.push_back(microsSince(start));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    report(state, us);
    std::error_code ec;
    std::filesystem::remove_all(data_folder(), ec);
}

void BM_MatchStartFromMenu(benchmark::State& state) {
    std::vector<double> us;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Run run(data_folder(), false);
            // What the loading screen does before the menus come: the start-up load.
            LoadingScene::loadGame();
            GameDataManager::getInstance()->set_game_mode(TIME_MODE);
            (void)GameDataManager::getInstance()->get_player_name();  // a player who has played before
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            eng::RefPtr<eng::Scene> match = GameScene::scene();
            eng::Director::getInstance()->replaceScene(match.get());
            AppShell::tick();
            us.push_back(microsSince(start));
            state.PauseTiming();
            if (!match) {
                state.SkipWithError("the match could not be made: are the generated assets in place?");
                break;
            }
        }
        state.ResumeTiming();
    }
    report(state, us);
    std::error_code ec;
    std::filesystem::remove_all(data_folder(), ec);
}

}  // namespace

BENCHMARK(BM_MatchStartTick)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MatchStartFromMenu)->Iterations(30)->Unit(benchmark::kMicrosecond)->UseRealTime();
