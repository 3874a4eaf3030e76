#pragma once
// The help screen: how to play, over a background that covers the screen, with a close button. It is
// opened from the main menu and shown once, on the way into the very first match. Leaving it goes
// back to the main menu, or, on that first run, on into the mode the player chose.
//
// The layer has the visible size and sits at the visible origin. Children: background (tag 1, z 1),
// help text (tag 2, z 2), the menu (tag 10, z 5) with the close button (tag 11).
#include "engine/core/Layer.h"
#include "engine/core/Ref.h"

namespace eng {
class Scene;
}

class HelpScene : public eng::Layer {
  public:
    static constexpr int kBackgroundTag = 1;
    static constexpr int kTextTag = 2;
    static constexpr int kMenuTag = 10;
    static constexpr int kCloseTag = 11;
    /// The fade to the next screen, in seconds.
    static constexpr float kFadeSeconds = 0.6f;

    HelpScene() = default;

    /// A new scene holding a help screen.
    static eng::RefPtr<eng::Scene> scene();
    static eng::RefPtr<HelpScene> create();
    /// Lays the screen out in the visible area; a missing image is logged and left out.
    bool init() override;
    /// The device back key: the same as the close button.
    void keyBackClicked() override;

    /// Leaves help. Before the first match: clears the first-run flag and goes on, through a 0.6 s
    /// fade, to the chosen mode (the match, or the stage select in challenge mode). Otherwise back
    /// to the main menu through a 0.6 s fade.
    void back();

    [[nodiscard]] const char* getDescription() const override { return "HelpScene"; }

  private:
    bool leaving_ = false;
};
