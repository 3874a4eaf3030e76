/*
 * Finds the assets from the running executable's place, read from Linux's /proc/self/exe, not from
 * the current folder.
 */
#include "app/Paths.h"

#include <filesystem>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

std::string executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

std::vector<std::string> assetFolderCandidates(const std::string& exeFolder) {
    // Joining onto an empty folder would give paths relative to the current one.
    if (exeFolder.empty()) return {};
    fs::path bin(exeFolder);
    // Folding the ".." turns /usr/bin into /usr/share/quorla/assets, then /usr/assets.
    return {(bin / ".." / "share" / "quorla" / "assets").lexically_normal().string(),
            (bin / ".." / "assets").lexically_normal().string()};
}

std::string findAssetFolder(const std::string& exeFolder) {
    for (const std::string& c : assetFolderCandidates(exeFolder)) {
        std::error_code ec;
        if (fs::is_directory(c, ec)) return c;
    }
    return {};
}

}  // namespace app
