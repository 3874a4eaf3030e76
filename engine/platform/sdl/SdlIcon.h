#pragma once
// The window icon: a PNG asset decoded by the engine's image loader into an SDL surface.
#include <SDL.h>

#include <memory>
#include <string>

namespace eng {

/// Frees an SDL surface (for unique_ptr).
struct SdlSurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceFree>;

/// Decodes a PNG found through FileUtils into an RGBA surface of the image's size, ready
/// for SDL_SetWindowIcon. Null, with one log line naming the file, when it is missing or not an image.
[[nodiscard]] SdlSurfacePtr loadIconSurface(const std::string& file);

}  // namespace eng
