#pragma once
// The desktop's leaderboard, drawn in the game's art: the end-of-match panel headed by the game's
// name and the mode, then a row per score with its rank, name, score and date. The player's own
// rows are marked with a green band and green text, as the match ranking marks the player's row.
// Only the picture lives here; DesktopHost keeps the boards.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace eng {
class Menu;
class MenuItem;
}  // namespace eng

namespace app {

/// One row of a leaderboard as it is shown.
struct BoardRow {
    int rank = 0;      ///< 1 for the best
    std::string name;  ///< who made the score
    int score = 0;     ///< the length reached
    std::string date;  ///< local day the score was made, "YYYY-MM-DD"
    bool own = false;  ///< the player's own score (else the day's record holder)
    bool operator==(const BoardRow&) const = default;
};

class LeaderboardPanel : public eng::Node {
  public:
    /// Tags of the parts, for tests and the tree dump.
    static constexpr int kPanelTag = 1;
    static constexpr int kMenuTag = 2;
    static constexpr int kCloseTag = 3;
    /// Tag of row i's band is kRowTag + i (i from 0); a marked row's band is named "own".
    static constexpr int kRowTag = 100;

    /// The panel laid out over an area of `visible` design units for the mode's rows (best first);
    /// `onClose` runs when its close button is activated. Null when the panel image cannot load.
    static eng::RefPtr<LeaderboardPanel> create(eng::Size visible, int mode,
                                                const std::vector<BoardRow>& rows,
                                                std::function<void()> onClose);

    /// The close button (null when its image is missing).
    [[nodiscard]] eng::MenuItem* closeButton() const { return close_; }
    /// The menu that holds the close button; it asks for touches before the overlay does.
    [[nodiscard]] eng::Menu* menu() const { return menu_; }

    [[nodiscard]] const char* getDescription() const override { return "LeaderboardPanel"; }

  private:
    bool build(eng::Size visible, int mode, const std::vector<BoardRow>& rows, std::function<void()> onClose);

    eng::Menu* menu_ = nullptr;
    eng::MenuItem* close_ = nullptr;
};

}  // namespace app
