#include "engine/core/FileUtils.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Services.h"

namespace fs = std::filesystem;

namespace eng {

namespace {
std::vector<std::string>& searchPaths() {
    static std::vector<std::string> p{"."};
    return p;
}
std::string& writablePath() {
    static std::string p;
    return p;
}
/// The home folder: $HOME when it is absolute, else the password database's entry.
std::string home() {
    const char* h = std::getenv("HOME");
    if (h && h[0] == '/') return h;
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : ".";
}
}  // namespace

void FileUtils::setSearchPaths(std::vector<std::string> folders) {
    searchPaths() = std::move(folders);
}
const std::vector<std::string>& FileUtils::getSearchPaths() {
    return searchPaths();
}

std::string FileUtils::fullPathForFilename(const std::string& name) {
    if (name.empty()) return {};
    std::error_code ec;
    if (fs::path(name).is_absolute()) return fs::is_regular_file(name, ec) ? name : std::string();
    for (const std::string& folder : searchPaths()) {
        fs::path p = fs::path(folder) / name;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& name) {
    return !fullPathForFilename(name).empty();
}

bool FileUtils::isContainedAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') return false;
    }
    for (size_t start = 0; start <= name.size();) {
        size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        if (name.substr(start, slash - start) == "..") return false;
        start = slash + 1;
    }
    return true;
}

std::optional<std::string> FileUtils::getDataFromFile(const std::string& name) {
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        log("file not found: %s", name.c_str());
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("cannot read file: %s", name.c_str());
        return std::nullopt;
    }
    // One buffer of the file's size, read into directly. Through a string stream a file cost about
    // three times its size at once (the stream's buffer doubling as it filled, then the copy handed
    // out), and freeing the stream's 8 MiB buffer after the 4.6 MB font made glibc keep blocks up to
    // that size on its heap, and up to twice that of freed memory, for the rest of the run.
    std::string bytes;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > 0) {
        bytes.resize(static_cast<size_t>(size));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(in.gcount()));
    }
    // What the size did not say (a file that grew while it was read, or one with no size): the rest.
    char chunk[16384];
    while (in) {
        in.read(chunk, sizeof chunk);
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) {
        log("cannot read file: %s", name.c_str());
        return std::nullopt;
    }
    return bytes;
}

void FileUtils::setWritablePath(const std::string& folder) {
    writablePath() = folder;
}

const std::string& FileUtils::getWritablePath() {
    if (writablePath().empty()) writablePath() = defaultDataFolder();
    return writablePath();
}

std::string FileUtils::defaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base =
        (xdg && *xdg && fs::path(xdg).is_absolute()) ? fs::path(xdg) : fs::path(home()) / ".local/share";
    return (base / Services::programName()).string();
}

std::string FileUtils::picturesFolder() {
    const char* cfg = std::getenv("XDG_CONFIG_HOME");
    fs::path dirs = ((cfg && *cfg) ? fs::path(cfg) : fs::path(home()) / ".config") / "user-dirs.dirs";
    std::ifstream in(dirs);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        const std::string homeVar = "$HOME";
        if (v.rfind(homeVar, 0) == 0) v = home() + v.substr(homeVar.size());
        if (!v.empty() && fs::path(v).is_absolute()) return v;
    }
    return (fs::path(home()) / "Pictures").string();
}

bool FileUtils::createDirectories(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        log("cannot create folder %s: %s", folder.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

}  // namespace eng
