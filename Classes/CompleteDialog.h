#pragma once
// The panel of a won challenge level. It shows the run's length and kills and the level's best
// length and kills (raised first when beaten), plays the win sound, shows the banner, and offers
// retry (the same goals again), the stage select, and the next level (not after the last level).
// It slides in from the left over the still running arena. It keeps no state: the buttons read the
// level, its goals and its time limit from the challenge match layer it sits in.
#include "engine/core/Layer.h"

class CompleteDialog : public eng::LayerColor {
  public:
    // Tags of the children. The best length's value and the best kills' caption share 8.
    static constexpr int kBackgroundTag = 1;
    static constexpr int kTitleTag = 2;
    static constexpr int kLengthCaptionTag = 3;
    static constexpr int kLengthTag = 4;
    static constexpr int kKillsCaptionTag = 5;
    static constexpr int kKillsTag = 6;
    static constexpr int kBestLengthCaptionTag = 7;
    static constexpr int kBestLengthTag = 8;
    static constexpr int kBestKillsCaptionTag = 8;
    static constexpr int kBestKillsTag = 9;
    static constexpr int kMenuTag = 20;
    static constexpr int kNextTag = 21;
    /// Touch priority of the dialog (that of menus and modal dialogs).
    static constexpr int kTouchPriority = -128;
    /// Seconds of the fade to the next screen, and of the slide onto the screen.
    static constexpr float kFadeSeconds = 0.6f;
    static constexpr float kSlideSeconds = 0.3f;

    CompleteDialog() = default;
    /// The dialog of a won level, or null. The level is read from the match layer, not from `level`.
    static eng::RefPtr<CompleteDialog> create(int level);
    /// Updates the level's records from the player's snake and lays out, one screen width left of
    /// the screen.
    virtual bool init(int level);
    using eng::LayerColor::init;

    /// Retry button: the same level with the same goals and time limit.
    void retry();
    /// Menu button: stops the music and goes back to the stage select.
    void mainmenu();
    /// Next button: the next level, with goals drawn anew.
    void next();

    /// The dialog claims no touch itself; only its buttons react.
    bool onTouchBegan(eng::Touch* touch) override;
    /// Inside a challenge match only: hides the next button after the last level, slides in, pauses
    /// the music, takes its place among the touch handlers, shows the banner and plays "win.mp3".
    void onEnter() override;
    /// Leaves the touch handlers and hides the banner.
    void onExit() override;

    [[nodiscard]] const char* getDescription() const override { return "CompleteDialog"; }
};
