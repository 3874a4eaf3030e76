#include "shell/Warmup.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "data/GameDataManager.h"
#include "dialogs/CoinDialog.h"
#include "dialogs/GameOverDialog.h"
#include "dialogs/ReviveDialog.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Label.h"
#include "engine/render/TextureCache.h"
#include "match/ChallengeGameScene.h"
#include "match/GameScene.h"
#include "menus/MainMenuScene.h"
#include "menus/SettingLayer.h"
#include "shell/LoadingScene.h"
#include "skins/SkinDialog.h"
#include "skins/SkinScene.h"

// The loading screen's warm-up leaves nothing for the screens after it to load or rasterise: built
// after it, a screen finds every image and bitmap font in the texture cache and every glyph of its
// TrueType labels already in their atlases.

namespace {

struct AtlasUse {
    std::string font;
    float size = 0.f;
};

// Every TrueType label under a node (its font and size).
void collect_labels(const eng::Node* node, std::vector<AtlasUse>& out) {
    if (const auto* label = dynamic_cast<const eng::Label*>(node))
        out.push_back({label->getFontName(), label->getFontSize()});
    for (const eng::RefPtr<eng::Node>& child : node->getChildren()) collect_labels(child.get(), out);
}

struct ScreenCase {
    const char* name;
    eng::Language language;
    float frameWidthPx, frameHeightPx;
    bool labels;  // whether the screen has TrueType labels
    // Builds the screen on the stage (the match: a few seconds into it, the board filled) and
    // returns the node the screen is.
    std::function<eng::RefPtr<eng::Node>(eng::HeadlessHarness&)> build;
};

eng::RefPtr<eng::Node> run(eng::HeadlessHarness& h, const eng::RefPtr<eng::Scene>& scene, int ticks) {
    if (!scene) return nullptr;
    h.runScene(scene.get());
    h.runTicks(ticks);
    return scene;
}

eng::RefPtr<eng::Node> match(eng::HeadlessHarness& h, int mode) {
    GameDataManager::getInstance()->set_game_mode(mode);
    // 130 ticks: the board has been refreshed twice, with the rivals' names in it.
    return run(h, GameScene::scene(), 130);
}

// A dialog over a running match.
eng::RefPtr<eng::Node> over_match(eng::HeadlessHarness& h,
                                  const std::function<eng::RefPtr<eng::Node>()>& make) {
    eng::RefPtr<eng::Node> scene = match(h, TIME_MODE);
    if (!scene) return nullptr;
    eng::RefPtr<eng::Node> dialog = make();
    if (dialog) scene->addChild(dialog.get(), 100);
    return dialog;
}

// A dialog over the skin screen.
eng::RefPtr<eng::Node> over_skins(eng::HeadlessHarness& h,
                                  const std::function<eng::RefPtr<eng::Node>()>& make) {
    eng::RefPtr<eng::Node> scene = run(h, SkinScene::scene(), 2);
    if (!scene) return nullptr;
    eng::RefPtr<eng::Node> dialog = make();
    if (dialog) scene->addChild(dialog.get(), 100);
    return dialog;
}

const std::vector<ScreenCase>& screen_cases() {
    static const std::vector<ScreenCase> cases = {
        {"time match", eng::Language::English, 1136, 640, true, [](auto& h) { return match(h, TIME_MODE); }},
        {"infinite match, Chinese", eng::Language::Chinese, 1136, 640, true,
         [](auto& h) { return match(h, INFINITE_MODE); }},
        {"time match, wide phone frame", eng::Language::English, 2436, 1125, true,
         [](auto& h) { return match(h, TIME_MODE); }},
        {"challenge level", eng::Language::English, 1136, 640, true,
         [](auto& h) {
             GameDataManager::getInstance()->set_game_mode(CHALLENGE_MODE);
             return run(h, ChallengeGameScene::scene(1), 30);
         }},
        {"game over", eng::Language::English, 1136, 640, false,
         [](auto& h) {
             return over_match(h, [] { return eng::RefPtr<eng::Node>(GameOverDialog::create(false)); });
         }},
        {"revive offer, Chinese", eng::Language::Chinese, 1136, 640, false,
         [](auto& h) {
             return over_match(h, [] { return eng::RefPtr<eng::Node>(ReviveDialog::create(40, 60, 1)); });
         }},
        {"main menu", eng::Language::English, 1136, 640, false,
         [](auto& h) { return run(h, MainMenuScene::scene(true), 2); }},
        {"settings panel, Chinese", eng::Language::Chinese, 1136, 640, true,
         [](auto& h) {
             eng::RefPtr<eng::Node> menu = run(h, MainMenuScene::scene(true), 2);
             eng::RefPtr<eng::Node> panel = SettingLayer::create();
             if (menu && panel) menu->addChild(panel.get(), 100);
             return panel;
         }},
        {"skin screen", eng::Language::English, 1136, 640, true,
         [](auto& h) { return run(h, SkinScene::scene(), 2); }},
        {"purchase dialog", eng::Language::English, 1136, 640, true,
         [](auto& h) {
             return over_skins(h, [] { return eng::RefPtr<eng::Node>(SkinDialog::create(40, 40)); });
         }},
        {"purchase dialog, Chinese", eng::Language::Chinese, 1136, 640, true,
         [](auto& h) {
             return over_skins(h, [] { return eng::RefPtr<eng::Node>(SkinDialog::create(9, 9)); });
         }},
        {"coin dialog, Chinese", eng::Language::Chinese, 1136, 640, true,
         [](auto& h) { return over_skins(h, [] { return eng::RefPtr<eng::Node>(CoinDialog::create()); }); }},
        {"skin screen, Chinese", eng::Language::Chinese, 1136, 640, true,
         [](auto& h) { return run(h, SkinScene::scene(), 2); }},
    };
    return cases;
}

class WarmupTest : public GameFixture, public ::testing::WithParamInterface<ScreenCase> {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        const ScreenCase& c = GetParam();
        restartHarness(c.frameWidthPx, c.frameHeightPx);
        language_ = c.language;
        eng::Services::forceLanguage(&language_);
        // Nothing of an earlier test's fonts: the atlases start empty.
        eng::FontAtlas::purgeCache();
        LoadingScene::loadGame();
    }
    void TearDown() override {
        harness->runScene(eng::Scene::create().get());
        eng::FontAtlas::purgeCache();
        GameFixture::TearDown();
    }
    eng::Language language_ = eng::Language::English;
};

TEST_P(WarmupTest, TheScreenBuiltAfterItLoadsNoImageOrFont) {
    const size_t textures = eng::TextureCache::getInstance()->getTextureCount();
    eng::RefPtr<eng::Node> screen = GetParam().build(*harness);
    ASSERT_TRUE(screen);
    // Images and bitmap fonts (whose page images go through the texture cache) were all read.
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureCount(), textures);
}

TEST_P(WarmupTest, TheScreenBuiltAfterItRasterisesNoGlyph) {
    // A first build finds the atlases the screen's labels use ...
    eng::RefPtr<eng::Node> screen = GetParam().build(*harness);
    ASSERT_TRUE(screen);
    std::vector<AtlasUse> uses;
    collect_labels(screen.get(), uses);
    ASSERT_EQ(!uses.empty(), GetParam().labels);
    harness->runScene(eng::Scene::create().get());
    screen = nullptr;

    // ... then, from empty atlases again, the warm-up alone, and the screen once more: it finds every
    // glyph it draws already there.
    eng::FontAtlas::purgeCache();
    warmup::warm_up_screens();
    std::vector<size_t> warmed;
    for (const AtlasUse& use : uses) {
        eng::RefPtr<eng::FontAtlas> atlas = eng::FontAtlas::get(use.font, use.size);
        ASSERT_TRUE(atlas) << use.font;
        warmed.push_back(atlas->getGlyphCount());
    }
    screen = GetParam().build(*harness);
    ASSERT_TRUE(screen);
    for (size_t i = 0; i < uses.size(); ++i) {
        EXPECT_EQ(eng::FontAtlas::get(uses[i].font, uses[i].size)->getGlyphCount(), warmed[i])
            << uses[i].font << " at " << uses[i].size;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, WarmupTest, ::testing::ValuesIn(screen_cases()),
                         [](const ::testing::TestParamInfo<ScreenCase>& param_info) {
                             std::string name;
                             for (const char* p = param_info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The warm-up only reads: no random draw (the player's name is not invented, the rivals' names
// not handed out), nothing written to the store.
class WarmupSideEffects : public GameFixture {};

TEST_F(WarmupSideEffects, DrawsNoRandomNumberAndInventsNoName) {
    for (eng::Language language : {eng::Language::English, eng::Language::Chinese}) {
        eng::Services::forceLanguage(&language);
        GameDataManager* data = GameDataManager::getInstance();
        data->LoadingData();
        eng::Random::seed(7);
        const float expected = eng::Random::uniform();
        eng::Random::seed(7);
        warmup::warm_up_screens();
        EXPECT_EQ(eng::Random::uniform(), expected);
        EXPECT_FALSE(data->get_name_setted());
        EXPECT_TRUE(data->used_names(data->get_language()).empty());
    }
}

}  // namespace
