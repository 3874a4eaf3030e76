/*
 * Checks that random streams replay from their seeds, that building and drawing from streams
 * leaves the shared generator's sequence alone, and that skipping ahead lands where stepping
 * would. `draws` collects successive values so that whole sequences can be compared. The shared
 * generator is static state, so the tests that use it seed it first.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> draws(eng::RandomStream& s, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(s.next());
    return out;
}

TEST(RandomTest, StreamsOfOneSeedAgreeAndKeepApartFromTheSharedOne) {
    eng::Random::seed(99);
    eng::RandomStream a(1234);
    // `a` is built between the seeding and this draw, yet the reseeded draw below must give the
    // same value, so building a stream may not use up a shared draw.
    const uint32_t shared_first = eng::Random::next();
    eng::RandomStream b(1234);
    // Drawing from the shared stream between them changes neither.
    EXPECT_EQ(draws(a, 50), draws(b, 50));
    EXPECT_EQ(a.drawCount(), 50u);

    eng::Random::seed(99);
    EXPECT_EQ(eng::Random::next(), shared_first);
    eng::RandomStream other(1235);
    eng::RandomStream again(1234);
    EXPECT_NE(draws(other, 8), draws(again, 8));
}

TEST(RandomTest, EveryMatchOfARunHasItsOwnSeedAndASeededRunRepeatsThem) {
    eng::Random::seed(7);
    EXPECT_EQ(eng::Random::runSeed(), 7u);
    const uint64_t first = eng::Random::nextMatchSeed();
    const uint64_t second = eng::Random::nextMatchSeed();
    EXPECT_NE(first, second);
    // Shared draws in between do not move the match seeds.
    eng::Random::seed(7);
    for (int i = 0; i < 10; ++i) (void)eng::Random::next();
    EXPECT_EQ(eng::Random::nextMatchSeed(), first);
    EXPECT_EQ(eng::Random::nextMatchSeed(), second);
    eng::Random::seed(8);
    EXPECT_NE(eng::Random::nextMatchSeed(), first);
}

TEST(RandomTest, DiscardSkipsExactlyTheValuesThatNextWouldHaveDrawn) {
    // Short skips step, long ones jump: both sides of the switch and several bit patterns.
    for (const uint64_t n : {0ull, 1ull, 2ull, 23ull, 24ull, 25ull, 63ull, 64ull, 1000ull, 4097ull, 65535ull,
                             (1ull << 20) + 3ull}) {
        // Three draws come first so that the skip starts from a state already in use. For n = 1000
        // both counts must end at 1003.
        eng::RandomStream stepped(42 + n);
        eng::RandomStream skipped(42 + n);
        (void)draws(stepped, 3);
        (void)draws(skipped, 3);
        for (uint64_t i = 0; i < n; ++i) (void)stepped.next();
        skipped.discard(n);
        EXPECT_EQ(skipped.drawCount(), stepped.drawCount()) << n;
        EXPECT_EQ(draws(skipped, 4), draws(stepped, 4)) << n;
    }
}

}  // namespace
