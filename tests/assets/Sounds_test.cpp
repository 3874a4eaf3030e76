// The shipped sounds as the game hears them: each decoded through SDL2_mixer into the desktop
// backend's mix format (44.1 kHz stereo float), MP3s through the same decoder the game uses, so an
// encoder delay that the decoder does not drop shows up as silence at the start. Every sound is heard
// within 5 ms of its first sample, every effect ends at zero, and the music loops without a jump.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "AssetTestSupport.h"

using namespace assettest;

namespace {

constexpr double kRateHz = 44100;
constexpr double kPi = 3.14159265358979323846;
const std::string kMusic = "bg_music.mp3";

// Decoded interleaved stereo frames of one sound.
struct Decoded {
    std::vector<float> samples;
    [[nodiscard]] size_t frames() const { return samples.size() / 2; }
    // Channel c of frame i, the frame index taken round the loop.
    [[nodiscard]] float at(long i, int c) const {
        const long n = static_cast<long>(frames());
        const long f = ((i % n) + n) % n;
        return samples[static_cast<size_t>(2 * f + c)];
    }
    [[nodiscard]] float level(size_t f) const {
        return std::max(std::fabs(samples[2 * f]), std::fabs(samples[2 * f + 1]));
    }
};

class Sounds : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudioDevice(static_cast<int>(kRateHz), AUDIO_F32SYS, 2, 1024, nullptr, 0), 0)
            << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }

    static Decoded decode(const std::string& name) {
        Decoded d;
        Mix_Chunk* chunk = Mix_LoadWAV((kAssets / name).c_str());
        EXPECT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
        if (!chunk) return d;
        const auto* s = reinterpret_cast<const float*>(chunk->abuf);
        d.samples.assign(s, s + chunk->alen / sizeof(float));
        Mix_FreeChunk(chunk);
        return d;
    }

    static std::vector<std::string> soundNames() {
        const Entries e = readManifest();
        return {e.byKind.at("sound").begin(), e.byKind.at("sound").end()};
    }
};

double ms(size_t frames) {
    return static_cast<double>(frames) * 1000.0 / kRateHz;
}

// A high-pass above 19 kHz (windowed sinc, 101 taps). The MP3 encoder keeps nothing up there, so in
// the decoded music it finds only what a click adds: a jump in value or slope spreads over every
// frequency, these included.
class AboveTheBand {
  public:
    AboveTheBand() {
        const double fc = 19000.0 / kRateHz;
        for (int k = 0; k < kTaps; ++k) {
            const int n = k - kTaps / 2;
            const double lowPass = n == 0 ? 2 * fc : std::sin(2 * kPi * fc * n) / (kPi * n);
            const double window =
                0.42 - 0.5 * std::cos(2 * kPi * k / (kTaps - 1)) + 0.08 * std::cos(4 * kPi * k / (kTaps - 1));
            taps_[k] = -lowPass * window;
        }
        taps_[kTaps / 2] += 1.0;
    }
    // RMS of the filtered channel over the 64 frames centred on frame `centre`, round the loop.
    [[nodiscard]] double rms(const Decoded& d, long centre, int c) const {
        double sum = 0;
        for (long i = centre - 32; i < centre + 32; ++i) {
            double y = 0;
            for (int k = 0; k < kTaps; ++k) y += taps_[k] * d.at(i - k + kTaps / 2, c);
            sum += y * y;
        }
        return std::sqrt(sum / 64);
    }

  private:
    static constexpr int kTaps = 101;
    double taps_[kTaps];
};

struct Seam {
    double jump = 0, largestStepNearby = 0;  // |x[0] - x[N-1]| and the largest other step within 2 ms
    double bend = 0, largestBendNearby = 0;  // the same for the change of slope
    double aboveTheBand = 0;                 // RMS above 19 kHz over the seam
    double rmsBefore = 0, rmsAfter = 0;      // level over the 2 ms on each side
};

Seam measureSeam(const Decoded& d, int c) {
    constexpr long kNear = 88;  // 2 ms
    Seam s;
    auto step = [&](long i) { return std::fabs(d.at(i + 1, c) - d.at(i, c)); };
    auto bend = [&](long i) { return std::fabs(d.at(i + 1, c) - 2 * d.at(i, c) + d.at(i - 1, c)); };
    s.jump = step(-1);
    s.bend = std::max(bend(-1), bend(0));
    for (long i = -kNear; i < kNear; ++i) {
        if (i != -1) s.largestStepNearby = std::max(s.largestStepNearby, static_cast<double>(step(i)));
        if (i != -1 && i != 0)
            s.largestBendNearby = std::max(s.largestBendNearby, static_cast<double>(bend(i)));
    }
    const AboveTheBand hp;
    s.aboveTheBand = std::max({hp.rms(d, -32, c), hp.rms(d, 0, c), hp.rms(d, 32, c)});
    for (long i = 0; i < kNear; ++i) {
        s.rmsBefore += d.at(-1 - i, c) * d.at(-1 - i, c);
        s.rmsAfter += d.at(i, c) * d.at(i, c);
    }
    s.rmsBefore = std::sqrt(s.rmsBefore / kNear);
    s.rmsAfter = std::sqrt(s.rmsAfter / kNear);
    return s;
}

// The failures of a seam, one line each; empty when it joins without a jump.
std::string seamFaults(const Decoded& d) {
    std::string faults;
    for (int c = 0; c < 2; ++c) {
        const Seam s = measureSeam(d, c);
        const std::string ch = c == 0 ? "left: " : "right: ";
        if (s.rmsBefore < 0.01 || s.rmsAfter < 0.01)
            faults += ch + "silence at the seam (a gap), level " + std::to_string(s.rmsBefore) +
                      " before and " + std::to_string(s.rmsAfter) + " after\n";
        if (s.jump > s.largestStepNearby)
            faults += ch + "a jump of " + std::to_string(s.jump) + " where the steps nearby reach " +
                      std::to_string(s.largestStepNearby) + "\n";
        // The encoder's noise differs on the two sides, so the slope may bend a little more there.
        if (s.bend > 2 * s.largestBendNearby)
            faults += ch + "the slope bends by " + std::to_string(s.bend) + " where it bends at most " +
                      std::to_string(s.largestBendNearby) + " nearby\n";
        if (s.aboveTheBand > 5e-4)  // -66 dBFS
            faults += ch + "a click: " + std::to_string(s.aboveTheBand) + " RMS above 19 kHz at the seam\n";
    }
    return faults;
}

}  // namespace

TEST_F(Sounds, EffectsDecodeShortAndAudible) {
    int effects = 0;
    for (const auto& name : soundNames()) {
        if (name == kMusic) continue;
        SCOPED_TRACE(name);
        const Decoded d = decode(name);
        EXPECT_GT(ms(d.frames()), 50);
        EXPECT_LT(ms(d.frames()), 3000) << "an effect should be short";
        float peak = 0;
        for (float s : d.samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.09f) << "silent";
        ++effects;
    }
    EXPECT_EQ(effects, 5);
}

TEST_F(Sounds, MusicIsALoopOfExactlySixteenBars) {
    Mix_Music* music = Mix_LoadMUS((kAssets / kMusic).c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
    Mix_FreeMusic(music);
    // 16 bars of 4 beats at 120 bpm, to the frame: the decoder dropped the encoder's delay and padding
    // (and no more), as it does each time the music comes round.
    EXPECT_EQ(decode(kMusic).frames(), 16u * 4u * 22050u);
}

TEST_F(Sounds, EverySoundIsHeardWithinFiveMillisecondsOfItsFirstSample) {
    for (const auto& name : soundNames()) {
        const Decoded d = decode(name);
        size_t first = 0;
        while (first < d.frames() && d.level(first) < 0.01f) ++first;  // -40 dBFS
        EXPECT_LE(ms(first), 5.0) << name << " is silent for its first " << ms(first) << " ms";
    }
}

TEST_F(Sounds, EveryEffectEndsAtZero) {
    for (const auto& name : soundNames()) {
        if (name == kMusic) continue;  // it loops: its end runs on into its start
        const Decoded d = decode(name);
        ASSERT_GT(d.frames(), 100u) << name;
        EXPECT_LE(d.level(d.frames() - 1), 1e-3f) << name << " stops mid-wave";
        float tail = 0;  // the last half millisecond
        for (size_t f = d.frames() - 22; f < d.frames(); ++f) tail = std::max(tail, d.level(f));
        EXPECT_LE(tail, 0.01f) << name << " does not fade out";
    }
}

TEST_F(Sounds, TheMusicLoopsWithoutAJump) {
    const Decoded music = decode(kMusic);
    ASSERT_GT(music.frames(), 44100u);
    // Above 19 kHz the music holds nothing, or the click measure would not see a click.
    const AboveTheBand hp;
    double inside = 0;
    for (long centre = 4410; centre < static_cast<long>(music.frames()) - 4410; centre += 701)
        inside = std::max({inside, hp.rms(music, centre, 0), hp.rms(music, centre, 1)});
    EXPECT_LT(inside, 1e-4);
    EXPECT_EQ(seamFaults(music), "");

    // The same measures catch a loop cut a millisecond short, and one with the encoder's delay left
    // at its start.
    Decoded cut = music;
    cut.samples.resize(cut.samples.size() - 2 * 44);
    EXPECT_NE(seamFaults(cut), "");
    Decoded delayed = music;
    delayed.samples.insert(delayed.samples.begin(), 2 * 1105, 0.f);
    EXPECT_NE(seamFaults(delayed), "");
}
