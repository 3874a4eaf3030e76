#pragma once
// The match layer of a challenge level: a GameScene (the challenge arena, the controls, the score
// layer, the countdown, the end of a life) that carries the level's eight goals, its number and its
// time limit. It shows the goals on the score layer, polls the player's progress five times a
// second and, once every goal is met, ends the level: the clock stops, the player's snake turns into
// still sprites, the campaign's unlock mark moves on when this was the newest level, and the
// level-complete dialog opens. Losing (time out, death) is the base scene's.
//
// The game mode must already be challenge mode (set_game_mode) when the layer is built. Children are
// those of GameScene; the level-complete dialog comes with z-order and tag 70.
#include "data/LevelDataManager.h"
#include "dialogs/ResultDialog.h"
#include "match/GameScene.h"
#include "match/ScoreLayer.h"
#include "match/ScreenHooks.h"

class ChallengeWorldLayer;
class WorldLayer;

class ChallengeGameScene : public GameScene,
                           public ChallengeLevelHook,
                           public TargetGoalsHook,
                           public LevelReplayHook {
  public:
    using Goals = LevelDataManager::Goals;
    static constexpr int kCompleteTag = 70;  ///< the level-complete dialog (also its z-order)
    /// Seconds between two progress polls.
    static constexpr float kPollSeconds = 0.2f;
    /// Delay between a completed level and its interstitial, in seconds.
    static constexpr float kCompleteInterstitialDelaySeconds = 0.5f;
    /// z-order in the arena of the still sprites a completed level leaves of the player's snake.
    static constexpr int kStillSnakeZ = 40;
    /// Every this many levels the newly unlocked one is reported to the host's rating hook.
    static constexpr int kRatingEvery = 5;

    ChallengeGameScene() = default;

    /// A new scene holding create(level) as its child with z-order 0 and tag 1014; null (logged) when
    /// the layer cannot be made, for instance for a level that does not exist.
    static eng::RefPtr<eng::Scene> scene(int level);
    /// The same with create(goals, level, time): a retry of a level with the goals already drawn.
    static eng::RefPtr<eng::Scene> scene(Goals goals, int level, int time);
    /// A new layer of `level` with freshly drawn goals, or null.
    static eng::RefPtr<ChallengeGameScene> create(int level);
    /// A new layer of `level` with the given goals and time limit (seconds), or null.
    static eng::RefPtr<ChallengeGameScene> create(Goals goals, int level, int time);

    using GameScene::init;
    /// The base scene's init, then the goals and time limit of `level` from LevelDataManager; false
    /// when either fails.
    virtual bool init(int level);
    /// The base scene's init, then the given goals, level and time limit (seconds).
    virtual bool init(Goals goals, int level, int time);
    /// The level being played.
    [[nodiscard]] int get_lv() const override { return level_; }
    virtual void set_lv(int level) { level_ = level; }

    /// Before the base scene's entry: the countdown shows the level's time, the score layer builds
    /// the goal list, and the progress poll starts (every 0.2 s).
    void onEnter() override;
    /// The progress poll: copies the player's length and kills into the arena's progress, shows
    /// "progress/goal" on each goal label and, when every goal is met, completes the level. Skipped
    /// while the arena, the player's snake or the score layer is missing (a dead snake, say).
    void check_progress();

    /// The goals, for the score layer's goal list.
    [[nodiscard]] Goals target_goals() const override { return goals; }
    /// The same level again: the same goals, number and time limit (the retry buttons).
    [[nodiscard]] eng::RefPtr<eng::Scene> replay_scene() override;

    [[nodiscard]] const char* getDescription() const override { return "ChallengeGameScene"; }

    // ---- fields ----
    Goals goals{};       ///< the level's goals by slot (see LevelDataManager::Goals); 0 = none
    int level_time = 0;  ///< the time limit the level started with, in seconds (time_left runs down)

  protected:
    /// The level-complete dialog, made when the level is complete, before the player's snake is
    /// frozen (it reads the snake and the level's records). Null: there is none to show.
    virtual eng::RefPtr<eng::Node> create_complete_dialog();
    /// Reports a newly unlocked level that is a multiple of 5 to the host's rating hook.
    virtual void rate_challenge_record(int unlocked_level);

  private:
    /// Every goal met: the level ends (see the .cpp for the steps).
    void complete_level(ChallengeWorldLayer* arena);
    /// Replaces the player's snake by still sprites in the arena; fills its length and kills.
    void freeze_player(WorldLayer* arena, int& length, int& kills);
    /// Raises the unlock mark when this level is the newest unlocked one.
    void unlock_next();

    int level_ = 0;
};
