/*
 * Draws an image as a 3 by 3 grid of child sprites, so that it can be stretched while its corners
 * keep their shape. The loading calls meet in show, which stores the region and insets, cuts the
 * pieces with rebuildPieces and then sets the content size. A size change just moves and scales
 * the pieces in layoutPieces, while new insets cut them afresh first. Both steps take their cut
 * lines from centre, so the two agree.
 */
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

namespace {
/// Pieces draw below any child the owner adds.
constexpr int kPieceZ = -(1 << 30);
}  // namespace

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
}

Scale9Sprite::~Scale9Sprite() = default;

RefPtr<Scale9Sprite> Scale9Sprite::create() {
    return makeInit<Scale9Sprite>();
}

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& imageFile, const Rect& capInsets) {
    RefPtr<Scale9Sprite> s = create();
    if (!s || !s->initWithFile(imageFile, capInsets)) return nullptr;
    return s;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& frameName,
                                                             const Rect& capInsets) {
    RefPtr<Scale9Sprite> s = create();
    if (!s || !s->show(TextureRegion::fromFrameName(frameName, "Scale9Sprite"), capInsets)) return nullptr;
    return s;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    RefPtr<Scale9Sprite> s = create();
    if (!s || !s->initWithSpriteFrame(frame, capInsets)) return nullptr;
    return s;
}

bool Scale9Sprite::init() {
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& imageFile, const Rect& capInsets) {
    return show(TextureRegion::fromFile(imageFile), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return show(TextureRegion::fromFrame(frame), capInsets);
}

// An empty region is refused before any member changes, so a failed load keeps the previous image.
// The pieces are cut before the size is set, because setContentSize lays out whatever pieces_
// holds at that moment. The insets given here also replace any set earlier with setCapInsets.
bool Scale9Sprite::show(TextureRegion region, const Rect& capInsets) {
    if (region.empty()) return false;
    region_ = std::move(region);
    capInsets_ = capInsets;
    rebuildPieces();
    setContentSize(region_.size());
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
    capInsets_ = insets;
    rebuildPieces();
    layoutPieces();
}

Rect Scale9Sprite::centre() const {
    Size s = region_.size();
    // One side of zero or less drops the insets on both axes: a 30 x 30 image then gets a 10 x 10
    // centre at (10, 10).
    if (capInsets_.size.width <= 0.f || capInsets_.size.height <= 0.f) {
        return {s.width / 3.f, s.height / 3.f, s.width / 3.f, s.height / 3.f};
    }
    // The far edge is clamped from x0 upwards, so the width cannot go negative: insets from 20 to
    // 50 on an image 30 wide become 20 to 30.
    float x0 = std::clamp(capInsets_.getMinX(), 0.f, s.width),
          x1 = std::clamp(capInsets_.getMaxX(), x0, s.width);
    float y0 = std::clamp(capInsets_.getMinY(), 0.f, s.height),
          y1 = std::clamp(capInsets_.getMaxY(), y0, s.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

Sprite* Scale9Sprite::getPiece(int i) const {
    return i >= 0 && i < 9 ? pieces_[static_cast<size_t>(i)] : nullptr;
}

void Scale9Sprite::rebuildPieces() {
    for (Sprite*& p : pieces_) {
        if (p) removeChild(p, true);
        p = nullptr;
    }
    if (region_.empty()) return;
    Size s = region_.size();
    Rect c = centre();
    const float xs[4] = {0.f, c.getMinX(), c.getMaxX(), s.width};
    const float ys[4] = {0.f, c.getMinY(), c.getMaxY(), s.height};  // from the image's top
    for (size_t row = 0; row < 3; ++row) {
        for (size_t col = 0; col < 3; ++col) {
            Rect part(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            // Insets that touch an image edge leave a row or column without pixels. Its slots stay
            // null, and layoutPieces skips them.
            if (part.size.width <= 0.f || part.size.height <= 0.f) continue;
            RefPtr<Sprite> piece =
                Sprite::createWithTexture(region_.texture, region_.part(part), region_.rotated);
            if (!piece) continue;
            piece->setAnchorPoint({0.f, 0.f});
            // setColor reaches just the pieces that exist when it is called, so a new piece must
            // pick up the node's colour here.
            piece->setColor(getColor());
            pieces_[row * 3 + col] = piece.get();
            addChild(piece, kPieceZ);
        }
    }
}

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(Size(std::max(0.f, size.width), std::max(0.f, size.height)));
    layoutPieces();
}

void Scale9Sprite::layoutPieces() {
    if (region_.empty()) return;
    Size image = region_.size();
    Size want = getContentSize();
    Rect c = centre();
    // Border widths in the image; when the wanted size cannot hold both, they shrink together.
    float left = c.getMinX(), right = image.width - c.getMaxX();
    float top = c.getMinY(), bottom = image.height - c.getMaxY();
    // Borders of 20 and 20 in a wanted width of 30 give a factor of 0.75: both become 15 and the
    // middle column has no width, so it is hidden below.
    if (left + right > want.width && left + right > 0.f) {
        float f = want.width / (left + right);
        left *= f;
        right *= f;
    }
    if (top + bottom > want.height && top + bottom > 0.f) {
        float f = want.height / (top + bottom);
        top *= f;
        bottom *= f;
    }
    // The max keeps rounding after the shrink from putting the right cut before the left one,
    // which would give a negative width.
    const float xs[4] = {0.f, left, std::max(left, want.width - right), want.width};
    // Rows count from the image's top while node y grows upwards, so these edges descend: height
    // 100 with borders of 10 gives 100, 90, 10, 0, and ys[row + 1] is a piece's lower edge.
    const float ys[4] = {want.height, std::max(bottom, want.height - top), bottom,
                         0.f};  // node y of row edges
    for (size_t row = 0; row < 3; ++row) {
        for (size_t col = 0; col < 3; ++col) {
            Sprite* p = pieces_[row * 3 + col];
            if (!p) continue;
            float w = xs[col + 1] - xs[col], h = ys[row] - ys[row + 1];
            const Size& part = p->getContentSize();
            p->setPosition(xs[col], ys[row + 1]);
            p->setScale(w / part.width, h / part.height);
            p->setVisible(w > 0.f && h > 0.f);
        }
    }
}

void Scale9Sprite::setColor(const Color3B& c) {
    Node::setColor(c);
    for (Sprite* p : pieces_) {
        if (p) p->setColor(c);
    }
}

}  // namespace eng
