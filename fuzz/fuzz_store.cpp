// Fuzzes the settings store's opening of its file: the input becomes "settings.db" in a scratch folder,
// which is then opened, read, written, flushed and reopened. Must never crash; since the folder itself
// is always usable, a store must always come back, and a write that reported no error must persist.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

int g_logLines = 0;

const std::string& scratchFolder() {
    // Never destroyed, so that the exit handler below can still use it.
    static const std::string* const folder = [] {
        // Prefer memory-backed /dev/shm: every run syncs its commits.
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        std::string tmpl = (base / "fuzz_store-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) abort();
        return new std::string(buf.data());
    }();
    static const bool cleanup = std::atexit([] {
                                    std::error_code e;
                                    fs::remove_all(*folder, e);
                                }) == 0;
    (void)cleanup;
    return *folder;
}

void clearFolder(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
}

// Keys the game uses plus the seeds' own; the mutated files hold them with any type and value.
const char* const kKeys[] = {"music_state",
                             "sound_state",
                             "total_coin_num",
                             "user_left_hand",
                             "setted_name",
                             "name_setted",
                             "first_time_or_not",
                             "challenge_mode_max_level",
                             "highscore_time_mode",
                             "my_best_score_in_mode0",
                             "counter",
                             "text",
                             "half",
                             "big",
                             "",
                             "k0",
                             "k1",
                             "k2"};

void readAll(const eng::SettingsStore& store) {
    volatile long long sink = 0;
    for (const char* key : kKeys) {
        sink = sink + store.getBool(key, true);
        sink = sink + store.getInt(key, -1);
        sink = sink + static_cast<long long>(store.getFloat(key, 0.5f) == 0.5f);
        sink = sink + static_cast<long long>(store.getDouble(key, 0.25) == 0.25);
        sink = sink + static_cast<long long>(store.getString(key, "d").size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogSink([](const std::string&) { ++g_logLines; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = scratchFolder();
    clearFolder(folder);
    {
        std::ofstream out(folder + "/settings.db", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    bool written = false;
    {
        auto store = eng::SettingsStore::open(folder);
        if (!store) abort();  // the folder is usable: a store must always come back
        readAll(*store);
        g_logLines = 0;
        store->setInt("fuzz_size", static_cast<int>(size));
        store->setString("setted_name", text);
        store->setBool("music_state", size % 2 == 0);
        const bool flushed = store->flush();
        written = flushed && g_logLines == 0;
        readAll(*store);
    }
    auto store = eng::SettingsStore::open(folder);
    if (!store) abort();
    readAll(*store);
    if (written && (store->getInt("fuzz_size", -1) != static_cast<int>(size) ||
                    store->getString("setted_name", "") != text ||
                    store->getBool("music_state", size % 2 != 0) != (size % 2 == 0))) {
        abort();  // a flush that reported success lost data
    }
    return 0;
}
