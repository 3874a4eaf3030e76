// UTF-8 <-> UTF-16 for the strings that cross into and out of Java.
#include "Utf16.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One conversion and its expected result. `bad` counts the bytes that could not be decoded, and
// each of them becomes one U+FFFD: a three-byte character cut after two bytes gives two.
struct Utf8Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
    size_t bad;
};

// Tests are named by index; failures print the case's description.
void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.what;
}

class Utf8ToUtf16 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16, ConvertsAndReplacesOnlyTheBrokenBytes) {
    const Utf8Case& c = GetParam();
    // Starts at a value no row expects, so a converter that forgets to write the count fails even
    // where 0 is right.
    size_t bad = 99;
    EXPECT_EQ(qjni::utf8ToUtf16(c.utf8, &bad), c.utf16) << c.what;
    EXPECT_EQ(bad, c.bad) << c.what;
}

// E8 9B 87 carries the bits 8, 1B and 07, which join to U+86C7. U+1F40D is past 16 bits: less
// 0x10000 it is 0xF40D, whose upper ten bits give D83D and lower ten DC0D. The literal "a\x80" is
// split before "b" because b is a hex digit and would join the escape. Test names are built from
// the index, since GoogleTest does not accept spaces or punctuation in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16,
    ::testing::Values(
        Utf8Case{"empty", "", u"", 0},
        Utf8Case{"ascii with quotes", "{page:\"mainmenu\", btn:\"time_mode\"}",
                 u"{page:\"mainmenu\", btn:\"time_mode\"}", 0},
        Utf8Case{"embedded NUL is a character", std::string("a\0b", 3), std::u16string(u"a\0b", 3), 0},
        Utf8Case{"two-byte", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9", 0},
        Utf8Case{"three-byte CJK", "\xE8\x9B\x87\xE7\x8E\x8B", u"\u86C7\u738B", 0},
        Utf8Case{"four-byte becomes a surrogate pair", "x\xF0\x9F\x90\x8D", u"x\xD83D\xDC0D", 0},
        Utf8Case{"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF", 0},
        Utf8Case{"stray continuation byte",
                 "a\x80"
                 "b",
                 u"a\uFFFDb", 1},
        Utf8Case{"truncated at the end", "ok\xE8\x9B", u"ok\uFFFD\uFFFD", 2},
        Utf8Case{"truncated before ascii", "\xF0\x9F\x90!", u"\uFFFD\uFFFD\uFFFD!", 3},
        Utf8Case{"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD", 2},
        Utf8Case{"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", 3},
        Utf8Case{"encoded surrogate (modified UTF-8)", "\xED\xA0\xBD\xED\xB0\x8D",
                 u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 6},
        Utf8Case{"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", 4},
        Utf8Case{"F5 and FF never start a sequence", "\xF5\xFF", u"\uFFFD\uFFFD", 2},
        Utf8Case{"good text after a bad byte survives", "\xFF\xE8\x9B\x87", u"\uFFFD\u86C7", 1}),
    [](const ::testing::TestParamInfo<Utf8Case>& param) { return "case" + std::to_string(param.index); });

// The text holds characters of one, two, three and four bytes, up to U+10FFFF, so each encoded
// length is written back once.
TEST(Utf16ToUtf8, RoundTripsEveryPlane) {
    const std::string text = "A\xC3\xA9\xE8\x9B\x87\xF0\x9F\x90\x8D\xF4\x8F\xBF\xBF";
    size_t bad = 99;
    EXPECT_EQ(qjni::utf16ToUtf8(qjni::utf8ToUtf16(text), &bad), text);
    EXPECT_EQ(bad, 0u);
}

TEST(Utf16ToUtf8, UnpairedSurrogatesBecomeReplacementCharacters) {
    struct Case {
        std::u16string in;
        std::string out;
        size_t bad;
    };
    // Each lone surrogate becomes the three bytes EF BF BD. In the last row the first high one is
    // replaced by itself, and decoding goes on at the second, which still finds its partner.
    const Case cases[] = {
        {u"a\xD83D", "a\xEF\xBF\xBD", 1},                            // high at the end
        {u"\xDC0Dz", "\xEF\xBF\xBDz", 1},                            // low alone
        {u"\xD83D\xD83D\xDC0D", "\xEF\xBF\xBD\xF0\x9F\x90\x8D", 1},  // high, then a good pair
    };
    for (const Case& c : cases) {
        size_t bad = 99;
        EXPECT_EQ(qjni::utf16ToUtf8(c.in, &bad), c.out);
        EXPECT_EQ(bad, c.bad);
    }
}

}  // namespace
