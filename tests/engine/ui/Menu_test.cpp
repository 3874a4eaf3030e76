#include "engine/ui/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"

using namespace eng;

namespace {

using Lines = std::vector<std::string>;

/// A 40 x 40 item (anchored at its centre) that records its notifications as "<name>.<call>".
class ProbeItem : public MenuItem {
  public:
    static RefPtr<ProbeItem> create(std::string name, Lines* log, Vec2 at) {
        RefPtr<ProbeItem> item(new ProbeItem());
        item->initWithCallback([log, n = name](Ref*) { log->push_back(n + ".callback"); });
        item->name_ = std::move(name);
        item->log_ = log;
        item->setContentSize(Size(40, 40));
        item->setPosition(at);
        return item;
    }
    void selected() override {
        MenuItem::selected();
        log_->push_back(name_ + ".selected");
    }
    void unselected() override {
        MenuItem::unselected();
        log_->push_back(name_ + ".unselected");
    }
    void activate() override {
        log_->push_back(name_ + ".activate");
        MenuItem::activate();
    }

  private:
    std::string name_;
    Lines* log_ = nullptr;
};

/// A plain handler that records the touches it is asked about.
class Probe : public TouchDelegate {
  public:
    Probe(std::string name, Lines* log, bool claims) : name_(std::move(name)), log_(log), claims_(claims) {}
    bool onTouchBegan(Touch*) override {
        log_->push_back(name_ + ".began");
        return claims_;
    }
    void onTouchEnded(Touch*) override { log_->push_back(name_ + ".ended"); }

  private:
    std::string name_;
    Lines* log_;
    bool claims_;
};

class MenuTest : public ui_test::UiTest {
  protected:
    /// A menu on the stage with items a at (100, 100) and b at (200, 100).
    RefPtr<Menu> addMenu() {
        RefPtr<Menu> menu = Menu::create(ProbeItem::create("a", &log_, {100, 100}),
                                         ProbeItem::create("b", &log_, {200, 100}));
        scene_->addChild(menu);
        return menu;
    }
    void began(Vec2 p) { touch_->touchBegan(1, p); }
    void moved(Vec2 p) { touch_->touchMoved(1, p); }
    void ended(Vec2 p) { touch_->touchEnded(1, p); }

    Lines log_;
};

TEST_F(MenuTest, ATapSelectsThenUnselectsThenActivatesAndCallsBack) {
    addMenu();
    began({105, 95});
    moved({110, 110});  // still on a: no new notification
    EXPECT_EQ(log_, (Lines{"a.selected"}));
    ended({110, 110});
    EXPECT_EQ(log_, (Lines{"a.selected", "a.unselected", "a.activate", "a.callback"}));
}

TEST_F(MenuTest, SlidingOffAndOntoItemsMovesTheSelectionAndOnlyTheItemUnderTheFingerActivates) {
    addMenu();
    began({100, 100});
    moved({150, 100});  // between the items
    moved({200, 100});  // onto b
    moved({100, 100});  // back onto a
    ended({100, 100});
    EXPECT_EQ(log_, (Lines{"a.selected", "a.unselected", "b.selected", "b.unselected", "a.selected",
                           "a.unselected", "a.activate", "a.callback"}));

    log_.clear();
    began({100, 100});
    moved({300, 300});
    ended({300, 300});  // lifted off every item: nothing activates
    EXPECT_EQ(log_, (Lines{"a.selected", "a.unselected"}));

    log_.clear();
    began({100, 100});
    ended({200, 100});  // lifted on b without a move event: a is left, b is not activated
    EXPECT_EQ(log_, (Lines{"a.selected", "a.unselected"}));

    log_.clear();
    began({100, 100});
    touch_->touchCancelled(1, {100, 100});
    EXPECT_EQ(log_, (Lines{"a.selected", "a.unselected"}));
}

TEST_F(MenuTest, DisabledOrHiddenItemsAndDisabledMenusLetTheTouchPass) {
    RefPtr<Menu> menu = addMenu();
    Probe below("below", &log_, true);
    touch_->addTargetedDelegate(&below, 0, true);
    auto* a = dynamic_cast<MenuItem*>(menu->getChildren()[0].get());
    auto* b = dynamic_cast<MenuItem*>(menu->getChildren()[1].get());

    a->setEnabled(false);
    began({100, 100});
    ended({100, 100});
    b->setVisible(false);
    began({200, 100});
    ended({200, 100});
    EXPECT_EQ(log_, (Lines{"below.began", "below.ended", "below.began", "below.ended"}));

    log_.clear();
    b->setVisible(true);
    menu->setEnabled(false);
    began({200, 100});
    ended({200, 100});
    menu->setVisible(false);
    menu->setEnabled(true);
    began({200, 100});
    ended({200, 100});
    EXPECT_EQ(log_, (Lines{"below.began", "below.ended", "below.began", "below.ended"}));

    // Sliding onto a disabled item does not select it; disabling the tracked item stops its activation.
    log_.clear();
    menu->setVisible(true);
    began({200, 100});
    moved({100, 100});
    EXPECT_EQ(log_, (Lines{"b.selected", "b.unselected"}));
    moved({200, 100});
    b->setEnabled(false);
    ended({200, 100});
    EXPECT_EQ(log_, (Lines{"b.selected", "b.unselected", "b.selected", "b.unselected"}));

    // Disabling the menu during a touch unselects at once and nothing more follows.
    log_.clear();
    b->setEnabled(true);
    began({200, 100});
    menu->setEnabled(false);
    ended({200, 100});
    EXPECT_EQ(log_, (Lines{"b.selected", "b.unselected"}));
}

TEST_F(MenuTest, AClaimedTouchIsSwallowedAndAnUnclaimedOneGoesOn) {
    addMenu();
    Probe sameEarlier("same", &log_, true), lower("lower", &log_, true);
    touch_->addTargetedDelegate(&lower, 0, false);
    touch_->addTargetedDelegate(&sameEarlier, Menu::kDefaultTouchPriority, false);
    // The menu entered the stage before `sameEarlier` registered, so `sameEarlier` is asked first;
    // it does not swallow, so the menu still gets the touch, and the menu hides it from `lower`.
    began({100, 100});
    ended({100, 100});
    EXPECT_EQ(log_,
              (Lines{"same.began", "a.selected", "same.ended", "a.unselected", "a.activate", "a.callback"}));

    log_.clear();
    began({600, 600});  // on no item
    ended({600, 600});
    EXPECT_EQ(log_, (Lines{"same.began", "lower.began", "same.ended", "lower.ended"}));
}

TEST_F(MenuTest, AMenuThatEntersLaterIsAskedFirstAmongEqualPriorities) {
    Probe earlier("earlier", &log_, true);
    touch_->addTargetedDelegate(&earlier, Menu::kDefaultTouchPriority, true);
    RefPtr<Menu> first = Menu::create(ProbeItem::create("first", &log_, {100, 100}));
    RefPtr<Menu> second = Menu::create(ProbeItem::create("second", &log_, {100, 100}));
    scene_->addChild(first);
    scene_->addChild(second);
    began({100, 100});
    ended({100, 100});
    EXPECT_EQ(log_, (Lines{"second.selected", "second.unselected", "second.activate", "second.callback"}));

    // Off the stage the menu is not asked at all; back on, it is asked first again.
    log_.clear();
    second->removeFromParent(false);
    EXPECT_FALSE(touch_->hasDelegate(second.get()));
    began({100, 100});
    ended({100, 100});
    scene_->addChild(second);
    began({100, 100});
    ended({100, 100});
    EXPECT_EQ(log_, (Lines{"first.selected", "first.unselected", "first.activate", "first.callback",
                           "second.selected", "second.unselected", "second.activate", "second.callback"}));
}

TEST_F(MenuTest, HitAreasFollowTheMenuPositionAndTheItemTransform) {
    RefPtr<Menu> menu = Menu::create();
    RefPtr<MenuItem> item = MenuItem::create();
    item->setContentSize(Size(40, 10));
    item->setPosition(50, 50);
    item->setScale(2.f);      // 80 x 20 around (50, 50) in menu space
    item->setRotation(90.f);  // then 20 x 80
    menu->addChild(item);
    menu->setPosition(100, 200);
    scene_->addChild(menu);
    struct Case {
        Vec2 world;
        bool hit;
    };
    const Case cases[] = {
        {{150, 250}, true},  {{159, 289}, true},  {{141, 211}, true},  // centre and near corners
        {{185, 250}, false}, {{150, 295}, false},                      // outside once rotated
        {{50, 50}, false},                                             // the item's spot before the move
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu->itemAtWorldPoint(c.world) == item.get(), c.hit) << c.world.x << "," << c.world.y;
    }
    // The menu's own scale counts too.
    menu->setScale(0.5f);
    EXPECT_EQ(menu->itemAtWorldPoint({125, 225}), item.get());
    EXPECT_EQ(menu->itemAtWorldPoint({150, 250}), nullptr);
}

TEST_F(MenuTest, OverlappingItemsGiveTheTouchToTheOneDrawnOnTop) {
    RefPtr<Menu> menu = Menu::create();
    RefPtr<ProbeItem> low = ProbeItem::create("low", &log_, {100, 100});
    RefPtr<ProbeItem> high = ProbeItem::create("high", &log_, {110, 100});
    menu->addChild(high, 2);
    menu->addChild(low, 1);
    scene_->addChild(menu);
    EXPECT_EQ(menu->itemAtWorldPoint({105, 100}), high.get());
    EXPECT_EQ(menu->itemAtWorldPoint({85, 100}), low.get());
}

TEST_F(MenuTest, ASecondFingerIsDeclinedWhileOneIsTracked) {
    addMenu();
    Probe below("below", &log_, true);
    touch_->addTargetedDelegate(&below, 0, true);
    touch_->touchBegan(1, {100, 100});
    touch_->touchBegan(2, {200, 100});
    touch_->touchEnded(2, {200, 100});
    touch_->touchEnded(1, {100, 100});
    EXPECT_EQ(log_, (Lines{"a.selected", "below.began", "below.ended", "a.unselected", "a.activate",
                           "a.callback"}));
}

/// Removes nodes from inside an item's callback; the menu and item must survive their own callbacks.
TEST_F(MenuTest, ACallbackMayRemoveTheItemTheMenuOrTheWholeLayer) {
    enum class Removes { Item, Menu, Layer };
    for (Removes what : {Removes::Item, Removes::Menu, Removes::Layer}) {
        RefPtr<Layer> layer = Layer::create();
        RefPtr<Menu> menu = Menu::create();
        RefPtr<MenuItem> item = MenuItem::create();
        Menu* rawMenu = menu.get();
        item->setContentSize(Size(40, 40));
        item->setPosition(100, 100);
        int calls = 0;
        item->setCallback([&, what](Ref* sender) {
            ++calls;
            auto* self = dynamic_cast<MenuItem*>(sender);
            ASSERT_NE(self, nullptr);
            Menu* m = dynamic_cast<Menu*>(self->getParent());
            ASSERT_NE(m, nullptr);
            switch (what) {
                case Removes::Item:
                    self->removeFromParent();
                    break;
                case Removes::Menu:
                    m->removeFromParent();
                    break;
                case Removes::Layer:
                    m->getParent()->removeFromParent();
                    break;
            }
        });
        menu->addChild(item);
        layer->addChild(menu);
        scene_->addChild(layer);
        // Drop our own references so that the callback's removal is the last owner letting go.
        item = nullptr;
        menu = nullptr;
        layer = nullptr;

        began({100, 100});
        ended({100, 100});
        EXPECT_EQ(calls, 1);
        // A second tap finds nothing to activate.
        began({100, 100});
        ended({100, 100});
        EXPECT_EQ(calls, 1);
        if (what != Removes::Item) {
            EXPECT_FALSE(touch_->hasDelegate(rawMenu));
        }
        scene_->removeAllChildren();
    }
    EXPECT_EQ(touch_->delegateCount(), 0u);
}

TEST_F(MenuTest, LeavingTheStageWhileTrackingUnselectsAndUnregisters) {
    RefPtr<Menu> menu = addMenu();
    began({100, 100});
    menu->removeFromParent();
    ended({100, 100});
    EXPECT_EQ(log_, (Lines{"a.selected", "a.unselected"}));
    EXPECT_FALSE(touch_->hasDelegate(menu.get()));
    EXPECT_FALSE(menu->isTrackingTouch());
}

TEST_F(MenuTest, ChangingThePriorityOnTheStageReordersTheMenu) {
    RefPtr<Menu> menu = addMenu();
    Probe first("first", &log_, true);
    touch_->addTargetedDelegate(&first, -200, true);
    began({100, 100});
    ended({100, 100});
    menu->setTouchPriority(-300);
    began({100, 100});
    ended({100, 100});
    EXPECT_EQ(log_, (Lines{"first.began", "first.ended", "a.selected", "a.unselected", "a.activate",
                           "a.callback"}));
}

}  // namespace
