/*
 * Builds regions from a whole image file or from a sprite frame, given directly or by its cached
 * name. Without a texture the result stays an empty region, so callers test empty().
 */
#include "engine/ui/TextureRegion.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace eng {

TextureRegion TextureRegion::fromFile(const std::string& file) {
    TextureRegion r;
    Texture* tex = TextureCache::getInstance()->addImage(file);  // logs a missing or broken file
    if (!tex) return r;
    r.texture.reset(tex);
    r.rect = Rect(0, 0, tex->getContentSize().width, tex->getContentSize().height);
    return r;
}

TextureRegion TextureRegion::fromFrame(const SpriteFrame* frame) {
    TextureRegion r;
    if (!frame || !frame->getTexture()) return r;
    r.texture.reset(frame->getTexture());
    r.rect = frame->getRect();
    // Must travel with the rectangle: part() chooses its offsets by this flag.
    r.rotated = frame->isRotated();
    return r;
}

TextureRegion TextureRegion::fromFrameName(const std::string& name, const char* who) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    // Only logs and goes on, since fromFrame() turns the null frame into an empty region.
    if (!frame) log("%s: sprite frame not found: %s", who, name.c_str());
    return fromFrame(frame);
}

}  // namespace eng
