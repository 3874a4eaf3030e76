#pragma once
// The confirmation over the pause panel before the player leaves a match: the question (leaving ends
// the match as a crash would) and the quit screen's yes and no buttons. The match layer puts it up as
// its child with tag and z-order 81 (GameScene::ask_leave) and hides the pause panel meanwhile. Yes
// leaves the match (GameScene::leave_match); no goes back to the pause panel.
#include "dialogs/GameDialog.h"

class GameScene;

class LeaveDialog : public GameDialog {
  public:
    static constexpr int kQuestionTag = 1;  ///< the question image (a child of the panel)
    static constexpr int kMenuTag = 2;      ///< the menu of the two buttons (a child of the panel)
    static constexpr int kYesTag = 3;       ///< the yes button, in the menu
    static constexpr int kNoTag = 4;        ///< the no button, in the menu

    LeaveDialog() = default;
    /// A new confirmation, or null when its images are missing (logged).
    static eng::RefPtr<LeaveDialog> create();
    /// Lays out the panel in the middle of the visible area, in the game's language.
    bool init() override;
    using GameDialog::init;

    /// Yes button: the match ends.
    void yes();
    /// No button: back to the pause panel.
    void no();

    [[nodiscard]] const char* getDescription() const override { return "LeaveDialog"; }

  private:
    /// The match being left (its parent), or null.
    [[nodiscard]] GameScene* match() const;
};
