/*
 * Checks the path from sprite sheet text to named frames. The parse tests turn inline plist text
 * into a SpriteSheet and need no texture or cache; the fixture tests load sheets through the
 * cache, which pairs each with its image and hands out frames by name. Two kinds of fault are kept
 * apart: a malformed sheet is rejected whole, while a well-formed frame that does not fit its
 * image is skipped alone. The cache also remembers which files are loaded, so reading, removing
 * and reading again depend on the order of calls.
 */
#include "engine/render/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/TextureCache.h"

using namespace eng;

namespace {

// Wraps the body as the root of a plist, so a case can put a wrong type at the root too.
std::string doc(const std::string& body) {
    return "<plist version=\"1.0\">" + body + "</plist>";
}

// Builds a sheet whose frames are given as raw key and dict pairs. extraMeta lands inside the
// metadata dict after the format number, so it must be key and value pairs as well.
std::string sheet(const std::string& frames, int format, const std::string& extraMeta = "") {
    return doc("<dict><key>frames</key><dict>" + frames +
               "</dict><key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) +
               "</integer>" + extraMeta + "</dict></dict>");
}

// Loads no sheet itself: the tests count frames from an empty cache, for example 3 after
// atlas.plist.
class SpriteFrameCacheTest : public render_test::RenderTest {
  protected:
    SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
};

}  // namespace

TEST(SpriteSheetParse, EveryFormatDescribesTheSameTrimmedFrame) {
    // One frame: 8 x 4 at (2, 3) of the atlas, trimmed from 12 x 8, centre moved by (1, -1).
    struct Case {
        // The expected rotation is kept per case because the texts for formats 0 and 1 carry no
        // rotation key.
        int format;
        std::string frame;
        bool rotated;
    };
    // The formats spell the same numbers differently: separate number keys in 0, brace strings in
    // 1 and 2, other key names and a list of aliases in 3. Format 0 also gives its original height
    // as -8 and must still yield 8, and format 2 has spaces inside its rectangle.
    const Case cases[] = {
        {0,
         "<key>a.png</key><dict><key>x</key><integer>2</integer><key>y</key><integer>3</integer>"
         "<key>width</key><integer>8</integer><key>height</key><integer>4</integer>"
         "<key>offsetX</key><real>1</real><key>offsetY</key><real>-1</real>"
         "<key>originalWidth</key><integer>12</integer><key>originalHeight</key><integer>-8</integer></dict>",
         false},
        {1,
         "<key>a.png</key><dict><key>frame</key><string>{{2,3},{8,4}}</string>"
         "<key>offset</key><string>{1,-1}</string><key>sourceSize</key><string>{12,8}</string></dict>",
         false},
        {2,
         "<key>a.png</key><dict><key>frame</key><string>{ {2, 3}, {8, 4} }</string>"
         "<key>offset</key><string>{1,-1}</string><key>rotated</key><true/>"
         "<key>sourceColorRect</key><string>{{3,3},{8,4}}</string><key>sourceSize</key><string>{12,8}</"
         "string></dict>",
         true},
        {3,
         "<key>a.png</key><dict><key>aliases</key><array><string>b.png</string></array>"
         "<key>spriteOffset</key><string>{1,-1}</string><key>spriteSize</key><string>{8,4}</string>"
         "<key>spriteSourceSize</key><string>{12,8}</string><key>textureRect</key><string>{{2,3},{8,4}}</"
         "string>"
         "<key>textureRotated</key><true/></dict>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::optional<SpriteSheet> s = SpriteSheet::parse(
            sheet(c.frame, c.format, "<key>textureFileName</key><string>pack.png</string>"), "inline");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->format, c.format);
        EXPECT_EQ(s->textureFileName, "pack.png");
        ASSERT_EQ(s->frames.size(), 1u);
        const SpriteSheet::Frame& f = s->frames[0];
        EXPECT_EQ(f.name, "a.png");
        // The rectangle keeps the upright size, 8 x 4, for the rotated cases too; the swap to the
        // stored 4 x 8 area is left to whoever uses the frame.
        EXPECT_EQ(f.rect, Rect(2, 3, 8, 4));
        EXPECT_EQ(f.rotated, c.rotated);
        EXPECT_EQ(f.offset, Vec2(1, -1));
        EXPECT_EQ(f.originalSize, Size(12, 8));
        EXPECT_EQ(f.aliases.size(), c.format == 3 ? 1u : 0u);
    }
}

TEST(SpriteSheetParse, MissingOptionalFieldsTakeTheUntrimmedDefaults) {
    std::optional<SpriteSheet> s = SpriteSheet::parse(
        sheet("<key>a</key><dict><key>frame</key><string>{{1,2},{5,6}}</string></dict>", 2), "x");
    ASSERT_TRUE(s);
    const SpriteSheet::Frame& f = s->frames[0];
    EXPECT_FALSE(f.rotated);
    EXPECT_EQ(f.offset, Vec2());
    // Without a source size the frame counts as untrimmed, so its original size is its own 5 x 6.
    EXPECT_EQ(f.originalSize, Size(5, 6));
    EXPECT_TRUE(s->textureFileName.empty());
}

TEST(SpriteSheetParse, RectAndPairStrings) {
    EXPECT_EQ(parseRectString("{{1,2},{3,4}}"), Rect(1, 2, 3, 4));
    EXPECT_EQ(parseRectString(" { { 1.5 , -2 } , { 3 , 4 } } "), Rect(1.5f, -2, 3, 4));
    EXPECT_EQ(parseVec2String("{+7,-0.5}"), Vec2(7, -0.5f));
    // Each string breaks one point of the form: missing braces or commas, a wrong count of
    // numbers, letters, text after the end, or values that are not finite.
    for (const char* bad : {"", "{}", "{1,2}", "{{1,2},{3,4}", "{{1,2,3},{4,5}}", "{{1,2}{3,4}}",
                            "{{a,2},{3,4}}", "{{1,2},{3,4}}x", "{{nan,2},{3,4}}", "{{inf,2},{3,4}}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseRectString(bad));
    }
    // The last one is well formed, but 1e99 is beyond the float range of about 3.4e38, so it is
    // refused rather than stored as infinity.
    for (const char* bad : {"", "{1}", "{1,2,3}", "1,2", "{1,2", "{,}", "{1e99,2}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseVec2String(bad));
    }
}

TEST(SpriteSheetParse, MalformedSheetsGiveNullAndOneLine) {
    // A valid frame, so that in the two cases using it the format number is the only thing wrong.
    const std::string ok = "<key>a</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>";
    // The cases go from the outside in: wrong containers, unknown formats, then single frames with
    // a wrong type, a missing rectangle, a negative or huge size, a bad alias or an empty name.
    // The last text is cut off and is not complete XML. One bad frame is enough to reject its
    // whole sheet.
    const std::string cases[] = {
        doc("<array/>"),
        doc("<dict><key>metadata</key><dict/></dict>"),
        doc("<dict><key>frames</key><array/></dict>"),
        doc("<dict><key>frames</key><dict/><key>metadata</key><string>x</string></dict>"),
        sheet(ok, 7),
        sheet(ok, -1),
        sheet("<key>a</key><string>not a dict</string>", 2),
        sheet("<key>a</key><dict><key>frame</key><string>{{0,0},{1}}</string></dict>", 2),
        sheet("<key>a</key><dict><key>frame</key><integer>3</integer></dict>", 2),
        sheet("<key>a</key><dict><key>offset</key><string>{0,0}</string></dict>", 2),
        sheet("<key>a</key><dict><key>frame</key><string>{{0,0},{-1,1}}</string></dict>", 2),
        sheet("<key>a</key><dict><key>frame</key><string>{{0,0},{1,1}}</string><key>rotated</"
              "key><string>maybe</string></dict>",
              2),
        sheet("<key>a</key><dict><key>frame</key><string>{{0,0},{1,1}}</string><key>sourceSize</"
              "key><string>{-4,4}</string></dict>",
              2),
        sheet("<key>a</key><dict><key>frame</key><string>{{0,0},{99999999,1}}</string></dict>", 2),
        sheet("<key>a</key><dict><key>x</key><string>zero</string><key>y</key><integer>0</integer>"
              "<key>width</key><integer>1</integer><key>height</key><integer>1</integer></dict>",
              0),
        sheet("<key>a</key><dict><key>textureRect</key><string>{{0,0},{1,1}}</string>"
              "<key>aliases</key><array><integer>1</integer></array></dict>",
              3),
        sheet("<key></key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>", 2),
        "<plist><dict>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        LogCapture logs;
        EXPECT_FALSE(SpriteSheet::parse(text, "bad-sheet.plist"));
        ASSERT_EQ(logs.lines().size(), 1u);
        // The second argument of parse is the name the message must carry, since the text itself
        // does not say where it came from.
        EXPECT_EQ(logs.count("bad-sheet.plist"), 1);
    }
}

TEST_F(SpriteFrameCacheTest, LoadsTheFixtureAtlasWithOffsetsAndRotation) {
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));  // image: atlas.png, by the list's name
    EXPECT_TRUE(cache()->isSpriteFramesWithFileLoaded("atlas.plist"));
    EXPECT_EQ(cache()->getSpriteFrameCount(), 3u);
    Texture* atlas = TextureCache::getInstance()->getTextureForKey("atlas.png");
    ASSERT_NE(atlas, nullptr);

    SpriteFrame* plain = cache()->getSpriteFrameByName("plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTexture(), atlas);
    EXPECT_EQ(plain->getRect(), Rect(0, 0, 8, 4));
    EXPECT_FALSE(plain->isRotated());
    EXPECT_EQ(plain->getOffset(), Vec2(1, -1));
    EXPECT_EQ(plain->getOriginalSize(), Size(12, 8));

    SpriteFrame* turned = cache()->getSpriteFrameByName("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isRotated());
    // Upright size again: on the atlas this frame covers 4 x 6 texels, x from 16 to 20 and y from
    // 0 to 6.
    EXPECT_EQ(turned->getRect(), Rect(16, 0, 6, 4));
    EXPECT_EQ(turned->getOriginalSize(), Size(6, 4));

    // The format-3 sheet names its image in the metadata; it is the same texture, and aliases share a frame.
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas3.plist"));
    SpriteFrame* full3 = cache()->getSpriteFrameByName("full3.png");
    ASSERT_NE(full3, nullptr);
    EXPECT_EQ(full3->getTexture(), atlas);
    // Pointers are compared, not contents: an alias must lead to the very same frame object.
    EXPECT_EQ(cache()->getSpriteFrameByName("solid.png"), full3);
    EXPECT_TRUE(cache()->getSpriteFrameByName("turned3.png")->sameAs(*turned));
    // Two sheets, one image: both lists must end at the same cached texture instead of loading it
    // twice.
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 1u);
}

// A miss is an ordinary answer here and the caller decides whether to report it. Creating a sprite
// by an unknown frame name logs one line, which would become two if the cache logged as well.
TEST_F(SpriteFrameCacheTest, UnknownNameIsNullWithoutALogLine) {
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist", "atlas.png"));
    LogCapture logs;
    EXPECT_EQ(cache()->getSpriteFrameByName("nope.png"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName(""), nullptr);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(SpriteFrameCacheTest, FailuresAddNothingAndLogOneLineNamingTheFile) {
    std::string dir = render_test::scratchDir("sheets-bad");
    // The temporary stream is destroyed at the end of the statement, which closes and flushes the
    // file before the cache reads it.
    std::ofstream(dir + "/torn.plist") << "<plist><dict><key>frames</key>";
    std::ofstream(dir + "/noimage.plist")
        << sheet("<key>a</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>", 2,
                 "<key>textureFileName</key><string>gone.png</string>");
    // Both folders are needed: the good atlas.plist comes from the data folder, the damaged lists
    // from the scratch one.
    FileUtils::setSearchPaths({render_test::dataDir(), dir});
    struct Case {
        // named is the file the log line must mention: the list when the list is at fault, the
        // image when the list was fine.
        std::string plist, image, named;
    };
    const Case cases[] = {
        {"missing.plist", "", "missing.plist"},      {"torn.plist", "", "torn.plist"},
        {"noimage.plist", "", "gone.png"},           {"atlas.plist", "broken.png", "broken.png"},
        {"atlas.plist", "absent.png", "absent.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plist + " + " + c.image);
        LogCapture logs;
        // An empty image selects the call without an image, where the cache works out the file
        // from the list.
        bool ok = c.image.empty() ? cache()->addSpriteFramesWithFile(c.plist)
                                  : cache()->addSpriteFramesWithFile(c.plist, c.image);
        EXPECT_FALSE(ok);
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count(c.named), 1);
        EXPECT_EQ(cache()->getSpriteFrameCount(), 0u);
        // A failed file must not be marked as loaded, or a later attempt would be taken for a
        // repeat and skipped.
        EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded(c.plist));
    }
    // A failed image does not poison the list file: with a good image it loads.
    EXPECT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist", "atlas.png"));
}

TEST_F(SpriteFrameCacheTest, FramesOutsideTheImageAreSkippedWithOneLine) {
    // A 32 x 16 texture of four bytes per texel, just large enough to test the right and bottom
    // edges.
    RefPtr<Texture> tex = Texture::createWithPixels(32, 16, std::vector<uint8_t>(32 * 16 * 4, 0));
    // A rotated frame covers its height across: 6 x 4 upright at x = 27 spans 4 texels and fits;
    // upright it would span 6 and does not.
    std::optional<SpriteSheet> s = SpriteSheet::parse(
        sheet("<key>fits</key><dict><key>frame</key><string>{{27,0},{6,4}}</string><key>rotated</key><true/"
              "></dict>"
              "<key>wide</key><dict><key>frame</key><string>{{27,0},{6,4}}</string></dict>"
              "<key>low</key><dict><key>frame</key><string>{{0,12},{4,5}}</string></dict>"
              "<key>edge</key><dict><key>frame</key><string>{{28,12},{4,4}}</string></dict>",
              2),
        "edges.plist");
    // Parsing succeeds although two frames do not fit, because the sheet alone does not tell the
    // size of the image.
    ASSERT_TRUE(s);
    LogCapture logs;
    // The result is false if any frame was skipped, yet the frames that fit are added. "wide" ends
    // at 27 + 6 = 33 of 32 and "low" at 12 + 5 = 17 of 16; "edge" ends exactly at 32 and 16, which
    // is still inside.
    EXPECT_FALSE(cache()->addSpriteFramesFromSheet(*s, tex, "edges.plist"));
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("edges.plist"), 1);
    // The two skipped frames share one log line, and it quotes "wide", the earlier of them in the
    // sheet.
    EXPECT_EQ(logs.count("\"wide\""), 1);
    EXPECT_NE(cache()->getSpriteFrameByName("fits"), nullptr);
    EXPECT_NE(cache()->getSpriteFrameByName("edge"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("wide"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("low"), nullptr);
}

TEST_F(SpriteFrameCacheTest, ImageBesideAListFileInAFolder) {
    std::string dir = render_test::scratchDir("sheets-folder");
    // The folder has to exist first, since neither copying a file nor opening a stream creates it.
    std::filesystem::create_directories(dir + "/sheets");
    std::filesystem::copy_file(render_test::dataDir() + "/atlas.png", dir + "/sheets/pack.png");
    std::ofstream(dir + "/sheets/pack.plist")
        << sheet("<key>a</key><dict><key>frame</key><string>{{0,0},{8,4}}</string></dict>", 2,
                 "<key>textureFileName</key><string>pack.png</string>");
    // Only the parent folder is searched, so a bare "pack.png" is not found there. The image name
    // has to be joined to the list's folder, giving "sheets/pack.png".
    FileUtils::setSearchPaths({dir});
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("sheets/pack.plist"));
    ASSERT_NE(cache()->getSpriteFrameByName("a"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("a")->getTexture()->getName(), "sheets/pack.png");
}

TEST_F(SpriteFrameCacheTest, LoadedFilesAreReadOnceAndRemovedByFile) {
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas3.plist"));
    // The missing frame serves as a probe: if the next call read the file again, plain.png would
    // be back.
    cache()->removeSpriteFrameByName("plain.png");
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));  // already loaded: not read again
    EXPECT_EQ(cache()->getSpriteFrameByName("plain.png"), nullptr);

    cache()->removeSpriteFramesFromFile("atlas.plist");
    EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded("atlas.plist"));
    EXPECT_EQ(cache()->getSpriteFrameByName("turned.png"), nullptr);
    EXPECT_NE(cache()->getSpriteFrameByName("turned3.png"), nullptr);  // the other file's frames stay
    EXPECT_NE(cache()->getSpriteFrameByName("solid.png"), nullptr);
    // Removing by file also clears the loaded mark, so this call does read the list and restores
    // plain.png, which had been removed by name.
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));
    EXPECT_NE(cache()->getSpriteFrameByName("plain.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, RemoveUnusedKeepsFramesThatSomeoneHolds) {
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas3.plist"));
    // A second owner beside the cache, which is what makes this frame count as used.
    RefPtr<SpriteFrame> held(cache()->getSpriteFrameByName("plain3.png"));
    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(cache()->getSpriteFrameByName("plain3.png"), held.get());
    EXPECT_EQ(cache()->getSpriteFrameByName("turned3.png"), nullptr);
    // A frame under two names that nobody else holds goes under both.
    EXPECT_EQ(cache()->getSpriteFrameByName("full3.png"), nullptr);
    // Being listed under an alias must not count as use, or frames with two names would stay for
    // good.
    EXPECT_EQ(cache()->getSpriteFrameByName("solid.png"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameCount(), 1u);

    // Removal by texture ignores other owners: the cache drops the frame although held still keeps
    // the object alive.
    cache()->removeSpriteFramesFromTexture(held->getTexture());
    EXPECT_EQ(cache()->getSpriteFrameCount(), 0u);
}
