#pragma once
// What the fuzz targets share: a property that fails stops the run (libFuzzer keeps the input), the
// engine's log lines are counted, so that a target can say how many lines an input must give, and a
// scratch folder for the targets that work on files.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace fuzz {

/// Lines the engine logged since counting last started.
inline int g_logLines = 0;

inline void check(bool ok) {
    if (!ok) std::abort();
}

/// The lines logged since counting last started must be `expected`; counting starts again.
inline void expectLines(int expected) {
    check(g_logLines == expected);
    g_logLines = 0;
}

/// Sends the engine's log to the counter (once a process) and starts counting from zero.
inline void countLogLines() {
    static const bool sinkSet = [] {
        eng::setLogSink([](const std::string&) { ++g_logLines; });
        return true;
    }();
    (void)sinkSet;
    g_logLines = 0;
}

/// A folder of this process's own, made on first use (named after `name`, in memory-backed /dev/shm
/// where it can be, as every run may sync its files) and removed at exit. Its path ends without "/".
inline const std::string& scratchFolder(const char* name) {
    namespace fs = std::filesystem;
    // Never destroyed, so that the exit handler can still use it.
    static const std::string* const folder = [name] {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        std::string tmpl = (base / (std::string(name) + "-XXXXXX")).string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) std::abort();
        return new std::string(buf.data());
    }();
    static const bool cleanup = std::atexit([] {
                                    std::error_code e;
                                    fs::remove_all(*folder, e);
                                }) == 0;
    (void)cleanup;
    return *folder;
}

/// Empties a folder, keeping the folder.
inline void clearFolder(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace fuzz
