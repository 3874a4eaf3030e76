#include "engine/render/TextureCache.h"

#include "engine/core/FileUtils.h"
#include "engine/render/Image.h"

namespace eng {

namespace {
TextureCache*& instanceSlot() {
    static TextureCache* instance = nullptr;
    return instance;
}
}  // namespace

TextureCache* TextureCache::getInstance() {
    TextureCache*& slot = instanceSlot();
    if (!slot) slot = new TextureCache();
    return slot;
}

void TextureCache::destroyInstance() {
    TextureCache*& slot = instanceSlot();
    delete slot;
    slot = nullptr;
}

std::string TextureCache::keyFor(const std::string& fileOrKey) const {
    std::string path = FileUtils::fullPathForFilename(fileOrKey);
    return path.empty() ? fileOrKey : path;
}

Texture* TextureCache::addImage(const std::string& file) {
    std::string key = keyFor(file);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    // Only the header is read now: the pixels are decoded when a renderer first uploads the texture
    // (or something reads them), and a renderer holding them lets them go again, as the file can give
    // them once more. A texture never drawn costs no pixels at all.
    int w = 0, h = 0;
    if (!Image::readImageFileSize(file, w, h)) return nullptr;  // logged, naming the file
    // Its full path: the search folders may have changed by the time it is read.
    RefPtr<Texture> texture = Texture::createDeferred(
        w, h,
        [path = key] {
            Image image;
            return image.initWithImageFile(path) ? image.takeData() : std::vector<uint8_t>{};
        },
        file);
    if (!texture) return nullptr;
    Texture* raw = texture.get();
    textures_.emplace(std::move(key), std::move(texture));
    return raw;
}

Texture* TextureCache::addImage(Image& image, const std::string& key) {
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    int w = image.getWidth(), h = image.getHeight();
    RefPtr<Texture> texture = Texture::createWithPixels(w, h, image.takeData(), key);
    if (!texture) return nullptr;
    Texture* raw = texture.get();
    textures_.emplace(key, std::move(texture));
    return raw;
}

Texture* TextureCache::getTextureForKey(const std::string& fileOrKey) const {
    if (auto it = textures_.find(fileOrKey); it != textures_.end()) return it->second.get();
    if (auto it = textures_.find(keyFor(fileOrKey)); it != textures_.end()) return it->second.get();
    return nullptr;
}

void TextureCache::removeTexture(const Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& fileOrKey) {
    if (textures_.erase(fileOrKey) == 0) textures_.erase(keyFor(fileOrKey));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace eng
