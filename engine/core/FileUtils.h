#pragma once
// Finding and reading asset files, and the writable data folder.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class FileUtils {
  public:
    /// Folders searched for assets, in order (relative names are looked up in each).
    static void setSearchPaths(std::vector<std::string> folders);
    [[nodiscard]] static const std::vector<std::string>& getSearchPaths();
    /// Full path of an asset, or empty (no log) when no search folder holds it. Absolute names pass.
    [[nodiscard]] static std::string fullPathForFilename(const std::string& name);
    [[nodiscard]] static bool isFileExist(const std::string& name);
    /// True when a file name read from inside an asset (a sprite sheet's image, a font's page) stays
    /// within the search folders: not empty, relative, no ".." part, no backslash, no control character.
    [[nodiscard]] static bool isContainedAssetName(std::string_view name);
    /// Whole file as bytes, or empty optional with one log line naming the file.
    [[nodiscard]] static std::optional<std::string> getDataFromFile(const std::string& name);
    /// The folder for saved data (the settings store lives here).
    static void setWritablePath(const std::string& folder);
    [[nodiscard]] static const std::string& getWritablePath();
    /// The program's XDG data folder: $XDG_DATA_HOME/<name> (when absolute) or ~/.local/share/<name>,
    /// <name> being Services::programName().
    [[nodiscard]] static std::string defaultDataFolder();
    /// The XDG pictures folder (XDG_PICTURES_DIR from user-dirs.dirs, else ~/Pictures).
    [[nodiscard]] static std::string picturesFolder();
    /// Creates a folder and its parents; false (logged) on failure.
    static bool createDirectories(const std::string& folder);
};

}  // namespace eng
