#include "arena/ArenaArt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameFixture.h"
#include "engine/core/FileUtils.h"
#include "engine/render/TextureCache.h"

// atlas_texture keeps the paths it has found; what it hands out must stay the texture cache's own
// texture of the file the search folders give now.

namespace {

class AtlasTextureTest : public GameFixture {};

TEST_F(AtlasTextureTest, GivesTheCachesTextureOfTheFileTheSearchFoldersFindNow) {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    eng::Texture* built = atlas_texture("s1.png");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built, cache->addImage("s1.png"));
    EXPECT_EQ(atlas_texture("s1.png"), built);  // the path kept

    // Other search folders: their own s1.png, never the one found before.
    std::filesystem::copy_file(std::string(QUORLA_ASSETS_DIR) + "/s1.png", dataDir + "/s1.png");
    eng::FileUtils::setSearchPaths({dataDir});
    eng::Texture* own = atlas_texture("s1.png");
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, built);
    EXPECT_EQ(own, cache->addImage("s1.png"));
    // And a file that is not in them is not found either.
    EXPECT_EQ(atlas_texture("s2.png"), nullptr);

    // Back to the assets, with the cache emptied in between: loaded again, into the new cache.
    eng::FileUtils::setSearchPaths({QUORLA_ASSETS_DIR});
    eng::TextureCache::destroyInstance();
    eng::Texture* again = atlas_texture("s1.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, eng::TextureCache::getInstance()->addImage("s1.png"));
}

}  // namespace
