#include "engine/render/Texture.h"

#include <cstring>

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

Texture* Texture::white() {
    static RefPtr<Texture> w = createWithPixels(1, 1, {255, 255, 255, 255}, "<white>");
    return w.get();
}

void Texture::updatePixels(std::vector<uint8_t> rgba) {
    if (rgba.size() != pixels_.size()) return;
    pixels_ = std::move(rgba);
    ++generation_;
}

void Texture::updateRegion(int x, int y, int w, int h, const uint8_t* rgba) {
    if (!rgba || w <= 0 || h <= 0 || x < 0 || y < 0 || x > width_ - w || y > height_ - h) return;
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
