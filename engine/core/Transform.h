#pragma once
// The placement of a rectangle of content in its parent's space: scaled, turned clockwise by a
// rotation in degrees about its anchor, and put with the anchor at a position. Nodes use it, and so
// can code that works with plain data but must agree with what the nodes draw to the last bit.
#include "engine/core/Trig.h"
#include "engine/core/Types.h"

namespace eng {

/// The content-to-parent transform: anchor in content units (anchor point times content size),
/// scale factors, clockwise rotation in degrees, position in parent units.
[[nodiscard]] inline Affine placementTransform(Vec2 position, Vec2 anchorInPoints, float scaleX, float scaleY,
                                               float rotationDegrees) {
    float cs = 1.f, sn = 0.f;
    if (rotationDegrees != 0.f) {
        const SinCos t = sinCosDegrees(rotationDegrees);
        cs = t.cos;
        sn = t.sin;
    }
    // Clockwise rotation in a y-up space.
    Affine t;
    t.a = cs * scaleX;
    t.b = -sn * scaleX;
    t.c = sn * scaleY;
    t.d = cs * scaleY;
    t.tx = position.x - (t.a * anchorInPoints.x + t.c * anchorInPoints.y);
    t.ty = position.y - (t.b * anchorInPoints.x + t.d * anchorInPoints.y);
    return t;
}

/// The parent-space bounding box of content of `size` placed as placementTransform says.
[[nodiscard]] inline Rect placedBounds(Size size, Vec2 position, Vec2 anchorPoint, float scaleX, float scaleY,
                                       float rotationDegrees) {
    const Vec2 anchorInPoints{anchorPoint.x * size.width, anchorPoint.y * size.height};
    return placementTransform(position, anchorInPoints, scaleX, scaleY, rotationDegrees)
        .applyRect(Rect(0, 0, size.width, size.height));
}

}  // namespace eng
