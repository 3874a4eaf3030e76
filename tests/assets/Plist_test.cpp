// The sprite-sheet lists and the skin order list are valid XML property lists, read here with
// pugixml independently of the engine's reader, and their frames fit their textures.
#include <gtest/gtest.h>

#include <cstdio>
#include <pugixml.hpp>
#include <regex>

#include "AssetTestSupport.h"

using namespace assettest;

namespace {

// Loads the sheet lists with pugixml and checks their structure, their metadata against the real
// PNG, and the placing of their frames; then compares the frames found with the manifest, and
// checks the skin order list. valueOf finds an entry by its key, and parseRect and parsePair turn
// its text into numbers. An absent entry comes back as an empty node, whose empty name and text
// fail the assertions that follow.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

bool parseRect(const std::string& s, Rect& r) {
    // Matches text such as "{{2,4},{100,50}}", without spaces. A negative position still parses,
    // so that the bounds check reports it; a negative size does not.
    static const std::regex re(R"(\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\})");
    std::smatch m;
    // The whole string must match; otherwise r keeps its old value.
    if (!std::regex_match(s, m, re)) return false;
    r = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    return true;
}

bool parsePair(const std::string& s, int& a, int& b) {
    static const std::regex re(R"(\{(-?\d+),(-?\d+)\})");
    std::smatch m;
    if (!std::regex_match(s, m, re)) return false;
    a = std::stoi(m[1]);
    b = std::stoi(m[2]);
    return true;
}

// The value element that follows <key>name</key> in a <dict>.
pugi::xml_node valueOf(const pugi::xml_node& dict, const char* key) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        // The next sibling is the value itself because pugixml's default parsing drops comments
        // and the white space between elements.
        if (std::string(k.text().get()) == key) return k.next_sibling();
    }
    return {};
}

// Keys and values of a dict alternate strictly.
bool dictIsWellFormed(const pugi::xml_node& dict) {
    bool wantKey = true;
    for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
        // Only elements count towards the alternation.
        if (n.type() != pugi::node_element) continue;
        if ((std::string(n.name()) == "key") != wantKey) return false;
        wantKey = !wantKey;
    }
    // False when the last key has no value after it; an empty dict passes.
    return wantKey;
}

}  // namespace

TEST(Plist, EverySheetIsAFormatTwoFrameList) {
    const Entries e = readManifest();
    for (const auto& [list, image] : e.sheets) {
        SCOPED_TRACE(list);
        pugi::xml_document doc;
        const pugi::xml_parse_result ok = doc.load_file((kAssets / list).c_str());
        ASSERT_TRUE(ok) << ok.description();
        const pugi::xml_node root = doc.child("plist").child("dict");
        ASSERT_TRUE(root);
        // Checked before the lookups, as valueOf takes whatever follows a key to be its value.
        ASSERT_TRUE(dictIsWellFormed(root));
        const pugi::xml_node meta = valueOf(root, "metadata");
        ASSERT_STREQ(meta.name(), "dict");
        // The element's type is checked apart from its number, since as_int() would also read 2
        // from a string element.
        EXPECT_STREQ(valueOf(meta, "format").name(), "integer");
        EXPECT_EQ(valueOf(meta, "format").text().as_int(), 2);
        EXPECT_EQ(std::string(valueOf(meta, "textureFileName").text().get()), image);
        int tw = 0, th = 0, pw = 0, ph = 0;
        ASSERT_TRUE(parsePair(valueOf(meta, "size").text().get(), tw, th));
        ASSERT_TRUE(pngSize(kAssets / image, pw, ph));
        // Frame rectangles are checked against the size the list states, so that size must be the
        // real one of the image.
        EXPECT_EQ(tw, pw);
        EXPECT_EQ(th, ph);

        const pugi::xml_node frames = valueOf(root, "frames");
        ASSERT_STREQ(frames.name(), "dict");
        ASSERT_TRUE(dictIsWellFormed(frames));
        std::vector<Rect> placed;
        for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
            const std::string name = k.text().get();
            SCOPED_TRACE(name);
            const pugi::xml_node f = k.next_sibling();
            ASSERT_STREQ(f.name(), "dict");
            Rect r, src;
            int ox = 1, oy = 1, sw = 0, sh = 0;
            ASSERT_TRUE(parseRect(valueOf(f, "frame").text().get(), r));
            ASSERT_TRUE(parseRect(valueOf(f, "sourceColorRect").text().get(), src));
            ASSERT_TRUE(parsePair(valueOf(f, "offset").text().get(), ox, oy));
            ASSERT_TRUE(parsePair(valueOf(f, "sourceSize").text().get(), sw, sh));
            // A property list writes a boolean as an empty element, so the answer is the element's
            // name, not its text.
            EXPECT_STREQ(valueOf(f, "rotated").name(), "false");
            // A frame may end exactly at the sheet's edge: x 100 and width 28 fit a sheet 128
            // wide.
            EXPECT_TRUE(r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= tw && r.y + r.h <= th);
            // Frames are stored untrimmed: the source size equals the packed size and the offset
            // is zero.
            EXPECT_EQ(sw, r.w);
            EXPECT_EQ(sh, r.h);
            EXPECT_EQ(ox, 0);
            EXPECT_EQ(oy, 0);
            for (const Rect& o : placed) {
                // Frames that only touch are apart: one at x 0, width 10, and one at x 10 pass.
                // Comparing with the earlier frames alone covers each pair once.
                const bool apart =
                    r.x + r.w <= o.x || o.x + o.w <= r.x || r.y + r.h <= o.y || o.y + o.h <= r.y;
                EXPECT_TRUE(apart) << "overlaps another frame";
            }
            placed.push_back(r);
        }
        // Without this a sheet with no frames would pass, as the loop would check nothing.
        EXPECT_FALSE(placed.empty());
    }
}

TEST(Plist, EveryManifestFrameIsInItsSheetAndNoNameIsInTwo) {
    const Entries e = readManifest();
    std::map<std::string, std::string> seen;  // frame -> sheet that holds it
    for (const auto& [list, image] : e.sheets) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((kAssets / list).c_str())) << list;
        const pugi::xml_node frames = valueOf(doc.child("plist").child("dict"), "frames");
        for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
            // emplace leaves an existing entry alone, so on a duplicate the message names the
            // first sheet and the current one.
            const auto [it, fresh] = seen.emplace(k.text().get(), list);
            EXPECT_TRUE(fresh) << k.text().get() << " is in " << it->second << " and " << list;
        }
    }
    // This runs one way: a frame in a sheet that the manifest does not list is not reported.
    for (const auto& [frame, list] : e.frames) {
        const auto it = seen.find(frame);
        // Must stop the test, because the next line reads through the iterator.
        ASSERT_NE(it, seen.end()) << frame << " is in no sheet";
        EXPECT_EQ(it->second, list) << frame;
    }
}

TEST(Plist, SkinOrderListIsTheIdentityOrder) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kAssets / "skins_index.plist").c_str()));
    const pugi::xml_node array = doc.child("plist").child("array");
    ASSERT_TRUE(array);
    int expect = 1;
    for (pugi::xml_node s = array.first_child(); s; s = s.next_sibling()) {
        ASSERT_STREQ(s.name(), "string");
        EXPECT_EQ(std::string(s.text().get()), std::to_string(expect));
        ++expect;
    }
    // After the last entry expect is one past it, 71 for a full list. This catches a list that
    // ends early, which the loop alone would accept.
    EXPECT_EQ(expect - 1, 70);
}
