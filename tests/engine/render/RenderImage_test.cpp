#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>

// The test writes its own JPEG with the stb encoder (kept local to this file), to see it refused.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Plist.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

using namespace eng;
using render_test::RenderTest;

namespace {

std::array<uint8_t, 4> pixelAt(const Image& img, int x, int y) {
    const auto& d = img.getData();
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(img.getWidth()) + static_cast<size_t>(x)) * 4;
    return {d[i], d[i + 1], d[i + 2], d[i + 3]};
}

using Px = std::array<uint8_t, 4>;
constexpr Px kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255},
    kClear{0, 0, 0, 0};

class ImageTest : public RenderTest {};

}  // namespace

TEST_F(ImageTest, DecodesPngIntoStraightRgbaTopRowFirst) {
    Image img;
    ASSERT_TRUE(img.initWithImageFile("atlas.png"));
    EXPECT_EQ(img.getWidth(), 32);
    EXPECT_EQ(img.getHeight(), 16);
    ASSERT_EQ(img.getData().size(), 32u * 16u * 4u);
    EXPECT_EQ(pixelAt(img, 0, 0), kRed);      // top-left of the upright frame
    EXPECT_EQ(pixelAt(img, 7, 0), kGreen);    // its top-right
    EXPECT_EQ(pixelAt(img, 0, 3), kBlue);     // its bottom-left
    EXPECT_EQ(pixelAt(img, 7, 3), kYellow);   // its bottom-right
    EXPECT_EQ(pixelAt(img, 12, 12), kClear);  // transparent stays (0,0,0,0), not premultiplied garbage
}

// Images are PNG only: a JPEG file, well-formed or not, is refused at the header read and at decode
// with one line naming the file and the format. (huffman_overflow.jpg has a Huffman table of more
// than 256 codes, which made the decoder's JPEG reader write past its array.)
TEST_F(ImageTest, JpegFilesAreRefusedNamingTheFormat) {
    std::vector<uint8_t> rgb(16 * 8 * 3, 200);
    std::string dir = render_test::scratchDir("jpeg");
    ASSERT_NE(stbi_write_jpg((dir + "/plain.jpg").c_str(), 16, 8, 3, rgb.data(), 95), 0);
    FileUtils::setSearchPaths({render_test::dataDir(), dir});
    for (const char* name : {"plain.jpg", "huffman_overflow.jpg"}) {
        SCOPED_TRACE(name);
        LogCapture logs;
        int w = -1, h = -1;
        EXPECT_FALSE(Image::readImageFileSize(name, w, h));
        EXPECT_EQ(w, 0);
        Image img;
        EXPECT_FALSE(img.initWithImageFile(name));
        EXPECT_TRUE(img.getData().empty());
        EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr);
        ASSERT_EQ(logs.lines().size(), 3u);
        EXPECT_EQ(logs.count(name), 3);
        EXPECT_EQ(logs.count("JPEG"), 3);
    }
}

TEST_F(ImageTest, BadFilesFailWithOneLineNamingTheFile) {
    std::string dir = render_test::scratchDir("bad-images");
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    };
    write("empty.png", "");
    write("text.png", "this is not an image at all");
    write("gif.png", "GIF89a\x01\x00\x01\x00\x00\x00\x00;");  // a format we do not take
    FileUtils::setSearchPaths({render_test::dataDir(), dir});

    for (const char* name : {"broken.png", "empty.png", "text.png", "gif.png", "no-such-file.png"}) {
        SCOPED_TRACE(name);
        LogCapture logs;
        Image img;
        EXPECT_FALSE(img.initWithImageFile(name));
        EXPECT_EQ(img.getWidth(), 0);
        EXPECT_TRUE(img.getData().empty());
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count(name), 1);
    }
}

TEST_F(ImageTest, SavePngRoundTripsAndFlipsRows) {
    std::string dir = render_test::scratchDir("save-png");
    // 3 x 2: top row red, green, blue; bottom row half-transparent white, clear, yellow.
    const std::vector<uint8_t> rgba = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                       255, 255, 255, 128, 0, 0,   0, 0,   255, 255, 0,   255};
    ASSERT_TRUE(savePng(dir + "/up.png", 3, 2, rgba.data(), false));
    ASSERT_TRUE(savePng(dir + "/flipped.png", 3, 2, rgba.data(), true));

    Image up, flipped;
    ASSERT_TRUE(up.initWithImageFile(dir + "/up.png"));
    ASSERT_TRUE(flipped.initWithImageFile(dir + "/flipped.png"));
    EXPECT_EQ(up.getData(), rgba);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(pixelAt(flipped, x, 0), pixelAt(up, x, 1));
        EXPECT_EQ(pixelAt(flipped, x, 1), pixelAt(up, x, 0));
    }
}

TEST_F(ImageTest, SavePngReportsWhatItCannotWrite) {
    const uint8_t px[4] = {1, 2, 3, 4};
    std::string dir = render_test::scratchDir("save-png-bad");
    LogCapture logs;
    EXPECT_FALSE(savePng(dir + "/no-such-folder/shot.png", 1, 1, px, false));
    EXPECT_FALSE(savePng(dir + "/zero.png", 0, 1, px, false));
    EXPECT_EQ(logs.lines().size(), 2u);
    EXPECT_EQ(logs.count("shot.png"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/zero.png"));
}

TEST_F(ImageTest, TextureCacheSharesOneTexturePerFile) {
    TextureCache* cache = TextureCache::getInstance();
    Texture* a = cache->addImage("atlas.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 32);
    EXPECT_EQ(a->getPixelsHigh(), 16);
    EXPECT_EQ(a->getName(), "atlas.png");
    // The same file through its full path is the same texture.
    EXPECT_EQ(cache->addImage(render_test::dataDir() + "/atlas.png"), a);
    EXPECT_EQ(cache->getTextureForKey("atlas.png"), a);
    EXPECT_EQ(cache->getTextureCount(), 1u);

    // A texture a node still holds survives removeUnusedTextures; one held by nobody goes.
    RefPtr<Texture> held(cache->addImage("font.png"));
    cache->removeTextureForKey("atlas.png");
    EXPECT_EQ(cache->getTextureForKey("atlas.png"), nullptr);
    cache->addImage("atlas.png");
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("atlas.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("font.png"), held.get());
}

TEST_F(ImageTest, TextureCacheFailureIsNullAndOneLogLine) {
    for (const char* name : {"broken.png", "missing.png"}) {
        SCOPED_TRACE(name);
        LogCapture logs;
        EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr);
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count(name), 1);
    }
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
}

// Search folders may be relative to the working folder (the game runs with "assets"); every loader
// must find its files through them as well as through absolute folders.
TEST_F(ImageTest, LoadersFindFilesThroughARelativeSearchFolder) {
    std::filesystem::path relative =
        std::filesystem::relative(render_test::dataDir(), std::filesystem::current_path());
    ASSERT_FALSE(relative.is_absolute());
    FileUtils::setSearchPaths({relative.string()});
    LogCapture logs;
    Image img;
    EXPECT_TRUE(img.initWithImageFile("atlas.png"));
    EXPECT_NE(TextureCache::getInstance()->addImage("font.png"), nullptr);
    EXPECT_TRUE(Plist::parseFile("order.plist"));
    EXPECT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas3.plist"));
    EXPECT_TRUE(LabelBMFont::create("AB", "font.fnt"));
    std::filesystem::path font(QUORLA_TEST_FONT);
    if (!font.empty() && std::filesystem::exists(font)) {
        FileUtils::setSearchPaths({std::filesystem::relative(font.parent_path()).string()});
        EXPECT_TRUE(Label::create("AB", font.filename().string(), 12.f));
    }
    EXPECT_TRUE(logs.lines().empty()) << logs.lines().front();
}

TEST(TextureRegion, WritesInsideAndIgnoresBlocksThatDoNotFit) {
    RefPtr<Texture> t = Texture::createWithPixels(4, 2, std::vector<uint8_t>(4 * 2 * 4, 0));
    ASSERT_TRUE(t);
    const uint8_t block[2 * 4] = {9, 9, 9, 9, 7, 7, 7, 7};
    uint32_t gen = t->getGeneration();
    t->updateRegion(2, 1, 2, 1, block);
    EXPECT_EQ(t->getGeneration(), gen + 1);
    const auto& px = t->getPixels();
    EXPECT_EQ(px[(1 * 4 + 2) * 4], 9);
    EXPECT_EQ(px[(1 * 4 + 3) * 4], 7);
    EXPECT_EQ(px[(1 * 4 + 1) * 4], 0);
    t->updateRegion(3, 1, 2, 1, block);  // one column past the right edge
    t->updateRegion(-1, 0, 1, 1, block);
    EXPECT_EQ(t->getGeneration(), gen + 1);
}

namespace {

// A 2 x 1 texture whose source hands back its first pixels and counts how often it is asked.
struct Sourced {
    std::vector<uint8_t> original{1, 2, 3, 4, 5, 6, 7, 8};
    int loads = 0;
    RefPtr<Texture> texture = Texture::createWithPixels(2, 1, original);
    Sourced() {
        texture->setPixelSource([this] {
            ++loads;
            return original;
        });
    }
};

}  // namespace

TEST(TexturePixels, ReleasedPixelsComeBackFromTheSourceOnDemand) {
    Sourced s;
    ASSERT_TRUE(s.texture->canReleasePixels());
    EXPECT_EQ(s.texture->releasePixels(), s.original.size());
    EXPECT_FALSE(s.texture->hasPixelsInMemory());
    EXPECT_EQ(s.texture->releasePixels(), 0u) << "nothing left to free";
    EXPECT_EQ(s.texture->getPixelsWide(), 2);
    EXPECT_EQ(s.texture->getPixelsHigh(), 1);
    const uint32_t generation = s.texture->getGeneration();
    EXPECT_EQ(s.loads, 0) << "the size needs no pixels";
    EXPECT_EQ(s.texture->getPixels(), s.original);
    EXPECT_EQ(s.texture->getPixels(), s.original);
    EXPECT_EQ(s.loads, 1);
    EXPECT_TRUE(s.texture->hasPixelsInMemory());
    EXPECT_EQ(s.texture->getGeneration(), generation) << "the same pixels: nothing to upload";
}

TEST(TexturePixels, OnlyUnchangedTexturesWithASourceLetGo) {
    RefPtr<Texture> made = Texture::createWithPixels(1, 1, {9, 9, 9, 9});
    EXPECT_FALSE(made->canReleasePixels());
    EXPECT_EQ(made->releasePixels(), 0u);
    EXPECT_EQ(made->getPixels(), (std::vector<uint8_t>{9, 9, 9, 9}));

    // New pixels: the source no longer gives them, so they stay.
    Sourced replaced;
    replaced.texture->releasePixels();
    replaced.texture->updatePixels({0, 0, 0, 0, 1, 1, 1, 1});
    EXPECT_FALSE(replaced.texture->canReleasePixels());
    EXPECT_EQ(replaced.texture->releasePixels(), 0u);
    EXPECT_EQ(replaced.texture->getPixels(), (std::vector<uint8_t>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(replaced.loads, 0);

    // A block written into released pixels lands on what the source gives; the rest is kept.
    Sourced patched;
    patched.texture->releasePixels();
    const uint8_t block[4] = {50, 50, 50, 50};
    patched.texture->updateRegion(1, 0, 1, 1, block);
    EXPECT_EQ(patched.texture->getPixels(), (std::vector<uint8_t>{1, 2, 3, 4, 50, 50, 50, 50}));
    EXPECT_FALSE(patched.texture->canReleasePixels());
}

TEST(TexturePixels, ASourceThatFailsReadsAsClearAndSaysSo) {
    RefPtr<Texture> t = Texture::createWithPixels(2, 2, std::vector<uint8_t>(16, 200), "gone.png");
    t->setPixelSource([] { return std::vector<uint8_t>{}; });
    t->releasePixels();
    LogCapture logs;
    EXPECT_EQ(t->getPixels(), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(logs.count("gone.png"), 1);
}

TEST_F(ImageTest, TextureCacheTexturesDecodeOnFirstReadAndLoadTheirFileAgainWhenReleased) {
    Texture* t = TextureCache::getInstance()->addImage("atlas.png");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->hasPixelsInMemory()) << "only the header is read at load";
    EXPECT_EQ(t->getPixelsWide(), 32);
    Image decoded;
    ASSERT_TRUE(decoded.initWithImageFile("atlas.png"));
    const std::vector<uint8_t> before = t->getPixels();
    EXPECT_EQ(before, decoded.getData());
    ASSERT_TRUE(t->canReleasePixels());
    EXPECT_EQ(t->releasePixels(), before.size());
    // Found again by its full path, whatever the search folders are by then.
    FileUtils::setSearchPaths({});
    EXPECT_EQ(t->getPixels(), before);
}

// A file whose header reads but whose pixels do not: loaded by its size, read as clear, said once.
TEST_F(ImageTest, ATextureWhosePixelsDoNotDecodeReadsAsClear) {
    std::string dir = render_test::scratchDir("cut-png");
    std::optional<std::string> whole = FileUtils::getDataFromFile("atlas.png");
    ASSERT_TRUE(whole);
    std::ofstream(dir + "/cut.png", std::ios::binary) << whole->substr(0, 40);
    FileUtils::setSearchPaths({dir});
    Texture* t = TextureCache::getInstance()->addImage("cut.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 32);
    LogCapture logs;
    EXPECT_EQ(t->getPixels(), std::vector<uint8_t>(32 * 16 * 4, 0));
    EXPECT_GE(logs.count("cut.png"), 1);
}
