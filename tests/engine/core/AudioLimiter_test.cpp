#include "engine/core/AudioLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace eng;

namespace {

constexpr double kPi = 3.14159265358979323846;

AudioLimiter::Settings stereo() {
    AudioLimiter::Settings s;
    s.channels = 2;
    s.sampleRateHz = 44100;
    s.ceiling = 0.891f;
    s.lookAheadSeconds = 0.0015f;
    s.releaseSeconds = 0.08f;
    return s;
}

// Interleaved stereo: a sine of the given amplitude on both channels, the right a little out of phase.
std::vector<float> sine(size_t frames, double hz, double amplitude, size_t firstFrame = 0) {
    std::vector<float> v(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i + firstFrame) / 44100.0;
        v[2 * i] = static_cast<float>(amplitude * std::sin(2 * kPi * hz * t));
        v[2 * i + 1] = static_cast<float>(amplitude * std::sin(2 * kPi * hz * t + 0.3));
    }
    return v;
}

// Runs the whole signal through in blocks of `block` frames, as an audio callback would.
std::vector<float> limited(AudioLimiter& lim, std::vector<float> v, size_t block) {
    const size_t frames = v.size() / 2;
    for (size_t f = 0; f < frames; f += block) lim.process(v.data() + 2 * f, std::min(block, frames - f));
    return v;
}

float peakOf(const std::vector<float>& v) {
    float p = 0;
    for (float s : v) p = std::max(p, std::fabs(s));
    return p;
}

}  // namespace

TEST(AudioLimiter, AMixUnderTheCeilingOnlyComesOutLater) {
    AudioLimiter lim(stereo());
    const size_t d = lim.delayFrames();
    EXPECT_EQ(d, 66u);  // 1.5 ms at 44.1 kHz
    const std::vector<float> in = sine(5000, 440, 0.85);
    const std::vector<float> out = limited(lim, in, 512);
    for (size_t i = 0; i < 2 * d; ++i) EXPECT_EQ(out[i], 0.f) << i;
    for (size_t i = 2 * d; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - 2 * d]) << i;
    EXPECT_EQ(lim.gain(), 1.f);
}

TEST(AudioLimiter, NothingLeavesAboveTheCeilingWhateverComesIn) {
    // Loud sines, a lone spike, a square wave jumping between the rails and a burst far over full
    // scale, each in blocks of several sizes (1 frame, a callback's worth, an odd count).
    struct Case {
        const char* what;
        std::vector<float> in;
    };
    std::vector<Case> cases;
    cases.push_back({"sine at 1.6 x full scale", sine(20000, 220, 1.6)});
    cases.push_back({"sine just over the ceiling", sine(20000, 3000, 0.9)});
    std::vector<float> spike(20000 * 2, 0.1f);
    spike[2 * 7001] = 4.f;
    cases.push_back({"one spike", spike});
    std::vector<float> square(20000 * 2);
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 2 / 50) % 2 ? 1.3f : -1.3f;
    cases.push_back({"square wave", square});
    std::vector<float> burst = sine(20000, 440, 0.5);
    for (size_t i = 2 * 9000; i < 2 * 9100; ++i) burst[i] *= 40.f;
    cases.push_back({"a burst 20 x full scale", burst});
    for (const Case& c : cases) {
        for (size_t block : {size_t{1}, size_t{1024}, size_t{333}}) {
            SCOPED_TRACE(std::string(c.what) + ", blocks of " + std::to_string(block));
            AudioLimiter lim(stereo());
            const std::vector<float> out = limited(lim, c.in, block);
            EXPECT_LE(peakOf(out), 0.891f * (1 + 1e-6f));
            EXPECT_GT(peakOf(out), 0.85f) << "limited, not silenced";
        }
    }
}

TEST(AudioLimiter, TheGainRampsInsteadOfJumping) {
    // Quiet music, then an effect 3 x over the ceiling starts abruptly: the gain may not fall by more
    // than one ramp step per frame (no click), and it comes back to 1 after the effect.
    AudioLimiter lim(stereo());
    const float step = 1.f / static_cast<float>(lim.delayFrames());
    std::vector<float> in = sine(30000, 330, 0.3);
    const std::vector<float> loud = sine(2000, 880, 2.7);
    for (size_t i = 0; i < loud.size(); ++i) in[2 * 10000 + i] += loud[i];
    float previous = 1.f, lowest = 1.f;
    std::vector<float> frame(2);
    for (size_t f = 0; f < in.size() / 2; ++f) {
        frame = {in[2 * f], in[2 * f + 1]};
        lim.process(frame.data(), 1);
        ASSERT_GE(lim.gain(), previous - step * 1.0001f) << "frame " << f;
        previous = lim.gain();
        lowest = std::min(lowest, previous);
    }
    EXPECT_LT(lowest, 0.35f) << "the loud part was turned down";
    EXPECT_GT(lim.gain(), 0.99f) << "and the gain recovered in the quiet part after it";
}

TEST(AudioLimiter, MonoAndOtherRatesTooGetTheirOwnDelay) {
    AudioLimiter::Settings s = stereo();
    s.channels = 1;
    s.sampleRateHz = 48000;
    AudioLimiter lim(s);
    EXPECT_EQ(lim.delayFrames(), 72u);
    std::vector<float> v(4000);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(2.0 * std::sin(static_cast<double>(i) * 0.05));
    lim.process(v.data(), v.size());
    EXPECT_LE(peakOf(v), 0.891f * (1 + 1e-6f));
    EXPECT_GT(peakOf(v), 0.85f);
}
