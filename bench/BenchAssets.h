#pragma once
// Where the benchmarks find the generated assets: QUORLA_ASSETS, else the assets folder beside the
// folder of the running binary (build/bench/bench finds build/assets).
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string assets_folder() {
    if (const char* env = std::getenv("QUORLA_ASSETS")) return env;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    return (exe.parent_path().parent_path() / "assets").string();
}
