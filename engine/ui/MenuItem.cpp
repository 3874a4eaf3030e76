/*
 * Holds an item's press state and callback, and shows the image that fits that state. The same
 * selected(), unselected() and activate() calls arrive from a menu's touch handling and from the
 * focus methods, so overrides serve both. In the sprite item, each change of state or image ends
 * in updateImagesVisibility().
 */
#include "engine/ui/MenuItem.h"

#include "engine/core/Log.h"
#include "engine/ui/Menu.h"

namespace eng {

RefPtr<MenuItem> MenuItem::create(Callback callback) {
    RefPtr<MenuItem> item(new MenuItem());
    if (!item->initWithCallback(std::move(callback))) return nullptr;
    return item;
}

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
}

bool MenuItem::initWithCallback(Callback callback) {
    // Safe to call again on a live item: only the callback changes.
    callback_ = std::move(callback);
    return true;
}

void MenuItem::selected() {
    selected_ = true;
}

void MenuItem::unselected() {
    selected_ = false;
}

void MenuItem::activate() {
    // Checked here too, because focusReleased() calls this without a hit test, right after an
    // unselected() that may have disabled the item.
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keep(this);  // the callback may remove the item, its menu or the whole screen
    Callback cb = callback_;      // and may replace the callback while it runs
    cb(this);
}

void MenuItem::onEnter() {
    Node::onEnter();
    // Joins after the base has entered; onExit() mirrors this by leaving before the base exits.
    joinFocus();
}

void MenuItem::onExit() {
    leaveFocus();
    Node::onExit();
}

bool MenuItem::acceptsFocus() const {
    if (!enabled_ || !isRunning()) return false;
    // Only a direct child of a menu qualifies. Refusing while a touch is tracked keeps keys and
    // finger from pressing items together.
    const auto* menu = dynamic_cast<const Menu*>(getParent());
    return menu && menu->isEnabled() && menu->isRunning() && !menu->isTrackingTouch();
}

void MenuItem::focusPressed() {
    RefPtr<MenuItem> keep(this);
    selected();
}

void MenuItem::focusReleased() {
    // Spans both calls: if unselected() dropped the last other reference, activate() would run on
    // a destroyed item.
    RefPtr<MenuItem> keep(this);
    unselected();
    activate();
}

void MenuItem::focusPressCancelled() {
    RefPtr<MenuItem> keep(this);
    unselected();
}

bool MenuItem::containsWorldPoint(Vec2 world) const {
    // Taking the point into the item's own space undoes rotation and scale, so a plain rectangle
    // test is enough.
    Vec2 local = convertToNodeSpace(world);
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local);
}

// ---- MenuItemSprite ----

RefPtr<MenuItemSprite> MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                              Callback callback) {
    RefPtr<Node> holdN(normal), holdS(selected), holdD(disabled);  // take a floating node even on failure
    RefPtr<MenuItemSprite> item(new MenuItemSprite());
    if (!item->initWithNormalSprite(normal, selected, disabled, std::move(callback))) return nullptr;
    return item;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback) {
    if (!MenuItem::initWithCallback(std::move(callback))) return false;
    // The normal image goes first, so a new item given one node for normal and selected stores it
    // as normal; the second setter finds it already a child and leaves its slot null.
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (image == slot) return;
    RefPtr<Node> keep(image);
    if (image && image->getParent()) {
        // One node given for several states fills the first slot only; the others fall back to the
        // normal image, which is how "the same sprite for every state" looks anyway.
        if (image->getParent() == this && (image == normal_ || image == selectedImage_ || image == disabled_))
            return;
        log("MenuItemSprite: image already has a parent; ignored");
        return;
    }
    // The slots are plain pointers and the child list owns the nodes, so removal and reassignment
    // must stay together or the slot would dangle.
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint({0.f, 0.f});
        image->setPosition(0.f, 0.f);
        addChild(image);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // Reads normal_ rather than image, since replaceImage() may have refused the new node and kept
    // the old one.
    setContentSize(normal_ ? normal_->getContentSize() : Size());
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image);
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image);
}

void MenuItemSprite::selected() {
    // The base call goes first because the visibility update reads the flag it sets.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normal_;
    // Disabled wins over selected: a disabled item without a disabled image shows the normal one,
    // even while pressed. If shown ends up null, the loop hides whatever images exist.
    if (!isEnabled()) {
        if (disabled_) shown = disabled_;
    } else if (isSelected() && selectedImage_) {
        shown = selectedImage_;
    }
    for (Node* n : {normal_, selectedImage_, disabled_}) {
        if (n) n->setVisible(n == shown);
    }
}

}  // namespace eng
