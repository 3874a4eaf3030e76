#pragma once
// The part of start-up every program shares, whatever its platform: where the run's files are, the
// language it speaks, then its frame size and seed. The desktop program and the Android glue both
// start a run through these two calls, in this order, before the game launches.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Services.h"

namespace eng {

/// Files and language of a run. An empty field keeps what is set now.
struct RunFiles {
    std::vector<std::string> assetFolders;  ///< searched for assets, in order
    std::string dataFolder;                 ///< saved data (made when missing)
    std::optional<Language> language;       ///< forced, e.g. from the command line; wins over `locale`
    std::string locale;                     ///< the device's POSIX locale ("zh_CN"), for the language
};

/// Sets the asset search paths, the data folder of FileUtils and the settings store, and the
/// language. False when the data folder cannot be made (the folder is set all the same: the store
/// then runs in memory); the caller says so its own way.
[[nodiscard]] bool setRunFiles(const RunFiles& files);

/// Starts the run: the director's frame size in pixels, then the run's random seed: `seed`, or
/// without one a seed from the clock, logged ("quorla: seed N") so that the run can be repeated.
/// Returns the seed.
uint64_t beginRun(float frameWidthPx, float frameHeightPx, std::optional<uint64_t> seed);

}  // namespace eng
