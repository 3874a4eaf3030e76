#pragma once
// Where generated assets go: files written atomically into the output folder, and a record of every
// file and sprite frame produced, which is checked against the shared manifest at the end.
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

/// Where a sprite frame ended up.
struct FrameRecord {
    std::string atlas;  // list file, e.g. "s1.plist"
    std::string image;  // its texture, e.g. "s1.png"
    int x = 0, y = 0, w = 0, h = 0;
};

class Output {
public:
    explicit Output(std::filesystem::path dir) : dir_(std::move(dir)) {}

    [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }

    /// Writes a named asset (a name the game loads) and records it.
    void asset(const std::string& name, const std::vector<uint8_t>& bytes);
    void asset(const std::string& name, const std::string& text);
    /// Encodes and writes a named PNG asset.
    void png(const std::string& name, const Image& image);
    /// Writes a helper file that the game does not name itself (font pages, licence texts).
    void helper(const std::string& name, const std::vector<uint8_t>& bytes);
    void helper(const std::string& name, const std::string& text);
    /// Records the frames of a sprite sheet.
    void frames(const std::map<std::string, FrameRecord>& frames);

    [[nodiscard]] std::set<std::string> assets() const;
    [[nodiscard]] std::set<std::string> helpers() const;
    [[nodiscard]] std::map<std::string, FrameRecord> frameRecords() const;

private:
    std::filesystem::path dir_;
    mutable std::mutex mutex_;
    std::set<std::string> assets_;
    std::set<std::string> helpers_;
    std::map<std::string, FrameRecord> frames_;
};

}  // namespace assetgen
