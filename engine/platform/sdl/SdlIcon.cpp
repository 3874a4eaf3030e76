/*
 * Looks an image asset up, decodes it and copies its pixels into a new SDL surface, giving null as
 * soon as one of these steps fails.
 */
#include "engine/platform/sdl/SdlIcon.h"

#include <cstring>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace eng {

SdlSurfacePtr loadIconSurface(const std::string& file) {
    if (FileUtils::fullPathForFilename(file).empty()) {
        log("sdl: window icon not found: %s; the window has none", file.c_str());
        return nullptr;
    }
    std::optional<std::string> bytes = FileUtils::getDataFromFile(file);  // logs its own failure
    if (!bytes) return nullptr;
    Image image;
    if (!image.initWithImageData(*bytes, file + " (the window icon)")) return nullptr;
    const int w = image.getWidth(), h = image.getHeight();
    // RGBA32 means the bytes R, G, B, A in memory order on any CPU, so the rows below are copied
    // without reordering channels.
    SdlSurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        log("sdl: no surface for the window icon %s (%s)", file.c_str(), SDL_GetError());
        return nullptr;
    }
    // The image's rows are packed; the surface's may be padded.
    const size_t row = static_cast<size_t>(w) * 4;
    const uint8_t* src = image.getData().data();
    auto* dst = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < h; ++y) {
        // Each side advances by its own row length: with w = 3 a packed row is 12 bytes, so under
        // a pitch of 16 row 2 is read at byte 24 and written at byte 32.
        std::memcpy(dst + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch),
                    src + static_cast<size_t>(y) * row, row);
    }
    return surface;
}

}  // namespace eng
