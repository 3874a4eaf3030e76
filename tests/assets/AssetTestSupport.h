#pragma once
// Helpers of the asset tests: the manifest read independently of the generator, file and PNG
// header reading, temporary folders and running the generator.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace assettest {

namespace fs = std::filesystem;

inline const fs::path kAssets = QUORLA_ASSETS_DIR;
inline const fs::path kManifest = QUORLA_ASSET_MANIFEST;

/// The manifest's entries, by kind.
struct Entries {
    std::map<std::string, std::set<std::string>> byKind;  // image, font, ttf, sound, list -> names
    std::map<std::string, std::string> sheets;            // list file -> image
    std::map<std::string, std::string> frames;            // frame -> list file
};

inline Entries readManifest() {
    Entries e;
    std::ifstream f(kManifest);
    for (std::string line; std::getline(f, line);) {
        if (const auto h = line.find('#'); h != std::string::npos) line.resize(h);
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string t; in >> t;) w.push_back(t);
        if (w.empty()) continue;
        if (w[0] == "sheet" && w.size() == 3) {
            e.sheets[w[1]] = w[2];
        } else if (w[0] == "frame" && w.size() == 3) {
            e.frames[w[1]] = w[2];
        } else if (w.size() == 2) {
            e.byKind[w[0]].insert(w[1]);
        } else {
            e.byKind["malformed"].insert(line);
        }
    }
    return e;
}

inline std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

/// Width and height from a PNG's header; false when the file is not a PNG.
inline bool pngSize(const fs::path& p, int& w, int& h) {
    const std::string b = readFile(p);
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
        return false;
    auto be = [&](size_t o) {
        return (static_cast<unsigned char>(b[o]) << 24) | (static_cast<unsigned char>(b[o + 1]) << 16) |
               (static_cast<unsigned char>(b[o + 2]) << 8) | static_cast<unsigned char>(b[o + 3]);
    };
    w = static_cast<int>(be(16));
    h = static_cast<int>(be(20));
    return true;
}

/// A fresh folder under the system's temporary folder, removed with its contents on destruction.
class TempDir {
  public:
    TempDir() {
        static std::atomic<int> n{0};
        path_ = fs::temp_directory_path() /
                ("quorla-assets-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

struct RunResult {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string out, err;
};

/// Runs the generator with the given arguments (and extra environment assignments "K=V").
inline RunResult runGenerator(const std::vector<std::string>& args,
                              const std::vector<std::string>& env = {}) {
    TempDir logs;
    std::string cmd;
    for (const auto& e : env) cmd += e + " ";
    cmd += "'" + std::string(QUORLA_ASSETGEN) + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " >'" + (logs.path() / "out").string() + "' 2>'" + (logs.path() / "err").string() + "'";
    const int rc = std::system(cmd.c_str());
    RunResult r;
    r.status = (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
    r.out = readFile(logs.path() / "out");
    r.err = readFile(logs.path() / "err");
    return r;
}

/// The arguments of a normal run into a folder.
inline std::vector<std::string> standardArgs(const fs::path& out) {
    return {"--out",    out.string(),        "--manifest", kManifest.string(),
            "--inputs", QUORLA_ASSET_INPUTS, "--font",     QUORLA_CJK_FONT};
}

}  // namespace assettest
