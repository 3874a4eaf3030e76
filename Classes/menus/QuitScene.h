#pragma once
// The quit screen, pushed over the main menu by the device back key: a panel asking whether to
// leave, with yes and no. Yes ends the app (the state store flushed and destroyed, the audio
// singleton destroyed, the director ended, the board refresh stopped); no, or the back key again,
// returns to the menu below.
//
// Children: background (tag 1, z 0), panel (tag 1, z 0), the menu (tag 2, z 1) with yes (tag 3) and
// no (tag 4).
#include "engine/core/Layer.h"
#include "engine/core/Ref.h"

namespace eng {
class Scene;
}

class QuitScene : public eng::Layer {
  public:
    static constexpr int kBackgroundTag = 1;
    static constexpr int kPanelTag = 1;
    static constexpr int kMenuTag = 2;
    static constexpr int kYesTag = 3;
    static constexpr int kNoTag = 4;

    QuitScene() = default;

    /// A new scene holding a quit screen.
    static eng::RefPtr<eng::Scene> scene();
    static eng::RefPtr<QuitScene> create();
    /// Lays the screen out in the visible area; a missing image is logged and left out.
    bool init() override;
    /// Hides the rectangle ad and shows the banner.
    void onEnter() override;
    /// The device back key: the same as no.
    void keyBackClicked() override;

    /// Leaves the app: saves and destroys the state store, destroys the audio singleton, ends the
    /// director and stops the global schedule.
    void yesCallback();
    /// Shows the banner and returns to the main menu below.
    void noCallback();

    [[nodiscard]] const char* getDescription() const override { return "QuitScene"; }

  private:
    bool leaving_ = false;
};
