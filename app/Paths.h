#pragma once
// Where the program finds its assets and keeps its data.
#include <string>
#include <vector>

namespace app {

/// The folder of the running executable (empty when unknown).
[[nodiscard]] std::string executableFolder();
/// Asset folders to try, in order, for an executable in `exeFolder`: the installed layout
/// (<prefix>/bin -> <prefix>/share/quorla/assets), then the build tree (build/app -> build/assets).
[[nodiscard]] std::vector<std::string> assetFolderCandidates(const std::string& exeFolder);
/// The first candidate that exists, or empty.
[[nodiscard]] std::string findAssetFolder(const std::string& exeFolder);

}  // namespace app
