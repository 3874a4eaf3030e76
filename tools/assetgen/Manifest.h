#pragma once
// The shared asset manifest (assets/manifest.txt): every file and sprite frame the game names. The
// generator checks what it wrote against it; the format is described at the top of that file.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Output.h"

namespace assetgen {

struct Manifest {
    std::set<std::string> files;                    // image, font, ttf, sound and list entries
    std::map<std::string, std::string> sheets;      // list file -> its image
    std::map<std::string, std::string> frames;      // frame -> list file of the sheet that holds it
};

/// Reads the manifest. Throws std::runtime_error naming the file and line of the first fault.
Manifest readManifest(const std::string& path);

/// Differences between the manifest and what was generated, one line each (empty when they agree).
std::vector<std::string> compareWithOutput(const Manifest& m, const Output& out);

}  // namespace assetgen
