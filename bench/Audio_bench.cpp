// The limiter's share of an audio callback: one buffer of 1024 stereo frames at 44.1 kHz (23 ms of
// sound), through a mix that stays under the ceiling and through one that is limited all the time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/AudioLimiter.h"

using namespace eng;

namespace {

std::vector<float> buffer(double amplitude) {
    std::vector<float> v(2 * 1024);
    for (size_t i = 0; i < 1024; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        v[2 * i] = static_cast<float>(amplitude * std::sin(2 * 3.14159265358979 * 440 * t));
        v[2 * i + 1] = static_cast<float>(amplitude * std::sin(2 * 3.14159265358979 * 660 * t));
    }
    return v;
}

void limitBuffers(benchmark::State& state, double amplitude) {
    AudioLimiter lim(AudioLimiter::Settings{});
    const std::vector<float> source = buffer(amplitude);
    std::vector<float> work = source;
    for (auto _ : state) {
        work = source;
        lim.process(work.data(), 1024);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}

}  // namespace

static void BM_LimiterQuietBuffer(benchmark::State& state) {
    limitBuffers(state, 0.5);
}
BENCHMARK(BM_LimiterQuietBuffer);

static void BM_LimiterLoudBuffer(benchmark::State& state) {
    limitBuffers(state, 1.8);
}
BENCHMARK(BM_LimiterLoudBuffer);
