#include "engine/render/Texture.h"

#include <algorithm>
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
    static_cast<void>(opaqueInterior());  // while the pixels are here to look at
    const size_t bytes = pixels_.capacity();
    std::vector<uint8_t>().swap(pixels_);
    released_ = true;
    return bytes;
}

const Texture::TexelRect& Texture::opaqueInterior() const {
    if (!opaqueInteriorKnown_ && !released_) {
        opaqueInterior_ = findOpaqueInterior(width_, height_, pixels_);
        opaqueInteriorKnown_ = true;
    }
    return opaqueInterior_;
}

Texture::TexelRect Texture::findOpaqueInterior(int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return {};
    // Sheets and pages larger than any single image are never drawn whole: not worth the look.
    if (static_cast<long long>(width) * height > kOpaqueInteriorMaxTexels) return {};
    const int cx = width / 2, cy = height / 2;
    auto opaque = [&](int x, int y) { return rgba[rgbaOffset(x, y, width) + 3] == 255; };
    if (!opaque(cx, cy)) return {};
    // The rows that are opaque at the middle column, and how far each stays opaque to either side.
    int top = cy, bottom = cy;  // rows top..bottom (inclusive) hold an opaque middle texel
    while (top > 0 && opaque(cx, top - 1)) --top;
    while (bottom < height - 1 && opaque(cx, bottom + 1)) ++bottom;
    std::vector<int> left(static_cast<size_t>(height)), right(static_cast<size_t>(height));
    for (int y = top; y <= bottom; ++y) {
        int l = cx, r = cx;
        while (l > 0 && opaque(l - 1, y)) --l;
        while (r < width - 1 && opaque(r + 1, y)) ++r;
        left[static_cast<size_t>(y)] = l;
        right[static_cast<size_t>(y)] = r + 1;  // one past
    }
    // Every span of rows around the middle one: the rectangle is as wide as its narrowest row.
    // The spans upwards and downwards narrow independently, so each pair is tried.
    TexelRect best;
    long long bestArea = 0;
    int upL = 0, upR = width;
    for (int t = cy; t >= top; --t) {
        upL = std::max(upL, left[static_cast<size_t>(t)]);
        upR = std::min(upR, right[static_cast<size_t>(t)]);
        int l = upL, r = upR;
        for (int b = cy; b <= bottom; ++b) {
            l = std::max(l, left[static_cast<size_t>(b)]);
            r = std::min(r, right[static_cast<size_t>(b)]);
            const long long area = static_cast<long long>(r - l) * (b - t + 1);
            if (area > bestArea) {
                bestArea = area;
                best = {l, t, r - l, b - t + 1};
            }
        }
    }
    return best;
}

void Texture::updatePixels(std::vector<uint8_t> rgba) {
    if (rgba.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) return;
    pixels_ = std::move(rgba);
    opaqueInteriorKnown_ = false;
    released_ = false;
    source_ = nullptr;  // the file no longer holds these pixels
    ++generation_;
}

void Texture::updateRegion(int x, int y, int w, int h, const uint8_t* rgba) {
    if (!rgba || w <= 0 || h <= 0 || x < 0 || y < 0 || x > width_ - w || y > height_ - h) return;
    static_cast<void>(getPixels());  // the rest of the texture must be there to keep
    source_ = nullptr;
    opaqueInteriorKnown_ = false;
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
