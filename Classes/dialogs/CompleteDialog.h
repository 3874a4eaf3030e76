#pragma once
// The panel of a won challenge level. It shows the run's length and kills and the level's best
// length and kills (raised first when beaten), plays the win sound, shows the banner, and offers
// retry (the same goals again), the stage select, and the next level (not after the last level).
// It slides in from the left over the still running arena. It keeps no state: the buttons read the
// level, its goals and its time limit from the challenge match layer it sits in.
#include "dialogs/ResultDialog.h"

class CompleteDialog : public ResultDialog {
  public:
    // Tags of the children beyond those of every result dialog.
    static constexpr int kMenuTag = 20;
    static constexpr int kNextTag = 21;
    /// Seconds of the slide onto the screen.
    static constexpr float kSlideSeconds = 0.3f;

    CompleteDialog() = default;
    /// The dialog of a won level, or null. The level is read from the match layer, not from `level`.
    static eng::RefPtr<CompleteDialog> create(int level);
    /// Updates the level's records from the player's snake and lays out, one screen width left of
    /// the screen.
    virtual bool init(int level);
    using eng::LayerColor::init;

    /// Menu button: stops the music and goes back to the stage select.
    void mainmenu();
    /// Next button: the next level, with goals drawn anew.
    void next();

    /// Inside a challenge match only: hides the next button after the last level, slides in, pauses
    /// the music, takes its place among the touch handlers, shows the banner and plays "win.mp3".
    void onEnter() override;

    [[nodiscard]] const char* getDescription() const override { return "CompleteDialog"; }
};
