#pragma once
// The boost button of the match controls: the player's snake boosts exactly as long as the button
// is held (pressed, or slid back onto). It keeps one look: no growing, no click.
#include "widgets/MyMenuItemImage.h"

class SpeedButton : public MyMenuItemImage {
  public:
    /// Held, not pressed: the keys and the pad boost through the controls, so the focus skips it.
    SpeedButton() { setFocusable(false); }

    /// A boost button of three image files (the controls use "rush.png" for all three) that calls
    /// target->action when activated. Null when the normal image cannot load.
    template <class T, class M>
    static eng::RefPtr<SpeedButton> create(const std::string& normal, const std::string& selected,
                                           const std::string& disabled, T* target, M action) {
        eng::RefPtr<SpeedButton> button(new SpeedButton());
        if (!button->initWithNormalImage(normal, selected, disabled, bind(target, action))) return nullptr;
        return button;
    }

    /// Boost on.
    void selected() override { speed_or_not(true); }
    /// Boost off.
    void unselected() override { speed_or_not(false); }

    /// Starts or ends the player's boost when the button sits where the controls put it: in a menu of
    /// the controls layer of a match scene that holds an arena. Anywhere else nothing happens.
    void speed_or_not(bool on);

    [[nodiscard]] const char* getDescription() const override { return "SpeedButton"; }
};
