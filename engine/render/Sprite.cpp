#include "engine/render/Sprite.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace eng {

Sprite::Sprite() {
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
}

RefPtr<Sprite> Sprite::create() {
    return makeInit<Sprite>();
}

RefPtr<Sprite> Sprite::create(const std::string& imageFile) {
    RefPtr<Sprite> s(new Sprite());
    return s->initWithFile(imageFile) ? s : nullptr;
}

RefPtr<Sprite> Sprite::create(const std::string& imageFile, const Rect& rect) {
    RefPtr<Sprite> s(new Sprite());
    return s->initWithFile(imageFile, rect) ? s : nullptr;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture) {
    RefPtr<Sprite> s(new Sprite());
    return s->initWithTexture(texture) ? s : nullptr;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    RefPtr<Sprite> s(new Sprite());
    return s->initWithTexture(texture, rect, rotated) ? s : nullptr;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    RefPtr<Sprite> s(new Sprite());
    return s->initWithSpriteFrame(frame) ? s : nullptr;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    RefPtr<Sprite> s(new Sprite());
    return s->initWithSpriteFrameName(frameName) ? s : nullptr;
}

bool Sprite::init() {
    texture_ = nullptr;
    frame_ = nullptr;
    rect_ = Rect();
    rectRotated_ = false;
    unflippedOffset_ = Vec2();
    offsetPosition_ = Vec2();
    setContentSize(Size());
    updateTexCoords();
    return true;
}

bool Sprite::initWithFile(const std::string& imageFile) {
    Texture* texture = TextureCache::getInstance()->addImage(imageFile);  // logs a bad file
    return texture && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& imageFile, const Rect& rect) {
    Texture* texture = TextureCache::getInstance()->addImage(imageFile);
    return texture && initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture) return false;
    Size s = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, s.width, s.height), false);
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (!texture) return false;
    texture_.reset(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("sprite frame not found: %s", frameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::acceptsTexture(const Texture* texture, const char* what) const {
    SpriteBatchNode* batch = getBatchNode();
    if (!batch || batch->getTexture() == texture) return true;
    log("sprite in a batch of %s cannot show %s of %s; ignored", batch->getTexture()->getName().c_str(), what,
        texture ? texture->getName().c_str() : "no texture");
    return false;
}

void Sprite::setTexture(Texture* texture) {
    if (texture == texture_.get() || !acceptsTexture(texture, "a texture")) return;
    bool wasEmpty = !texture_ && rect_.size == Size();
    texture_.reset(texture);
    if (texture && wasEmpty) {
        Size s = texture->getContentSize();
        setTextureRect(Rect(0, 0, s.width, s.height));
    } else {
        updateTexCoords();
        rememberFrame();
    }
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    unflippedOffset_ = Vec2();
    setContentSize(untrimmedSize);
    updateOffsetPosition();
    rememberFrame();
}

void Sprite::rememberFrame() {
    frame_ = texture_ ? SpriteFrame::createWithTexture(texture_.get(), rect_, rectRotated_, unflippedOffset_,
                                                       getContentSize())
                      : nullptr;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame || !acceptsTexture(frame->getTexture(), "a frame")) return;
    RefPtr<SpriteFrame> keep(frame);  // the frame may be our own
    texture_.reset(frame->getTexture());
    rect_ = frame->getRect();
    rectRotated_ = frame->isRotated();
    unflippedOffset_ = frame->getOffset();
    setContentSize(frame->getOriginalSize());
    updateOffsetPosition();
    frame_ = std::move(keep);
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("sprite frame not found: %s", frameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
           frame->isRotated() == rectRotated_;
}

void Sprite::setFlippedX(bool flipped) {
    flipX_ = flipped;
    updateOffsetPosition();
}

void Sprite::setFlippedY(bool flipped) {
    flipY_ = flipped;
    updateOffsetPosition();
}

void Sprite::updateOffsetPosition() {
    // The trimmed rectangle is centred in the untrimmed area, moved by the frame's offset; a mirrored
    // sprite mirrors where the trimmed part sits as well.
    const Size& area = getContentSize();
    Vec2 offset(flipX_ ? -unflippedOffset_.x : unflippedOffset_.x,
                flipY_ ? -unflippedOffset_.y : unflippedOffset_.y);
    offsetPosition_ = Vec2((area.width - rect_.size.width) * 0.5f + offset.x,
                           (area.height - rect_.size.height) * 0.5f + offset.y);
    updateTexCoords();
}

void Sprite::updateTexCoords() {
    placedFor_ = kStalePlacement;
    if (!texture_) {
        u0_ = v0_ = 0.f;
        u1_ = v1_ = 1.f;
        return;
    }
    const float texW = static_cast<float>(texture_->getPixelsWide());
    const float texH = static_cast<float>(texture_->getPixelsHigh());
    // A rotated rectangle covers its upright height across the texture and its upright width down.
    const float spanX = rectRotated_ ? rect_.size.height : rect_.size.width;
    const float spanY = rectRotated_ ? rect_.size.width : rect_.size.height;
    u0_ = rect_.origin.x / texW;
    u1_ = (rect_.origin.x + spanX) / texW;
    v0_ = rect_.origin.y / texH;
    v1_ = (rect_.origin.y + spanY) / texH;
    // The image's own left-right runs along v when it is stored turned, along u when upright.
    if (rectRotated_) {
        if (flipX_) std::swap(v0_, v1_);
        if (flipY_) std::swap(u0_, u1_);
    } else {
        if (flipX_) std::swap(u0_, u1_);
        if (flipY_) std::swap(v0_, v1_);
    }
}

SpriteBatchNode* Sprite::getBatchNode() const {
    // The pointer is only trusted while the batch is still the parent.
    return batch_ && static_cast<const Node*>(batch_) == getParent() ? batch_ : nullptr;
}

void Sprite::setOverlay(Texture* image, Node* frame) {
    overlay_.reset(image && frame ? image : nullptr);
    overlayFrame_.reset(image && frame ? frame : nullptr);
}

void Sprite::appendQuads(DrawList& out, const Affine& world, uint8_t displayedOpacity) const {
    if (displayedOpacity == 0 || rect_.size.width <= 0.f || rect_.size.height <= 0.f) return;
    if (overlay_ && overlayFrame_->isVisible()) {
        const Size size = overlayFrame_->getContentSize();
        if (size.width > 0.f && size.height > 0.f) {
            // World to the frame's content, then to texture coordinates (v runs down the image).
            Affine toImage;
            toImage.a = 1.f / size.width;
            toImage.d = -1.f / size.height;
            toImage.ty = 1.f;
            const Color3B& tint = overlayFrame_->getColor();
            const Overlay overlay{overlay_.get(), toImage * overlayFrame_->getWorldToNodeTransform(),
                                  Color4B{tint.r, tint.g, tint.b, overlayFrame_->getOpacity()}};
            out.setOverlay(&overlay);
            appendOwnQuad(out, world, displayedOpacity);
            out.setOverlay(nullptr);
            return;
        }
    }
    appendOwnQuad(out, world, displayedOpacity);
}

void Sprite::appendOwnQuad(DrawList& out, const Affine& world, uint8_t displayedOpacity) const {
    const Color3B& c = getColor();
    const Color4B color{c.r, c.g, c.b, displayedOpacity};
    const SpriteBatchNode* batch = getBatchNode();
    BlendMode blend = batch ? batch->getBlendMode() : blend_;
    // An opaque image faded out must still let through what is below it.
    if (blend == BlendMode::Opaque && displayedOpacity < 255) blend = BlendMode::Alpha;
    const Rect local(offsetPosition_.x, offsetPosition_.y, rect_.size.width, rect_.size.height);
    if (!texture_) {
        appendRectQuad(out, Texture::white(), blend, world, local, 0.f, 0.f, 1.f, 1.f, false, color);
        return;
    }
    const TexturePlacement& p = texture_->placement;
    if (p.page != placedFor_) {
        placedFor_ = p.page;
        placedU0_ = p.u(u0_);
        placedU1_ = p.u(u1_);
        placedV0_ = p.v(v0_);
        placedV1_ = p.v(v1_);
    }
    if (blend == BlendMode::Alpha && displayedOpacity == 255 &&
        appendAroundOpaqueMiddle(out, world, local, color))
        return;
    appendPlacedRectQuad(out, texture_.get(), blend, world, local, placedU0_, placedV0_, placedU1_, placedV1_,
                         rectRotated_, color);
}

bool Sprite::appendAroundOpaqueMiddle(DrawList& out, const Affine& world, const Rect& local,
                                      Color4B color) const {
    // A large image with an opaque middle (a dialog's panel) draws that middle with blending off,
    // and its border in four strips around it: the same pixels, without blending most of them, and
    // what lies wholly under the middle need not be drawn at all. Only for the whole image, upright
    // on the screen (scaled or not): the strips then meet along straight rows and columns of the
    // very same corner positions, so no pixel falls between two of them or under both.
    const int texW = texture_->getPixelsWide(), texH = texture_->getPixelsHigh();
    if (rectRotated_ || world.b != 0.f || world.c != 0.f || rect_.origin.x != 0.f || rect_.origin.y != 0.f ||
        rect_.size.width != static_cast<float>(texW) || rect_.size.height != static_cast<float>(texH)) {
        return false;
    }
    const Texture::TexelRect& o = texture_->opaqueInterior();
    // The middle a texel inside the opaque texels, so that filtering at its edge reads only opaque
    // ones; the strips reach a texel further in, over the middle's edge, so that no pixel falls
    // between the middle and them (where they overlap both draw the same opaque texels).
    const int mx0 = o.x + 1, mx1 = o.x + o.w - 1, my0 = o.y + 1, my1 = o.y + o.h - 1;
    const int sx0 = mx0 + 1, sx1 = mx1 - 1, sy0 = my0 + 1, sy1 = my1 - 1;
    if (sx1 - sx0 < kOpaqueMiddleMinSide || sy1 - sy0 < kOpaqueMiddleMinSide ||
        3LL * (sx1 - sx0) * (sy1 - sy0) < static_cast<long long>(texW) * texH) {
        return false;
    }
    // Texel columns and rows as fractions of the quad across (from its left) and up (from its
    // bottom), through the image's coordinates, which mirroring swaps.
    auto across = [&](int x) {
        return (static_cast<float>(x) / static_cast<float>(texW) - u0_) / (u1_ - u0_);
    };
    auto up = [&](int y) { return (static_cast<float>(y) / static_cast<float>(texH) - v1_) / (v0_ - v1_); };
    auto span = [](float a, float b) { return a < b ? std::pair{a, b} : std::pair{b, a}; };
    const auto [mxa, mxb] = span(across(mx0), across(mx1));
    const auto [mya, myb] = span(up(my0), up(my1));
    const auto [sxa, sxb] = span(across(sx0), across(sx1));
    const auto [sya, syb] = span(up(sy0), up(sy1));
    // Each corner where the pieces meet is worked out once, so that pieces sharing it share it exactly.
    auto corner = [&](float fx, float fy) {
        const Vec2 at =
            world.apply({local.origin.x + fx * local.size.width, local.origin.y + fy * local.size.height});
        Vertex v;
        v.x = at.x;
        v.y = at.y;
        v.u = u0_ + fx * (u1_ - u0_);
        v.v = v1_ + fy * (v0_ - v1_);
        v.r = color.r, v.g = color.g, v.b = color.b, v.a = color.a;
        return v;
    };
    const float xs[4] = {0.f, sxa, sxb, 1.f}, ys[4] = {0.f, sya, syb, 1.f};
    Vertex grid[4][4];  // [row up][column across]
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) grid[j][i] = corner(xs[i], ys[j]);
    }
    auto piece = [&](BlendMode blend, const Vertex& bl, const Vertex& br, const Vertex& tl,
                     const Vertex& tr) {
        out.addQuad(texture_.get(), blend, Quad{bl, br, tl, tr});
    };
    piece(BlendMode::Opaque, corner(mxa, mya), corner(mxb, mya), corner(mxa, myb), corner(mxb, myb));
    piece(BlendMode::Alpha, grid[0][0], grid[0][3], grid[1][0], grid[1][3]);  // bottom
    piece(BlendMode::Alpha, grid[2][0], grid[2][3], grid[3][0], grid[3][3]);  // top
    piece(BlendMode::Alpha, grid[1][0], grid[1][1], grid[2][0], grid[2][1]);  // left
    piece(BlendMode::Alpha, grid[1][2], grid[1][3], grid[2][2], grid[2][3]);  // right
    return true;
}

}  // namespace eng
