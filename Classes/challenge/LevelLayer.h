#pragma once
// One page of the stage select: up to 18 level buttons in 3 rows of 6, in one menu (tag 100). Page k
// shows levels 18 k + 1 to 18 k + 18, never beyond level 200; which of them are passed, current or
// locked follows from the unlock mark of the game state store.
#include "engine/core/Layer.h"

class LevelLayer : public eng::Layer {
  public:
    static constexpr int kMenuTag = 100;
    static constexpr int kRows = 3;
    static constexpr int kColumns = 6;
    static constexpr int kLevelsPerPage = kRows * kColumns;
    /// The last level of the campaign.
    static constexpr int kLastLevel = 200;

    LevelLayer() = default;
    /// Page `page` (0-based) of the stage select, or null.
    static eng::RefPtr<LevelLayer> create(int page);
    /// Lays out the page's buttons for the current unlock mark.
    virtual bool init(int page);
    using eng::Layer::init;

    /// A level button was pressed: starts that level when the stage select allows a tap and the
    /// button is not locked.
    void levelClickedCallback(eng::Ref* sender);

    [[nodiscard]] const char* getDescription() const override { return "LevelLayer"; }

    /// 0-based index of the newest unlocked level (the unlock mark - 1).
    int current_index = 0;
};
