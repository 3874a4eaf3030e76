#pragma once
// The heads-up display of a match: a panel in the top-left corner with the player's length and
// kills (every mode); in time and infinite mode a board in the top-right corner with the record
// holder of the mode and a live top ten of the arena by length, refreshed once a second; in
// challenge mode the level's target list instead (add_target). The layer keeps no state of its own:
// every value lives in a label found again by its tag.
#include <array>
#include <string>

#include "engine/core/Layer.h"
#include "match/ScreenHooks.h"

class Snake;

/// What the score layer asks of its parent, the challenge match layer, to list the level's targets.
class TargetGoalsHook {
  public:
    virtual ~TargetGoalsHook() = default;
    /// The level's eight goal slots: 0 to 5 fruits (apple, banana, grape, orange, pear, strawberry),
    /// 6 length, 7 kills; 0 means no goal in that slot.
    [[nodiscard]] virtual std::array<int, 8> target_goals() const = 0;
};

class ScoreLayer : public eng::Layer, public RecordBoardHook {
  public:
    // Tags of the children.
    static constexpr int kPanelTag = 1;         ///< score panel image
    static constexpr int kLengthTag = 2;        ///< the player's length (bitmap font)
    static constexpr int kKillsTag = 3;         ///< the player's kills (bitmap font)
    static constexpr int kTargetTitleTag = 5;   ///< title of the challenge target list
    static constexpr int kBoardTag = 10;        ///< ranking board image
    static constexpr int kHolderNameTag = 11;   ///< record holder's name
    static constexpr int kHolderScoreTag = 12;  ///< record holder's score
    static constexpr int kRowNameTag = 21;      ///< + row (0..9): name in the ranking
    static constexpr int kRowLengthTag = 31;    ///< + row: length in the ranking
    static constexpr int kRowPlaceTag = 41;     ///< + row: place number 1..10
    static constexpr int kTargetLabelTag = 60;  ///< + goal slot: "progress/goal" of a target
    static constexpr int kTargetIconTag = 70;   ///< + goal slot: icon of a target (not for length)
    static constexpr int kRows = 10;            ///< rows of the ranking

    /// Colour of the player's row in the ranking.
    static constexpr eng::Color4B kPlayerRowColor{161, 204, 29, 255};
    /// Colour of every other row.
    static constexpr eng::Color4B kRowColor{255, 255, 255, 255};

    ScoreLayer() = default;
    /// A new score layer for the current game mode, or null when the layer cannot be made.
    static eng::RefPtr<ScoreLayer> create();
    /// Rasterises, before a match, the glyphs the board draws (names and numbers) at its sizes.
    static void warm_up();
    /// Sits at the visible origin with the visible size, builds the panel and, outside challenge
    /// mode, the board, and schedules update_rank every 1 s (the first refresh 1 s after entering).
    bool init() override;

    /// Shows a snake's length and kills in the panel (the arena calls it at each bite of the player).
    void update_score(Snake* snake);
    /// Shows the given kills and length in the panel, then checks the length against the mode's record.
    void update_score(int kills, int length);
    /// Refreshes the ten ranking rows from the arena (the parent's child with tag 10) and checks the
    /// player's length against the mode's record. Nothing happens outside a match layer.
    void update_rank();
    /// Record holder of the current mode: the player while a record the player set today holds,
    /// otherwise the stored computer holder.
    std::string get_best_player();
    /// Record length of the current mode, under the same rule as get_best_player.
    int get_best_score();
    /// Builds the challenge target list from the parent's goals (see TargetGoalsHook). Outside a
    /// challenge match layer nothing is added.
    void add_target();

    /// The record board was refreshed: shows the new holder's name and score (labels 11 and 12).
    void show_record_holder(const std::string& name, const std::string& score) override;

    [[nodiscard]] const char* getDescription() const override { return "ScoreLayer"; }

  private:
    /// Builds the panel; returns l, the scale that fits the numbers to the panel (Chinese layout).
    float build_panel();
    /// Builds the ranking board; l scales its lengths.
    void build_board(float l);
    /// When length beats the mode's stored record: the player breaks it and the board shows so.
    void check_record(int length);
};
