#pragma once
// Menu items: the nodes a Menu tracks under the finger. A Menu calls selected() when the finger goes
// down on an item or slides back onto it, unselected() when it lifts or slides off, and activate()
// when it lifts while still on the item. Game buttons subclass these and override the notifications
// (to grow, click, or pass the press on); all three are virtual. The keys and the pad press an item
// of an enabled menu through the same three calls (see engine/ui/Focus.h).
#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/ui/Focus.h"

namespace eng {

class MenuItem : public Node, public Focusable {
  public:
    /// What activate() calls; `sender` is the item.
    using Callback = std::function<void(Ref* sender)>;

    MenuItem();
    /// An item with no content (give it a content size) that calls `callback` when activated.
    /// Items are anchored at their centre (0.5, 0.5).
    static RefPtr<MenuItem> create(Callback callback = nullptr);
    bool init() override { return initWithCallback(nullptr); }
    bool initWithCallback(Callback callback);

    /// The finger went down on the item or slid back onto it. The base only records the state.
    virtual void selected();
    /// The finger lifted or slid off. The base only records the state.
    virtual void unselected();
    /// The finger lifted on the item: calls the callback with this item (when enabled and set).
    virtual void activate();

    /// A disabled item is skipped by the menu's hit test and does not activate.
    virtual void setEnabled(bool on) { enabled_ = on; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    /// True between selected() and unselected() of the base class.
    [[nodiscard]] bool isSelected() const { return selected_; }

    /// Replaces the callback (null: activation does nothing).
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    /// Binds a member function of a target; the target is not retained and must outlive the item.
    template <class T>
    void setTarget(T* target, void (T::*method)(Ref*)) {
        setCallback(bind(target, method));
    }
    template <class T>
    void setTarget(T* target, void (T::*method)()) {
        setCallback(bind(target, method));
    }
    [[nodiscard]] bool hasCallback() const { return static_cast<bool>(callback_); }

    /// Turns (target, &Class::method) into a callback; a null target gives an empty callback.
    template <class T>
    [[nodiscard]] static Callback bind(T* target, void (T::*method)(Ref*)) {
        if (!target || !method) return nullptr;
        return [target, method](Ref* sender) { (target->*method)(sender); };
    }
    template <class T>
    [[nodiscard]] static Callback bind(T* target, void (T::*method)()) {
        if (!target || !method) return nullptr;
        return [target, method](Ref*) { (target->*method)(); };
    }

    /// The item's content rectangle in the parent's space, with its scale and rotation (the hull).
    [[nodiscard]] Rect rect() const { return getBoundingBox(); }
    /// True when a world point lies on the item's content rectangle (exact under rotation and scale).
    [[nodiscard]] bool containsWorldPoint(Vec2 world) const;

    /// Joins the focus while on the stage.
    void onEnter() override;
    void onExit() override;
    [[nodiscard]] Node* focusNode() override { return this; }
    /// Enabled, on the stage, in an enabled menu that is not following a finger.
    [[nodiscard]] bool acceptsFocus() const override;
    /// selected(), as a finger going down.
    void focusPressed() override;
    /// unselected() and activate(), as a finger lifting on the item.
    void focusReleased() override;
    /// unselected(), as a finger sliding off.
    void focusPressCancelled() override;

    [[nodiscard]] const char* getDescription() const override { return "MenuItem"; }

  private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

/// An item drawn by up to three image nodes: normal, selected (pressed) and disabled. The base class
/// shows the selected image while selected and the disabled image while disabled, falling back to
/// the normal image when one is missing. Subclasses that keep one look while pressed override
/// selected()/unselected() without calling these. The content size is the normal image's.
class MenuItemSprite : public MenuItem {
  public:
    MenuItemSprite() = default;
    /// Any image may be null (no normal image: an empty item); the item takes ownership of the nodes,
    /// anchors them at (0, 0) and places them at its origin. A node given for several states fills
    /// the first of them; the others fall back to the normal image.
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Node* disabled = nullptr,
                                         Callback callback = nullptr);
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Callback callback) {
        return create(normal, selected, nullptr, std::move(callback));
    }
    template <class T, class M>
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, T* target, M method) {
        return create(normal, selected, nullptr, bind(target, method));
    }
    /// (Re)initialises the images and the callback; may be called again on a live item, whose
    /// transform, tag and enabled state stay as they are.
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback);

    /// Replaces one image (null removes it). Replacing the normal image resets the content size.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    [[nodiscard]] Node* getNormalImage() const { return normal_; }
    [[nodiscard]] Node* getSelectedImage() const { return selectedImage_; }
    [[nodiscard]] Node* getDisabledImage() const { return disabled_; }

    /// Shows the selected image (when there is one) in place of the normal one.
    void selected() override;
    /// Shows the normal image again.
    void unselected() override;
    void setEnabled(bool on) override;

    [[nodiscard]] const char* getDescription() const override { return "MenuItemSprite"; }

  protected:
    /// Shows exactly the image that fits the enabled and selected state.
    void updateImagesVisibility();

  private:
    void replaceImage(Node*& slot, Node* image);

    Node* normal_ = nullptr;  // children; the item owns them through its child list
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

/// A sprite item made from image files (or frame names of the frame cache).
class MenuItemImage : public MenuItemSprite {
  public:
    MenuItemImage() = default;
    /// An item with no images yet (content size zero); initWithNormalImage fills it later.
    static RefPtr<MenuItemImage> create();
    /// Images from files; an empty name means no such image. Null when `normal` cannot load (the
    /// texture cache logs the file); a selected or disabled image that cannot load is left out.
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                        const std::string& disabled = {}, Callback callback = nullptr);
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                        Callback callback) {
        return create(normal, selected, {}, std::move(callback));
    }
    template <class T, class M>
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& selected, T* target,
                                        M method) {
        return create(normal, selected, {}, bind(target, method));
    }
    template <class T, class M>
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                        const std::string& disabled, T* target, M method) {
        return create(normal, selected, disabled, bind(target, method));
    }
    bool init() override { return initWithNormalSprite(nullptr, nullptr, nullptr, nullptr); }
    /// (Re)loads the images from files and sets the callback; false when `normal` cannot load, in
    /// which case the item keeps what it had.
    bool initWithNormalImage(const std::string& normal, const std::string& selected,
                             const std::string& disabled, Callback callback);
    /// Images from frames of the frame cache; same rules as the file form.
    bool initWithSpriteFrameNames(const std::string& normal, const std::string& selected,
                                  const std::string& disabled, Callback callback);

    [[nodiscard]] const char* getDescription() const override { return "MenuItemImage"; }
};

}  // namespace eng
