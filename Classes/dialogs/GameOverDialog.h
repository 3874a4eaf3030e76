#pragma once
// The end of a match the player cannot continue, in every mode: the clock ran out, or the snake died
// and no revive followed. Shows the match result (length and kills), the player's best length and
// kills for the mode (raising them when beaten) and, outside challenge mode, the share of players
// the length beats. Its buttons start a new match (time and infinite mode) or replay the level
// (challenge mode), or leave for the menu. The arena keeps running underneath.
#include "dialogs/ResultDialog.h"

class GameOverDialog : public ResultDialog {
  public:
    // Tags of the children beyond those of every result dialog. The beaten-players line shares 10
    // with the menu; a lookup finds the menu, added first.
    static constexpr int kBeatenTag = 10;
    static constexpr int kPercentTag = 11;
    static constexpr int kMenuTag = 10;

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
    /// Menu button: stops the music and leaves for the main menu, or in challenge mode for the stage
    /// select.
    void mainmenu();

    /// Pauses the music, takes its place among the touch handlers and shows the banner.
    void onEnter() override;

    [[nodiscard]] const char* getDescription() const override { return "GameOverDialog"; }

    // Plain fields: the match scene reads them after creation.
    int kills = 0;   ///< kill count shown
    int length = 0;  ///< length shown
};
