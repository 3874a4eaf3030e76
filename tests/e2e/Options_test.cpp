// The command line's numbers.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();

TEST(Options, WholeNumbersAreDigitsInTheirRangeAndNothingElse) {
    struct Case {
        const char* text;
        uint64_t low, high;
        std::optional<uint64_t> value;
    };
    const Case cases[] = {
        {"1", 1, kMost, 1},
        {"0", 0, kMost, 0},
        {"0", 1, kMost, std::nullopt},
        {"007", 1, 200, 7},
        {"200", 1, 200, 200},
        {"201", 1, 200, std::nullopt},
        {"18446744073709551615", 0, kMost, kMost},
        {"18446744073709551616", 0, kMost, std::nullopt},  // one past the largest
        {"99999999999999999999999", 0, kMost, std::nullopt},
        {"", 0, kMost, std::nullopt},
        {"-1", 0, kMost, std::nullopt},
        {"+1", 0, kMost, std::nullopt},
        {" 1", 0, kMost, std::nullopt},
        {"1 ", 0, kMost, std::nullopt},
        {"1.5", 0, kMost, std::nullopt},
        {"1e3", 0, kMost, std::nullopt},
        {"0x10", 0, kMost, std::nullopt},
        {"ten", 0, kMost, std::nullopt},
        {"\xd9\xa3", 0, kMost, std::nullopt},  // an Arabic-Indic three
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::parseWholeNumber(c.text, c.low, c.high), c.value)
            << '"' << c.text << "\" in " << c.low << ".." << c.high;
    }
}

}  // namespace
