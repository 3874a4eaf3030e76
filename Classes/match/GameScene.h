#pragma once
// The match layer: the running scene's child with tag 1014 while a match of time mode or infinite
// mode is played (the challenge scene derives from it). It stacks, bottom to top, a black backdrop,
// the arena, the joystick and boost controls and the score layer; outside infinite mode it shows
// and runs the five-minute countdown. When the player's snake dies it decides what follows: the one
// revive offer of the match, or the end of the match with its interstitial ad, score submission and
// analytics message.
//
// While the player's snake is in the arena the match can be paused (P, Escape on the desktop, the
// controller's Start, or the window losing focus): the pause panel comes up and everything in the
// match stands where it is, the clock included, until the panel resumes it. Leaving from the panel,
// once confirmed, kills the player's snake where it stands, so the match ends the way a death ends
// it (without the revive offer).
//
// Children (z-order = tag): backdrop 1, arena 10, controls 20, score layer 30, game-over dialog 40,
// countdown label 50, revive dialog 60, pause panel 80, leave confirmation 81.
#include <string>
#include <vector>

#include "arena/ArenaWatcher.h"
#include "engine/core/Layer.h"
#include "match/ScreenHooks.h"

namespace eng {
class Scene;
}
class Snake;

class GameScene : public eng::Layer, public virtual MatchLayerHook, public ArenaWatcher {
  public:
    static constexpr int kSceneTag = 1014;  ///< tag of the match layer in its scene
    static constexpr int kBackdropTag = 1;
    static constexpr int kArenaTag = 10;
    static constexpr int kControlsTag = 20;
    static constexpr int kScoreTag = 30;
    static constexpr int kGameOverTag = 40;
    static constexpr int kCountdownTag = 50;
    static constexpr int kReviveTag = 60;
    static constexpr int kPauseTag = 80;  ///< the pause panel, over everything else of the match
    static constexpr int kLeaveTag = 81;  ///< the leave confirmation, over the pause panel
    /// The match clock of time mode, in seconds (5:00).
    static constexpr int kMatchSeconds = 300;
    /// A dead snake longer than this is offered the revive.
    static constexpr int kReviveAbove = 149;
    /// Delay between the end of a match and its interstitial, in seconds.
    static constexpr float kInterstitialDelaySeconds = 0.3f;

    /// What a dialog of the end of a life holds: the values it shows of the snake that died.
    struct DialogValues {
        int kills = 0;
        int length = 0;
    };

    GameScene() = default;

    /// A new scene holding a match of the current game mode (set_game_mode first) as its child with
    /// z-order 0 and tag 1014. Null when the match layer cannot be made.
    static eng::RefPtr<eng::Scene> scene();
    /// A new match layer, or null.
    static eng::RefPtr<GameScene> create();
    /// Builds the children in this order: backdrop, countdown label (not in infinite mode), arena,
    /// controls, score layer. Returns the base layer's result.
    bool init() override;
    /// Hides the banner, starts the countdown (not in infinite mode), starts the match music when none
    /// plays, and plays "shake.mp3".
    void onEnter() override;

    /// The countdown tick, every 1 s: one second off the clock and the label; at 0 the player's snake
    /// dies as if it had crashed (which ends the match with the time-up title).
    void update_time();
    /// Starts the countdown ticking every 1 s (also used to resume it after a revive).
    void schedule_update_time();
    /// Stops the countdown.
    void unschedule_update_time();
    /// "m:ss" of a number of seconds: 300 gives "5:00", 59 gives "0:59".
    [[nodiscard]] static std::string time_to_string(int seconds);

    /// The player's snake died (or the revive offer was closed): stops the clock, marks the player as
    /// no longer living, then offers the match's one revive to a snake longer than 149 while time is
    /// left, or ends the match (interstitial rule, game-over dialog, analytics).
    virtual void game_over();
    /// The arena's player is about to die: the match hears of it (game_over) while the snake is whole.
    void player_dying(Snake& snake) override;
    /// The arena's player ate: the score layer shows it.
    void player_ate(Snake& snake) override;
    /// Shows an interstitial ad (run once, 0.3 s after a match ended with one due).
    void checkShowAdmob();
    /// Runs checkShowAdmob once, after delaySeconds.
    void schedule_interstitial(float delaySeconds);

    [[nodiscard]] const char* getDescription() const override { return "GameScene"; }

    // ---- pausing ----
    /// The match layer of the running scene, or null (no match, or a transition running).
    [[nodiscard]] static GameScene* running();
    /// Whether the match can be paused: it is not paused, nothing else has stopped it (a host
    /// overlay over it), and the player's snake is in the arena (not dead, not waiting on the revive
    /// offer, not done with a level).
    [[nodiscard]] bool can_pause() const;
    /// Stops everything in the match where it stands (the arena, the clock, the controls, the score
    /// layer; the music pauses) and opens the pause panel. False, and nothing done, when can_pause
    /// says no.
    bool pause_match();
    /// Closes the pause panel (and the leave confirmation) and lets the match go on from where it
    /// stood; the music resumes. Nothing when not paused.
    void resume_match();
    /// What P, Escape and the controller's Start do: resume when paused, else pause. False when the
    /// match could do neither (the key then means nothing to the match).
    bool pause_key();
    /// The pause panel's leave button: the confirmation comes up over it.
    void ask_leave();
    /// The confirmation's no: back to the pause panel, still paused.
    void cancel_leave();
    /// The confirmation's yes: the panels go, the match runs again and the player's snake dies where it
    /// stands, through the arena's own death, so that the records, the score submission, the
    /// interstitial count, the analytics and the game-over dialog are those of a death. No revive is
    /// offered. Nothing when not paused.
    void leave_match();
    /// True while the pause panel is up.
    [[nodiscard]] bool is_paused() const { return paused_; }
    /// True once the player left the match from the pause panel.
    [[nodiscard]] bool has_left() const { return left_; }

    // ---- fields ----
    bool can_revive = true;         ///< the match's single revive offer has not been made yet
    int time_left = kMatchSeconds;  ///< seconds left on the clock; stays 300 in infinite mode

  protected:
    /// The arena of the match (tag 10): the challenge arena in challenge mode, else the plain one.
    virtual eng::RefPtr<eng::Node> create_arena();

    /// The score layer (tag 30).
    virtual eng::RefPtr<eng::Node> create_score_layer();
    /// Shows a final length and kill count on the score layer (which also checks the record).
    virtual void update_score(int kills, int length);

    // ---- the dialogs of the end of a life (tests replace them with probes) ----
    /// The revive offer for the snake that died, holding its segment count, length and kills; fills
    /// `held` with the values it keeps. Null when no offer can be shown (the match then ends).
    virtual eng::RefPtr<eng::Node> create_revive_dialog(int node_count, int length, int kills,
                                                        DialogValues& held);
    /// The game-over dialog (time_up: the clock ran out); fills `shown` with the length and kills it
    /// shows. Null when there is no dialog to show; `shown` is filled all the same.
    virtual eng::RefPtr<eng::Node> create_game_over_dialog(bool time_up, DialogValues& shown);

    /// The player's snake in the arena, or null (dead, or no arena).
    [[nodiscard]] Snake* player_snake() const;

  private:
    /// Pauses every node of the match that runs and is not paused already, and keeps them.
    void freeze();
    /// Resumes the nodes freeze() paused (those still on the stage).
    void thaw();
    /// Takes the pause panel and the confirmation off.
    void close_panels();

    bool paused_ = false;
    bool left_ = false;
    bool self_frozen_ = false;                    ///< the pause stopped this layer's own timers
    std::vector<eng::RefPtr<eng::Node>> frozen_;  ///< the nodes below this layer the pause stopped
};
