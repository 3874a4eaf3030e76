#pragma once
// Sprite sheets: frames packed into one texture, with the XML property list (format 2) that names
// each frame's rectangle.
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Output.h"

namespace assetgen {

struct Frame {
    std::string name;  // frame name, e.g. "011.png"
    Image image;
};

/// Packs the frames (deterministically: by height, then name), writes "<base>.png" and
/// "<base>.plist" and records the frames. Throws when a frame name repeats.
void writeAtlas(Output& out, const std::string& base, std::vector<Frame> frames);

/// The property list of an array of strings (the skin order list).
std::string stringArrayPlist(const std::vector<std::string>& items);

/// Escapes &, <, > and quotes for XML text.
std::string xmlEscape(const std::string& s);

}  // namespace assetgen
