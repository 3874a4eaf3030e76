// Numbers to and from text with from_chars / to_chars's rules. On the desktop these are the
// standard library's own calls; in the browser build they are our own code (libc++ 13 has them for
// integers only), and the same table must hold for both.
#include "engine/core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace {

struct Parse {
    const char* text;
    std::errc error;
    size_t read;  ///< characters taken as the number
    double value;
};

// What is a number, and how much of the text is: strict, as the store and the property lists need.
const Parse kParses[] = {
    {"0", std::errc(), 1, 0.0},
    {"-0", std::errc(), 2, -0.0},
    {"42", std::errc(), 2, 42.0},
    {"3.5", std::errc(), 3, 3.5},
    {".5", std::errc(), 2, 0.5},
    {"5.", std::errc(), 2, 5.0},
    {"-1e3", std::errc(), 4, -1000.0},
    {"1E-2", std::errc(), 4, 0.01},
    {"2.5e+1", std::errc(), 6, 25.0},
    {"1e", std::errc(), 1, 1.0},  // an exponent without digits is not the number's
    {"1e+", std::errc(), 1, 1.0},
    {"7x", std::errc(), 1, 7.0},  // the rest is the caller's to refuse
    {"1.5.5", std::errc(), 3, 1.5},
    {"0x10", std::errc(), 1, 0.0},  // no hexadecimal in the general format
    {"inf", std::errc(), 3, std::numeric_limits<double>::infinity()},
    {"-Infinity", std::errc(), 9, -std::numeric_limits<double>::infinity()},
    {"infinit", std::errc(), 3, std::numeric_limits<double>::infinity()},
    {"1e400", std::errc::result_out_of_range, 5, 0.0},
    {"-1e400", std::errc::result_out_of_range, 6, 0.0},
    {"+1", std::errc::invalid_argument, 0, 0.0},  // no plus sign
    {" 1", std::errc::invalid_argument, 0, 0.0},  // no leading space
    {"", std::errc::invalid_argument, 0, 0.0},
    {"-", std::errc::invalid_argument, 0, 0.0},
    {".", std::errc::invalid_argument, 0, 0.0},
    {"e5", std::errc::invalid_argument, 0, 0.0},
    {"abc", std::errc::invalid_argument, 0, 0.0},
};

TEST(NumberText, ParsesExactlyWhatFromCharsParses) {
    for (const Parse& p : kParses) {
        SCOPED_TRACE(std::string("text \"") + p.text + "\"");
        const char* end = p.text + std::strlen(p.text);
        double v = 123.0;  // an error leaves it as it was
        const auto [ptr, ec] = eng::doubleFromChars(p.text, end, v);
        EXPECT_EQ(ec, p.error);
        if (p.error == std::errc::invalid_argument) {
            EXPECT_EQ(ptr, p.text);
            EXPECT_EQ(v, 123.0);
            continue;
        }
        EXPECT_EQ(static_cast<size_t>(ptr - p.text), p.read);
        if (p.error == std::errc()) {
            EXPECT_EQ(v, p.value);
            EXPECT_EQ(std::signbit(v), std::signbit(p.value));
        } else {
            EXPECT_EQ(v, 123.0);
        }
    }
}

TEST(NumberText, NotANumberParsesWithItsParenthesesOrWithout) {
    for (const char* text : {"nan", "NaN", "-nan", "nan(123)"}) {
        SCOPED_TRACE(text);
        double v = 0;
        const auto [ptr, ec] = eng::doubleFromChars(text, text + std::strlen(text), v);
        EXPECT_EQ(ec, std::errc());
        EXPECT_EQ(ptr, text + std::strlen(text));
        EXPECT_TRUE(std::isnan(v));
    }
    const char* unclosed = "nan(12";
    double v = 0;
    EXPECT_EQ(eng::doubleFromChars(unclosed, unclosed + 6, v).ptr, unclosed + 3)
        << "an unclosed ( is not read";
}

TEST(NumberText, FloatsParseToTheNearestFloatAndOverflowIsRefused) {
    float f = 0;
    const char* third = "0.1";
    EXPECT_EQ(eng::floatFromChars(third, third + 3, f).ec, std::errc());
    EXPECT_EQ(f, 0.1f);
    const char* huge = "1e39";  // a double, but past the largest float
    f = 2.f;
    EXPECT_EQ(eng::floatFromChars(huge, huge + 4, f).ec, std::errc::result_out_of_range);
    EXPECT_EQ(f, 2.f);
}

struct Format {
    double value;
    const char* text;
};

// The shortest text that reads back, fixed or scientific, whichever is shorter (fixed on a tie).
const Format kFormats[] = {
    {0.0, "0"},
    {-0.0, "-0"},
    {1.0, "1"},
    {0.5, "0.5"},
    {-2.25, "-2.25"},
    {0.1, "0.1"},
    {1.0 / 3.0, "0.3333333333333333"},
    {100.0, "100"},
    {123456.0, "123456"},
    {1e6, "1e+06"},
    {1234567.0, "1234567"},
    {1e21, "1e+21"},
    {0.001, "0.001"},
    {0.0001, "1e-04"},
    {1.5e-10, "1.5e-10"},
    {5e-324, "5e-324"},
    {1.7976931348623157e308, "1.7976931348623157e+308"},
    {std::numeric_limits<double>::infinity(), "inf"},
    {-std::numeric_limits<double>::infinity(), "-inf"},
};

TEST(NumberText, FormatsTheShortestTextThatReadsBack) {
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.text);
        char buf[64];
        const auto [end, ec] = eng::doubleToChars(buf, buf + sizeof buf, f.value);
        ASSERT_EQ(ec, std::errc());
        EXPECT_EQ(std::string(buf, end), f.text);
        double back = 0;
        EXPECT_EQ(eng::doubleFromChars(buf, end, back).ec, std::errc());
        EXPECT_EQ(back, f.value);
    }
    char small[3];
    EXPECT_EQ(eng::doubleToChars(small, small + sizeof small, 0.125).ec, std::errc::value_too_large);
}

}  // namespace
