/*
 * Builds a batch in two steps, an empty object and then an init that binds its texture, and
 * decides which nodes may join. Both factories end in initWithTexture, and a failed init gives
 * null and drops the half-built object. The stored texture is what addChild later compares
 * against, so nothing can join before an init has succeeded. Capacity is only a number in this
 * code; no storage is allocated from it.
 */
#include "engine/render/SpriteBatchNode.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"

namespace eng {

RefPtr<SpriteBatchNode> SpriteBatchNode::create(const std::string& imageFile, size_t capacity) {
    RefPtr<SpriteBatchNode> b(new SpriteBatchNode());
    return b->initWithFile(imageFile, capacity) ? b : nullptr;
}

RefPtr<SpriteBatchNode> SpriteBatchNode::createWithTexture(Texture* texture, size_t capacity) {
    RefPtr<SpriteBatchNode> b(new SpriteBatchNode());
    return b->initWithTexture(texture, capacity) ? b : nullptr;
}

bool SpriteBatchNode::initWithFile(const std::string& imageFile, size_t capacity) {
    Texture* texture = TextureCache::getInstance()->addImage(imageFile);  // logs a bad file
    return texture && initWithTexture(texture, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture* texture, size_t capacity) {
    if (!texture) return false;
    texture_.reset(texture);
    capacity_ = capacity;
    return true;
}

void SpriteBatchNode::reserveCapacity(size_t capacity) {
    if (capacity > capacity_) capacity_ = capacity;
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        log("sprite batch: null child ignored");
        return;
    }
    if (!texture_) {
        log("sprite batch without a texture (not initialised) refused a %s", child->getDescription());
        return;
    }
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("sprite batch of %s takes only sprites; a %s was refused", texture_->getName().c_str(),
            child->getDescription());
        return;
    }
    // Compares texture objects, not their names, so two textures made separately from one image do
    // not match.
    if (sprite->getTexture() != texture_.get()) {
        log("sprite batch of %s refused a sprite of %s", texture_->getName().c_str(),
            sprite->getTexture() ? sprite->getTexture()->getName().c_str() : "no texture");
        return;
    }
    Node::addChild(child, zOrder, tag);
    if (child->getParent() != this) return;  // refused by Node (it has a parent already)
    sprite->batch_ = this;
    // Integer growth: with 29 places taken, the 30th sprite gives (29 + 1) * 4 / 3 = 40, and the
    // 41st gives 41 * 4 / 3 = 54.
    if (getChildrenCount() > capacity_) capacity_ = std::max(getChildrenCount(), (capacity_ + 1) * 4 / 3);
}

}  // namespace eng
