#pragma once
// Two review sheets drawn from the files just written: "skins.png" (every skin as a short snake, as
// the arena shows it, with its number) and "assets.png" (every other image, sheet frame and a sample
// of every bitmap font, Chinese and English).
#include <string>

#include "Output.h"

namespace assetgen {

void writeContactSheets(const Output& out, const std::string& dir);

}  // namespace assetgen
