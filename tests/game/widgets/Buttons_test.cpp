// The game's buttons: the menu button that grows and clicks while pressed, the item that passes its
// press on to another button, and the sprite button that takes touches itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "widgets/BindMenuItemImage.h"
#include "widgets/MyMenuItemImage.h"
#include "widgets/SpriteButton.h"

namespace {

const eng::Vec2 kAt{400.f, 300.f};   // where the buttons under test sit (world = menu space)
const eng::Vec2 kFar{1000.f, 80.f};  // well off every button

// Gives the tests below a running scene with one empty menu in it. Buttons join the menu and
// touches go in through the harness, so what is checked is the result of real touch dispatch
// rather than of direct calls to a button's methods.
class ButtonsTest : public GameFixture {
  protected:
    void SetUp() override {
        // The base fixture comes first: the harness and the audio recorder used below belong to
        // it.
        GameFixture::SetUp();
        GameDataManager::getInstance()->LoadingData();
        scene = eng::Scene::create();
        menu = eng::Menu::create();
        scene->addChild(menu.get());
        harness->runScene(scene.get());
        // Drops whatever sounds were recorded while the scene started, so that the click counts in
        // the tests begin at zero.
        audio().clear();
    }

    /// A button of one image at kAt in the menu.
    MyMenuItemImage* add_button(const std::string& image, int* activations) {
        // The same image serves at rest and pressed, so a press can show itself only through the
        // scale. The callback writes through the caller's pointer, so that counter has to live for
        // as long as the button can still be activated.
        eng::RefPtr<MyMenuItemImage> item = MyMenuItemImage::create(
            image, image, std::string(), [activations](eng::Ref*) { ++*activations; });
        // An EXPECT, because gtest's ASSERT macros return void and do not compile in a function
        // with a result. The null return lets the caller stop with its own ASSERT_TRUE.
        EXPECT_TRUE(item) << image;
        if (!item) return nullptr;
        item->setPosition(kAt);
        menu->addChild(item.get());
        // The local reference ends here and the menu's keeps the button alive, so the raw pointer
        // is good while the button stays a child of the menu.
        return item.get();
    }

    eng::RefPtr<eng::Scene> scene;
    eng::RefPtr<eng::Menu> menu;
};

// ---- MyMenuItemImage ----

TEST_F(ButtonsTest, PressGrowsByTenPercentAndClicksAndEveryWayOutRestoresTheScale) {
    struct Case {
        float sx, sy;
    };
    // The uneven pair catches code that keeps one scale for both axes: 0.5 x 1.25 has to grow to
    // 0.55 x 1.375 and come back to exactly those two values.
    for (const Case c : {Case{0.8f, 0.8f}, Case{0.5f, 1.25f}, Case{1.f, 1.f}}) {
        SCOPED_TRACE(testing::Message() << c.sx << " x " << c.sy);
        int activations = 0;
        MyMenuItemImage* button = add_button("gs_menu.png", &activations);
        ASSERT_TRUE(button);
        button->setButtonScale(c.sx, c.sy);
        // The recorder outlives a round of the loop. Without this the clicks of the previous case
        // would add to the counts of 1 and 2 expected below.
        audio().clear();

        harness->touchBegan(0, kAt);
        EXPECT_FLOAT_EQ(button->getScaleX(), 1.1f * c.sx);
        EXPECT_FLOAT_EQ(button->getScaleY(), 1.1f * c.sy);
        EXPECT_EQ(audio().effectCount("button.mp3"), 1);
        EXPECT_TRUE(button->getNormalImage()->isVisible()) << "the image does not change on a press";

        harness->touchMoved(0, kFar);  // slide off
        EXPECT_FLOAT_EQ(button->getScaleX(), c.sx);
        EXPECT_FLOAT_EQ(button->getScaleY(), c.sy);
        harness->touchMoved(0, kAt);  // and back on: pressed again, clicks again
        EXPECT_FLOAT_EQ(button->getScaleX(), 1.1f * c.sx);
        // The count runs on from the first press: one click for the touch that began on the
        // button, a second for sliding back on. The release adds none to what is expected.
        EXPECT_EQ(audio().effectCount("button.mp3"), 2);
        harness->touchEnded(0, kAt);
        EXPECT_FLOAT_EQ(button->getScaleX(), c.sx);
        EXPECT_FLOAT_EQ(button->getScaleY(), c.sy);
        EXPECT_EQ(activations, 1);

        // Lifted off the button: back to rest, not activated.
        harness->touchBegan(0, kAt);
        // The finger leaves before it lifts, so the activation count must stay at the 1 left by
        // the first gesture.
        harness->touchMoved(0, kFar);
        harness->touchEnded(0, kFar);
        EXPECT_FLOAT_EQ(button->getScaleX(), c.sx);
        EXPECT_EQ(activations, 1);
        // A cancelled touch too.
        harness->touchBegan(0, kAt);
        // The cancel comes while the finger is still over the button, so position alone cannot
        // tell it from a release: the scale has to return, yet the callback must not run.
        harness->touchCancelled(0, kAt);
        EXPECT_FLOAT_EQ(button->getScaleY(), c.sy);
        EXPECT_EQ(activations, 1);
        // The next round puts its own button at kAt. If this one stayed, two buttons would lie
        // under the same touch and the wrong one could take it.
        menu->removeChild(button);
    }
}

// Sets both axes to 0.8 and then changes them one at a time, checking after the first change that
// Y still holds 0.8. The press then has to start from the latest pair, 0.5 x 2.
TEST_F(ButtonsTest, PerAxisButtonScaleKeepsTheOtherAxis) {
    int activations = 0;
    MyMenuItemImage* button = add_button("gs_menu.png", &activations);
    ASSERT_TRUE(button);
    button->setButtonScale(0.8f);
    button->setButtonScaleX(0.5f);
    // The base scale is the resting size that a press multiplies and a release goes back to; it is
    // read here before any touch.
    EXPECT_FLOAT_EQ(button->getBaseScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(button->getBaseScaleY(), 0.8f);
    button->setButtonScaleY(2.f);
    harness->touchBegan(0, kAt);
    // Ten percent on top of each axis' own base: 0.5 * 1.1 = 0.55 and 2 * 1.1 = 2.2.
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.55f);
    EXPECT_FLOAT_EQ(button->getScaleY(), 2.2f);
    harness->touchEnded(0, kAt);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(button->getScaleY(), 2.f);
}

// The setting silences the click alone: growth to 0.8 * 1.1 = 0.88 and the activation on release
// must not depend on it.
TEST_F(ButtonsTest, WithSoundsOffAPressStillGrowsButMakesNoClick) {
    GameDataManager::getInstance()->set_isSoundOn(false);
    int activations = 0;
    MyMenuItemImage* button = add_button("gs_menu.png", &activations);
    ASSERT_TRUE(button);
    button->setButtonScale(0.8f);
    harness->touchBegan(0, kAt);
    EXPECT_FLOAT_EQ(button->getScale(), 0.88f);
    harness->touchEnded(0, kAt);
    EXPECT_EQ(audio().effectCount("button.mp3"), 0);
    EXPECT_EQ(activations, 1);
}

// Opening and closing swap which of the two images is visible. The button is in no menu or scene
// here, so the swap has to work without a touch or a running stage.
TEST_F(ButtonsTest, OpenShowsTheSelectedImageAndCloseTheNormalOne) {
    eng::RefPtr<MyMenuItemImage> button = MyMenuItemImage::create("gs_menu.png", "gs_resume.png");
    ASSERT_TRUE(button);
    // Stops the test if there is no second image, since the checks below dereference it.
    ASSERT_TRUE(button->getSelectedImage());
    EXPECT_FALSE(button->isOpen());
    button->open();
    EXPECT_TRUE(button->isOpen());
    EXPECT_FALSE(button->getNormalImage()->isVisible());
    EXPECT_TRUE(button->getSelectedImage()->isVisible());
    button->close();
    EXPECT_FALSE(button->isOpen());
    EXPECT_TRUE(button->getNormalImage()->isVisible());
    EXPECT_FALSE(button->getSelectedImage()->isVisible());
}

TEST_F(ButtonsTest, AMissingImageGivesNoButton) {
    // The capture has to exist before the failing call, or the log line it counts would already be
    // gone.
    eng::LogCapture log;
    EXPECT_FALSE(MyMenuItemImage::create("no_such_button.png", "no_such_button.png"));
    // At least one, not exactly one: the missing name is passed for both images, so it may be
    // reported twice.
    EXPECT_GE(log.count("no_such_button.png"), 1);
}

// Covers the factory that does in one call what the other tests do in steps: callback, position,
// scale and tag. A missing image must yield null and a log line that names both the screen and the
// image, so that the gap can be traced.
TEST_F(ButtonsTest, AScreensButtonRestsWhereAndAsLargeAsAskedOrIsLeftOutWithALogLine) {
    int activations = 0;
    eng::RefPtr<MyMenuItemImage> button = MyMenuItemImage::createButton(
        "test screen", "gs_menu.png", [&activations](eng::Ref*) { ++activations; }, kAt, 0.8f, 7);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getTag(), 7);
    EXPECT_EQ(button->getPosition(), kAt);
    EXPECT_FLOAT_EQ(button->getBaseScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(button->getBaseScaleY(), 0.8f);
    // The actual scale has to match the base from the start; were only the base set, the button
    // would change size after its first press.
    EXPECT_FLOAT_EQ(button->getScale(), 0.8f);
    for (eng::Node* look : {button->getNormalImage(), button->getSelectedImage()}) {
        // The looks are plain nodes to the button. The cast gives null for anything but a sprite,
        // and the next line stops there before the texture is read.
        auto* sprite = dynamic_cast<eng::Sprite*>(look);
        ASSERT_TRUE(sprite && sprite->getTexture());
        EXPECT_EQ(sprite->getTexture()->getName(), "gs_menu.png") << "one image at rest and pressed";
    }
    menu->addChild(button.get());
    harness->tap(kAt);
    EXPECT_EQ(activations, 1);
    EXPECT_FLOAT_EQ(button->getScale(), 0.8f) << "back at rest after the press";

    // Opened only now, so the count of exactly one covers the failing creation and nothing from
    // the button made above.
    eng::LogCapture log;
    EXPECT_FALSE(MyMenuItemImage::createButton("test screen", "no_such_button.png", nullptr, kAt, 1.f));
    EXPECT_EQ(log.count("test screen: button image no_such_button.png is missing; the button is left out"),
              1);
}

// Samples an endless pulse at 30, 60, 120 and 180 ticks after its start. A stretch of 60 ticks
// leads from one end to the other: 0.8 up to 0.88, back to 0.8, up to 0.88 again.
TEST_F(ButtonsTest, MenuActionPulsesBetweenTheScaleAndTenPercentMore) {
    int activations = 0;
    MyMenuItemImage* button = add_button("gs_menu.png", &activations);
    ASSERT_TRUE(button);
    button->setButtonScale(0.8f);
    button->runMenuAction();
    harness->runTicks(30);
    // Halfway up, only the open range is checked, so the test does not fix the curve the pulse
    // follows.
    EXPECT_GT(button->getScale(), 0.8f);
    EXPECT_LT(button->getScale(), 0.88f);
    harness->runTicks(30);
    // A small tolerance, because the scale is reached through many small float steps and may miss
    // the end value by rounding.
    EXPECT_NEAR(button->getScale(), 0.88f, 1e-4f);
    harness->runTicks(60);
    EXPECT_NEAR(button->getScale(), 0.8f, 1e-4f);
    // The third stretch shows that the pulse repeats rather than stopping after one round trip.
    harness->runTicks(60);  // and again
    EXPECT_NEAR(button->getScale(), 0.88f, 1e-4f);
}

// ---- BindMenuItemImage ----

class BindTest : public ButtonsTest {
  protected:
    /// A bind item of the coin-counter kind at kAt, counting its activations.
    BindMenuItemImage* add_bind(int* activations) {
        // The two looks are separate sprites of one image, so a press that swapped them would show
        // in their visibility and not in the picture.
        eng::RefPtr<eng::Sprite> normal = eng::Sprite::create("gs_menu.png");
        eng::RefPtr<eng::Sprite> selected = eng::Sprite::create("gs_menu.png");
        eng::RefPtr<BindMenuItemImage> item = BindMenuItemImage::create(
            normal.get(), selected.get(), [activations](eng::Ref*) { ++*activations; });
        EXPECT_TRUE(item);
        if (!item) return nullptr;
        item->setPosition(kAt);
        menu->addChild(item.get());
        // As with add_button, the menu's reference is what keeps the item alive once the local one
        // ends.
        return item.get();
    }
};

// The bind item is touched at kAt while the bound button lies at kFar, out of the finger's reach.
// Whatever the button does here can therefore come only through the bind item.
TEST_F(BindTest, PressAndReleasePassToTheBoundButtonWhichGrowsAndClicks) {
    int bindActivations = 0;
    int buttonActivations = 0;
    BindMenuItemImage* bind = add_bind(&bindActivations);
    eng::RefPtr<MyMenuItemImage> button = MyMenuItemImage::create(
        "gs_resume.png", "gs_resume.png", std::string(), [&](eng::Ref*) { ++buttonActivations; });
    ASSERT_TRUE(bind && button);
    button->setButtonScale(0.8f);
    button->setPosition(kFar);
    menu->addChild(button.get());
    bind->setBindItem(button.get());
    // Taken before the touch, because the claim is that the bind item's own scale stays unchanged,
    // whatever it is.
    const float ownScale = bind->getScale();

    harness->touchBegan(0, kAt);
    EXPECT_FLOAT_EQ(button->getScale(), 0.88f);
    EXPECT_EQ(audio().effectCount("button.mp3"), 2) << "the bound button clicks, then the bind item";
    EXPECT_FLOAT_EQ(bind->getScale(), ownScale) << "its own look does not change";
    EXPECT_TRUE(bind->getNormalImage()->isVisible());
    harness->touchEnded(0, kAt);
    EXPECT_FLOAT_EQ(button->getScale(), 0.8f);
    // The release is passed on as a change of look only: the button shrinks from 0.88 to 0.8, but
    // its callback does not run.
    EXPECT_EQ(bindActivations, 1);
    EXPECT_EQ(buttonActivations, 0) << "activation stays the bind item's own";
}

// The binding is optional. With nothing bound a press makes one click instead of two, and the
// callback still runs on release.
TEST_F(BindTest, WithoutABoundItemItStillClicksAndActivates) {
    int activations = 0;
    BindMenuItemImage* bind = add_bind(&activations);
    ASSERT_TRUE(bind);
    EXPECT_EQ(bind->getBindItem(), nullptr);
    harness->touchBegan(0, kAt);
    EXPECT_EQ(audio().effectCount("button.mp3"), 1);
    harness->touchEnded(0, kAt);
    EXPECT_EQ(activations, 1);
}

// The bind item must hold its own reference to the bound button. With a plain pointer the press
// after the removal would reach a destroyed object.
TEST_F(BindTest, ABoundButtonRemovedFirstIsStillSafeToPress) {
    int activations = 0;
    BindMenuItemImage* bind = add_bind(&activations);
    ASSERT_TRUE(bind);
    MyMenuItemImage* button = nullptr;
    {
        eng::RefPtr<MyMenuItemImage> made = MyMenuItemImage::create("gs_resume.png", "gs_resume.png");
        ASSERT_TRUE(made);
        made->setButtonScale(0.5f);
        made->setPosition(kFar);
        menu->addChild(made.get());
        bind->setBindItem(made.get());
        // Kept merely to name the child for removeChild; after that the test reaches the button
        // through getBindItem() instead.
        button = made.get();
    }
    menu->removeChild(button);  // the menu lets go; only the bind item still refers to it
    harness->touchBegan(0, kAt);
    // The button still answers the press although it is in no menu: 0.5 * 1.1 = 0.55.
    EXPECT_FLOAT_EQ(bind->getBindItem()->getScale(), 0.55f);
    harness->touchEnded(0, kAt);
    EXPECT_EQ(activations, 1);
}

// A bind item cannot exist without a normal look: creation returns null rather than an item that
// fails later.
TEST_F(BindTest, ANullNormalNodeGivesNoItem) {
    EXPECT_FALSE(BindMenuItemImage::create(nullptr, nullptr, eng::MenuItem::Callback()));
}

// ---- SpriteButton ----

class SpriteButtonTest : public ButtonsTest {
  protected:
    void SetUp() override {
        // Builds the running scene that the button is added to below; adding it to a live stage is
        // what lets it receive touches.
        ButtonsTest::SetUp();
        normal = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("011.png");
        pressed = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("012.png");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests below may use both
        // frames and the button without checking them again.
        ASSERT_TRUE(normal && pressed);
        button = SpriteButton::createWithSpriteFrame(normal, pressed);
        ASSERT_TRUE(button);
        button->setPosition(kAt);
        // Records the sender on each call, so a test can check both how often the button acted and
        // which button was passed.
        button->setCallback([this](SpriteButton* sender) { calls.push_back(sender); });
        scene->addChild(button.get());
        size = button->getContentSize();
        // The test points are worked out from this width. With a width of zero, the inside and
        // outside points would fall on the same spot.
        ASSERT_GT(size.width, 10.f);
    }

    // Looked up in the frame cache and not owned here.
    eng::SpriteFrame* normal = nullptr;
    eng::SpriteFrame* pressed = nullptr;
    eng::RefPtr<SpriteButton> button;
    eng::Size size;
    std::vector<SpriteButton*> calls;
};

// Runs four gestures on one button; the call count carries over from one to the next. The button
// sits centred on kAt, so its right edge is half a width away: 0.45 of the width is still inside,
// a whole width is not.
TEST_F(SpriteButtonTest, ClaimsOnlyTouchesThatBeginInsideAndActsOnlyWhenTheyEndInside) {
    const eng::Vec2 outside = kAt + eng::Vec2(size.width, 0.f);  // half a width past the right edge
    const eng::Vec2 nearEdge = kAt + eng::Vec2(size.width * 0.45f, 0.f);

    // Begins outside, ends inside: not claimed, nothing changes.
    harness->touchBegan(0, outside);
    EXPECT_TRUE(button->isFrameDisplayed(normal));
    harness->touchEnded(0, kAt);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(button->isFrameDisplayed(normal));

    // Begins inside, ends outside: pressed look, then normal again, no call.
    harness->touchBegan(0, kAt);
    EXPECT_TRUE(button->isFrameDisplayed(pressed));
    harness->touchEnded(0, outside);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(button->isFrameDisplayed(normal));

    // Begins and ends inside (a little movement is fine): one call with the button.
    harness->touchBegan(0, kAt);
    harness->touchMoved(0, kAt + eng::Vec2(6.f, 5.f));
    harness->touchEnded(0, kAt + eng::Vec2(6.f, 5.f));
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], button.get());
    EXPECT_TRUE(button->isFrameDisplayed(normal));

    // A drag that scrolled the table under the button and came to rest on it does not press it.
    harness->touchBegan(0, kAt);
    harness->touchMoved(0, nearEdge);
    // The touch ends exactly where it began, so the end point alone would make it a press. It is
    // the distance covered on the way that rules it out, while the move by (6, 5) above was small
    // enough. The count stays at 1.
    harness->touchEnded(0, kAt);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(button->isFrameDisplayed(normal));
}

// A cancel neither calls back nor restores the normal frame. The next complete touch does both,
// which also shows that the cancelled touch does not block a later one.
TEST_F(SpriteButtonTest, ACancelledTouchKeepsThePressedLookUntilALaterTouchEndsOnIt) {
    harness->touchBegan(0, kAt);
    harness->touchCancelled(0, kAt);
    EXPECT_TRUE(button->isFrameDisplayed(pressed));
    EXPECT_TRUE(calls.empty());
    harness->touchBegan(0, kAt);
    harness->touchEnded(0, kAt);
    EXPECT_TRUE(button->isFrameDisplayed(normal));
    EXPECT_EQ(calls.size(), 1u);
}

// Two targets share one spot, the sprite button in the scene and a menu button. A single touch
// must press and activate both, since the sprite button claims the touch without withholding it
// from the menu.
TEST_F(SpriteButtonTest, IsAskedBeforeTheMenusAndLeavesTheTouchToThem) {
    int activations = 0;
    MyMenuItemImage* under = add_button("gs_menu.png", &activations);  // a menu button at the same place
    ASSERT_TRUE(under);
    eng::TouchDispatcher* touches = harness->director()->getTouchDispatcher();
    EXPECT_TRUE(touches->hasDelegate(button.get()));

    harness->touchBegan(0, kAt);
    EXPECT_TRUE(button->isFrameDisplayed(pressed));
    EXPECT_TRUE(under->isSelected()) << "the sprite button does not swallow";
    harness->touchEnded(0, kAt);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(activations, 1);

    // The fixture's reference keeps the button alive after it leaves the scene, so its address can
    // still be looked up in the dispatcher.
    button->removeFromParent();
    EXPECT_FALSE(touches->hasDelegate(button.get())) << "leaving the stage unregisters";
    harness->touchBegan(0, kAt);
    harness->touchEnded(0, kAt);
    // The same touch as before now adds no call: without its registration the button is not asked,
    // although the object still exists.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(SpriteButtonTest, SetSpriteFrameSwapsBothLooksAndShowsTheNewNormalAtOnce) {
    eng::SpriteFrame* other = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("021.png");
    ASSERT_TRUE(other);
    // The old normal frame becomes the pressed one, so a button that replaced just one of its
    // looks would fail one of the next two checks.
    button->setSpriteFrame(other, normal);
    EXPECT_TRUE(button->isFrameDisplayed(other));
    harness->touchBegan(0, kAt);
    EXPECT_TRUE(button->isFrameDisplayed(normal));
    harness->touchEnded(0, kAt);
    EXPECT_TRUE(button->isFrameDisplayed(other));

    // Without a pressed frame the press shows nothing new.
    button->setSpriteFrame(normal, nullptr);
    // Passing null has to clear the pressed look from the previous call, not leave it in place.
    EXPECT_EQ(button->getPressedSprite(), nullptr);
    harness->touchBegan(0, kAt);
    EXPECT_TRUE(button->isFrameDisplayed(normal));
    harness->touchEnded(0, kAt);
}

// A frame left out and a frame that cannot be found are different cases: the first still gives a
// button, the second gives null.
TEST_F(SpriteButtonTest, CreationFormsAndMissingFrames) {
    // No normal frame: an empty sprite that keeps the pressed one; touchable once given a size.
    eng::RefPtr<SpriteButton> empty = SpriteButton::createWithSpriteFrame(nullptr, pressed);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getNormalSprite(), nullptr);
    ASSERT_TRUE(empty->getPressedSprite());
    // With no normal frame to take a size from, the width is zero, so there is no area to touch
    // yet.
    EXPECT_EQ(empty->getContentSize().width, 0.f);

    eng::RefPtr<SpriteButton> named = SpriteButton::createWithSpriteFrameName("011.png", "");
    ASSERT_TRUE(named);
    EXPECT_TRUE(named->isFrameDisplayed(normal));
    EXPECT_EQ(named->getPressedSprite(), nullptr);

    eng::RefPtr<SpriteButton> files = SpriteButton::create("gs_menu.png", "gs_resume.png");
    ASSERT_TRUE(files);
    EXPECT_TRUE(files->getNormalSprite() && files->getPressedSprite());

    eng::LogCapture log;
    // The normal frame exists here. The missing pressed frame alone is enough to make creation
    // fail, and the log names it.
    EXPECT_FALSE(SpriteButton::createWithSpriteFrameName("011.png", "no_such_frame.png"));
    EXPECT_GE(log.count("no_such_frame.png"), 1);
    EXPECT_FALSE(SpriteButton::create("no_such_image.png", ""));
}

}  // namespace
