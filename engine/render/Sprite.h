#pragma once
// A sprite: a node that shows one rectangle of a texture, usually a named frame of a sprite sheet.
// Its content size is the frame's size before trimming, and the trimmed pixels are drawn where they
// sat in the original image, so trimmed and untrimmed frames line up. Anchor (0.5, 0.5) by default.
#include <string>

#include "engine/core/Node.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"

namespace eng {

class SpriteBatchNode;

class Sprite : public Node {
  public:
    Sprite();
    /// An empty sprite (no texture, zero size); give it a frame or a texture rect later.
    static RefPtr<Sprite> create();
    /// The whole image of a file (through the texture cache); null when it cannot load.
    static RefPtr<Sprite> create(const std::string& imageFile);
    /// A rectangle (pixels, origin top-left) of an image file; null when it cannot load.
    static RefPtr<Sprite> create(const std::string& imageFile, const Rect& rect);
    /// The whole texture; null for a null texture.
    static RefPtr<Sprite> createWithTexture(Texture* texture);
    /// A rectangle of a texture (pixels, origin top-left; rotated as in a sheet); null for a null texture.
    static RefPtr<Sprite> createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    /// Shows a frame; null for a null frame.
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    /// Shows the frame cache's frame of that name; null, with one log line naming it, when unknown.
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frameName);

    bool init() override;
    virtual bool initWithFile(const std::string& imageFile);
    virtual bool initWithFile(const std::string& imageFile, const Rect& rect);
    virtual bool initWithTexture(Texture* texture);
    virtual bool initWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& frameName);

    // ---- what it shows ----
    /// The texture drawn from (null for an empty sprite).
    [[nodiscard]] Texture* getTexture() const { return texture_.get(); }
    /// Changes the texture and keeps the rect; an empty sprite takes the whole texture. Refused (logged)
    /// for a sprite in a batch when the texture is not the batch's.
    virtual void setTexture(Texture* texture);
    /// Shows a rectangle of the texture, untrimmed and upright; the content size becomes its size.
    void setTextureRect(const Rect& rect);
    /// Shows a rectangle (rotated as in a sheet) inside an untrimmed area of the given size.
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    /// The rectangle shown (pixels of the texture, origin top-left, upright size).
    [[nodiscard]] const Rect& getTextureRect() const { return rect_; }
    /// True when the rectangle holds the image turned 90 degrees clockwise.
    [[nodiscard]] bool isTextureRectRotated() const { return rectRotated_; }
    /// Lower-left corner of the drawn rectangle in the node's space (non-zero for trimmed frames).
    [[nodiscard]] const Vec2& getOffsetPosition() const { return offsetPosition_; }

    /// Shows a frame: texture, rect, rotation, offset; the content size becomes its original size.
    /// Null is ignored. Refused (logged) for a sprite in a batch when the frame's texture differs.
    virtual void setSpriteFrame(SpriteFrame* frame);
    /// Shows the frame cache's frame of that name; an unknown name is logged and changes nothing.
    void setSpriteFrame(const std::string& frameName);
    /// Same as setSpriteFrame.
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    /// Same as setSpriteFrame(name).
    void setDisplayFrame(const std::string& frameName) { setSpriteFrame(frameName); }
    /// The frame shown (null for an empty sprite). Owned by the sprite: do not keep it across frames
    /// without holding a reference.
    [[nodiscard]] SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    /// Same as getSpriteFrame.
    [[nodiscard]] SpriteFrame* getDisplayFrame() const { return frame_.get(); }
    /// True when the sprite shows that frame's texture rectangle.
    [[nodiscard]] bool isFrameDisplayed(const SpriteFrame* frame) const;

    // ---- look ----
    /// Mirrors the image left to right (the node's transform is unchanged).
    void setFlippedX(bool flipped);
    [[nodiscard]] bool isFlippedX() const { return flipX_; }
    /// Mirrors the image top to bottom.
    void setFlippedY(bool flipped);
    [[nodiscard]] bool isFlippedY() const { return flipY_; }
    /// Same as setFlippedX / isFlippedX.
    void setFlipX(bool flipped) { setFlippedX(flipped); }
    [[nodiscard]] bool isFlipX() const { return flipX_; }
    /// Same as setFlippedY / isFlippedY.
    void setFlipY(bool flipped) { setFlippedY(flipped); }
    [[nodiscard]] bool isFlipY() const { return flipY_; }
    /// How the sprite is blended. A sprite in a batch is drawn with the batch's mode instead; an
    /// opaque sprite drawn with less than full opacity is drawn with straight alpha.
    void setBlendMode(BlendMode mode) { blend_ = mode; }
    [[nodiscard]] BlendMode getBlendMode() const { return blend_; }

    /// Draws `image` over the sprite as if it were drawn on top with straight alpha, stretched over
    /// the content rectangle of `frame` wherever that node is placed in the world, and clear outside
    /// it; while `frame` is visible (it draws nothing itself). For a shade over an opaque image, at no
    /// second pass over its pixels. Null image or frame: none.
    void setOverlay(Texture* image, Node* frame);
    [[nodiscard]] Texture* getOverlayImage() const { return overlay_.get(); }
    [[nodiscard]] Node* getOverlayFrame() const { return overlayFrame_.get(); }

    /// The batch this sprite is drawn in (its parent), or null.
    [[nodiscard]] SpriteBatchNode* getBatchNode() const;

    /// The sprite's quad: colour times displayed opacity; an untextured rect draws white.
    void appendQuads(DrawList& out, const Affine& world, uint8_t displayedOpacity) const override;
    [[nodiscard]] const char* getDescription() const override { return "Sprite"; }

  private:
    friend class SpriteBatchNode;
    /// Where the trimmed rectangle sits in the sprite, and then its texture coordinates.
    void updateOffsetPosition();
    /// The texture coordinates of rect_ with the flips applied, kept so that drawing does not divide.
    void updateTexCoords();
    void rememberFrame();
    /// The sprite's quad as appendQuads draws it, under whatever overlay the list has.
    void appendOwnQuad(DrawList& out, const Affine& world, uint8_t displayedOpacity) const;
    // The image in five quads, its opaque middle unblended; false (nothing added) when it has none
    // large enough: at least kOpaqueMiddleMinSide texels each way and a third of the image.
    bool appendAroundOpaqueMiddle(DrawList& out, const Affine& world, const Rect& local, Color4B color) const;
    static constexpr int kOpaqueMiddleMinSide = 32;
    [[nodiscard]] bool acceptsTexture(const Texture* texture, const char* what) const;

    RefPtr<Texture> texture_;
    RefPtr<SpriteFrame> frame_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 unflippedOffset_;  // trimmed centre minus untrimmed centre, y up
    Vec2 offsetPosition_;
    bool flipX_ = false;
    bool flipY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
    RefPtr<Texture> overlay_;
    RefPtr<Node> overlayFrame_;
    float u0_ = 0.f, v0_ = 0.f, u1_ = 1.f, v1_ = 1.f;
    // The same on the texture's page, as drawn; redone when the page changes (kStalePlacement: now).
    static constexpr uintptr_t kStalePlacement = 2;  // page keys are odd or 0
    mutable uintptr_t placedFor_ = kStalePlacement;
    mutable float placedU0_ = 0.f, placedV0_ = 0.f, placedU1_ = 1.f, placedV1_ = 1.f;
    SpriteBatchNode* batch_ = nullptr;  // the batch that adopted this sprite; valid while it is the parent
};

}  // namespace eng
