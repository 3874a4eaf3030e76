#pragma once
// Decoded images: PNG files into straight-alpha RGBA8 pixels (row 0 is the top row), and
// PNG writing for screenshots. Decoding failures return false with one log line naming the file.
// A decoded image always has the size its header gives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Image {
  public:
    /// Largest width or height accepted, in pixels (bigger files are refused as corrupt).
    static constexpr int kMaxDimension = 8192;
    /// Largest width * height accepted, in pixels (64 MiB of RGBA8; the game's largest image is a
    /// screen of 1136 x 640). Bigger files are refused from their header, before any pixel memory.
    static constexpr int64_t kMaxPixels = int64_t{4096} * 4096;

    /// Decodes an asset file found through FileUtils. False, with one log line naming it, when the
    /// file is missing, unreadable or not a PNG image (JPEG files are refused, naming the format).
    [[nodiscard]] bool initWithImageFile(const std::string& file);
    /// Decodes PNG bytes; nameForLogs names the source in the one log line of a failure. PNG
    /// data too short to hold the pixels its header promises is refused before it is inflated.
    [[nodiscard]] bool initWithImageData(std::string_view bytes, const std::string& nameForLogs);
    /// Reads only the size, in pixels, of an asset file found through FileUtils, from its header. False,
    /// with one log line naming it, as initWithImageFile would fail on the file's header.
    [[nodiscard]] static bool readImageFileSize(const std::string& file, int& widthPx, int& heightPx);
    /// Reads only the size, in pixels, of PNG bytes, from their header (0 x 0 on failure).
    /// False, with one log line naming nameForLogs, when the header is not one we decode.
    [[nodiscard]] static bool readImageSize(std::string_view bytes, const std::string& nameForLogs,
                                            int& widthPx, int& heightPx);

    /// Width in pixels (0 before a successful init).
    [[nodiscard]] int getWidth() const { return width_; }
    /// Height in pixels (0 before a successful init).
    [[nodiscard]] int getHeight() const { return height_; }
    /// RGBA8 pixels, straight alpha, width * height * 4 bytes, top row first.
    [[nodiscard]] const std::vector<uint8_t>& getData() const { return pixels_; }
    /// Moves the pixels out (the image is empty afterwards).
    [[nodiscard]] std::vector<uint8_t> takeData();

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

/// Offset in bytes of pixel (x, y) in RGBA8 rows of `widthPx` pixels, row 0 first (none negative).
[[nodiscard]] constexpr size_t rgbaOffset(int x, int y, int widthPx) {
    return (static_cast<size_t>(y) * static_cast<size_t>(widthPx) + static_cast<size_t>(x)) * 4;
}

/// PNG bytes of RGBA8 pixels, rows as savePng takes them; empty on a bad size or no pixels.
[[nodiscard]] std::string encodePng(int width, int height, const uint8_t* rgba, bool flipY);

/// Writes RGBA8 pixels as a PNG file. Rows are taken top row first, or bottom row first when flipY is
/// set (as a GL read-back delivers them). False with one log line on a bad size or a write failure.
[[nodiscard]] bool savePng(const std::string& path, int width, int height, const uint8_t* rgba, bool flipY);

}  // namespace eng
