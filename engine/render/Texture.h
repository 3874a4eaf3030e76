#pragma once
// A texture: straight-alpha RGBA8 pixels in memory. Renderers upload it and keep their own handle in
// backendHandle; the engine never talks to a GPU. A texture that can get its pixels back (one loaded
// from a file) may let them go once a renderer holds its own copy: getPixels() then brings them back
// on demand, and the size stays known throughout.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

/// Where a renderer keeps a texture that shares one larger GPU texture (a page) with others. Drawn
/// texture coordinates are the texture's own, clamped to lo..hi, times the scale plus the offset; the
/// quads of all textures on one page can then go out in one draw call. Only the renderer that owns
/// the page writes it; as it starts (nothing placed) coordinates pass through unchanged.
struct TexturePlacement {
    /// 0: on no page. Otherwise an odd key unique to one page of one renderer for its whole life.
    uintptr_t page = 0;
    float uScale = 1.f, uOffset = 0.f;
    float vScale = 1.f, vOffset = 0.f;
    float lo = -std::numeric_limits<float>::infinity();
    float hi = std::numeric_limits<float>::infinity();

    /// A texture coordinate across (u) or down (v) the texture, as it is drawn from the page.
    [[nodiscard]] float u(float t) const { return clamp(t) * uScale + uOffset; }
    [[nodiscard]] float v(float t) const { return clamp(t) * vScale + vOffset; }

  private:
    // Plain comparisons, not std::clamp or fmin/fmax: this runs for every corner of every quad.
    [[nodiscard]] float clamp(float t) const { return t < lo ? lo : (t > hi ? hi : t); }
};

class Texture : public Ref {
  public:
    /// A texture from RGBA8 pixels (row 0 is the top row). Null when the size and data disagree.
    static RefPtr<Texture> createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                            const std::string& name = {});
    /// A texture of the given size whose pixels come from source when first asked for (by a renderer
    /// uploading it or any other reader). Null when the size is not positive or there is no source.
    static RefPtr<Texture> createDeferred(int width, int height, std::function<std::vector<uint8_t>()> source,
                                          const std::string& name = {});
    /// A 1x1 opaque white texture shared by colour fills.
    static Texture* white();

    [[nodiscard]] int getPixelsWide() const { return width_; }
    [[nodiscard]] int getPixelsHigh() const { return height_; }
    /// Size in design units (one pixel = one unit).
    [[nodiscard]] Size getContentSize() const {
        return Size(static_cast<float>(width_), static_cast<float>(height_));
    }
    /// The RGBA8 pixels, brought back from the texture's source first when they were released.
    [[nodiscard]] const std::vector<uint8_t>& getPixels() const;
    /// Where released pixels come back from (e.g. decoding the file again). A source must give the
    /// pixels the texture has now; changing the pixels forgets it.
    void setPixelSource(std::function<std::vector<uint8_t>()> source);
    /// True when the pixels could be released: a source is set and they were never changed since.
    [[nodiscard]] bool canReleasePixels() const { return static_cast<bool>(source_); }
    /// Frees the pixels in memory when canReleasePixels() (renderers call it once they hold a copy of
    /// their own). Returns the bytes freed.
    size_t releasePixels() const;
    /// True while the pixels are in memory (false once released, or deferred, and not asked for since).
    [[nodiscard]] bool hasPixelsInMemory() const { return !released_; }
    /// File or cache name it came from (for logs and tree dumps).
    [[nodiscard]] const std::string& getName() const { return name_; }
    /// Unique id, stable for the texture's life.
    [[nodiscard]] uint64_t getId() const { return id_; }
    /// A rectangle of texels, origin top-left; empty when w or h is 0.
    struct TexelRect {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const TexelRect&) const = default;
    };
    /// The largest rectangle of fully opaque texels around the texture's middle (by area, among
    /// those that hold the middle texel); empty when the middle is not opaque or the texture is
    /// larger than kOpaqueInteriorMaxTexels. Found the first time
    /// it is asked for while the pixels are in memory, or as they are released, and kept until the
    /// pixels change; empty while it is not known (it never brings released pixels back for this).
    [[nodiscard]] const TexelRect& opaqueInterior() const;
    /// Textures larger than this (in texels) are not searched (see opaqueInterior).
    static constexpr long long kOpaqueInteriorMaxTexels = 1024 * 1024;
    /// The same search over any RGBA8 pixels (exposed for tests).
    static TexelRect findOpaqueInterior(int width, int height, const std::vector<uint8_t>& rgba);
    /// Renderer-owned handle (0 = not uploaded yet).
    mutable uint32_t backendHandle = 0;
    /// Renderer-owned: the page this texture was put on, if any (draw lists read it).
    mutable TexturePlacement placement;
    /// Bumped when the pixels change so a renderer re-uploads.
    [[nodiscard]] uint32_t getGeneration() const { return generation_; }
    /// Replaces the pixels (same size); renderers re-upload.
    void updatePixels(std::vector<uint8_t> rgba);
    /// Overwrites a w x h block at (x, y) (pixels, top-left origin) with tightly packed RGBA8 rows;
    /// blocks that do not fit inside the texture are ignored. Renderers re-upload.
    void updateRegion(int x, int y, int w, int h, const uint8_t* rgba);
    ~Texture() override;

    /// Called with the texture when one is destroyed (renderers free their handle).
    static void setDestroyHook(void (*hook)(const Texture&));

  private:
    Texture() = default;
    int width_ = 0;
    int height_ = 0;
    // Mutable: releasing the pixels and bringing them back changes no pixel the texture shows.
    mutable std::vector<uint8_t> pixels_;
    mutable bool released_ = false;
    std::function<std::vector<uint8_t>()> source_;
    mutable TexelRect opaqueInterior_;
    mutable bool opaqueInteriorKnown_ = false;
    std::string name_;
    uint64_t id_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace eng
