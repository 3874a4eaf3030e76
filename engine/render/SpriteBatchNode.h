#pragma once
// A sprite batch: a node whose children are sprites of one texture, drawn as one run (one draw call).
// Its capacity is the number of sprites it has room for; adding more grows it by about a third.
// The children's own children are drawn as ordinary nodes after them and are not checked.
#include <string>

#include "engine/core/Node.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng {

class SpriteBatchNode : public Node {
  public:
    /// Room for this many sprites when none is asked for.
    static constexpr size_t kDefaultCapacity = 29;

    /// A batch over an image file (through the texture cache); null when the image cannot load.
    static RefPtr<SpriteBatchNode> create(const std::string& imageFile, size_t capacity = kDefaultCapacity);
    /// A batch over a texture; null for a null texture.
    static RefPtr<SpriteBatchNode> createWithTexture(Texture* texture, size_t capacity = kDefaultCapacity);
    virtual bool initWithFile(const std::string& imageFile, size_t capacity);
    virtual bool initWithTexture(Texture* texture, size_t capacity);

    /// The one texture of all the children.
    [[nodiscard]] Texture* getTexture() const { return texture_.get(); }
    /// Number of sprites the batch has room for (never below the number of children).
    [[nodiscard]] size_t getCapacity() const { return capacity_; }
    /// Makes room for at least this many sprites (never shrinks).
    void reserveCapacity(size_t capacity);
    /// Blend mode of every child sprite (their own setting is ignored while they are in the batch).
    void setBlendMode(BlendMode mode) { blend_ = mode; }
    [[nodiscard]] BlendMode getBlendMode() const { return blend_; }

    using Node::addChild;
    /// Adds a sprite of the batch's texture. Anything else (not a sprite, another texture) is refused
    /// with one log line and not added.
    void addChild(Node* child, int zOrder, int tag) override;

    [[nodiscard]] const char* getDescription() const override { return "SpriteBatchNode"; }

  private:
    RefPtr<Texture> texture_;
    size_t capacity_ = 0;
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace eng
