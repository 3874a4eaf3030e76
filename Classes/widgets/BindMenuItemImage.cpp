/*
 * Mirrors press and release onto the bound button, while activation stays with this item's own
 * callback, so the bound button's action does not run.
 */
#include "widgets/BindMenuItemImage.h"

#include "shell/AudioManager.h"

eng::RefPtr<BindMenuItemImage> BindMenuItemImage::create(eng::Node* normal, eng::Node* selected,
                                                         Callback callback) {
    // Holds both nodes until the function returns, on the early null exits too.
    eng::RefPtr<eng::Node> holdNormal(normal);
    eng::RefPtr<eng::Node> holdSelected(selected);
    if (!normal) return nullptr;
    eng::RefPtr<BindMenuItemImage> item(new BindMenuItemImage());
    if (!item->initWithNormalSprite(normal, selected, nullptr, std::move(callback))) return nullptr;
    return item;
}

void BindMenuItemImage::selected() {
    eng::MenuItem::selected();  // state only: the look stays
    // A local reference keeps the button alive through the call, even if that call rebinds this
    // item.
    eng::RefPtr<eng::MenuItem> bound = bound_;
    if (bound) bound->selected();
    AudioManager::getInstance()->play_effect("button.mp3");
}

void BindMenuItemImage::unselected() {
    eng::MenuItem::unselected();
    eng::RefPtr<eng::MenuItem> bound = bound_;
    if (bound) bound->unselected();
}
