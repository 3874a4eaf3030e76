/*
 * Feeds property lists, written inline or read from files, to Plist and loadStringArray, then
 * checks the values that come back. Results are optionals, so a test asserts that one is set
 * before reading through it. The failure tests share one contract: the call returns nothing and
 * logs exactly one line that names the source. Where a loop runs such cases, each pass makes its
 * own LogCapture before the call, so the counted lines belong to that case alone.
 */
#include "engine/render/Plist.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"

using namespace eng;

namespace {

// Wraps a body in the XML declaration, doctype and plist element, so cases differ only in the
// body. An empty body still gives a well-formed document, but one without a root value.
std::string doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">" +
           body + "</plist>";
}

// Needs a suite name other than Plist, because GoogleTest does not let TEST and TEST_F share one
// suite.
class PlistFileTest : public render_test::RenderTest {};

}  // namespace

TEST(Plist, ReadsEveryValueKindAndKeepsDictOrder) {
    std::optional<PlistValue> v = Plist::parseString(doc(R"(
      <dict>
        <key>name</key><string>snake &amp; co</string>
        <key>blank</key><string> </string>
        <key>count</key><integer>-42</integer>
        <key>ratio</key><real>0.25</real>
        <key>on</key><true/>
        <key>off</key><false/>
        <key>when</key><date>2020-01-02T03:04:05Z</date>
        <key>blob</key><data>AAEC</data>
        <key>list</key><array><integer>1</integer><array/><dict/></array>
        <key>empty</key><string/>
      </dict>)"),
                                                     "inline");
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->isDict());
    const char* order[] = {"name", "blank", "count", "ratio", "on", "off", "when", "blob", "list", "empty"};
    // Must stop the test on a mismatch: the loop below runs to v->size() and would index past the
    // end of order if there were extra keys.
    ASSERT_EQ(v->size(), std::size(order));
    for (size_t i = 0; i < v->size(); ++i) EXPECT_EQ(v->keyAt(i), order[i]);

    EXPECT_EQ(v->find("name")->asString(), "snake & co");
    // A string of blanks keeps its content, while the whitespace between elements adds no values.
    EXPECT_EQ(v->find("blank")->asString(), " ");
    EXPECT_EQ(v->find("count")->toInteger(), -42);
    EXPECT_EQ(v->find("ratio")->toReal(), 0.25);
    EXPECT_EQ(v->find("on")->toBool(), true);
    EXPECT_EQ(v->find("off")->toBool(), false);
    // Dates and data keep their own type, but their content stays the text of the element; the
    // base64 is not decoded.
    EXPECT_EQ(v->find("when")->type(), PlistValue::Type::Date);
    EXPECT_EQ(v->find("when")->asString(), "2020-01-02T03:04:05Z");
    EXPECT_EQ(v->find("blob")->type(), PlistValue::Type::Data);
    EXPECT_EQ(v->find("blob")->asString(), "AAEC");
    const PlistValue* list = v->find("list");
    ASSERT_TRUE(list && list->isArray());
    ASSERT_EQ(list->size(), 3u);
    EXPECT_TRUE(list->at(1).isArray());
    EXPECT_TRUE(list->at(2).isDict());
    EXPECT_EQ(v->find("empty")->asString(), "");
    // A null pointer is the answer both for an absent key and for a value that is not a dict.
    EXPECT_EQ(v->find("missing"), nullptr);
    EXPECT_EQ(list->find("name"), nullptr);  // find on a non-dict
}

TEST(Plist, RepeatedKeyKeepsFirstPlaceAndLastValue) {
    std::optional<PlistValue> v =
        Plist::parseString(doc("<dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer>"
                               "<key>a</key><integer>3</integer></dict>"),
                           "inline");
    ASSERT_TRUE(v);
    // The pairs a=1, b=2, a=3 leave two entries: a stays at index 0 and now holds 3.
    ASSERT_EQ(v->size(), 2u);
    EXPECT_EQ(v->keyAt(0), "a");
    EXPECT_EQ(v->find("a")->toInteger(), 3);
}

TEST(Plist, BareRootValueWithoutPlistElementIsAccepted) {
    std::optional<PlistValue> v = Plist::parseString("<array><string>x</string></array>", "inline");
    ASSERT_TRUE(v);
    ASSERT_EQ(v->size(), 1u);
    EXPECT_EQ(v->at(0).asString(), "x");
}

TEST(Plist, ConversionsBetweenKinds) {
    struct Case {
        PlistValue value;
        // An empty optional here means the conversion must be refused, not give zero or false.
        std::optional<int64_t> integer;
        std::optional<double> real;
        std::optional<bool> flag;
        std::string text;
    };
    // Numbers in strings may have blanks around them but nothing else, so " 17 " gives 17 and
    // "12abc" gives nothing. Reals are cut toward zero, -3.9 to -3, and 1e300 has no integer
    // because it exceeds int64_t. Numeric kinds convert to bool by being non-zero, yet the strings
    // " 17 " and "2.75" do not.
    const Case cases[] = {
        {PlistValue::makeString(" 17 "), 17, 17.0, std::nullopt, " 17 "},
        {PlistValue::makeString("2.75"), 2, 2.75, std::nullopt, "2.75"},
        {PlistValue::makeString("true"), std::nullopt, std::nullopt, true, "true"},
        {PlistValue::makeString("12abc"), std::nullopt, std::nullopt, std::nullopt, "12abc"},
        {PlistValue::makeString(""), std::nullopt, std::nullopt, std::nullopt, ""},
        {PlistValue::makeReal(-3.9), -3, -3.9, true, "-3.9"},
        {PlistValue::makeReal(1e300), std::nullopt, 1e300, true, "1e+300"},
        {PlistValue::makeInteger(0), 0, 0.0, false, "0"},
        {PlistValue::makeBoolean(true), 1, 1.0, true, "true"},
        {PlistValue::makeArray(), std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.toInteger(), c.integer);
        EXPECT_EQ(c.value.toReal(), c.real);
        EXPECT_EQ(c.value.toBool(), c.flag);
        EXPECT_EQ(c.value.asString(), c.text);
    }
}

TEST(Plist, MalformedDocumentsGiveNullAndOneLineNamingTheSource) {
    std::string deep;
    // Opening and closing tags balance, so depth is the only thing wrong with this case.
    for (int i = 0; i < Plist::kMaxDepth + 5; ++i) deep += "<array>";
    for (int i = 0; i < Plist::kMaxDepth + 5; ++i) deep += "</array>";
    // The cases cover broken XML, a root with no value or two, an unknown element, bad numbers,
    // dicts whose keys and values do not pair up, and stray content. The long integer is all
    // digits but exceeds the int64_t maximum of about 9.2e18.
    const std::string cases[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key><string>unclosed</dict></plist>",
        doc(""),
        doc("<string>a</string><string>b</string>"),
        doc("<banana/>"),
        doc("<integer>12x</integer>"),
        doc("<integer>99999999999999999999</integer>"),
        doc("<real>fast</real>"),
        doc("<dict><key>a</key></dict>"),
        doc("<dict><string>no key</string></dict>"),
        doc("<dict>stray<key>a</key><true/></dict>"),
        doc("<true>yes</true>"),
        doc("<string>a<b/>c</string>"),
        doc(deep),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 120));
        LogCapture logs;
        EXPECT_FALSE(Plist::parseString(text, "broken-list.plist"));
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count("broken-list.plist"), 1);
    }
}

TEST(Plist, NestingJustInsideTheLimitParses) {
    std::string nested;
    // Exactly kMaxDepth arrays must still parse, so the limit itself is an allowed depth.
    for (int i = 0; i < Plist::kMaxDepth; ++i) nested += "<array>";
    for (int i = 0; i < Plist::kMaxDepth; ++i) nested += "</array>";
    EXPECT_TRUE(Plist::parseString(nested, "inline"));
}

TEST_F(PlistFileTest, ParseFileAndMissingFile) {
    std::optional<PlistValue> v = Plist::parseFile("order.plist");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isArray());

    // Created after the successful parse, so only the missing file's message is counted.
    LogCapture logs;
    EXPECT_FALSE(Plist::parseFile("absent.plist"));
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("absent.plist"), 1);
}

TEST_F(PlistFileTest, LoadsAnArrayFileOfStrings) {
    std::optional<std::vector<std::string>> order = loadStringArray("order.plist");
    ASSERT_TRUE(order);
    // File order is kept, not sorted, and the items stay strings.
    EXPECT_EQ(*order, (std::vector<std::string>{"3", "1", "2", "10"}));
}

TEST_F(PlistFileTest, ArrayFileThatIsNotAnArrayOfStrings) {
    std::string dir = render_test::scratchDir("array-files");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before it is loaded.
    auto write = [&](const std::string& name, const std::string& body) {
        std::ofstream(dir + "/" + name) << doc(body);
    };
    write("dict-root.plist", "<dict><key>a</key><string>1</string></dict>");
    write("nested.plist", "<array><string>1</string><array/></array>");
    // The array is never closed, so the closing plist tag that doc() adds does not match and
    // parsing fails.
    write("broken.plist", "<array><string>1</string>");
    eng::FileUtils::setSearchPaths({dir});
    // These fail at different stages: wrong root kind, wrong item kind, bad XML, no file. One line
    // each means loadStringArray must not add its own message when parsing has already logged one.
    for (const char* name : {"dict-root.plist", "nested.plist", "broken.plist", "missing.plist"}) {
        SCOPED_TRACE(name);
        LogCapture logs;
        EXPECT_FALSE(loadStringArray(name));
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count(name), 1);
    }
}
