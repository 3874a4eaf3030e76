#pragma once
// Shared set-up of the tests of a screen or a dialog: the store loaded as at start-up in a language
// (English, until a test loads it again), and the scene under test held until teardown.
#include "GameFixture.h"
#include "data/GameDataManager.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"

class ScreenFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        load(eng::Language::English);
    }
    void TearDown() override {
        scene = nullptr;
        GameFixture::TearDown();
    }

    /// Loads the store as at start-up, in a language.
    void load(eng::Language language) {
        eng::Services::forceLanguage(&language);
        data = GameDataManager::getInstance();
        data->LoadingData();
    }

    GameDataManager* data = nullptr;
    eng::RefPtr<eng::Scene> scene;
};
