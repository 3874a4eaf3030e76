#include "arena/MyContactListener.h"

#include <array>

namespace {

struct ScaleStep {
    int below;     ///< the step applies to lengths below this bound
    float factor;  ///< size factor of the step
};

// First row whose bound exceeds the length wins; longer snakes get 2.7.
constexpr std::array<ScaleStep, 17> kScaleSteps{{
    {80, 1.0f},
    {150, 1.1f},
    {300, 1.2f},
    {450, 1.3f},
    {600, 1.4f},
    {1000, 1.5f},
    {1200, 1.6f},
    {1500, 1.7f},
    {1800, 1.8f},
    {2500, 1.9f},
    {4000, 2.0f},
    {6000, 2.1f},
    {9000, 2.2f},
    {12000, 2.3f},
    {22000, 2.4f},
    {50000, 2.5f},
    {112000, 2.6f},
}};

}  // namespace

float MyContactListener::length_to_scale(int length) {
    for (const ScaleStep& s : kScaleSteps) {
        if (length < s.below) return s.factor;
    }
    return 2.7f;
}
