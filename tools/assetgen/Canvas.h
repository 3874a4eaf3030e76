#pragma once
// A Cairo image surface to draw one asset on, and the conversion of its premultiplied pixels into the
// straight-alpha RGBA8 that the game's renderer expects.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

/// Straight-alpha RGBA8 pixels, row 0 at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

/// Bytes of a w x h RGBA picture (sizes are never negative).
inline size_t rgbaBytes(int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }
/// Offset in bytes of pixel (x, y) in RGBA rows of `rowPixels` pixels (all three never negative).
inline size_t rgbaOffset(int x, int y, int rowPixels) {
    return (static_cast<size_t>(y) * static_cast<size_t>(rowPixels) + static_cast<size_t>(x)) * 4;
}

class Canvas {
public:
    /// A transparent canvas of w x h pixels.
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    [[nodiscard]] cairo_t* cr() const { return cr_; }
    [[nodiscard]] cairo_surface_t* surface() const { return surface_; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }

    /// The pixels as straight RGBA. Fully transparent pixels take the colour of their nearest
    /// visible neighbours, so that filtering at sprite edges shows no dark fringe.
    [[nodiscard]] Image toImage() const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

/// Encodes an image as PNG (deterministic: same pixels, same bytes).
[[nodiscard]] std::vector<uint8_t> encodePng(const Image& image);

/// Decodes premultiplied Cairo data of an image into a new Cairo surface (for contact sheets).
[[nodiscard]] cairo_surface_t* surfaceFromImage(const Image& image);

/// Writes bytes to a file through a temporary name and a rename, so that a failed run never leaves a
/// half-written file behind. Throws std::runtime_error with the path on failure.
void writeFileAtomic(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void writeFileAtomic(const std::filesystem::path& path, const std::string& text);

}  // namespace assetgen
