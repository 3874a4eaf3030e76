/*
 * Checks a menu item made of up to three image nodes: which image is visible in each state, how
 * the normal image sets the size, and when activation reaches the callback. Plain nodes with only
 * a content size serve as images, so no textures are loaded, and the visible one is read back from
 * the nodes' own flags. The Director singleton is destroyed after each test, so none of its state
 * carries over to the next.
 */
#include "engine/ui/MenuItem.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/Log.h"

using namespace eng;

namespace {

RefPtr<Node> image(float w, float h) {
    RefPtr<Node> n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

/// Which of the three images is showing: "n", "s", "d", or "" when none or several are.
std::string shown(const MenuItemSprite& item) {
    // Letters are added in the order n, s, d, so two visible images give "ns", which matches none
    // of the expected values.
    std::string out;
    if (item.getNormalImage() && item.getNormalImage()->isVisible()) out += "n";
    if (item.getSelectedImage() && item.getSelectedImage()->isVisible()) out += "s";
    if (item.getDisabledImage() && item.getDisabledImage()->isVisible()) out += "d";
    return out;
}

// Offers one method that takes the sender and one that doesn't, to cover both forms of callback;
// `calls` counts the two together.
struct Target : Ref {
    void withSender(Ref* sender) { lastSender = sender; ++calls; }
    void plain() { ++calls; }
    Ref* lastSender = nullptr;
    int calls = 0;
};

class MenuItemTest : public ::testing::Test {
protected:
    void TearDown() override { Director::destroyInstance(); }
};

TEST_F(MenuItemTest, EachStateShowsOneImageAndFallsBackToTheNormalOne) {
    struct Case {
        bool withSelected, withDisabled, enabled, selected;
        const char* expect;
    };
    // Disabled wins over selected: the fourth row is both and expects "d". A state without its own
    // image shows the normal one, as in the fifth row, selected with no selected image.
    const Case cases[] = {
        {true, true, true, false, "n"},   {true, true, true, true, "s"},    {true, true, false, false, "d"},
        {true, true, false, true, "d"},   {false, true, true, true, "n"},   {true, false, false, false, "n"},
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
        item->unselected();
        item->setEnabled(true);
        EXPECT_EQ(shown(*item), "n");
    }
}

TEST_F(MenuItemTest, TheNormalImageGivesTheSizeAndTheImagesSitAtTheItemOrigin) {
    RefPtr<Node> normal = image(64, 32);
    // The anchor and position are set away from zero so that the checks below prove the item
    // resets them.
    normal->setAnchorPoint({0.5f, 0.5f});
    normal->setPosition(10, 10);
    RefPtr<MenuItemSprite> item = MenuItemSprite::create(normal, image(80, 40));
    EXPECT_EQ(item->getContentSize(), Size(64, 32));
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(normal->getAnchorPoint(), Vec2(0.f, 0.f));
    EXPECT_EQ(normal->getPosition(), Vec2(0.f, 0.f));
    item->setPosition(100, 100);
    // The anchor is the centre, so the corner is 100 - 64/2 = 68 across and 100 - 32/2 = 84 up.
    EXPECT_EQ(item->rect(), Rect(68, 84, 64, 32));

    // Swapping the normal image (a page dot changing its look) resizes and keeps the state.
    item->selected();
    item->setNormalImage(image(14, 14));
    EXPECT_EQ(item->getContentSize(), Size(14, 14));
    EXPECT_EQ(shown(*item), "s");
    // The old image has left the item, and the local reference keeps it alive to be asked. The two
    // children left are the new normal image and the selected one.
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(item->getChildrenCount(), 2u);
}

TEST_F(MenuItemTest, OneNodeCannotBeTwoImages) {
    LogCapture logs;
    RefPtr<Node> same = image(10, 10);
    RefPtr<MenuItemSprite> item = MenuItemSprite::create(same, same, same);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getNormalImage(), same.get());
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    // One message is for the selected state and one for the disabled state; the normal image is
    // kept.
    EXPECT_EQ(logs.count("one image node given for two states"), 2);
    item->selected();
    EXPECT_EQ(shown(*item), "n");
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

    // The template argument is spelt out because it can't be deduced from nullptr.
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
    ASSERT_TRUE(item->initWithNormalSprite(off, nullptr, nullptr, [&](Ref*) { ++second; }));
    item->activate();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(item->getNormalImage(), off.get());
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    // Only the new image is left, so both old ones were removed, while the tag and position set
    // before survive.
    EXPECT_EQ(item->getChildrenCount(), 1u);
    EXPECT_EQ(item->getContentSize(), Size(20, 20));
    EXPECT_EQ(item->getTag(), 11);
    EXPECT_EQ(item->getPosition(), Vec2(5, 5));
}

}  // namespace
