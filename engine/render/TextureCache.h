#pragma once
// Textures loaded from image files, shared by file: asking twice for the same file (under any name
// that resolves to the same path) gives the same texture. One per process.
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace eng {

class Image;

class TextureCache {
  public:
    /// The process-wide cache (created on first use).
    static TextureCache* getInstance();
    /// Drops the cache and its references (textures still used by nodes stay alive with them).
    static void destroyInstance();

    /// The texture of an image file found through FileUtils, loaded on first use. Null, with exactly
    /// one log line naming the file, when it is missing or not a decodable PNG.
    Texture* addImage(const std::string& file);
    /// Makes a texture from a decoded image (its pixels move into the texture) and caches it under key;
    /// an existing texture under the key is returned as is. Null when the image is empty.
    Texture* addImage(Image& image, const std::string& key);
    /// The cached texture of a file or key, or null (never loads, never logs).
    [[nodiscard]] Texture* getTextureForKey(const std::string& fileOrKey) const;
    /// Forgets a texture (nodes that use it keep it alive).
    void removeTexture(const Texture* texture);
    /// Forgets the texture of a file or key.
    void removeTextureForKey(const std::string& fileOrKey);
    /// Forgets textures that nobody but the cache holds.
    void removeUnusedTextures();
    /// Forgets every texture.
    void removeAllTextures();
    /// Number of cached textures.
    [[nodiscard]] size_t getTextureCount() const { return textures_.size(); }

  private:
    TextureCache() = default;
    [[nodiscard]] std::string keyFor(const std::string& fileOrKey) const;

    std::unordered_map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace eng
