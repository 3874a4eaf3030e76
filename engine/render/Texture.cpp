#include "engine/render/Texture.h"

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace eng {

namespace {
uint64_t g_nextTextureId = 1;
void (*g_destroyHook)(const Texture&) = nullptr;
}  // namespace

RefPtr<Texture> Texture::createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                          const std::string& name) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        return nullptr;
    }
    RefPtr<Texture> t(new Texture());
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(rgba);
    t->name_ = name;
    t->id_ = g_nextTextureId++;
    return t;
}

RefPtr<Texture> Texture::createDeferred(int width, int height, std::function<std::vector<uint8_t>()> source,
                                        const std::string& name) {
    if (width <= 0 || height <= 0 || !source) return nullptr;
    RefPtr<Texture> t(new Texture());
    t->width_ = width;
    t->height_ = height;
    t->released_ = true;
    t->source_ = std::move(source);
    t->name_ = name;
    t->id_ = g_nextTextureId++;
    return t;
}

Texture* Texture::white() {
    static RefPtr<Texture> w = createWithPixels(1, 1, {255, 255, 255, 255}, "<white>");
    return w.get();
}

const std::vector<uint8_t>& Texture::getPixels() const {
    if (released_) {
        released_ = false;
        pixels_ = source_ ? source_() : std::vector<uint8_t>{};
        const size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
        if (pixels_.size() != bytes) {
            // The file changed or went away since (the source logged why): clear pixels keep every
            // reader in bounds.
            log("texture %s: its pixels could not be loaded; it reads as clear", name_.c_str());
            pixels_.assign(bytes, 0);
        }
    }
    return pixels_;
}

void Texture::setPixelSource(std::function<std::vector<uint8_t>()> source) {
    source_ = std::move(source);
}

size_t Texture::releasePixels() const {
    if (!source_ || released_) return 0;
    const size_t bytes = pixels_.capacity();
    std::vector<uint8_t>().swap(pixels_);
    released_ = true;
    return bytes;
}

void Texture::updatePixels(std::vector<uint8_t> rgba) {
    if (rgba.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) return;
    pixels_ = std::move(rgba);
    released_ = false;
    source_ = nullptr;  // the file no longer holds these pixels
    ++generation_;
}

void Texture::updateRegion(int x, int y, int w, int h, const uint8_t* rgba) {
    if (!rgba || w <= 0 || h <= 0 || x < 0 || y < 0 || x > width_ - w || y > height_ - h) return;
    static_cast<void>(getPixels());  // the rest of the texture must be there to keep
    source_ = nullptr;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    for (int row = 0; row < h; ++row) {
        std::memcpy(pixels_.data() + rgbaOffset(x, y + row, width_),
                    rgba + static_cast<size_t>(row) * rowBytes, rowBytes);
    }
    ++generation_;
}

Texture::~Texture() {
    if (g_destroyHook) g_destroyHook(*this);
}

void Texture::setDestroyHook(void (*hook)(const Texture&)) {
    g_destroyHook = hook;
}

}  // namespace eng
