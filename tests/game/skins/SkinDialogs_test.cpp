// The base dialog and the touch mirror of the skin screen: a dialog takes every touch but its own
// buttons', pops in to its resting size in the middle of the screen, and the mirror shows a button
// pressed without pressing it.
#include <gtest/gtest.h>

#include "SkinFixture.h"
#include "dialogs/ADButtonLayer.h"
#include "dialogs/GameDialog.h"
#include "dialogs/RateDialog.h"
#include "engine/core/Layer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "widgets/MyMenuItemImage.h"

namespace {

class SkinDialogsTest : public SkinFixture {
  protected:
    /// A bare scene with a layer on it, on the stage.
    eng::Layer* bare_screen() {
        scene = eng::Scene::create();
        eng::RefPtr<eng::Layer> layer = eng::Layer::create();
        scene->addChild(layer.get());
        harness->runScene(scene.get());
        return layer.get();
    }
    /// A menu with one button at p that counts its presses.
    MyMenuItemImage* counting_button(eng::Node* parent, eng::Vec2 p, int* presses) {
        eng::RefPtr<MyMenuItemImage> item = MyMenuItemImage::create(
            "set_close.png", "set_close.png", std::string(), [presses](eng::Ref*) { ++*presses; });
        item->setPosition(p);
        item->setButtonScale(0.8f);
        eng::RefPtr<eng::Menu> menu = eng::Menu::create();
        menu->setPosition(0.f, 0.f);
        menu->addChild(item.get());
        parent->addChild(menu.get());
        return item.get();
    }
};

class PlainDialog : public GameDialog {
  public:
    using GameDialog::init;
    bool init() override { return GameDialog::init("revive_dialog_bg.png"); }
};

TEST_F(SkinDialogsTest, ADialogBlocksEarlierMenusButItsOwnButtonsWork) {
    eng::Layer* layer = bare_screen();
    int below = 0, own = 0;
    MyMenuItemImage* underneath = counting_button(layer, {568.f, 320.f}, &below);
    eng::RefPtr<PlainDialog> dialog(new PlainDialog());
    ASSERT_TRUE(dialog->init());
    counting_button(dialog.get(), {200.f, 100.f}, &own);
    layer->addChild(dialog.get(), 10);
    harness->runTicks(1);

    harness->tap(centreOf(underneath));
    harness->tap({200.f, 100.f});
    EXPECT_EQ(below, 0) << "the dialog claims the touch before the menu under it";
    EXPECT_EQ(own, 1);

    dialog->removeFromParent();
    harness->tap(centreOf(underneath));
    EXPECT_EQ(below, 1) << "once it is gone, touches pass again";
}

TEST_F(SkinDialogsTest, ThePopInEndsAtItsRestingScaleForTheFrameShapeInTheMiddle) {
    struct Case {
        float w, h, scale;
        eng::Language language;
    };
    for (const Case& c :
         {Case{1136, 640, 0.85f, eng::Language::English}, Case{1136, 640, 0.85f, eng::Language::Chinese},
          Case{2436, 1125, 0.85f, eng::Language::English}, Case{2436, 1125, 0.85f, eng::Language::Chinese},
          Case{800, 1136, 1.f, eng::Language::English}}) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << (c.language == eng::Language::Chinese ? " zh" : " en"));
        restartHarness(c.w, c.h);
        load(c.language);
        eng::Layer* layer = bare_screen();
        // The plain base and the rating prompt, whose images differ by language.
        eng::RefPtr<PlainDialog> plain(new PlainDialog());
        ASSERT_TRUE(plain->init());
        eng::RefPtr<RateDialog> rate = RateDialog::create();
        ASSERT_TRUE(rate);
        for (GameDialog* dialog :
             {static_cast<GameDialog*>(plain.get()), static_cast<GameDialog*>(rate.get())}) {
            SCOPED_TRACE(dialog->getDescription());
            layer->addChild(dialog);
            EXPECT_FLOAT_EQ(dialog->getBackground()->getScaleX(), 0.1f);
            harness->runTicks(13);  // 0.2 s and a tick
            EXPECT_NEAR(dialog->getBackground()->getScaleX(), c.scale, 1e-4f);
            // It comes to rest in the middle of what the screen shows.
            const eng::Director* d = harness->director();
            const eng::Vec2 middle = d->getVisibleOrigin() + eng::Vec2(0.5f * d->getVisibleSize().width,
                                                                       0.5f * d->getVisibleSize().height);
            const eng::Vec2 at = centreOf(dialog->getBackground());
            EXPECT_NEAR(at.x, middle.x, 0.5f);
            EXPECT_NEAR(at.y, middle.y, 0.5f);
            dialog->removeFromParent();
        }
    }
}

TEST_F(SkinDialogsTest, TheMirrorShowsItsButtonPressedOnlyInsideItsRectangleAndNeverActivatesIt) {
    eng::Layer* layer = bare_screen();
    int presses = 0;
    MyMenuItemImage* button = counting_button(layer, {900.f, 500.f}, &presses);
    eng::RefPtr<ADButtonLayer> mirror = ADButtonLayer::create();
    mirror->setButton(button);
    layer->addChild(mirror.get(), 50);
    harness->runTicks(1);

    // Not set: the rectangle at (0, 0) ignores even a touch inside it.
    mirror->setRect({0.f, 0.f}, {300.f, 300.f});
    harness->touchBegan(0, {100.f, 100.f});
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.8f);
    harness->touchEnded(0, {100.f, 100.f});

    mirror->setRect({10.f, 10.f}, {300.f, 300.f});
    harness->touchBegan(0, {400.f, 100.f});
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.8f) << "outside";
    harness->touchEnded(0, {400.f, 100.f});

    harness->touchBegan(0, {100.f, 100.f});
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.88f) << "inside: pressed";
    harness->touchMoved(0, {101.f, 100.f});
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.8f) << "any move releases the look";
    harness->touchEnded(0, {101.f, 100.f});
    harness->touchBegan(0, {100.f, 100.f});
    harness->touchEnded(0, {100.f, 100.f});
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.8f);
    EXPECT_EQ(presses, 0);
}

}  // namespace
