#include "engine/core/Random.h"

namespace eng {

namespace {
// splitmix64 seeding a xorshift64* generator: small, fast and identical on every platform.
uint64_t g_state = 0x853c49e6748fea9bULL;
uint64_t g_draws = 0;

uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
}  // namespace

void Random::seed(uint64_t s) {
    uint64_t x = s;
    g_state = splitmix(x);
    if (g_state == 0) g_state = 0x853c49e6748fea9bULL;
    g_draws = 0;
}

uint32_t Random::next() {
    g_state ^= g_state >> 12;
    g_state ^= g_state << 25;
    g_state ^= g_state >> 27;
    ++g_draws;
    return static_cast<uint32_t>((g_state * 0x2545F4914F6CDD1DULL) >> 33);
}

float Random::uniform() {
    // Rounding to float can carry values just below 1 up to 1; keep the range half-open.
    float u = static_cast<float>(static_cast<double>(next()) * (1.0 / 2147483648.0));
    return u < 1.0f ? u : 0x1.fffffep-1f;
}

double Random::uniformDouble() {
    return static_cast<double>(next()) * (1.0 / 2147483648.0);
}

uint64_t Random::drawCount() {
    return g_draws;
}

}  // namespace eng
