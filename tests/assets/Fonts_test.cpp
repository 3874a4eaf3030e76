// Bitmap fonts hold every glyph of every text the game draws with them, in both languages, and the
// TrueType files open in FreeType under their own names.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <map>
#include <regex>

#include "AssetTestSupport.h"

using namespace assettest;

namespace {

// The parts of a text-format .fnt file that the tests check. A line absent from the file leaves
// its defaults, which the assertions on line height and glyph count then reject.
struct Fnt {
    int lineHeight = 0, base = 0, scaleW = 0, scaleH = 0;
    std::string page;
    struct Ch {
        int x, y, w, h;
    };
    std::map<char32_t, Ch> chars;
    int declaredCount = -1;
};

// Reads the integer after "key=", or gives -1 when the key is absent. The word boundary stops a
// key from matching the tail of a longer word, and the "=" stops "x" from matching "xoffset=".
int field(const std::string& line, const std::string& key) {
    const std::regex re("\\b" + key + "=(-?\\d+)");
    std::smatch m;
    return std::regex_search(line, m, re) ? std::stoi(m[1]) : -1;
}

Fnt readFnt(const std::string& name) {
    Fnt f;
    std::istringstream in(readFile(kAssets / name));
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 tests the start of the line only. The trailing space in each tag
        // matters: it keeps "char " from matching the "chars " line.
        if (line.rfind("common ", 0) == 0) {
            f.lineHeight = field(line, "lineHeight");
            f.base = field(line, "base");
            f.scaleW = field(line, "scaleW");
            f.scaleH = field(line, "scaleH");
        } else if (line.rfind("page ", 0) == 0) {
            std::smatch m;
            if (std::regex_search(line, m, std::regex("file=\"([^\"]+)\""))) f.page = m[1];
        } else if (line.rfind("chars ", 0) == 0) {
            f.declaredCount = field(line, "count");
        } else if (line.rfind("char ", 0) == 0) {
            // A repeated id overwrites the earlier glyph, so the map ends up smaller than the
            // declared count and the test notices. A missing x or y becomes -1 and fails the
            // bounds check.
            f.chars[static_cast<char32_t>(field(line, "id"))] = {field(line, "x"), field(line, "y"),
                                                                 field(line, "width"), field(line, "height")};
        }
    }
    return f;
}

// Decodes UTF-8 without validating it, so it must be given well-formed text, such as the literals
// in these tests.
std::u32string utf32(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        // The mask drops the length bits of the lead byte. For 长 (E9 95 BF) n is 3 and the mask
        // 0x0F, leaving 9; the two following bytes make it 0x255 and then 0x957F.
        char32_t cp = n == 1 ? c : (c & (0x7f >> n));
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// The texts each font draws, Chinese and English (line breaks are not glyphs).
const std::map<std::string, std::vector<std::string>>& textsByFont() {
    // Keyed by font file name. A font added to the manifest needs an entry here too, because the
    // test compares the two sizes and looks up every name.
    static const std::map<std::string, std::vector<std::string>> t = {
        {"fzcy_length.fnt", {"0123456789", "5:00", "0/12", "12/30"}},
        {"fzcy_god_word.fnt",
         {"你的长度:", "击杀数:", "最大长度:", "最多击杀:", "打败了            的玩家",
          "YOUR LENGTH:", "YOUR KILLS:", "BEST LENGTH:", "BEST KILLS:", "Defeated           ", " players"}},
        {"fzcy_god_num_blue.fnt", {" 0123456789"}},
        {"fzcy_god_num_red.fnt", {" 0123456789"}},
        {"fzcy_god_num_yellow.fnt", {"0123456789.%"}},
        {"fzcy_stage.fnt", {"0123456789", "新关卡", "new"}},
        {"fzcuyuan.fnt", {"操作习惯", "左", "右", "OPERATION HABIT", "LEFT", "RIGHT"}},
        {"fzdh_revive02.fnt", {"你获得1次复活机会", "You get a chance to", "continue the game."}},
        {"fzdh_revive03.fnt", {"0123456789"}},
        {"fzdh_chal_revive.fnt", {"立即复活?", "CONTINUE BY", "WATCHING A VIDEO ?"}},
    };
    return t;
}

}  // namespace

TEST(Fonts, EveryBitmapFontHoldsTheGlyphsOfItsTexts) {
    const Entries e = readManifest();
    ASSERT_EQ(e.byKind.at("font").size(), textsByFont().size());
    for (const auto& name : e.byKind.at("font")) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(textsByFont().count(name)) << "no texts known for this font";
        const Fnt f = readFnt(name);
        // Stops here when the file is missing or has no usable "common" line, since the checks
        // below would then only repeat that failure.
        ASSERT_GT(f.lineHeight, 0);
        EXPECT_TRUE(f.base > 0 && f.base <= f.lineHeight);
        // A missing count stays -1, which the cast turns into a huge number that no map size
        // equals.
        EXPECT_EQ(static_cast<size_t>(f.declaredCount), f.chars.size());
        int pw = 0, ph = 0;
        ASSERT_TRUE(pngSize(kAssets / f.page, pw, ph)) << f.page;
        EXPECT_EQ(pw, f.scaleW);
        EXPECT_EQ(ph, f.scaleH);
        for (const auto& [cp, c] : f.chars) {
            // A glyph may touch the right or bottom edge of the page, hence <= there.
            EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.w <= pw && c.y + c.h <= ph)
                << "glyph " << uint32_t(cp);
        }
        for (const auto& text : textsByFont().at(name)) {
            for (char32_t cp : utf32(text)) {
                const auto it = f.chars.find(cp);
                ASSERT_NE(it, f.chars.end())
                    << "missing U+" << std::hex << uint32_t(cp) << " of \"" << text << "\"";
                // A space must be present in the font, but its box may be empty because there is
                // nothing to draw.
                if (cp != U' ') {
                    EXPECT_GT(it->second.w * it->second.h, 0) << "empty glyph in \"" << text << "\"";
                }
            }
        }
    }
}

TEST(Fonts, TrueTypeFilesOpenByTheirNamesWithLatinAndChinese) {
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const char* name : {"fzy4jw.ttf", "fzdhtjw.ttf"}) {
        SCOPED_TRACE(name);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(lib, (kAssets / name).c_str(), 0, &face), 0);
        EXPECT_EQ(face->num_faces, 1) << "a standalone font, not a collection";
        // Player names: "You", "游客" and six digits, any other name a player types.
        for (char32_t cp : utf32("You游客0123456789金币不足立即获取免费商城确定要花皮肤吗?Spend")) {
            // FreeType returns index 0 for a character the font lacks.
            EXPECT_NE(FT_Get_Char_Index(face, cp), 0u) << "U+" << std::hex << uint32_t(cp);
        }
        // A width of 0 means the same as the height. The size has to be set before a glyph can be
        // rendered.
        EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, 32), 0);
        EXPECT_EQ(FT_Load_Char(face, U'长', FT_LOAD_RENDER), 0);
        // An outline that loads but draws nothing would pass the calls above; a bitmap with some
        // width shows real ink.
        EXPECT_GT(face->glyph->bitmap.width, 0u);
        // Each face is released before the library that owns it.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    EXPECT_TRUE(fs::is_regular_file(kAssets / "wqy-microhei-LICENSE.txt"))
        << "the font licence ships beside the fonts";
}
