#pragma once
// Shared set-up of the skin screen tests: the store loaded in a language, the skin screen on the
// stage, and ways to reach its parts and to press them with a finger as a player would.
#include <gtest/gtest.h>

#include "NodeProbes.h"
#include "ScreenFixture.h"
#include "data/GameDataManager.h"
#include "engine/core/Scene.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/TableView.h"
#include "skins/SkinDialog.h"
#include "skins/SkinLayer.h"
#include "skins/SkinSample.h"
#include "skins/SkinScene.h"

class SkinFixture : public ScreenFixture {
  protected:
    /// Puts a new skin screen on the stage (one tick).
    void show_screen() {
        scene = SkinScene::scene();
        harness->runScene(scene.get());
        ASSERT_NE(screen(), nullptr);
        ASSERT_NE(list(), nullptr);
    }

    /// Ends the run of the app and starts another from the same data folder: the store is read back
    /// from what was saved.
    void restart_app(eng::Language language = eng::Language::English) {
        scene = nullptr;
        restartHarness(1136, 640);
        eng::SettingsStore::destroyInstance();
        load(language);
    }

    [[nodiscard]] SkinScene* screen() const {
        eng::Scene* running = harness->director()->getRunningScene();
        return running ? running->getChildByTag<SkinScene>(SkinScene::kSceneTag) : nullptr;
    }
    [[nodiscard]] SkinLayer* list() const {
        return screen() ? screen()->getChildByTag<SkinLayer>(SkinScene::kListTag) : nullptr;
    }
    [[nodiscard]] eng::TableView* table() const { return list() ? list()->table() : nullptr; }
    /// The cell of a skin, when its row is built.
    [[nodiscard]] SkinSample* cell(int skin) const { return list() ? list()->find_cell(skin) : nullptr; }
    [[nodiscard]] SkinDialog* purchase() const {
        return screen() ? screen()->getChildByTag<SkinDialog>(SkinScene::kSkinDialogTag) : nullptr;
    }
    /// An item of the skin screen's menu (back, coin bar, plus).
    [[nodiscard]] eng::MenuItem* screen_item(int tag) const {
        auto* menu = screen() ? screen()->getChildByTag<eng::Menu>(SkinScene::kMenuTag) : nullptr;
        return menu ? menu->getChildByTag<eng::MenuItem>(tag) : nullptr;
    }
    /// An item of the purchase dialog's menu (close, buy).
    [[nodiscard]] eng::MenuItem* purchase_item(int tag) const {
        auto* menu = purchase() ? purchase()->getChildByTag<eng::Menu>(SkinDialog::kMenuTag) : nullptr;
        return menu ? menu->getChildByTag<eng::MenuItem>(tag) : nullptr;
    }

    /// A finger taps the node's centre, then a tick runs.
    void tap(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        harness->tap(centreOf(node));
        harness->runTicks(1);
    }
    /// Taps a skin's cell (its row must be built).
    void tap_cell(int skin) {
        SkinSample* c = cell(skin);
        ASSERT_NE(c, nullptr) << "the row of skin " << skin << " is not built";
        tap(c);
    }
};
