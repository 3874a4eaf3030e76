#pragma once
// A nine-patch: an image cut by its cap insets into corners, edges and a centre, drawn at any size
// with the corners unscaled, the edges stretched along one axis and the centre along both. When the
// size is smaller than the two corners together, the corners shrink to fit. Anchored at its centre.
//
// Cap insets are the centre rectangle in the image's pixels (origin top-left); an empty rectangle
// takes the middle third each way. An empty nine-patch (no image) draws nothing at any size.
#include <array>
#include <string>

#include "engine/core/Node.h"
#include "engine/ui/TextureRegion.h"

namespace eng {

class Sprite;
class SpriteFrame;

class Scale9Sprite : public Node {
  public:
    Scale9Sprite();
    ~Scale9Sprite() override;
    /// An empty nine-patch (no image); it still has a size and can hold children.
    static RefPtr<Scale9Sprite> create();
    /// A nine-patch of an image file; null when it cannot load (the cache logs it).
    static RefPtr<Scale9Sprite> create(const std::string& imageFile, const Rect& capInsets = Rect());
    /// A nine-patch of a cached frame (its trimming is not replayed); null, logged, when unknown.
    static RefPtr<Scale9Sprite> createWithSpriteFrameName(const std::string& frameName,
                                                          const Rect& capInsets = Rect());
    static RefPtr<Scale9Sprite> createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    bool init() override;
    /// Replaces the image; the size becomes the image's. False (nothing changes) when it cannot load.
    bool initWithFile(const std::string& imageFile, const Rect& capInsets = Rect());
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());

    /// The centre rectangle (pixels of the image, origin top-left); clipped to the image.
    void setCapInsets(const Rect& insets);
    [[nodiscard]] const Rect& getCapInsets() const { return capInsets_; }
    /// The drawn size (same as the content size).
    void setPreferredSize(const Size& size) { setContentSize(size); }
    [[nodiscard]] Size getPreferredSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;
    /// Size of the image (zero for an empty nine-patch).
    [[nodiscard]] Size getOriginalSize() const { return region_.size(); }
    /// True when there is no image.
    [[nodiscard]] bool isEmpty() const { return region_.empty(); }
    /// Piece i of the nine, row by row from the top-left (null when empty or of zero size in the image).
    [[nodiscard]] Sprite* getPiece(int i) const;

    void setColor(const Color3B& c) override;
    [[nodiscard]] const char* getDescription() const override { return "Scale9Sprite"; }

  private:
    bool show(TextureRegion region, const Rect& capInsets);
    /// The centre rectangle actually used (insets clipped, or the middle third).
    [[nodiscard]] Rect centre() const;
    void rebuildPieces();
    void layoutPieces();

    TextureRegion region_;
    Rect capInsets_;
    std::array<Sprite*, 9> pieces_{};  // children
};

}  // namespace eng
