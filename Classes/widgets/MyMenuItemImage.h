#pragma once
// The menu button of every screen: an image menu item that grows by 10 percent and clicks while the
// finger is on it, and shrinks back when the finger lifts or slides off. The image itself does not
// change on a press; open() and close() switch between the normal and the selected image for
// buttons that show a state (a switch that is on or off).
#include <string>

#include "engine/ui/MenuItem.h"

class MyMenuItemImage : public eng::MenuItemImage {
  public:
    /// How much a press grows the button.
    static constexpr float kPressedFactor = 1.1f;

    MyMenuItemImage() = default;

    /// A button from image files that calls target->action when activated; the two names are usually
    /// the same file. Null when the normal image cannot load (the texture cache logs the file).
    template <class T, class M>
    static eng::RefPtr<MyMenuItemImage> create(const std::string& normal, const std::string& selected,
                                               T* target, M action) {
        return create(normal, selected, std::string(), bind(target, action));
    }
    /// The same with a disabled image.
    template <class T, class M>
    static eng::RefPtr<MyMenuItemImage> create(const std::string& normal, const std::string& selected,
                                               const std::string& disabled, T* target, M action) {
        return create(normal, selected, disabled, bind(target, action));
    }
    /// A button whose activation calls `callback` (null: activation does nothing).
    static eng::RefPtr<MyMenuItemImage> create(const std::string& normal, const std::string& selected,
                                               const std::string& disabled, Callback callback);
    /// A button with no action yet (setTarget or setCallback later).
    static eng::RefPtr<MyMenuItemImage> create(const std::string& normal, const std::string& selected);
    static eng::RefPtr<MyMenuItemImage> create(const std::string& normal, const std::string& selected,
                                               const std::string& disabled);
    /// A button with no images yet (content size zero).
    static eng::RefPtr<MyMenuItemImage> create();

    /// The usual button of a screen: one image at rest and pressed, calling target->action, at
    /// `position` and resting at `scale`, with a tag. Null when the image cannot load, logged as
    /// "<screen>: button image <file> is missing; the button is left out".
    template <class T, class M>
    static eng::RefPtr<MyMenuItemImage> createButton(const char* screen, const std::string& file, T* target,
                                                     M action, eng::Vec2 position, float scale,
                                                     int tag = INVALID_TAG) {
        return createButton(screen, file, bind(target, action), position, scale, tag);
    }
    /// The same with a callback.
    static eng::RefPtr<MyMenuItemImage> createButton(const char* screen, const std::string& file,
                                                     Callback callback, eng::Vec2 position, float scale,
                                                     int tag = INVALID_TAG);

    /// Sets the scale and the scale the button rests at (both axes, or one).
    void setButtonScale(float s) { setButtonScale(s, s); }
    void setButtonScale(float sx, float sy);
    void setButtonScaleX(float sx);
    void setButtonScaleY(float sy);
    /// The scale the button rests at.
    [[nodiscard]] float getBaseScaleX() const { return base_scale_x_; }
    [[nodiscard]] float getBaseScaleY() const { return base_scale_y_; }

    /// Pressed: grows to 1.1 x the resting scale and plays "button.mp3" (when sounds are on).
    void selected() override;
    /// Released or left: back to the resting scale.
    void unselected() override;

    /// Shows the selected image in place of the normal one (state on).
    void open();
    /// Shows the normal image again (state off).
    void close();
    [[nodiscard]] bool isOpen() const { return open_; }

    /// A slow pulse for ever: grows by 1.1 over 1 s, then shrinks back over 1 s.
    void runMenuAction();

    [[nodiscard]] const char* getDescription() const override { return "MyMenuItemImage"; }

  protected:
    /// Resting scale (the press grows from it).
    float base_scale_x_ = 1.f;
    float base_scale_y_ = 1.f;
    /// open() was called last (rather than close()).
    bool open_ = false;
};
