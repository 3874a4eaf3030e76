#pragma once
// What the game state store and the host bridge ask of screens that are built elsewhere. The store
// finds these screens by tag in the running scene and casts them to these interfaces, so it needs
// no header of theirs; each screen class derives from the interface it answers to:
//   GameScene, ChallengeGameScene   -> MatchLayerHook   (running scene's child, tag 1014)
//   ChallengeGameScene              -> ChallengeLevelHook
//   ScoreLayer                      -> RecordBoardHook  (match layer's child, tag 30)
//   ReviveDialog                    -> ReviveHook       (match layer's child, tag 60)
//   SkinScene                       -> CoinLabelHook    (running scene's child, tag 1131)
// A screen that does not derive from its interface is simply not found (a silent no-op).
#include <string>

/// A match layer: the running scene's child with tag 1014 while a match is played.
class MatchLayerHook {
  public:
    virtual ~MatchLayerHook() = default;
};

/// The challenge match layer: the level being played. The match layer it is stays one (a virtual
/// base), so a challenge layer that is also a GameScene is still found as a MatchLayerHook.
class ChallengeLevelHook : public virtual MatchLayerHook {
  public:
    /// The challenge level number.
    [[nodiscard]] virtual int get_lv() const = 0;
};

/// The score layer of a match: shows the record holder of the day.
class RecordBoardHook {
  public:
    virtual ~RecordBoardHook() = default;
    /// Sets the record holder's name (label tag 11) and score text (label tag 12), when it has them.
    virtual void show_record_holder(const std::string& name, const std::string& score) = 0;
};

/// The revive dialog: a finished rewarded video revives the player.
class ReviveHook {
  public:
    virtual ~ReviveHook() = default;
    /// The video was watched: turn the dialog into its revive state.
    virtual void watch_over() = 0;
};

/// The skin screen: shows the coin balance.
class CoinLabelHook {
  public:
    virtual ~CoinLabelHook() = default;
    /// Shows a new coin balance at once.
    virtual void update_coin(int coins) = 0;
};

/// Tags by which the store finds these screens.
namespace screen_tags {
inline constexpr int kMatchLayer = 1014;  ///< running scene -> match layer
inline constexpr int kSkinScene = 1131;   ///< running scene -> skin screen
inline constexpr int kScoreLayer = 30;    ///< match layer -> score layer
inline constexpr int kReviveDialog = 60;  ///< match layer -> revive dialog
inline constexpr int kSkinDialog = 60;    ///< skin screen -> purchase dialog
}  // namespace screen_tags
