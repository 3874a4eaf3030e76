// One arena tick (every timer of the frame: growth, turning, body layout, movement, edge test) with
// the player's snake at several lengths. The snake turns 13 degrees every tick, so it circles in
// place and the whole body is laid out along a bending path on every tick.
//
// The generated assets are looked up in "assets" beside the build folder of this program
// (<build>/bench/bench -> <build>/assets), or in the folder named by QUORLA_ASSETS.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "GameDataManager.h"
#include "GlobalSchedule.h"
#include "Snake.h"
#include "SnakeNode.h"
#include "WorldLayer.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessHarness.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/store/SettingsStore.h"

namespace {

std::string assets_folder() {
    if (const char* env = std::getenv("QUORLA_ASSETS")) return env;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    return (exe.parent_path().parent_path() / "assets").string();
}

/// Segments of a snake that grew from a fresh player's 17 segments and 30 points to `length`, one
/// point at a time.
int grown_segments(int length) {
    int nodes = 17;
    for (int len = 30; len < length; ++len) {
        const int k = Snake::get_node_length(len);
        if ((len + 1) % k == 0) ++nodes;
    }
    return nodes;
}

/// A staged arena whose player's snake has `nodes` segments and `length` points, unrolled.
class ArenaRig {
  public:
    ArenaRig(int nodes, int length) {
        data_dir_ = (std::filesystem::temp_directory_path() / "quorla-arena-bench").string();
        std::filesystem::create_directories(data_dir_);
        eng::SettingsStore::destroyInstance();
        eng::SettingsStore::setDataFolder(data_dir_);
        eng::FileUtils::setWritablePath(data_dir_);
        eng::FileUtils::setSearchPaths({assets_folder()});
        eng::Random::seed(1);
        harness_ = std::make_unique<eng::HeadlessHarness>();
        GameDataManager::getInstance()->LoadingData();

        arena_ = WorldLayer::create();
        scene_ = eng::Scene::create();
        scene_->addChild(arena_.get());
        harness_->runScene(scene_.get());

        // Swap the fresh player's snake for one of the size under test.
        arena_->snake_layer->removeChildByTag(Snake::kPlayerTag);
        eng::RefPtr<Snake> snake = Snake::create(arena_->start_point, 45, true, nodes, length, 0);
        if (!snake) return;
        arena_->snake_layer->addChild(snake.get(), WorldLayer::kSnakeZ, Snake::kPlayerTag);
        arena_->size_step(snake.get());
        player_ = snake.get();
        const int unroll = nodes * WorldLayer::get_step(player_->scale) + 10;
        for (int i = 0; i < unroll; ++i) tick();
    }
    ~ArenaRig() {
        scene_ = nullptr;
        arena_ = nullptr;
        if (GlobalSchedule::m_pSchedule) GlobalSchedule::stop();
        GameDataManager::destroyInstance();
        harness_.reset();
        eng::SpriteFrameCache::destroyInstance();
        eng::SettingsStore::destroyInstance();
        std::error_code ec;
        std::filesystem::remove_all(data_dir_, ec);
    }

    [[nodiscard]] bool ok() const { return player_ != nullptr; }
    [[nodiscard]] Snake* player() const { return player_; }

    /// One tick with the joystick held a quarter turn to the left of the heading.
    void tick() {
        const eng::Vec2 v = player_->get_head()->get_vel();
        player_->steer_state = 4;
        player_->steer_target = {-v.y, v.x};
        harness_->runTicks(1);
    }

  private:
    std::string data_dir_;
    std::unique_ptr<eng::HeadlessHarness> harness_;
    eng::RefPtr<eng::Scene> scene_;
    eng::RefPtr<WorldLayer> arena_;
    Snake* player_ = nullptr;
};

void run_arena_ticks(benchmark::State& state, int nodes, int length) {
    ArenaRig rig(nodes, length);
    if (!rig.ok()) {
        state.SkipWithError("the snake could not be made: are the generated assets in place?");
        return;
    }
    for (auto _ : state) {
        rig.tick();
        benchmark::DoNotOptimize(rig.player()->get_tail()->getPosition());
    }
    state.counters["segments"] = static_cast<double>(rig.player()->node_count);
    state.counters["step"] = WorldLayer::get_step(rig.player()->scale);
    state.counters["track"] = static_cast<double>(rig.player()->track.size());
    state.SetItemsProcessed(state.iterations() * rig.player()->node_count);
}

}  // namespace

/// The player's snake at a length in points, with the segments and size factor that length brings.
static void BM_ArenaTickAtLength(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    run_arena_ticks(state, grown_segments(length), length);
}
BENCHMARK(BM_ArenaTickAtLength)->Arg(30)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

/// The player's snake with this many segments at size factor 1: the layout cost per segment.
static void BM_ArenaTickWithSegments(benchmark::State& state) {
    run_arena_ticks(state, static_cast<int>(state.range(0)), 30);
}
BENCHMARK(BM_ArenaTickWithSegments)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);
