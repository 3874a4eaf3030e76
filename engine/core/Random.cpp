#include "engine/core/Random.h"

namespace eng {

namespace {

constexpr uint64_t kZeroStateStandIn = 0x853c49e6748fea9bULL;

uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t g_run_seed = 0;
uint64_t g_matches = 0;

}  // namespace

RandomStream::RandomStream() : state_(kZeroStateStandIn) {}

void RandomStream::reseed(uint64_t seed) {
    uint64_t x = seed;
    state_ = splitmix(x);
    if (state_ == 0) state_ = kZeroStateStandIn;  // xorshift never leaves 0
    draws_ = 0;
}

uint32_t RandomStream::next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    ++draws_;
    return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1DULL) >> 33);
}

float RandomStream::uniform() {
    // Rounding to float can carry values just below 1 up to 1; keep the range half-open.
    float u = static_cast<float>(static_cast<double>(next()) * (1.0 / 2147483648.0));
    return u < 1.0f ? u : 0x1.fffffep-1f;
}

double RandomStream::uniformDouble() {
    return static_cast<double>(next()) * (1.0 / 2147483648.0);
}

void Random::seed(uint64_t s) {
    g_run_seed = s;
    g_matches = 0;
    shared().reseed(s);
}

uint64_t Random::runSeed() {
    return g_run_seed;
}

uint64_t Random::nextMatchSeed() {
    // A second splitmix pass over (seed, match number) keeps match streams apart from the shared
    // stream, which starts from splitmix(seed).
    uint64_t x = g_run_seed ^ 0x6d61746368ULL;  // "match"
    uint64_t mixed = splitmix(x);
    mixed += g_matches++;
    return splitmix(mixed);
}

RandomStream& Random::shared() {
    static RandomStream stream;
    return stream;
}

}  // namespace eng
