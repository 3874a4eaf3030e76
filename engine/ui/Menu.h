#pragma once
// A menu: a layer that holds menu items and tracks the one under the finger.
//
// While on the stage the menu is a single-touch handler (priority -128 unless changed, swallowing).
// It registers when it enters the stage, before its children enter, and unregisters when it exits;
// so among handlers of equal priority a menu that entered later is asked first. A touch that begins
// on an enabled, visible item is claimed: that item gets selected(). Sliding off calls unselected(),
// sliding onto another item selects that one. Lifting calls unselected() and then, when the finger is
// still on the item, activate(). A cancelled touch only unselects. A touch that begins on no item is
// not claimed and goes on to the other handlers. One touch at a time; others are declined meanwhile.
//
// The menu covers the design size and sits at (0, 0) with anchor (0, 0), so item positions are in the
// units of the menu's parent; setPosition moves the menu and its hit areas together. Hit tests use
// each item's full transform (position, anchor, scale, rotation) and the menu's own.
#include <vector>

#include "engine/core/Layer.h"
#include "engine/ui/MenuItem.h"

namespace eng {

class Menu : public Layer {
  public:
    /// The priority menus and modal dialogs share.
    static constexpr int kDefaultTouchPriority = -128;

    Menu() = default;
    ~Menu() override;
    /// An empty menu.
    static RefPtr<Menu> create();
    /// A menu holding the items in order (null items are skipped with a log line). Takes RefPtrs too.
    template <class... More>
    static RefPtr<Menu> create(MenuItem* first, More&&... more) {
        return createWithArray({first, static_cast<MenuItem*>(more)...});
    }
    static RefPtr<Menu> createWithArray(const std::vector<MenuItem*>& items);
    static RefPtr<Menu> createWithItem(MenuItem* item) { return createWithArray({item}); }
    bool init() override { return initWithArray({}); }
    bool initWithArray(const std::vector<MenuItem*>& items);

    /// A disabled menu declines new touches; disabling it during a touch unselects the tracked item.
    void setEnabled(bool on);
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    /// Touch priority (lower is asked first); takes effect at once when on the stage.
    void setTouchPriority(int priority);
    [[nodiscard]] int getTouchPriority() const { return priority_; }
    /// Whether a claimed touch is hidden from the handlers after the menu (default true).
    void setSwallowsTouches(bool on);
    [[nodiscard]] bool isSwallowsTouches() const { return swallows_; }
    /// The item under the finger while a touch is tracked, else null.
    [[nodiscard]] MenuItem* getSelectedItem() const { return selected_.get(); }
    /// True while the menu tracks a touch.
    [[nodiscard]] bool isTrackingTouch() const { return tracking_; }

    /// The enabled, visible item whose content rectangle holds the world point (top-most first), or null.
    [[nodiscard]] MenuItem* itemAtWorldPoint(Vec2 world) const;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    [[nodiscard]] const char* getDescription() const override { return "Menu"; }

  private:
    /// True when the menu and every ancestor are visible.
    [[nodiscard]] bool isShown() const;
    void registerTouch();
    /// Forgets the tracked touch and unselects its item (if any).
    void stopTracking();

    RefPtr<MenuItem> selected_;
    int priority_ = kDefaultTouchPriority;
    bool swallows_ = true;
    bool enabled_ = true;
    bool tracking_ = false;
    bool registered_ = false;
    int touchId_ = 0;
};

}  // namespace eng
