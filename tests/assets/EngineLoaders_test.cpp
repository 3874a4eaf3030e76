// The generated assets load through the engine's own loaders, as the game loads them at start-up,
// without a single complaint in the log.
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/Plist.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

using namespace assettest;

namespace {

// Points the engine at the generated assets and gives each test empty caches. The caches and
// search paths are shared by the whole process, so they are cleared on both sides of a test: a
// texture left by an earlier one could otherwise hide a file that no longer loads.
class EngineLoaders : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = eng::FileUtils::getSearchPaths();
        eng::FileUtils::setSearchPaths({kAssets.string()});
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::destroyInstance();
    }
    void TearDown() override {
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::destroyInstance();
        eng::BMFontConfiguration::purgeCache();
        eng::FileUtils::setSearchPaths(previous_);
    }
    std::vector<std::string> previous_;
};

}  // namespace

TEST_F(EngineLoaders, EverySheetLoadsAndEveryFrameResolvesToItsTexture) {
    const Entries e = readManifest();
    // Capturing starts before the first load, so that the final check covers every message logged
    // by the loads below.
    eng::LogCapture log;
    auto* cache = eng::SpriteFrameCache::getInstance();
    // The order of the start-up load.
    std::vector<std::string> order = {"skin_scene.plist", "challenge.plist"};
    for (int i = 1; i <= 70; ++i) order.push_back("s" + std::to_string(i) + ".plist");
    for (int i = 1; i <= 6; ++i) order.push_back("f" + std::to_string(i) + ".plist");
    order.push_back("shop_layer.plist");
    // 2 + 70 + 6 + 1 = 79 sheets. The names in the list are distinct, so equal sizes together with
    // the lookup of each name below prove that list and manifest hold the same sheets.
    ASSERT_EQ(order.size(), e.sheets.size());
    for (const auto& list : order) {
        ASSERT_TRUE(e.sheets.count(list)) << list;
        EXPECT_TRUE(cache->addSpriteFramesWithFile(list, e.sheets.at(list))) << list;
    }
    for (const auto& [frame, list] : e.frames) {
        eng::SpriteFrame* f = cache->getSpriteFrameByName(frame);
        ASSERT_NE(f, nullptr) << frame;
        // Compares pointers: the frame must share the texture cached under its sheet's image name,
        // not hold a second copy of it.
        EXPECT_EQ(f->getTexture(), eng::TextureCache::getInstance()->getTextureForKey(e.sheets.at(list)))
            << frame;
        EXPECT_FALSE(f->isRotated());
    }
    // Every manifest frame was found above, so a higher count means that a sheet defines a frame
    // the manifest does not list.
    EXPECT_EQ(cache->getSpriteFrameCount(), e.frames.size());
    // GoogleTest evaluates the streamed message only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(EngineLoaders, ImagesFontsAndTheOrderListLoad) {
    const Entries e = readManifest();
    eng::LogCapture log;
    for (const auto& name : e.byKind.at("image")) {
        eng::Texture* t = eng::TextureCache::getInstance()->addImage(name);
        ASSERT_NE(t, nullptr) << name;
        int w = 0, h = 0;
        // The expected size comes straight from the PNG header, independently of the engine's
        // decoder.
        ASSERT_TRUE(pngSize(kAssets / name, w, h));
        EXPECT_EQ(t->getPixelsWide(), w) << name;
        EXPECT_EQ(t->getPixelsHigh(), h) << name;
    }
    for (const auto& name : e.byKind.at("font")) {
        const auto font = eng::BMFontConfiguration::create(name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_NE(font->getGlyph(U'8'), nullptr) << name;
        EXPECT_NE(font->getPageTexture(0), nullptr) << name;
    }
    for (const auto& name : e.byKind.at("ttf")) {
        const auto label = eng::Label::create("游客123456 You", name, 24);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_GT(label->getContentSize().width, 100.f) << name;
    }
    const auto order = eng::loadStringArray("skins_index.plist");
    ASSERT_TRUE(order.has_value());
    ASSERT_EQ(order->size(), 70u);
    // Entry 0 must be "1" and entry 69 "70": the list is in plain numeric order.
    for (size_t i = 0; i < order->size(); ++i) EXPECT_EQ((*order)[i], std::to_string(i + 1));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(EngineLoaders, ImagesAreStraightAlpha) {
    // Straight alpha: a half-transparent pixel keeps its full colour, so some pixel with alpha
    // below 255 has a colour channel above its alpha (impossible in premultiplied data).
    eng::Image img;
    ASSERT_TRUE(img.initWithImageFile("yg2.png"));
    const auto& px = img.getData();
    bool straight = false;
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        const uint8_t a = px[i + 3];
        // The margins keep rounding from passing as proof: with alpha 128 a channel must exceed
        // 148, while premultiplied data stops at about 128. The sum is computed as int, so it
        // cannot wrap.
        if (a > 0 && a < 200 && std::max({px[i], px[i + 1], px[i + 2]}) > a + 20) straight = true;
    }
    EXPECT_TRUE(straight);
}
