#include "engine/core/Random.h"

#include <array>
#include <cstddef>
#include <memory>

namespace eng {

namespace {

constexpr uint64_t kZeroStateStandIn = 0x853c49e6748fea9bULL;

uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// xorshift's step is linear over bits, so n steps are one 64 x 64 bit matrix: the step's own
// matrix raised to n. Level k holds the matrix of 2^k steps as 16 tables, one per 4-bit slice of the
// state, each giving the image of the 16 values of its slice.
using Slices = std::array<std::array<uint64_t, 16>, 16>;

uint64_t xorshift(uint64_t s) {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s;
}

uint64_t jump(const Slices& m, uint64_t s) {
    uint64_t r = 0;
    for (size_t i = 0; i < 16; ++i) r ^= m[i][(s >> (4 * i)) & 0xf];
    return r;
}

Slices slices_of(const std::array<uint64_t, 64>& columns) {
    Slices m{};
    for (size_t i = 0; i < 16; ++i) {
        for (size_t v = 0; v < 16; ++v) {
            uint64_t r = 0;
            for (size_t b = 0; b < 4; ++b) {
                if (v & (size_t{1} << b)) r ^= columns[4 * i + b];
            }
            m[i][v] = r;
        }
    }
    return m;
}

const std::array<Slices, 64>& jump_levels() {
    static const std::unique_ptr<std::array<Slices, 64>> levels = [] {
        auto out = std::make_unique<std::array<Slices, 64>>();
        std::array<uint64_t, 64> columns{};
        for (size_t i = 0; i < 64; ++i) columns[i] = xorshift(uint64_t{1} << i);
        for (size_t k = 0; k < 64; ++k) {
            (*out)[k] = slices_of(columns);
            // Twice as many steps: the matrix squared, column by column.
            for (uint64_t& c : columns) c = jump((*out)[k], c);
        }
        return out;
    }();
    return *levels;
}

// Below this many values, stepping beats the tables.
constexpr uint64_t kJumpFrom = 24;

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
    state_ = xorshift(state_);
    ++draws_;
    return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1DULL) >> 33);
}

void RandomStream::discard(uint64_t n) {
    draws_ += n;
    if (n < kJumpFrom) {
        for (; n > 0; --n) state_ = xorshift(state_);
        return;
    }
    const std::array<Slices, 64>& levels = jump_levels();
    for (size_t k = 0; n != 0; ++k, n >>= 1) {
        if (n & 1) state_ = jump(levels[k], state_);
    }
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
