#pragma once
// Shared set-up of the UI widget tests: a running scene, images written on demand into a scratch
// folder on the asset search path, and empty texture and frame caches before and after each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace ui_test {

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedPaths_ = eng::FileUtils::getSearchPaths();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        scratch_ = std::filesystem::path(QUORLA_BUILD_DIR) / "test-scratch" / "ui" / name;
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);
        eng::FileUtils::setSearchPaths({scratch_.string()});
        dropCaches();
        director_ = eng::Director::getInstance();
        scene_ = eng::Scene::create();
        director_->runWithScene(scene_);
        director_->tick();
        touch_ = director_->getTouchDispatcher();
    }
    void TearDown() override {
        touch_->removeAllDelegates();
        scene_ = nullptr;
        eng::Director::destroyInstance();
        dropCaches();
        eng::FileUtils::setSearchPaths(savedPaths_);
    }
    static void dropCaches() {
        eng::Label::purgeCachedData();
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::destroyInstance();
    }
    /// Writes a w x h PNG whose pixel (x, y) (y from the top) has red = x, green = y, and returns its name.
    std::string writeImage(const std::string& name, int w, int h) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t* p =
                    &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = 0;
                p[3] = 255;
            }
        }
        EXPECT_TRUE(eng::savePng((scratch_ / name).string(), w, h, px.data(), false));
        return name;
    }
    /// Writes a file with the given bytes (for broken assets) and returns its name.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(scratch_ / name, std::ios::binary) << bytes;
        return name;
    }
    [[nodiscard]] std::string scratchPath(const std::string& name) const {
        return (scratch_ / name).string();
    }

    eng::Director* director_ = nullptr;
    eng::RefPtr<eng::Scene> scene_;
    eng::TouchDispatcher* touch_ = nullptr;

  private:
    std::filesystem::path scratch_;
    std::vector<std::string> savedPaths_;
};

}  // namespace ui_test
