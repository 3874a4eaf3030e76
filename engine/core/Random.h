#pragma once
// The game-wide random source: 31-bit values, the same sequence on every platform for a seed.
#include <cstdint>

namespace eng {

class Random {
  public:
    /// Largest value next() returns.
    static constexpr uint32_t kMax = 0x7fffffffu;
    /// Restarts the sequence from a seed.
    static void seed(uint64_t s);
    /// Next value in [0, 2^31).
    static uint32_t next();
    /// Next value as u = r x 2^-31 in [0, 1) (single precision).
    static float uniform();
    /// Next value as u = r x 2^-31 in [0, 1) (double precision).
    static double uniformDouble();
    /// Number of values drawn since the last seed (for determinism checks).
    static uint64_t drawCount();
};

}  // namespace eng
