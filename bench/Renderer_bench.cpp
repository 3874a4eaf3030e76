// The GL renderer against an SDL_Renderer baseline, on the same scene of sprites from the skin
// atlases, drawn through SDL's offscreen driver (Mesa's software GL here). Every frame ends with
// glFinish (ours) or a one-pixel read-back (the baseline): software GL defers its work, and without
// the wait the figures would only measure queueing.
//
// Counters per frame:
//   build_ms   visiting the tree and building the draw list: CPU time of this thread
//   prepare_ms the renderer turning the draw list into batches (texture pages, staged vertices), the
//              part of handing them over that is our own code (the renderer's own figure)
//   ours_ms    build_ms + prepare_ms: our code's CPU time per frame
//   submit_ms  handing the batches to GL, prepare_ms included: CPU time of this thread (Mesa's
//              software GL runs its vertex stage here; time spent blocked waiting for its raster
//              threads does not count)
//   cpu_ms     build_ms + submit_ms: what a frame costs the thread that runs the game
//   draw_calls, texture_changes (times the texture changes from one sprite to the next in draw
//              order), runs (of the draw list: quads that share a texture or a texture page)
//   fps        whole frames per wall-clock second, the wait for the finished frame included
//   moved      share of frames whose building starts on another processor than the frame before
//              (its caches then start cold: unpinned, build_ms goes up with it)
// The baseline reports cpu_ms for its per-sprite calls in the same way (thread CPU time).
// Every frame moves and turns every sprite first, as the game does (not timed).
//
// Layouts: "grouped" keeps each skin's sprites together in draw order (as a snake's segments are);
// "mixed" picks the skin of each sprite at random, the worst case for any batching.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/headless/HeadlessHarness.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"

using namespace eng;

namespace {

constexpr int kSkins = 70;
constexpr int kFrameW = 1136, kFrameH = 640;

// With QUORLA_BENCH_SHOTS=<folder>, the first frame of each run is saved there, so that a person can
// check that both renderers draw the same scene.
void saveShot(const std::string& name, const FramePixels& px) {
    const char* dir = std::getenv("QUORLA_BENCH_SHOTS");
    if (!dir || !*dir) return;
    if (!saveScreenshot(px, std::string(dir) + "/" + name + ".png"))
        std::fprintf(stderr, "bench: shot %s failed\n", name.c_str());
}

// CPU time of the calling thread, seconds.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool loadAtlases() {
#ifdef QUORLA_ASSETS_DIR
    FileUtils::setSearchPaths({QUORLA_ASSETS_DIR});
#endif
    if (!FileUtils::isFileExist("s1.plist")) return false;
    int ok = 0;
    for (int s = 1; s <= kSkins; ++s)
        ok += SpriteFrameCache::getInstance()->addSpriteFramesWithFile("s" + std::to_string(s) + ".plist");
    return ok == kSkins;
}

struct Scenery {
    RefPtr<Scene> scene;
    std::vector<Sprite*> sprites;  // in draw order
};

// How often the texture changes from one sprite to the next in draw order.
size_t textureChanges(const Scenery& s) {
    size_t changes = 0;
    const Texture* last = nullptr;
    for (const Sprite* sp : s.sprites) {
        if (sp->getTexture() != last) ++changes;
        last = sp->getTexture();
    }
    return changes;
}

// n sprites, heads and bodies of the 70 skins, spread over the frame, turned and tinted.
Scenery makeScene(int n, bool grouped) {
    Scenery s;
    s.scene = Scene::create();
    uint32_t r = 12345;
    auto next = [&r] {
        r = r * 1103515245u + 12345u;
        return (r >> 8) & 0xffff;
    };
    for (int i = 0; i < n; ++i) {
        int skin = grouped ? 1 + i * kSkins / n : 1 + static_cast<int>(next() % kSkins);
        char name[16];
        std::snprintf(name, sizeof name, "%02d%d.png", skin, i % 5 == 0 ? 1 : 2);
        RefPtr<Sprite> sp = Sprite::createWithSpriteFrameName(name);
        if (!sp) continue;
        sp->setPosition(static_cast<float>(next() % kFrameW), static_cast<float>(next() % kFrameH));
        sp->setRotation(static_cast<float>(next() % 360));
        sp->setScale(0.5f + static_cast<float>(next() % 100) / 100.f);
        sp->setColor(
            Color3B{static_cast<uint8_t>(155 + next() % 100), static_cast<uint8_t>(155 + next() % 100), 255});
        s.scene->addChild(sp);
        s.sprites.push_back(sp);
    }
    return s;
}

// The game moves things between frames; so does the benchmark (outside the timed parts).
void moveAll(Scenery& s, int frame) {
    for (size_t i = 0; i < s.sprites.size(); ++i) {
        Sprite* sp = s.sprites[i];
        sp->setRotation(sp->getRotation() + 1.f);
        Vec2 p = sp->getPosition();
        sp->setPosition(p.x + static_cast<float>((frame + static_cast<int>(i)) % 3 - 1), p.y);
    }
}

void ourRenderer(benchmark::State& state, bool grouped) {
    HeadlessHarness h(kFrameW, kFrameH);
    if (!loadAtlases()) {
        state.SkipWithError("no skin atlases: build the assets target first");
        return;
    }
    SdlBackend::useOffscreenDriver();
    SdlBackend backend;
    BackendConfig cfg;
    cfg.windowWidth = kFrameW;
    cfg.windowHeight = kFrameH;
    cfg.hidden = true;
    cfg.vsync = false;
    cfg.audio = false;
    if (!backend.open(cfg)) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    Scenery s = makeScene(static_cast<int>(state.range(0)), grouped);
    gl::Renderer& gl = backend.renderer();
    DrawList list;
    // One frame before the clock starts: the textures go up then, as the baseline's do before its loop.
    buildDrawList(s.scene, list);
    gl.draw(list, Vec2{0, 0}, Size(kFrameW, kFrameH));
    gl.finish();
    double buildSeconds = 0.0, prepareSeconds = 0.0, submitSeconds = 0.0;
    int lastCpu = sched_getcpu(), moves = 0;
    size_t runs = 0, calls = 0;
    int frame = 0;
    for (auto _ : state) {
        moveAll(s, frame++);
        const int cpu = sched_getcpu();
        moves += cpu != lastCpu ? 1 : 0;
        lastCpu = cpu;
        double b0 = threadSeconds();
        list.clear();
        buildDrawList(s.scene, list);
        double c0 = threadSeconds();
        gl.draw(list, Vec2{0, 0}, Size(kFrameW, kFrameH));
        double c1 = threadSeconds();
        gl.finish();
        if (frame == 1 && std::getenv("QUORLA_BENCH_SHOTS")) {
            saveShot(
                std::string("ours-") + (grouped ? "grouped-" : "mixed-") + std::to_string(state.range(0)),
                gl.readPixels());
        }
        buildSeconds += c0 - b0;
        submitSeconds += c1 - c0;
        prepareSeconds += gl.lastFrameStats().prepareMs / 1000.0;
        runs += list.runCount();
        calls += gl.lastFrameStats().drawCalls;
    }
    auto frames = static_cast<double>(state.iterations());
    state.counters["build_ms"] = buildSeconds * 1000.0 / frames;
    state.counters["prepare_ms"] = prepareSeconds * 1000.0 / frames;
    state.counters["ours_ms"] = (buildSeconds + prepareSeconds) * 1000.0 / frames;
    state.counters["submit_ms"] = submitSeconds * 1000.0 / frames;
    state.counters["cpu_ms"] = (buildSeconds + submitSeconds) * 1000.0 / frames;
    state.counters["draw_calls"] = static_cast<double>(calls) / frames;
    state.counters["moved"] = moves / frames;
    state.counters["runs"] = static_cast<double>(runs) / frames;
    state.counters["texture_changes"] = static_cast<double>(textureChanges(s));
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["sprites"] = static_cast<double>(s.sprites.size());
    backend.close();
}

// The baseline: one SDL_RenderCopyEx per sprite with its own colour and alpha modulation.
void sdlRenderer(benchmark::State& state, bool grouped) {
    HeadlessHarness h(kFrameW, kFrameH);
    if (!loadAtlases()) {
        state.SkipWithError("no skin atlases: build the assets target first");
        return;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Turned and scaled sprites need linear filtering to look right; ours filter linearly too.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* win = SDL_CreateWindow("baseline", 0, 0, kFrameW, kFrameH, SDL_WINDOW_HIDDEN);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!ren && win) ren = SDL_CreateRenderer(win, -1, 0);
    if (!ren) {
        state.SkipWithError(SDL_GetError());
        if (win) SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(ren, &info);
    state.SetLabel(std::string("SDL_Renderer ") + info.name);

    Scenery s = makeScene(static_cast<int>(state.range(0)), grouped);
    // One SDL texture per atlas, made from the same pixels.
    std::vector<std::pair<const Texture*, SDL_Texture*>> textures;
    auto sdlTexture = [&](const Texture* t) -> SDL_Texture* {
        for (auto& [k, v] : textures) {
            if (k == t) return v;
        }
        SDL_Texture* tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                             t->getPixelsWide(), t->getPixelsHigh());
        SDL_UpdateTexture(tex, nullptr, t->getPixels().data(), t->getPixelsWide() * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        textures.emplace_back(t, tex);
        return tex;
    };
    struct Item {
        SDL_Texture* tex;
        SDL_Rect src;
        bool rotated;
    };
    std::vector<Item> items;
    for (Sprite* sp : s.sprites) {
        SpriteFrame* f = sp->getSpriteFrame();
        const Rect& r = f->getRect();
        SDL_Rect src{static_cast<int>(r.origin.x), static_cast<int>(r.origin.y),
                     static_cast<int>(r.size.width), static_cast<int>(r.size.height)};
        if (f->isRotated()) std::swap(src.w, src.h);
        items.push_back({sdlTexture(f->getTexture()), src, f->isRotated()});
    }
    double cpuSeconds = 0.0;
    int frame = 0;
    uint8_t probe[4];
    SDL_Rect one{0, 0, 1, 1};
    for (auto _ : state) {
        moveAll(s, frame++);
        double c0 = threadSeconds();
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        SDL_RenderClear(ren);
        for (size_t i = 0; i < items.size(); ++i) {
            const Sprite* sp = s.sprites[i];
            const Item& it = items[i];
            float w = static_cast<float>(it.rotated ? it.src.h : it.src.w) * sp->getScaleX();
            float hgt = static_cast<float>(it.rotated ? it.src.w : it.src.h) * sp->getScaleY();
            Vec2 p = sp->getPosition();
            // Design y points up, SDL's down; a rotated atlas frame is turned back by 90 degrees.
            SDL_FRect dst{p.x - w * 0.5f, static_cast<float>(kFrameH) - p.y - hgt * 0.5f, w, hgt};
            if (it.rotated) {
                dst = SDL_FRect{p.x - hgt * 0.5f, static_cast<float>(kFrameH) - p.y - w * 0.5f, hgt, w};
            }
            const Color3B& c = sp->getColor();
            SDL_SetTextureColorMod(it.tex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(it.tex, sp->getOpacity());
            SDL_RenderCopyExF(ren, it.tex, &it.src, &dst, sp->getRotation() - (it.rotated ? 90.0 : 0.0),
                              nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(ren);
        double c1 = threadSeconds();
        SDL_RenderReadPixels(ren, &one, SDL_PIXELFORMAT_ABGR8888, probe, 4);
        if (frame == 1 && std::getenv("QUORLA_BENCH_SHOTS")) {
            FramePixels px{kFrameW, kFrameH,
                           std::vector<uint8_t>(static_cast<size_t>(kFrameW) * kFrameH * 4)};
            SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_ABGR8888, px.rgba.data(), kFrameW * 4);
            saveShot(std::string("sdl-") + (grouped ? "grouped-" : "mixed-") + std::to_string(state.range(0)),
                     px);
        }
        SDL_RenderPresent(ren);
        cpuSeconds += c1 - c0;
    }
    auto frames = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpuSeconds * 1000.0 / frames;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["sprites"] = static_cast<double>(s.sprites.size());
    for (auto& [k, v] : textures) SDL_DestroyTexture(v);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_Renderer_Grouped(benchmark::State& state) {
    ourRenderer(state, true);
}
void BM_Renderer_Mixed(benchmark::State& state) {
    ourRenderer(state, false);
}
void BM_SdlRendererBaseline_Grouped(benchmark::State& state) {
    sdlRenderer(state, true);
}
void BM_SdlRendererBaseline_Mixed(benchmark::State& state) {
    sdlRenderer(state, false);
}

}  // namespace

BENCHMARK(BM_Renderer_Grouped)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SdlRendererBaseline_Grouped)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Renderer_Mixed)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SdlRendererBaseline_Mixed)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
