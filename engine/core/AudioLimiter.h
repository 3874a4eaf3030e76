#pragma once
// A look-ahead peak limiter for the final mix: every sample that leaves it lies within the ceiling.
// The signal is delayed by the look-ahead; the gain eases down along a straight ramp over at most that
// many frames so that it reaches what a peak needs exactly at the peak, and eases back up afterwards
// with the release time. A mix that stays under the ceiling passes through unchanged, only delayed.
#include <cstddef>
#include <vector>

namespace eng {

class AudioLimiter {
  public:
    struct Settings {
        int channels = 2;                  ///< interleaved channels, 1 or more
        int sampleRateHz = 44100;          ///< frames per second
        float ceiling = 0.891f;            ///< largest magnitude let out, 0 < ceiling <= 1 (0.891 is -1 dBFS)
        float lookAheadSeconds = 0.0015f;  ///< the delay, and the shortest ramp down to a peak
        float releaseSeconds = 0.08f;      ///< time constant of the gain's return to 1 after a peak
    };

    explicit AudioLimiter(const Settings& settings);

    /// Limits `frames` interleaved frames in place; their sound comes out `delayFrames()` later.
    void process(float* samples, size_t frames);
    /// The look-ahead in frames (at least 1).
    [[nodiscard]] size_t delayFrames() const { return lookAhead_; }
    /// The gain applied to the frame that left last, 0 < gain <= 1.
    [[nodiscard]] float gain() const { return gain_; }

  private:
    Settings s_;
    size_t lookAhead_;
    float step_;         // the ramp's gain change per frame
    float releaseCoef_;  // share of the distance to the target gain made up per frame on release
    // The last lookAhead_ + 1 frames that came in, and what gain each of them needs, as rings.
    std::vector<float> delayed_;
    std::vector<float> need_;
    size_t head_ = 0;        // the ring slot of the oldest frame, the next one to leave
    size_t loudFrames_ = 0;  // frames in the ring that need a gain under 1
    float gain_ = 1.f;
};

}  // namespace eng
