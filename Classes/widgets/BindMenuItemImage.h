#pragma once
// A menu item that passes its press on to another button: touching it makes the bound button grow
// and click as if it were pressed itself (the coin counter's background and the add-coins button of
// the skin screen). Its own look never changes.
#include "engine/ui/MenuItem.h"

class BindMenuItemImage : public eng::MenuItemSprite {
  public:
    BindMenuItemImage() = default;

    /// An item drawn by `normal` (and `selected`, which it never shows) that calls target->action when
    /// activated. Null when `normal` is null.
    template <class T, class M>
    static eng::RefPtr<BindMenuItemImage> create(eng::Node* normal, eng::Node* selected, T* target,
                                                 M action) {
        return create(normal, selected, bind(target, action));
    }
    static eng::RefPtr<BindMenuItemImage> create(eng::Node* normal, eng::Node* selected, Callback callback);

    /// The button that gets this item's press and release (may be null). The item keeps a reference
    /// so that a bound button removed from its menu first is never called after it is gone.
    void setBindItem(eng::MenuItem* item) { bound_.reset(item); }
    [[nodiscard]] eng::MenuItem* getBindItem() const { return bound_.get(); }

    /// Pressed: the bound button is pressed too, then "button.mp3" plays (when sounds are on).
    void selected() override;
    /// Released or left: the bound button is released too.
    void unselected() override;

    [[nodiscard]] const char* getDescription() const override { return "BindMenuItemImage"; }

  private:
    eng::RefPtr<eng::MenuItem> bound_;
};
