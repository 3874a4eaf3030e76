#include "engine/core/AudioLimiter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"

namespace eng {

AudioLimiter::AudioLimiter(const Settings& settings) : s_(settings) {
    ENG_ASSERT(s_.channels >= 1 && s_.sampleRateHz > 0, "a limiter needs channels and a sample rate");
    ENG_ASSERT(s_.ceiling > 0.f && s_.ceiling <= 1.f, "the ceiling lies in (0, 1]");
    lookAhead_ = std::max<size_t>(
        1, static_cast<size_t>(std::lround(static_cast<double>(s_.lookAheadSeconds) * s_.sampleRateHz)));
    step_ = 1.f / static_cast<float>(lookAhead_);
    const double releaseFrames = std::max(1.0, static_cast<double>(s_.releaseSeconds) * s_.sampleRateHz);
    releaseCoef_ = static_cast<float>(1.0 - std::exp(-1.0 / releaseFrames));
    const size_t ring = lookAhead_ + 1;
    delayed_.assign(ring * static_cast<size_t>(s_.channels), 0.f);
    need_.assign(ring, 1.f);
}

void AudioLimiter::process(float* samples, size_t frames) {
    const size_t ring = lookAhead_ + 1;
    const auto channels = static_cast<size_t>(s_.channels);
    for (size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * channels;
        // The newest frame takes the free slot, just behind the oldest.
        const size_t slot = (head_ + lookAhead_) % ring;
        float peak = 0.f;
        for (size_t c = 0; c < channels; ++c) {
            delayed_[slot * channels + c] = frame[c];
            peak = std::max(peak, std::fabs(frame[c]));
        }
        if (need_[slot] < 1.f) --loudFrames_;
        need_[slot] = peak > s_.ceiling ? s_.ceiling / peak : 1.f;
        if (need_[slot] < 1.f) ++loudFrames_;
        // The gain the oldest frame may have: low enough that a straight ramp of step_ per frame still
        // reaches what every frame within the look-ahead needs by the time that frame leaves.
        float allowed = 1.f;
        if (loudFrames_ > 0) {
            // Slots head_ .. ring - 1 hold the frames k = 0 .. ring - 1 - head_, then slots 0 .. head_ - 1.
            float ahead = 0.f;
            for (size_t i = head_; i < ring; ++i, ahead += step_)
                allowed = std::min(allowed, need_[i] + ahead);
            for (size_t i = 0; i < head_; ++i, ahead += step_) allowed = std::min(allowed, need_[i] + ahead);
        }
        if (allowed < gain_) {
            gain_ = allowed;
        } else {
            gain_ += (allowed - gain_) * releaseCoef_;
        }
        for (size_t c = 0; c < channels; ++c) frame[c] = delayed_[head_ * channels + c] * gain_;
        head_ = (head_ + 1) % ring;
    }
}

}  // namespace eng
