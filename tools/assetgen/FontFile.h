#pragma once
// The game's two TTF font files are the typeface itself: one face of the TrueType collection
// extracted into a standalone font file.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

/// Reads a font file; a collection (.ttc) yields its face `index` as a standalone TrueType font,
/// a plain font file is returned as it is. Throws with the package name on a missing or bad file.
std::vector<uint8_t> extractFace(const std::string& path, int index);

}  // namespace assetgen
