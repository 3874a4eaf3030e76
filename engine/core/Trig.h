#pragma once
// Sine and cosine of an angle in degrees, as nodes turn. The angle is brought to within 45 degrees of
// a multiple of 90 exactly (in degrees, before any irrational factor comes in), so quarter turns give
// exact 0 and ±1 and a node turned by 3600.5 degrees looks exactly like one turned by 0.5. The short
// polynomials are our own code, so every platform computes the same bits whatever its maths library.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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
    const auto k = std::bit_cast<uint32_t>(shifted) & 3u;
    const float r = (degrees - quarter * 90.f) * (3.14159265358979323846f / 180.f);  // |r| <= pi/4
    const float z = r * r;
    const float s = r + r * z * ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f);
    const float c = 1.f - 0.5f * z +
                    z * z * ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f);
    // Quarter k: sin = (s, c, -s, -c)[k], cos = (c, -s, -c, s)[k]. Picked with bit operations, not
    // branches or a table: turning sprites come in every quarter, and a mispredicted branch or a
    // store-to-load round trip would cost more than the polynomials.
    const uint32_t sb = std::bit_cast<uint32_t>(s), cb = std::bit_cast<uint32_t>(c);
    const uint32_t swap = 0u - (k & 1u);
    const uint32_t sinBits = ((sb & ~swap) | (cb & swap)) ^ ((k & 2u) << 30);
    const uint32_t cosBits = ((cb & ~swap) | (sb & swap)) ^ (((k + 1u) & 2u) << 30);
    return {std::bit_cast<float>(sinBits), std::bit_cast<float>(cosBits)};
}

}  // namespace eng
