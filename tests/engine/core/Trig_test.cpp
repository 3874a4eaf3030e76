/*
 * Compares the engine's float trigonometry in degrees with the standard library's double results,
 * and pins the inputs where the answer must be exact. Dense sweeps keep the worst error found and
 * check it once at the end, while short tables cover quarter turns, whole turns, infinities, NaN
 * and cosines out of range.
 */
#include "engine/core/Trig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace eng;

namespace {

double radians(double degrees) {
    return degrees * 3.14159265358979323846 / 180.0;
}

TEST(SinCosDegrees, StaysWithinAFewFloatStepsOfTheExactValueOverSeveralTurns) {
    double worst = 0.0;
    for (int i = -72000; i <= 72000; ++i) {
        const float deg = static_cast<float>(i) * 0.01f;
        const SinCos t = sinCosDegrees(deg);
        // The reference takes the rounded float angle, widened to double, so rounding in `deg`
        // itself is not charged to the function.
        worst = std::fmax(worst, std::fabs(t.sin - std::sin(radians(deg))));
        worst = std::fmax(worst, std::fabs(t.cos - std::cos(radians(deg))));
    }
    // About four float steps just below 1, where a step is 5.96e-8.
    EXPECT_LT(worst, 2.5e-7);
    // Far out, where a float holds only whole degrees: 1e7 degrees are 27777 turns and 280 degrees.
    const SinCos far = sinCosDegrees(1e7f);
    EXPECT_NEAR(far.sin, std::sin(radians(280.0)), 2.5e-7);
    EXPECT_NEAR(far.cos, std::cos(radians(280.0)), 2.5e-7);
}

TEST(SinCosDegrees, QuarterTurnsAreExact) {
    struct Case {
        float degrees, sin, cos;
    };
    // Going through radians would miss these, since pi is rounded: a double sine of 180 degrees
    // comes out near 1.2e-16, not 0.
    const Case cases[] = {{0.f, 0.f, 1.f},       {90.f, 1.f, 0.f},  {180.f, 0.f, -1.f},  {270.f, -1.f, 0.f},
                          {-90.f, -1.f, 0.f},    {360.f, 0.f, 1.f}, {-450.f, -1.f, 0.f}, {3600.f, 0.f, 1.f},
                          {94371840.f, 0.f, 1.f} /* 2^20 quarter turns */};
    for (const Case& c : cases) {
        const SinCos t = sinCosDegrees(c.degrees);
        EXPECT_EQ(t.sin, c.sin) << c.degrees;  // +0 and -0 compare equal
        EXPECT_EQ(t.cos, c.cos) << c.degrees;
    }
}

TEST(SinCosDegrees, WholeTurnsChangeNoBitAndOddInputsGiveNaN) {
    // Exactly representable angles a whole number of turns apart give the same bits.
    for (float deg : {0.5f, 33.25f, -127.75f, 44.96875f}) {
        const SinCos base = sinCosDegrees(deg);
        for (int turns : {-3, 1, 10, 1000}) {
            const SinCos t = sinCosDegrees(deg + 360.f * static_cast<float>(turns));
            EXPECT_EQ(t.sin, base.sin) << deg << " + " << turns << " turns";
            EXPECT_EQ(t.cos, base.cos) << deg << " + " << turns << " turns";
        }
    }
    for (float odd : {INFINITY, -INFINITY, NAN}) {
        const SinCos t = sinCosDegrees(odd);
        EXPECT_TRUE(std::isnan(t.sin) && std::isnan(t.cos)) << odd;
    }
}

}  // namespace

TEST(TrigTest, ArcCosineInDegreesIsCloseToTheTrueValueAndExactAtTheEnds) {
    EXPECT_EQ(eng::acosDegrees(1.f), 0.f);
    // Floats just below 180 are about 1.5e-5 apart, so this tolerance admits no neighbour from
    // below.
    EXPECT_NEAR(eng::acosDegrees(-1.f), 180.f, 1e-5f);
    EXPECT_NEAR(eng::acosDegrees(0.f), 90.f, 1e-5f);
    // Out of range is clamped, as a cosine rounded past +-1 should be.
    EXPECT_EQ(eng::acosDegrees(1.0000001f), 0.f);
    EXPECT_NEAR(eng::acosDegrees(-1.5f), 180.f, 1e-5f);
    EXPECT_TRUE(std::isnan(eng::acosDegrees(std::nanf(""))));
    double worst = 0.0;
    for (int i = -200000; i <= 200000; ++i) {
        const float c = static_cast<float>(i) / 200000.f;
        const double truth = std::acos(static_cast<double>(c)) * 180.0 / 3.14159265358979323846;
        worst = std::max(worst, std::fabs(static_cast<double>(eng::acosDegrees(c)) - truth));
    }
    // About two float steps at the 180 degree end.
    EXPECT_LT(worst, 3e-5) << "worst error in degrees";
}
