/*
 * Follows one touch from the dispatcher and turns it into selected(), unselected() and activate()
 * calls on the child item under the finger. The menu is registered between onEnter() and onExit();
 * tracking_ and touchId_ name the claimed touch, and selected_ is empty while that touch is off
 * all items. Item calls can run code that changes or removes the menu, so state is updated before
 * calling out and local references keep the objects alive.
 */
#include "engine/ui/Menu.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace eng {

Menu::~Menu() = default;

RefPtr<Menu> Menu::create() {
    return makeInit<Menu>();
}

RefPtr<Menu> Menu::createWithArray(const std::vector<MenuItem*>& items) {
    // Hold floating items so that none leaks if init fails.
    std::vector<RefPtr<MenuItem>> hold(items.begin(), items.end());
    RefPtr<Menu> menu(new Menu());
    if (!menu->initWithArray(items)) return nullptr;
    return menu;
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setAnchorPoint({0.f, 0.f});
    setPosition(0.f, 0.f);
    for (MenuItem* item : items) {
        if (!item) {
            log("Menu: null item skipped");
            continue;
        }
        addChild(item);
    }
    return true;
}

void Menu::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    // enabled_ is already false here, so code run by unselected() sees a disabled menu.
    if (!on) stopTracking();
}

void Menu::registerTouch() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, priority_, swallows_);
    registered_ = true;
}

void Menu::setTouchPriority(int priority) {
    if (priority == priority_) return;
    priority_ = priority;
    // Off the stage the new value is only stored; onEnter() passes it on when it registers.
    if (registered_) registerTouch();
}

void Menu::setSwallowsTouches(bool on) {
    if (on == swallows_) return;
    swallows_ = on;
    if (registered_) registerTouch();
}

void Menu::onEnter() {
    registerTouch();  // before the children enter, like any layer that takes touches
    Layer::onEnter();
}

void Menu::onExit() {
    stopTracking();
    if (registered_) {
        if (Director* d = Director::existing()) d->getTouchDispatcher()->removeDelegate(this);
        registered_ = false;
    }
    Layer::onExit();
}

bool Menu::isShown() const {
    // The hit test checks only the item's own visibility, so without this walk a menu under a
    // hidden ancestor would still claim touches.
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

MenuItem* Menu::itemAtWorldPoint(Vec2 world) const {
    std::vector<Node*> order = getChildrenInDrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {  // drawn last = on top = asked first
        // Children that are not items, and hidden or disabled items, are passed over and do not
        // block an item beneath them.
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(world)) return item;
    }
    return nullptr;
}

void Menu::stopTracking() {
    if (!tracking_) return;
    // Cleared before unselected(), so a nested call, such as an item disabling the menu, returns
    // at the check above.
    tracking_ = false;
    RefPtr<MenuItem> item = std::move(selected_);
    selected_ = nullptr;
    if (item) item->unselected();
}

bool Menu::onTouchBegan(Touch* touch) {
    if (tracking_ || !enabled_ || !isRunning() || !isShown()) return false;
    MenuItem* item = itemAtWorldPoint(touch->getLocation());
    if (!item) return false;
    RefPtr<Menu> keep(this);
    tracking_ = true;
    touchId_ = touch->getId();
    selected_.reset(item);
    // selected() may end the tracking and so empty selected_; this reference keeps the item alive
    // until the call returns.
    RefPtr<MenuItem> hold(item);
    item->selected();  // may remove the item or the menu; the touch stays claimed either way
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!tracking_ || touch->getId() != touchId_) return;
    RefPtr<Menu> keep(this);
    // Also covers a finger still off every item, as both sides are then null. Sliding from A to B
    // goes on: A is unselected, the point is tested again, then B is selected.
    if (itemAtWorldPoint(touch->getLocation()) == selected_.get()) return;
    RefPtr<MenuItem> old = std::move(selected_);
    selected_ = nullptr;
    if (old) old->unselected();
    // unselected() may have ended the tracking (menu disabled or removed) or changed the items.
    if (!tracking_) return;
    RefPtr<MenuItem> now(itemAtWorldPoint(touch->getLocation()));
    if (!now) return;
    selected_ = now;
    now->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (!tracking_ || touch->getId() != touchId_) return;
    RefPtr<Menu> keep(this);
    tracking_ = false;
    RefPtr<MenuItem> item = std::move(selected_);
    selected_ = nullptr;
    if (!item) return;
    // Tested before unselected(), whose override may move, resize or disable the item. An item
    // disabled during the press already fails here and is not activated.
    bool stillOn = itemAtWorldPoint(touch->getLocation()) == item.get();
    item->unselected();
    if (stillOn) item->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
    if (!tracking_ || touch->getId() != touchId_) return;
    RefPtr<Menu> keep(this);
    stopTracking();
}

}  // namespace eng
