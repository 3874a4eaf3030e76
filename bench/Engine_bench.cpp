// Engine core costs: visiting a large tree into a draw list, and one tick with many timers.
#include <benchmark/benchmark.h>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessHarness.h"
#include "engine/render/DrawList.h"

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
