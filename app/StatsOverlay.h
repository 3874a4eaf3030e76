#pragma once
// The F3 overlay: the run's frame and tick figures (the same as --stats writes) in a small dark box
// in the top-left corner, drawn after the scene. It is a node tree of its own, never part of the
// running scene, so the game, its touches and the tree dump know nothing of it.
#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/FrameStatistics.h"

namespace eng {
class DrawList;
class Label;
class LayerColor;
}  // namespace eng

namespace app {

class StatsOverlay {
  public:
    /// The text shown for the figures, one figure group a line.
    [[nodiscard]] static std::string textFor(const eng::FrameFigures& f);

    StatsOverlay();
    ~StatsOverlay();
    StatsOverlay(const StatsOverlay&) = delete;
    StatsOverlay& operator=(const StatsOverlay&) = delete;

    void toggle() { shown_ = !shown_; }
    void setShown(bool shown) { shown_ = shown; }
    [[nodiscard]] bool isShown() const { return shown_; }
    /// Shows these figures from now on, placed in the director's visible area as it is now.
    void show(const eng::FrameFigures& figures);
    /// Adds the overlay's quads to `list` (nothing while hidden or before the first show()).
    void appendTo(eng::DrawList& list) const;

  private:
    bool shown_ = false;
    eng::RefPtr<eng::LayerColor> box_;
    eng::Label* label_ = nullptr;  ///< the box's child
};

}  // namespace app
