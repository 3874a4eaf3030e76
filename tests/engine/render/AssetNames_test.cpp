// File names read from inside assets (a sprite sheet's image, a bitmap font's pages) stay within the
// asset folders: an absolute path, a ".." part, a backslash or a control character is refused with
// one line, and nothing outside is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RenderTestSupport.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

using namespace eng;

namespace {

class AssetNamesTest : public render_test::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        // assets/ is searched; outside.png sits one folder above it, a real image.
        // A folder of each test's own: CTest runs them side by side.
        root_ = render_test::scratchDir(std::string("asset-names-") +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_ + "/assets");
        std::filesystem::copy_file(render_test::dataDir() + "/atlas.png", root_ + "/outside.png");
        FileUtils::setSearchPaths({root_ + "/assets"});
    }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(root_ + "/assets/" + name, std::ios::binary) << text;
    }

    std::string root_;
};

std::string sheetNaming(const std::string& image) {
    return "<plist><dict><key>frames</key><dict><key>a.png</key><dict><key>frame</key>"
           "<string>{{0,0},{4,4}}</string></dict></dict><key>metadata</key><dict><key>format</key>"
           "<integer>2</integer><key>textureFileName</key><string>" +
           image + "</string></dict></dict></plist>";
}

std::string fontNaming(const std::string& page) {
    return "common lineHeight=8 base=6 scaleW=32 scaleH=16 pages=1\npage id=0 file=\"" + page +
           "\"\nchar id=65 x=0 y=0 width=4 height=4 xadvance=5 page=0\n";
}

}  // namespace

TEST(AssetNames, OnlyPlainRelativeNamesAreContained) {
    struct Case {
        std::string name;
        bool contained;
    } cases[] = {
        {"page.png", true},
        {"fonts/page 2.png", true},
        {"..png", true},
        {"a..b/c.png", true},
        {"", false},
        {"/etc/passwd", false},
        {"../up.png", false},
        {"a/../../up.png", false},
        {"a/..", false},
        {"..\\up.png", false},
        {"a\tb.png", false},
        {"a\x1b[2Jb.png", false},
        {std::string("ok.png\0other", 12), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileUtils::isContainedAssetName(c.name), c.contained);
    }
}

TEST_F(AssetNamesTest, ASheetNamingAnImageOutsideTheAssetsLoadsNothing) {
    for (const std::string& image : {std::string("../outside.png"), root_ + "/outside.png"}) {
        SCOPED_TRACE(image);
        write("escape.plist", sheetNaming(image));
        LogCapture logs;
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("escape.plist"));
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("a.png"), nullptr);
        EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count("escape.plist"), 1);
        EXPECT_EQ(logs.count("is not a file beside it"), 1);
    }
}

TEST_F(AssetNamesTest, AFontNamingAPageOutsideTheAssetsIsMalformed) {
    for (const std::string& page : {std::string("../outside.png"), root_ + "/outside.png"}) {
        SCOPED_TRACE(page);
        write("escape.fnt", fontNaming(page));
        LogCapture logs;
        EXPECT_EQ(BMFontConfiguration::create("escape.fnt"), nullptr);
        EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count("escape.fnt"), 1);
        EXPECT_EQ(logs.count("is not a file beside the font"), 1);
        BMFontConfiguration::purgeCache();
    }
    // A control character in the name is refused too, and the line shows it as '?'.
    LogCapture logs;
    EXPECT_EQ(BMFontConfiguration::parse(fontNaming("a\x1b[2J.png"), "odd.fnt"), nullptr);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("a?[2J.png"), 1);
}

// The same files with plain names load (the refusals above are about the names alone).
TEST_F(AssetNamesTest, PlainNamesBesideTheListLoad) {
    std::filesystem::copy_file(render_test::dataDir() + "/atlas.png", root_ + "/assets/inside.png");
    write("plain.plist", sheetNaming("inside.png"));
    write("plain.fnt", fontNaming("inside.png"));
    LogCapture logs;
    EXPECT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plain.plist"));
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("a.png"), nullptr);
    EXPECT_NE(BMFontConfiguration::create("plain.fnt"), nullptr);
    EXPECT_TRUE(logs.lines().empty());
}
