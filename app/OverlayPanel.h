#pragma once
// The panel the desktop host's overlays are drawn on: one of the game's dialog images in the middle
// of the screen, as large as the screen's shares allow, and where a point of it lies.
#include "engine/core/Node.h"
#include "engine/core/Types.h"

namespace app {

/// A placed panel: its centre, drawn size and scale in the parent's units.
struct OverlayPanel {
    eng::Vec2 centre;
    float width = 0.f, height = 0.f;
    float scale = 1.f;  ///< of the image
    /// The point (x, y) shares of the panel's size away from its centre.
    [[nodiscard]] eng::Vec2 at(float x, float y) const {
        return {centre.x + x * width, centre.y + y * height};
    }
};

/// Adds `image` to `parent` (z 0, `tag`) in the middle of `visible`, scaled evenly to at most
/// `heightShare` of its height and `widthShare` of its width. False, with one log line naming
/// `who`, when the image is missing or empty.
bool placeOverlayPanel(eng::Node& parent, const char* image, eng::Size visible, float heightShare,
                       float widthShare, int tag, const char* who, OverlayPanel& out);

}  // namespace app
