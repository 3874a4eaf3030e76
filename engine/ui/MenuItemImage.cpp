#include "engine/render/Sprite.h"
#include "engine/ui/MenuItem.h"

namespace eng {

namespace {

/// A sprite of a file, or null for an empty name or a file that cannot load (the cache logs it).
RefPtr<Sprite> spriteOfFile(const std::string& file) {
    return file.empty() ? nullptr : Sprite::create(file);
}

/// A sprite of a cached frame, or null for an empty or unknown name (the sprite logs an unknown one).
RefPtr<Sprite> spriteOfFrame(const std::string& name) {
    return name.empty() ? nullptr : Sprite::createWithSpriteFrameName(name);
}

}  // namespace

RefPtr<MenuItemImage> MenuItemImage::create() {
    return makeInit<MenuItemImage>();
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                            const std::string& disabled, Callback callback) {
    RefPtr<MenuItemImage> item(new MenuItemImage());
    if (!item->initWithNormalImage(normal, selected, disabled, std::move(callback))) return nullptr;
    return item;
}

bool MenuItemImage::initWithNormalImage(const std::string& normal, const std::string& selected,
                                        const std::string& disabled, Callback callback) {
    RefPtr<Sprite> n = spriteOfFile(normal);
    if (!n) return false;
    return initWithNormalSprite(n, spriteOfFile(selected), spriteOfFile(disabled), std::move(callback));
}

bool MenuItemImage::initWithSpriteFrameNames(const std::string& normal, const std::string& selected,
                                             const std::string& disabled, Callback callback) {
    RefPtr<Sprite> n = spriteOfFrame(normal);
    if (!n) return false;
    return initWithNormalSprite(n, spriteOfFrame(selected), spriteOfFrame(disabled), std::move(callback));
}

}  // namespace eng
