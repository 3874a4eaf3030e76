/*
 * Makes, copies and compares frames. The other factories and clone all end in the five-argument
 * createWithTexture, which stores what it is given, a null texture included; only the image file
 * factory turns a missing texture into null.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/render/TextureCache.h"

namespace eng {

RefPtr<SpriteFrame> SpriteFrame::create(const std::string& imageFile, const Rect& rect) {
    Texture* texture = TextureCache::getInstance()->addImage(imageFile);
    if (!texture) return nullptr;
    return createWithTexture(texture, rect);
}

RefPtr<SpriteFrame> SpriteFrame::createWithTexture(Texture* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2(), rect.size);
}

RefPtr<SpriteFrame> SpriteFrame::createWithTexture(Texture* texture, const Rect& rect, bool rotated,
                                                   Vec2 offset, Size originalSize) {
    RefPtr<SpriteFrame> f(new SpriteFrame());
    f->texture_.reset(texture);
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    f->originalSize_ = originalSize;
    return f;
}

// The copy has its own fields, so changing its rectangle or offset leaves this frame as it was.
RefPtr<SpriteFrame> SpriteFrame::clone() const {
    return createWithTexture(texture_.get(), rect_, rotated_, offset_, originalSize_);
}

// Textures match by identity, not by pixels.
bool SpriteFrame::sameAs(const SpriteFrame& o) const {
    return texture_.get() == o.texture_.get() && rect_ == o.rect_ && rotated_ == o.rotated_ &&
           offset_ == o.offset_ && originalSize_ == o.originalSize_;
}

}  // namespace eng
