#pragma once
// A sprite frame: a rectangle of a texture that a sprite shows, with what trimming and packing did
// to it (rotated in the atlas, offset of the trimmed part, size before trimming).
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/Texture.h"

namespace eng {

class SpriteFrame : public Ref {
  public:
    /// A frame of an image file (loaded through the texture cache); null when the image cannot load.
    static RefPtr<SpriteFrame> create(const std::string& imageFile, const Rect& rect);
    /// An untrimmed, upright frame of a texture: offset zero, original size = rect size.
    static RefPtr<SpriteFrame> createWithTexture(Texture* texture, const Rect& rect);
    /// A packed frame. rect: in the texture's pixels, origin top-left, size as the image stands upright
    /// (a rotated frame covers rect.height x rect.width texels); offset: centre of the trimmed part from
    /// the centre of the original, y up; originalSize: the image before trimming.
    static RefPtr<SpriteFrame> createWithTexture(Texture* texture, const Rect& rect, bool rotated,
                                                 Vec2 offset, Size originalSize);

    /// The atlas texture (never null for frames made by the cache).
    [[nodiscard]] Texture* getTexture() const { return texture_.get(); }
    void setTexture(Texture* texture) { texture_.reset(texture); }
    /// Rectangle in the texture (pixels, origin top-left, upright size).
    [[nodiscard]] const Rect& getRect() const { return rect_; }
    void setRect(const Rect& rect) { rect_ = rect; }
    /// True when the atlas holds the image turned 90 degrees clockwise.
    [[nodiscard]] bool isRotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    /// Centre of the trimmed part minus centre of the original image, in pixels, y up.
    [[nodiscard]] const Vec2& getOffset() const { return offset_; }
    void setOffset(Vec2 offset) { offset_ = offset; }
    /// Size of the image before trimming; a sprite of this frame has this content size.
    [[nodiscard]] const Size& getOriginalSize() const { return originalSize_; }
    void setOriginalSize(Size size) { originalSize_ = size; }
    /// A copy that shares the texture.
    [[nodiscard]] RefPtr<SpriteFrame> clone() const;
    /// Same texture, rectangle, rotation, offset and original size.
    [[nodiscard]] bool sameAs(const SpriteFrame& other) const;

  private:
    SpriteFrame() = default;

    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace eng
