#pragma once
// The end of a match the player cannot continue, in every mode: the clock ran out, or the snake died
// and no revive followed. Shows the match result (length and kills), the player's best length and
// kills for the mode (raising them when beaten) and, outside challenge mode, the share of players
// the length beats. Its buttons start a new match (time and infinite mode) or replay the level
// (challenge mode), or leave for the menu. The arena keeps running underneath.
#include "engine/core/Layer.h"

namespace eng {
class Scene;
}

/// What the game-over dialog asks of its parent, the challenge match layer, to replay the level.
class LevelReplayHook {
  public:
    virtual ~LevelReplayHook() = default;
    /// A new scene of the same level: the same goals (in order), level number and time limit.
    [[nodiscard]] virtual eng::RefPtr<eng::Scene> replay_scene() = 0;
};

class GameOverDialog : public eng::LayerColor {
  public:
    // Tags of the children. Two are shared: the best length's value and the best kills' caption both
    // carry 8, and the beaten-players line shares 10 with the menu. A lookup finds the first one
    // added, which is the value and the menu.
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
    static constexpr int kBeatenTag = 10;
    static constexpr int kPercentTag = 11;
    static constexpr int kMenuTag = 10;
    /// Touch priority of the dialog (that of menus and modal dialogs).
    static constexpr int kTouchPriority = -128;
    /// Seconds of the fade to the next screen.
    static constexpr float kFadeSeconds = 0.6f;

    GameOverDialog() = default;
    /// The dialog of an ended match; time_up when the clock ran out (the time-up title), false when
    /// the snake died. Null when the dialog cannot be made.
    static eng::RefPtr<GameOverDialog> create(bool time_up);
    /// Takes the result from the match (see the .cpp), updates the mode's records and lays out.
    virtual bool init(bool time_up);
    using eng::LayerColor::init;

    /// Share of players, in percent, that a length beats: one curve up to 200, then one per mode
    /// (infinite mode, or the time and challenge modes) of the current game mode.
    [[nodiscard]] static float get_rank(int length);

    /// New match button: resumes the music and starts a match of the same mode.
    void resume();
    /// Replay button (challenge mode): the same level again; nothing outside a challenge match.
    void retry();
    /// Menu button: stops the music and leaves for the main menu, or in challenge mode for the stage
    /// select.
    void mainmenu();

    /// The dialog claims no touch itself; only its buttons react.
    bool onTouchBegan(eng::Touch* touch) override;
    /// Pauses the music, takes its place among the touch handlers and shows the banner.
    void onEnter() override;
    /// Leaves the touch handlers and hides the banner.
    void onExit() override;

    [[nodiscard]] const char* getDescription() const override { return "GameOverDialog"; }

    // Plain fields: the match scene reads them after creation.
    int kills = 0;   ///< kill count shown
    int length = 0;  ///< length shown
};
