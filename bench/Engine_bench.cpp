// Engine core costs: visiting a large tree into a draw list, building the quads of many sprites that
// turn every frame, and one tick with many timers.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessHarness.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

using namespace eng;

namespace {

/// A scene of n colour layers, ten per parent node, with varied z-orders.
RefPtr<Scene> makeTree(int n) {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Node> group;
    for (int i = 0; i < n; ++i) {
        if (i % 10 == 0) {
            group = Node::create();
            group->setPosition(static_cast<float>(i % 1136), static_cast<float>(i % 640));
            scene->addChild(group, i % 3);
        }
        RefPtr<LayerColor> leaf = LayerColor::create({200, 100, 50, 255}, 8, 8);
        leaf->setPosition(static_cast<float>(i % 7), static_cast<float>(i % 5));
        leaf->setRotation(static_cast<float>(i % 360));
        group->addChild(leaf, (i * 7) % 5);
    }
    return scene;
}

}  // namespace

static void BM_VisitTreeIntoDrawList(benchmark::State& state) {
    HeadlessHarness h;
    RefPtr<Scene> scene = makeTree(static_cast<int>(state.range(0)));
    DrawList list;
    for (auto _ : state) {
        list.clear();
        buildDrawList(scene, list);
        benchmark::DoNotOptimize(list.quads().data());
    }
    state.counters["quads"] = static_cast<double>(list.quads().size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VisitTreeIntoDrawList)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The CPU half of a frame of the renderer benchmark, without GL: n sprites of 70 textures, each moved
// and turned between frames (not timed), so every local transform is worked out again while visiting.
// With a second argument of 1 the caches are washed out between frames as a real frame's other work
// (the game's tick, the GL driver) does.
static void BM_BuildTurningSprites(benchmark::State& state) {
    std::vector<uint8_t> washer(state.range(1) ? 64u << 20 : 0u);
    HeadlessHarness h;
    std::vector<RefPtr<Texture>> textures;
    for (int t = 0; t < 70; ++t)
        textures.push_back(Texture::createWithPixels(64, 128, std::vector<uint8_t>(64 * 128 * 4, 200)));
    RefPtr<Scene> scene = Scene::create();
    std::vector<Sprite*> sprites;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        RefPtr<Sprite> sp = Sprite::createWithTexture(textures[static_cast<size_t>(i * 70 / n)]);
        sp->setPosition(static_cast<float>(i * 37 % 1136), static_cast<float>(i * 53 % 640));
        sp->setRotation(static_cast<float>(i % 360));
        sp->setScale(0.5f + static_cast<float>(i % 100) / 100.f);
        scene->addChild(sp);
        sprites.push_back(sp);
    }
    DrawList list;
    for (auto _ : state) {
        state.PauseTiming();
        for (Sprite* sp : sprites) {
            sp->setRotation(sp->getRotation() + 1.f);
            sp->setPosition(sp->getPosition() + Vec2{0.5f, 0.f});
        }
        for (size_t i = 0; i < washer.size(); i += 64) washer[i] = static_cast<uint8_t>(washer[i] + 1);
        benchmark::DoNotOptimize(washer.data());
        state.ResumeTiming();
        list.clear();
        buildDrawList(scene, list);
        benchmark::DoNotOptimize(list.quads().data());
    }
    state.counters["quads"] = static_cast<double>(list.quads().size());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildTurningSprites)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

static void BM_TickWithTimers(benchmark::State& state) {
    HeadlessHarness h;
    RefPtr<Scene> scene = Scene::create();
    const int n = static_cast<int>(state.range(0));
    long fired = 0;
    const float intervals[] = {0.f, 1.f / 60.f, 0.05f, 0.4f, 1.f};
    for (int i = 0; i < n; ++i) {
        RefPtr<Node> node = Node::create();
        node->schedule([&fired](float) { ++fired; }, "t", intervals[i % 5]);
        scene->addChild(node);
    }
    h.runScene(scene);
    for (auto _ : state) h.director()->tick();
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TickWithTimers)->Arg(1000)->Unit(benchmark::kMicrosecond);
