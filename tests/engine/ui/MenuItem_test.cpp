/*
 * Checks menu items built from up to three images, first with bare nodes as the images, then with
 * image files and cached sprite frames. A test puts an item through enable, select and activate
 * calls and reads back which image is visible, the item's size and children, and how often its
 * handler ran. The node-based tests need just the Director teardown, while the file-based ones
 * build on UiTest and its helpers that write files. Failed loads are checked both by the returned
 * value and by the captured log.
 */
#include "engine/ui/MenuItem.h"

#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

using namespace eng;

namespace {

// A plain node is enough of an image here, since the checks look at size, parent and visibility
// and not at pixels.
RefPtr<Node> image(float w, float h) {
    RefPtr<Node> n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

/// Which of the three images is showing: "n", "s", "d", or "" when none or several are.
std::string shown(const MenuItemSprite& item) {
    // Letters are joined in the order n, s, d, so two visible images would give "ns" and fail a
    // comparison with a single letter.
    std::string out;
    if (item.getNormalImage() && item.getNormalImage()->isVisible()) out += "n";
    if (item.getSelectedImage() && item.getSelectedImage()->isVisible()) out += "s";
    if (item.getDisabledImage() && item.getDisabledImage()->isVisible()) out += "d";
    return out;
}

// Offers both handler shapes, with and without a sender, and they share one call counter. The
// sender is kept as a raw pointer for comparison and is not retained.
struct Target : Ref {
    void withSender(Ref* sender) {
        lastSender = sender;
        ++calls;
    }
    void plain() { ++calls; }
    Ref* lastSender = nullptr;
    int calls = 0;
};

class MenuItemTest : public ::testing::Test {
  protected:
    // The Director is a shared instance, so it is torn down after each test to keep its state from
    // reaching the next one.
    void TearDown() override { Director::destroyInstance(); }
};

TEST_F(MenuItemTest, EachStateShowsOneImageAndFallsBackToTheNormalOne) {
    struct Case {
        bool withSelected, withDisabled, enabled, selected;
        const char* expect;
    };
    // Disabled wins over selected, so {true, true, false, true} expects "d". A state without its
    // own image falls back: {true, false, false, false} is disabled but has no disabled image, so
    // it expects "n", even though a selected image exists.
    const Case cases[] = {
        {true, true, true, false, "n"},   {true, true, true, true, "s"},  {true, true, false, false, "d"},
        {true, true, false, true, "d"},   {false, true, true, true, "n"}, {true, false, false, false, "n"},
        {false, false, false, true, "n"},
    };
    for (const Case& c : cases) {
        RefPtr<MenuItemSprite> item =
            MenuItemSprite::create(image(30, 20), c.withSelected ? image(30, 20) : nullptr,
                                   c.withDisabled ? image(30, 20) : nullptr);
        ASSERT_TRUE(item);
        item->setEnabled(c.enabled);
        if (c.selected) item->selected();
        EXPECT_EQ(shown(*item), c.expect) << c.withSelected << c.withDisabled << c.enabled << c.selected;
        // For the disabled cases, unselected() runs while the item is still disabled. It must
        // clear the selection even then, or enabling the item on the next line would bring up "s".
        item->unselected();
        item->setEnabled(true);
        EXPECT_EQ(shown(*item), "n");
    }
}

TEST_F(MenuItemTest, TheNormalImageGivesTheSizeAndTheImagesSitAtTheItemOrigin) {
    RefPtr<Node> normal = image(64, 32);
    // The anchor and position start away from zero so that the later checks can tell that the item
    // really reset them.
    normal->setAnchorPoint({0.5f, 0.5f});
    normal->setPosition(10, 10);
    RefPtr<MenuItemSprite> item = MenuItemSprite::create(normal, image(80, 40));
    EXPECT_EQ(item->getContentSize(), Size(64, 32));
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(normal->getAnchorPoint(), Vec2(0.f, 0.f));
    EXPECT_EQ(normal->getPosition(), Vec2(0.f, 0.f));
    item->setPosition(100, 100);
    // The item is anchored at its centre, so its lower left corner is 100 - 64 / 2 = 68 across and
    // 100 - 32 / 2 = 84 up.
    EXPECT_EQ(item->rect(), Rect(68, 84, 64, 32));

    // Swapping the normal image (a page dot changing its look) resizes and keeps the state.
    item->selected();
    // The swap happens while the item is selected, so the new normal image has to go in hidden.
    // The old one must be detached, which leaves two children: the new normal image and the
    // selected one.
    item->setNormalImage(image(14, 14));
    EXPECT_EQ(item->getContentSize(), Size(14, 14));
    EXPECT_EQ(shown(*item), "s");
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(item->getChildrenCount(), 2u);
}

TEST_F(MenuItemTest, OneNodeForEveryStateIsTheNormalImageAndANodeOfAnotherParentIsRefused) {
    LogCapture logs;
    RefPtr<Node> same = image(10, 10);
    // A node can have one parent, so the repeated arguments must be dropped before they are added
    // as children. Adding the node again would log the parent error that this test expects not to
    // see.
    RefPtr<MenuItemSprite> item = MenuItemSprite::create(same, same, same);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getNormalImage(), same.get());
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    EXPECT_EQ(item->getChildrenCount(), 1u);
    item->selected();
    item->setEnabled(false);
    EXPECT_EQ(shown(*item), "n");
    EXPECT_TRUE(logs.lines().empty());

    // The node already belongs to the first item. The second item goes without a selected image,
    // the node stays where it was, and one error is logged.
    RefPtr<MenuItemSprite> other = MenuItemSprite::create(image(10, 10), same);
    EXPECT_EQ(other->getSelectedImage(), nullptr);
    EXPECT_EQ(same->getParent(), item.get());
    EXPECT_EQ(logs.count("already has a parent"), 1);
}

TEST_F(MenuItemTest, ActivationCallsTheTargetMethodOnlyWhenEnabled) {
    Target t;
    RefPtr<MenuItemSprite> item = MenuItemSprite::create(image(10, 10), nullptr, &t, &Target::withSender);
    item->activate();
    EXPECT_EQ(t.calls, 1);
    EXPECT_EQ(t.lastSender, item.get());
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(t.calls, 1);

    item->setEnabled(true);
    item->setTarget(&t, &Target::plain);
    item->activate();
    EXPECT_EQ(t.calls, 2);

    // The template argument is spelled out because the compiler cannot deduce the target's type
    // from nullptr.
    item->setTarget<Target>(nullptr, &Target::plain);
    EXPECT_FALSE(item->hasCallback());
    item->activate();  // no callback: nothing happens
    EXPECT_EQ(t.calls, 2);
}

TEST_F(MenuItemTest, ReinitialisingSwapsImagesAndCallbackInPlace) {
    int first = 0, second = 0;
    RefPtr<MenuItemSprite> item =
        MenuItemSprite::create(image(10, 10), image(10, 10), nullptr, [&](Ref*) { ++first; });
    item->setPosition(5, 5);
    item->setTag(11);
    RefPtr<Node> off = image(20, 20);
    // Initialising a live item again replaces its images and callback, so both old images leave
    // and one child remains. Node state such as the tag and position is not touched.
    ASSERT_TRUE(item->initWithNormalSprite(off, nullptr, nullptr, [&](Ref*) { ++second; }));
    item->activate();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(item->getNormalImage(), off.get());
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getChildrenCount(), 1u);
    EXPECT_EQ(item->getContentSize(), Size(20, 20));
    EXPECT_EQ(item->getTag(), 11);
    EXPECT_EQ(item->getPosition(), Vec2(5, 5));
}

class MenuItemImageTest : public ui_test::UiTest {};

TEST_F(MenuItemImageTest, ImagesComeFromFilesAndAMissingNormalImageGivesNull) {
    std::string on = writeImage("on.png", 40, 20), off = writeImage("off.png", 30, 30);
    Target t;
    RefPtr<MenuItemImage> item = MenuItemImage::create(on, off, &t, &Target::withSender);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getContentSize(), Size(40, 20));
    auto* normal = dynamic_cast<Sprite*>(item->getNormalImage());
    auto* pressed = dynamic_cast<Sprite*>(item->getSelectedImage());
    ASSERT_TRUE(normal && pressed);
    EXPECT_EQ(normal->getTextureRect(), Rect(0, 0, 40, 20));
    EXPECT_EQ(pressed->getTextureRect(), Rect(0, 0, 30, 30));
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    item->activate();
    EXPECT_EQ(t.calls, 1);

    // Capturing starts after the successful creation, so the counts below cover just the failures:
    // a file that does not exist and one whose content is not an image.
    LogCapture logs;
    EXPECT_FALSE(MenuItemImage::create("nowhere.png", on));
    std::string junk = writeFile("junk.png", "not a png at all");
    EXPECT_FALSE(MenuItemImage::create(junk, on));
    EXPECT_EQ(logs.count("nowhere.png"), 1);
    EXPECT_EQ(logs.count("junk.png"), 1);

    // A pressed image that cannot load is left out; the button still works.
    RefPtr<MenuItemImage> partial = MenuItemImage::create(on, "gone.png");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->getSelectedImage(), nullptr);
}

TEST_F(MenuItemImageTest, ReinitialisingKeepsTheItemWhenTheNewImageIsMissing) {
    std::string on = writeImage("on.png", 40, 20), off = writeImage("off.png", 30, 30);
    RefPtr<MenuItemImage> item = MenuItemImage::create(on, on);
    ASSERT_TRUE(item->initWithNormalImage(off, off, off, nullptr));
    EXPECT_EQ(item->getContentSize(), Size(30, 30));
    EXPECT_NE(item->getDisabledImage(), nullptr);
    LogCapture logs;
    Node* before = item->getNormalImage();
    // The normal image is the one an item cannot do without, so its failure must be found before
    // anything is replaced. The old node and the 30 x 30 size both survive.
    EXPECT_FALSE(item->initWithNormalImage("missing.png", off, "", nullptr));
    EXPECT_EQ(item->getNormalImage(), before);
    EXPECT_EQ(item->getContentSize(), Size(30, 30));

    RefPtr<MenuItemImage> empty = MenuItemImage::create();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getContentSize(), Size());
    EXPECT_EQ(empty->getChildrenCount(), 0u);
}

TEST_F(MenuItemImageTest, ImagesCanComeFromCachedFrames) {
    std::string sheet = writeImage("sheet.png", 64, 64);
    Texture* tex = TextureCache::getInstance()->addImage(sheet);
    ASSERT_NE(tex, nullptr);
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(0, 0, 16, 8)),
                                                    "a.png");
    // The second frame starts 16 texels to the right of the first. Both have the same size, so the
    // texture rectangle is what tells the selected image from the normal one.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(16, 0, 16, 8)),
                                                    "b.png");
    RefPtr<MenuItemImage> item = MenuItemImage::create();
    ASSERT_TRUE(item->initWithSpriteFrameNames("a.png", "b.png", "", nullptr));
    EXPECT_EQ(item->getContentSize(), Size(16, 8));
    EXPECT_EQ(dynamic_cast<Sprite*>(item->getSelectedImage())->getTextureRect(), Rect(16, 0, 16, 8));
    LogCapture logs;
    EXPECT_FALSE(item->initWithSpriteFrameNames("nope.png", "", "", nullptr));
    EXPECT_EQ(logs.count("nope.png"), 1);
}

}  // namespace
