#pragma once
// Shared fixture of the game tests. Each test starts from: a fresh headless director (frame
// 1136 x 640 unless restartHarness says otherwise), a settings store of its own in a temporary
// data folder, the generated assets folder on the search path, a RecordingHost installed in
// NativeBridge, a fresh recording audio backend, the random source seeded with 1, and the real
// clock, local day and locale language. Teardown destroys the game's singletons and the folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/GameDataManager.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/platform/headless/HeadlessHarness.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/store/SettingsStore.h"
#include "shell/AudioManager.h"
#include "shell/GlobalSchedule.h"
#include "shell/NativeBridge.h"
#include "support/RecordingHost.h"

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorla-game-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        eng::SettingsStore::destroyInstance();
        eng::SettingsStore::setDataFolder(dataDir);
        eng::FileUtils::setWritablePath(dataDir);
        eng::FileUtils::setSearchPaths({QUORLA_ASSETS_DIR});
        resetServices();
        eng::Random::seed(1);
        eng::Audio::install(nullptr);
        NativeBridge::reset();
        NativeBridge::setHost(&host);
        harness = std::make_unique<eng::HeadlessHarness>();
    }

    void TearDown() override {
        resetGame();
        harness.reset();
        NativeBridge::setHost(nullptr);
        NativeBridge::reset();
        eng::SpriteFrameCache::destroyInstance();
        eng::SettingsStore::destroyInstance();
        eng::SettingsStore::setDataFolder("");
        eng::FileUtils::setSearchPaths({});
        eng::Audio::install(nullptr);
        resetServices();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    /// Starts again from a fresh director with another frame size in pixels (game singletons reset).
    void restartHarness(float frameWidthPx, float frameHeightPx) {
        resetGame();
        harness.reset();
        harness = std::make_unique<eng::HeadlessHarness>(frameWidthPx, frameHeightPx);
    }

    /// The running scene's first child of class T, or null (also while a transition runs).
    template <class T>
    T* running() const {
        eng::Scene* scene = harness->director()->getRunningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren()) {
            if (auto* hit = dynamic_cast<T*>(child.get())) return hit;
        }
        return nullptr;
    }

    /// A second connection to the store file: it sees exactly what has been flushed.
    std::unique_ptr<eng::SettingsStore> openFlushedView() const { return eng::SettingsStore::open(dataDir); }

    /// The audio backend of the test (every call recorded).
    eng::RecordingAudio& audio() const { return *eng::Audio::recording(); }

    std::string dataDir;
    RecordingHost host;
    std::unique_ptr<eng::HeadlessHarness> harness;

  private:
    static void resetServices() {
        eng::Services::setClock(nullptr);
        eng::Services::setLocalDayFunction(nullptr);
        eng::Services::forceLanguage(nullptr);
    }
    static void resetGame() {
        if (GlobalSchedule::m_pSchedule) GlobalSchedule::stop();
        GameDataManager::destroyInstance();
        AudioManager::deleteSelf();
    }
};
