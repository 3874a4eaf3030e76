#pragma once
// Screenshots as PNG files: to a given path (--screenshot), or under a fresh timestamped name in a
// folder (F12), never over an existing file.
#include <cstdint>
#include <string>

#include "engine/platform/Backend.h"

namespace eng {

/// Writes the pixels as PNG to `path` (replacing it). False, with one log line, on failure.
[[nodiscard]] bool saveScreenshot(const FramePixels& pixels, const std::string& path);

/// Writes the pixels as "<program name>-YYYYMMDD-HHMMSS.png" (Services::programName(), local time of
/// `epochSeconds`) in `folder`, or with "-2", "-3"... before ".png" when that name is taken; creates
/// the folder. Returns the path written, or empty (logged) on failure. An existing file is never
/// touched.
[[nodiscard]] std::string saveNewScreenshot(const FramePixels& pixels, const std::string& folder,
                                            int64_t epochSeconds);

}  // namespace eng
