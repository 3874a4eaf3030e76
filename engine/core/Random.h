#pragma once
// Seeded random streams: 31-bit values, the same sequence on every platform for a seed.
//
// A match draws from a stream of its own (RandomStream), seeded from the run's seed when the match
// starts, so that nothing else a run does (the record board, names, the first run's name) moves a
// match's draws. Everything else draws from the shared stream behind eng::Random.
#include <cstdint>

namespace eng {

/// One stream of draws: splitmix64 seeding a xorshift64*, identical on every platform.
class RandomStream {
  public:
    /// Largest value next() returns.
    static constexpr uint32_t kMax = 0x7fffffffu;

    RandomStream();
    explicit RandomStream(uint64_t seed) { reseed(seed); }
    /// Restarts the sequence from a seed.
    void reseed(uint64_t seed);
    /// Next value in [0, 2^31).
    uint32_t next();
    /// Next value as u = r x 2^-31 in [0, 1) (single precision).
    float uniform();
    /// Next value as u = r x 2^-31 in [0, 1) (double precision).
    double uniformDouble();
    /// Skips the next n values, as n calls of next() would (in about log n steps for large n).
    void discard(uint64_t n);
    /// Number of values drawn since the last seed (for determinism checks).
    [[nodiscard]] uint64_t drawCount() const { return draws_; }

  private:
    uint64_t state_;
    uint64_t draws_ = 0;
};

/// The run's seed and the shared stream that everything but a match draws from.
class Random {
  public:
    /// Largest value next() returns.
    static constexpr uint32_t kMax = RandomStream::kMax;
    /// Seeds the run: restarts the shared stream from s and the numbering of matches.
    static void seed(uint64_t s);
    /// The seed the run was given (0 until seed() is called).
    [[nodiscard]] static uint64_t runSeed();
    /// The seed of the next match of the run: the run's seed mixed with the number of matches
    /// started since seed(), so every match of a run has its own stream and a replay of the same
    /// run gets the same ones.
    [[nodiscard]] static uint64_t nextMatchSeed();
    /// The shared stream.
    [[nodiscard]] static RandomStream& shared();
    /// Next value of the shared stream in [0, 2^31).
    static uint32_t next() { return shared().next(); }
    /// Next value of the shared stream as u = r x 2^-31 in [0, 1) (single precision).
    static float uniform() { return shared().uniform(); }
    /// Next value of the shared stream as u = r x 2^-31 in [0, 1) (double precision).
    static double uniformDouble() { return shared().uniformDouble(); }
    /// Values drawn from the shared stream since the last seed.
    [[nodiscard]] static uint64_t drawCount() { return shared().drawCount(); }
};

}  // namespace eng
