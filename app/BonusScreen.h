#pragma once
// The desktop's stand-in for a rewarded video: a panel in the game's art over the dimmed screen.
// A ribbon says "BONUS TIME", the seconds left count down under a bar that fills as the time runs,
// and a skip button gives up the reward. Only the picture lives here; DesktopHost owns the timing
// and pays (or not) through the reward entry.
#include <functional>

#include "engine/core/Node.h"

namespace eng {
class Label;
class LabelBMFont;
class LoadingBar;
class Menu;
class MenuItem;
}  // namespace eng

namespace app {

class BonusScreen : public eng::Node {
  public:
    /// Tags of the parts, for tests and the tree dump.
    static constexpr int kPanelTag = 1;
    static constexpr int kSecondsTag = 2;
    static constexpr int kBarTag = 3;
    static constexpr int kMenuTag = 4;
    static constexpr int kSkipTag = 5;

    /// The screen laid out over an area of `visible` design units (its origin at the area's lower
    /// left), counting `totalTicks` ticks down; `onSkip` runs when the skip button is activated.
    /// Null when the panel image cannot load (logged).
    static eng::RefPtr<BonusScreen> create(eng::Size visible, int totalTicks, std::function<void()> onSkip);

    /// Shows `ticksLeft` of the total: the whole seconds left (rounded up) and the bar's share.
    void setTicksLeft(int ticksLeft);
    /// The whole seconds shown for `ticksLeft` ticks of 1/60 s: 180 -> 3, 121 -> 3, 120 -> 2, 1 -> 1.
    [[nodiscard]] static int secondsShown(int ticksLeft) { return (ticksLeft + 59) / 60; }
    /// The skip button (null when its image is missing).
    [[nodiscard]] eng::MenuItem* skipButton() const { return skip_; }
    /// The menu that holds the skip button; it asks for touches before the overlay does.
    [[nodiscard]] eng::Menu* menu() const { return menu_; }

    [[nodiscard]] const char* getDescription() const override { return "BonusScreen"; }

  private:
    bool build(eng::Size visible, int totalTicks, std::function<void()> onSkip);

    int totalTicks_ = 1;
    eng::LabelBMFont* seconds_ = nullptr;
    eng::LoadingBar* bar_ = nullptr;
    eng::Menu* menu_ = nullptr;
    eng::MenuItem* skip_ = nullptr;
};

}  // namespace app
