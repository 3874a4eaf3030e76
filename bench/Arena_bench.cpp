// Arena ticks (every timer of a frame: growth, turning, body layout, movement, the edge, eating,
// steering, and on their own intervals the contact test, the boost cost, the roster and food
// scattering):
//   - the player's snake alone at several lengths, circling, so its whole body is laid out along a
//     bending path on every tick;
//   - a typical tick of a match two minutes in (15 snakes, the food of a match);
//   - the worst case: 15 snakes of about 800 segments and 3,000 food, the whole tick and the
//     contact test alone.
// The match and crowded benchmarks time every tick on its own and report the mean, the median, the
// 99th percentile and the slowest tick (counters in microseconds): the contact test runs on every
// third tick only, so the mean alone hides it.
//
// The generated assets are looked up in "assets" beside the build folder of this program
// (<build>/bench/bench -> <build>/assets), or in the folder named by QUORLA_ASSETS.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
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
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessHarness.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/store/SettingsStore.h"
#include "shell/GlobalSchedule.h"

namespace {

/// Times one piece of work per call and reports the spread of the times as counters.
class TickTimes {
  public:
    template <typename Work>
    double time(Work&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        us_.push_back(s * 1e6);
        return s;
    }
    /// mean_us, p50_us, p99_us and max_us of every call timed.
    void report(benchmark::State& state) {
        if (us_.empty()) return;
        std::sort(us_.begin(), us_.end());
        double sum = 0.0;
        for (double t : us_) sum += t;
        auto at = [this](double q) {
            return us_[static_cast<size_t>(q * static_cast<double>(us_.size() - 1))];
        };
        state.counters["mean_us"] = sum / static_cast<double>(us_.size());
        state.counters["p50_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
        state.counters["max_us"] = us_.back();
    }

  private:
    std::vector<double> us_;
};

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

/// An arena whose rivals and scattered food can be switched off, so that one snake is seen alone.
class BenchArena : public WorldLayer {
  public:
    void add_snakes() override {
        if (!quiet) WorldLayer::add_snakes();
    }
    void add_foods() override {
        if (!quiet) WorldLayer::add_foods();
    }
    bool quiet = true;
};

/// Turns every snake 15 degrees further round, as a held joystick would: each circles in place, so
/// the whole body is laid out along a bending path on every tick and nobody runs into anybody.
void circle_everyone(WorldLayer& arena) {
    const float c = std::cos(0.26f);
    const float s = std::sin(0.26f);
    for (const auto& child : arena.snake_layer->getChildren()) {
        auto* snake = static_cast<Snake*>(child.get());
        SnakeNode* head = snake->get_head();
        if (!head) continue;
        const eng::Vec2 v = head->get_vel();
        snake->steer_state = arena::Steer::player;
        snake->steer_target = {v.x * c - v.y * s, v.x * s + v.y * c};
    }
}

/// The engine, the store and a staged arena, torn down in the right order.
class Stage {
  public:
    explicit Stage(bool quiet, int mode = INFINITE_MODE) {
        data_dir_ = (std::filesystem::temp_directory_path() / "quorla-arena-bench").string();
        std::filesystem::create_directories(data_dir_);
        eng::SettingsStore::destroyInstance();
        eng::SettingsStore::setDataFolder(data_dir_);
        eng::FileUtils::setWritablePath(data_dir_);
        eng::FileUtils::setSearchPaths({assets_folder()});
        eng::Random::seed(1);
        harness_ = std::make_unique<eng::HeadlessHarness>();
        GameDataManager::getInstance()->LoadingData();
        GameDataManager::getInstance()->set_game_mode(mode);

        arena_ = eng::makeInit<BenchArena>();
        arena_->quiet = quiet;
        scene_ = eng::Scene::create();
        scene_->addChild(arena_.get());
        harness_->runScene(scene_.get());
    }
    ~Stage() {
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
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    [[nodiscard]] BenchArena& arena() const { return *arena_; }
    [[nodiscard]] Snake* player() const {
        return arena_->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
    }
    /// One tick of every timer of the arena.
    void tick() { harness_->runTicks(1); }

    /// Food in the arena, of every kind.
    [[nodiscard]] size_t food() const {
        size_t n = 0;
        for (const auto& g : arena_->food_layer->getChildren()) n += g->getChildrenCount();
        return n;
    }
    /// Segments of every snake.
    [[nodiscard]] size_t segments() const {
        size_t n = 0;
        for (const auto& s : arena_->snake_layer->getChildren()) n += s->getChildrenCount();
        return n;
    }

  private:
    std::string data_dir_;
    std::unique_ptr<eng::HeadlessHarness> harness_;
    eng::RefPtr<eng::Scene> scene_;
    eng::RefPtr<BenchArena> arena_;
};

/// A staged arena holding only the player's snake, of `nodes` segments and `length` points, unrolled.
class ArenaRig {
  public:
    ArenaRig(int nodes, int length) : stage_(true) {
        WorldLayer& arena = stage_.arena();
        // Swap the fresh player's snake for one of the size under test.
        arena.core().remove_snake(Snake::kPlayerTag);
        if (!arena.core().make_snake(arena.start_point, 45, true, nodes, length, 0, Snake::kPlayerTag))
            return;
        arena.core().snakes_alive += 1;
        arena.sync_view();
        Snake* snake = arena.snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
        if (!snake) return;
        arena.size_step(snake);
        player_ = snake;
        const int unroll = nodes * WorldLayer::get_step(player_->scale) + 10;
        for (int i = 0; i < unroll; ++i) tick();
    }

    [[nodiscard]] bool ok() const { return player_ != nullptr; }
    [[nodiscard]] Snake* player() const { return player_; }
    [[nodiscard]] WorldLayer& arena() const { return stage_.arena(); }

    /// One tick with the joystick held a quarter turn to the left of the heading.
    void tick() {
        const eng::Vec2 v = player_->get_head()->get_vel();
        player_->steer_state = arena::Steer::player;
        player_->steer_target = {-v.y, v.x};
        stage_.tick();
    }

  private:
    Stage stage_;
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
    state.counters["track"] =
        static_cast<double>(rig.arena().core().snake(rig.player()->getTag())->track.size());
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

namespace {

/// An infinite match, the player circling in place (brought back whenever it dies), the rivals
/// roaming, dying and being replaced, food scattered and left by the dead; its ticks are timed from
/// `untimed_ticks` on, as many as the benchmark's iterations.
void run_match(benchmark::State& state, int untimed_ticks) {
    Stage stage(false);
    if (!stage.player()) {
        state.SkipWithError("the player's snake could not be made: are the generated assets in place?");
        return;
    }
    auto keep_player = [&stage] {
        if (!stage.player()) stage.arena().revive(30, 150, 0);
    };
    auto circle = [&stage] {
        if (Snake* p = stage.player()) {
            const eng::Vec2 v = p->get_head()->get_vel();
            p->steer_state = arena::Steer::player;
            p->steer_target = {-v.y, v.x};
        }
    };
    for (int t = 0; t < untimed_ticks; ++t) {
        keep_player();
        circle();
        stage.tick();
    }
    // The scene as the timing starts.
    state.counters["snakes"] = static_cast<double>(stage.arena().snake_layer->getChildrenCount());
    state.counters["segments"] = static_cast<double>(stage.segments());
    state.counters["food"] = static_cast<double>(stage.food());
    TickTimes times;
    for (auto _ : state) {
        if (!stage.player()) {
            state.PauseTiming();
            keep_player();
            state.ResumeTiming();
        }
        circle();
        times.time([&stage] { stage.tick(); });
    }
    times.report(state);
}

}  // namespace

/// A typical tick of a match: infinite mode two minutes in, with 15 snakes and, as in the game at
/// that time, well over a thousand food (the scattering tops up below 350 small food, and every
/// death leaves its body behind). Every timer of the arena runs: layout, movement, eating,
/// steering, and every few ticks the contact test, the boost cost, the roster and the scattering.
static void BM_MatchTickAfterTwoMinutes(benchmark::State& state) {
    run_match(state, 2 * 60 * 60);
}
// The 30 s after the two minutes, the same ticks on every run.
BENCHMARK(BM_MatchTickAfterTwoMinutes)->Iterations(30 * 60)->Unit(benchmark::kMicrosecond);

/// Every tick of a five-minute infinite match from its start: max_us is its slowest tick.
static void BM_MatchFiveMinutes(benchmark::State& state) {
    run_match(state, 0);
}
BENCHMARK(BM_MatchFiveMinutes)->Iterations(5 * 60 * 60)->Unit(benchmark::kMicrosecond);

namespace {

/// The worst case: 15 snakes of about 800 segments (length 4000, so twice as large and two recorded
/// positions apart) and 3,000 food. Every snake circles in place, so the crowd stays as it is.
/// False when a snake could not be made.
bool stage_crowd(benchmark::State& state, Stage& stage) {
    BenchArena& arena = stage.arena();
    arena.snake_layer->removeAllChildren();
    arena.snakes_alive = 0;
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    for (int k = 0; k < 15; ++k) {
        const eng::Vec2 p(vs.width * (0.5f + static_cast<float>(k % 5) * 0.5f),
                          vs.height * (0.75f + static_cast<float>(k / 5) * 0.75f));
        eng::RefPtr<Snake> snake = Snake::create(p, 1 + (k * 7) % 70, true, 800, 4000, 0);
        if (!snake) {
            state.SkipWithError("a snake could not be made: are the generated assets in place?");
            return false;
        }
        snake->is_player = k == 0;
        arena.snake_layer->addChild(snake.get(), WorldLayer::kSnakeZ,
                                    k == 0 ? Snake::kPlayerTag : 4 * (k + 51));
        arena.snakes_alive += 1;
        arena.size_step(snake.get());
    }
    for (int t = 0; t < 800 * 2 + 10; ++t) {
        circle_everyone(arena);
        stage.tick();
    }
    while (stage.food() < 3000) arena.add_a_food();
    return true;
}

void count_crowd(benchmark::State& state, const Stage& stage) {
    state.counters["snakes"] = static_cast<double>(stage.arena().snake_layer->getChildrenCount());
    state.counters["segments"] = static_cast<double>(stage.segments());
    state.counters["food"] = static_cast<double>(stage.food());
}

}  // namespace

/// The crowd's whole ticks: all the arena's timers run.
static void BM_CrowdedArenaTick(benchmark::State& state) {
    Stage stage(true);
    if (!stage_crowd(state, stage)) return;
    TickTimes times;
    for (auto _ : state) {
        circle_everyone(stage.arena());
        times.time([&stage] { stage.tick(); });
    }
    times.report(state);
    count_crowd(state, stage);
}
// A fixed stretch of ticks, so that every run times the same ones.
BENCHMARK(BM_CrowdedArenaTick)->Iterations(3000)->Unit(benchmark::kMicrosecond);

/// The crowd's contact test alone, once after every tick (the time reported is the test's).
static void BM_CrowdedContactTest(benchmark::State& state) {
    Stage stage(true);
    if (!stage_crowd(state, stage)) return;
    arena::ArenaCore& core = stage.arena().core();
    TickTimes times;
    for (auto _ : state) {
        circle_everyone(stage.arena());
        stage.tick();
        state.SetIterationTime(times.time([&core] { core.snake_contact(); }));
    }
    times.report(state);
    count_crowd(state, stage);
}
BENCHMARK(BM_CrowdedContactTest)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
