#pragma once
// The pause panel of a match: a dimmed screen with the game's dialog panel, the "paused" ribbon and
// two buttons, resume and leave. The match layer puts it up (GameScene::pause_match) as its child
// with tag and z-order 80, over everything else of the match, and the buttons call back into it:
// resume lets the match go on, leave asks for confirmation (LeaveDialog). Like every pop-up it
// claims the touches that reach it, so nothing under it reacts while it is up.
#include "dialogs/GameDialog.h"

class GameScene;

class PauseLayer : public GameDialog {
  public:
    static constexpr int kTitleTag = 1;   ///< the "paused" ribbon (a child of the panel)
    static constexpr int kMenuTag = 2;    ///< the menu of the two buttons (a child of the panel)
    static constexpr int kResumeTag = 3;  ///< the resume button, in the menu
    static constexpr int kLeaveTag = 4;   ///< the leave button, in the menu

    PauseLayer() = default;
    /// A new pause panel, or null when its images are missing (logged).
    static eng::RefPtr<PauseLayer> create();
    /// Lays out the panel in the middle of the visible area, in the game's language.
    bool init() override;
    using GameDialog::init;

    /// Resume button: the match goes on.
    void resume();
    /// Leave button: the confirmation comes up.
    void leave();

    [[nodiscard]] const char* getDescription() const override { return "PauseLayer"; }

  private:
    /// The match this panel pauses (its parent), or null.
    [[nodiscard]] GameScene* match() const;
};
