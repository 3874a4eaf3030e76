#pragma once
// The revive offer: once per match, when the player's snake dies long enough and with time left, the
// match layer shows this dialog over the still running arena. Two states:
//   offer  - the dead snake's length (time and infinite mode) or a title (challenge mode), a watch
//            button that asks the host for a rewarded video, and a close button that ends the match;
//   ready  - after a completed video (watch_over): a message and a revive button that puts the
//            snake back with its segments, length and kills and restarts the clock.
// The dialog has no timer and does not pause the arena. A cancelled video leaves it in the offer.
#include "engine/core/Layer.h"
#include "match/ScreenHooks.h"

class ReviveDialog : public eng::LayerColor, public ReviveHook {
  public:
    // Tags of the children.
    static constexpr int kBackgroundTag = 1;
    static constexpr int kLengthCaptionTag = 5;  ///< time and infinite mode, offer only
    static constexpr int kTitleTag = 6;          ///< the length number, or the challenge title (offer only)
    static constexpr int kTitleLine2Tag = 7;     ///< second title line, English challenge mode (offer only)
    static constexpr int kMessageTag = 9;        ///< "you get a chance" (ready only)
    static constexpr int kMenuTag = 20;          ///< holds the three buttons
    static constexpr int kCloseTag = 21;         ///< offer only
    static constexpr int kWatchTag = 22;         ///< offer only
    static constexpr int kReviveTag = 23;        ///< ready only

    ReviveDialog() = default;
    /// A dialog for the snake that died: its segment count, length and kill count. Null when the
    /// dialog cannot be made.
    static eng::RefPtr<ReviveDialog> create(int nodes, int length, int kills);
    /// Stores the three values and builds the offer for the current game mode and language.
    virtual bool init(int nodes, int length, int kills);
    using eng::LayerColor::init;
    /// Shows the banner ad.
    void onEnter() override;

    /// Watch button: posts the analytics message and asks the host for a rewarded video.
    void watch();
    /// The video was watched to the end: the offer gives way to the message and the revive button.
    void watch_over() override;
    /// Revive button: the snake comes back into the arena, the clock restarts (not in infinite mode),
    /// the player lives again, the music resumes and the dialog goes.
    void revive();
    /// Close button: the match ends (the match layer shows the game-over dialog) and the dialog goes.
    void close();

    /// Segment count of the snake that died.
    [[nodiscard]] int get_node_count() const { return node_count_; }
    /// Length of the snake that died.
    [[nodiscard]] int get_length() const { return length_; }
    /// Kills of the snake that died.
    [[nodiscard]] int get_kills() const { return kills_; }

    [[nodiscard]] const char* getDescription() const override { return "ReviveDialog"; }

  private:
    int node_count_ = 0;
    int length_ = 0;
    int kills_ = 0;
};
