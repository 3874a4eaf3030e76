#pragma once
// Sine and cosine of an angle in degrees, as nodes turn. The angle is brought to within 45 degrees of
// a multiple of 90 exactly (in degrees, before any irrational factor comes in), so quarter turns give
// exact 0 and ±1 and a node turned by 3600.5 degrees looks exactly like one turned by 0.5. The short
// polynomials are our own code, so every platform computes the same bits whatever its maths library.
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/BitCast.h"

namespace eng {

struct SinCos {
    float sin = 0.f;
    float cos = 1.f;
};

[[nodiscard]] inline SinCos sinCosDegrees(float degrees) {
    // Beyond 2^22 degrees a float holds only whole degrees, and the rounding trick below needs room:
    // whole turns are dropped first (exactly, fmod never rounds).
    if (!(std::fabs(degrees) < 4194304.f)) {
        if (!std::isfinite(degrees)) {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            return {nan, nan};
        }
        degrees = std::fmod(degrees, 360.f);
    }
    // Nearest quarter turn: adding 1.5 * 2^23 rounds to a whole number, whose low bits are the quarter.
    constexpr float kRound = 12582912.f;
    const float shifted = degrees * (1.f / 90.f) + kRound;
    const float quarter = shifted - kRound;
    const auto k = eng::bit_cast<uint32_t>(shifted) & 3u;
    const float r = (degrees - quarter * 90.f) * (3.14159265358979323846f / 180.f);  // |r| <= pi/4
    const float z = r * r;
    const float s = r + r * z * ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f);
    const float c = 1.f - 0.5f * z +
                    z * z * ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f);
    // Quarter k: sin = (s, c, -s, -c)[k], cos = (c, -s, -c, s)[k]. Picked with bit operations, not
    // branches or a table: turning sprites come in every quarter, and a mispredicted branch or a
    // store-to-load round trip would cost more than the polynomials.
    const uint32_t sb = eng::bit_cast<uint32_t>(s), cb = eng::bit_cast<uint32_t>(c);
    const uint32_t swap = 0u - (k & 1u);
    const uint32_t sinBits = ((sb & ~swap) | (cb & swap)) ^ ((k & 2u) << 30);
    const uint32_t cosBits = ((cb & ~swap) | (sb & swap)) ^ (((k + 1u) & 2u) << 30);
    return {eng::bit_cast<float>(sinBits), eng::bit_cast<float>(cosBits)};
}

/// Arc cosine in degrees, 0..180, of c clamped to [-1, 1] (rounding can push a cosine a hair past
/// +-1); NaN for NaN. Our own polynomial, built on sqrt (exactly rounded everywhere), so every platform
/// gets the same bits; within 3e-5 degrees (two float steps near 180) of the true value.
[[nodiscard]] inline float acosDegrees(float c) {
    if (c != c) return c;
    c = c < -1.f ? -1.f : (c > 1.f ? 1.f : c);
    constexpr float kDegreesPerRadian = 57.295779513082321f;
    // asin(x) for |x| <= 0.5: x + x z P(z), z = x^2.
    auto asin_small = [](float x) {
        const float z = x * x;
        const float p =
            ((((4.2163199048e-2f * z + 2.4181311049e-2f) * z + 4.5470025998e-2f) * z + 7.4953002686e-2f) * z +
             1.6666752422e-1f) *
            z;
        return x + x * p;
    };
    constexpr float kHalfPi = 1.5707963267948966f;
    constexpr float kPi = 3.1415926535897932f;
    float radians;
    if (c > 0.5f) {
        radians = 2.f * asin_small(std::sqrt((1.f - c) * 0.5f));
    } else if (c < -0.5f) {
        radians = kPi - 2.f * asin_small(std::sqrt((1.f + c) * 0.5f));
    } else {
        radians = kHalfPi - asin_small(c);
    }
    return radians * kDegreesPerRadian;
}

}  // namespace eng
