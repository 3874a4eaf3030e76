#pragma once
// A picture to cut pieces from: a texture rectangle (pixels, origin top-left, upright size), which
// an atlas may store turned 90 degrees clockwise. Used by the widgets that show part of an image.
#include <string>

#include "engine/core/Types.h"
#include "engine/render/Texture.h"

namespace eng {

class SpriteFrame;

struct TextureRegion {
    RefPtr<Texture> texture;
    Rect rect;             ///< in the texture: origin top-left, size as the image stands upright
    bool rotated = false;  ///< the atlas holds the image turned 90 degrees clockwise

    /// The whole image of a file (through the texture cache, which logs a bad file); empty on failure.
    static TextureRegion fromFile(const std::string& file);
    /// A frame's rectangle (its trimming is not replayed); empty for a null frame.
    static TextureRegion fromFrame(const SpriteFrame* frame);
    /// A cached frame by name; empty, with one log line naming it, when unknown.
    static TextureRegion fromFrameName(const std::string& name, const char* who);

    [[nodiscard]] bool empty() const { return !texture; }
    /// Upright size of the image.
    [[nodiscard]] Size size() const { return rect.size; }
    /// The texture rectangle of an upright part of the image (x right, y down from its top-left), in
    /// the same form as `rect`, so that a sprite with (texture, result, rotated) shows that part.
    [[nodiscard]] Rect part(const Rect& upright) const {
        if (!rotated) {
            return {rect.origin.x + upright.origin.x, rect.origin.y + upright.origin.y, upright.size.width,
                    upright.size.height};
        }
        // Turned clockwise: the image's left column is the region's top row, its top row the right column.
        return {rect.origin.x + rect.size.height - upright.origin.y - upright.size.height,
                rect.origin.y + upright.origin.x, upright.size.width, upright.size.height};
    }
};

}  // namespace eng
