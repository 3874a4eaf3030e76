#pragma once
// Shared set-up of the render tests: assets are looked up in tests/data/render, the caches start
// empty and are dropped afterwards, and scratch files go to a folder of the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace render_test {

/// Folder of the committed render fixtures.
inline std::string dataDir() {
    return std::string(QUORLA_TEST_DATA) + "/render";
}

/// A scratch folder for files a test writes, created empty.
inline std::string scratchDir(const std::string& name) {
    std::filesystem::path p = std::filesystem::path(QUORLA_BUILD_DIR) / "test-scratch" / "render" / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedPaths_ = eng::FileUtils::getSearchPaths();
        eng::FileUtils::setSearchPaths({dataDir()});
        dropCaches();
    }
    void TearDown() override {
        dropCaches();
        eng::FileUtils::setSearchPaths(savedPaths_);
    }
    static void dropCaches() {
        eng::Label::purgeCachedData();
        eng::LabelBMFont::purgeCachedData();
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::destroyInstance();
    }

  private:
    std::vector<std::string> savedPaths_;
};

/// A render test that draws text with the CJK test font: its folder joins the search paths and
/// font_ names the font; skipped where the font is not installed.
class FontTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        std::filesystem::path font(QUORLA_TEST_FONT);
        if (font.empty() || !std::filesystem::exists(font)) {
            GTEST_SKIP() << "no CJK test font (install fonts-wqy-microhei and re-run cmake)";
        }
        eng::FileUtils::setSearchPaths({dataDir(), font.parent_path().string()});
        font_ = font.filename().string();
    }

    std::string font_;
};

}  // namespace render_test
