// Fuzzes the settings store's opening of its file: the input becomes "settings.db" in a scratch folder
// (and, from a write-ahead log header at a 512-byte boundary on, its "settings.db-wal", as a killed
// writer leaves them), which is then opened, read, written, flushed and reopened. Must never crash;
// since the folder itself is always usable, a store must always come back; a file moved aside keeps
// every byte; a write that reported no error must persist, and the store it went into must open
// again without a word (never found damaged, never moved aside).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzCheck.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

int g_logLines = 0;
bool g_movedAside = false;

using fuzz::clearFolder;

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
    eng::setLogSink([](const std::string& line) {
        ++g_logLines;
        if (line.find("moved aside") != std::string::npos) g_movedAside = true;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzz::scratchFolder("fuzz_store");
    clearFolder(folder);
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t walAt = std::string::npos;
    for (size_t at = 512; at + 4 <= size; at += 512) {
        if (input.compare(at, 3, "\x37\x7f\x06", 3) == 0 && (data[at + 3] & 0xfe) == 0x82) {
            walAt = at;
            break;
        }
    }
    const std::string file = input.substr(0, walAt);
    {
        std::ofstream out(folder + "/settings.db", std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    if (walAt != std::string::npos) {
        std::ofstream out(folder + "/settings.db-wal", std::ios::binary | std::ios::trunc);
        out.write(input.data() + walAt, static_cast<std::streamsize>(size - walAt));
    }
    const std::string text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    bool written = false;
    {
        g_movedAside = false;
        auto store = eng::SettingsStore::open(folder);
        if (!store) abort();  // the folder is usable: a store must always come back
        if (g_movedAside) {
            // Nothing of the damaged file is lost: its copy holds every byte.
            std::ifstream in(folder + "/settings.db.corrupt-1", std::ios::binary);
            const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (kept != file) abort();
        }
        readAll(*store);
        g_logLines = 0;
        store->setInt("fuzz_size", static_cast<int>(size));
        store->setString("setted_name", text);
        store->setBool("music_state", size % 2 == 0);
        const bool flushed = store->flush();
        written = flushed && g_logLines == 0;
        readAll(*store);
    }
    g_logLines = 0;
    auto store = eng::SettingsStore::open(folder);
    if (!store) abort();
    if (written && g_logLines != 0) abort();  // a store we wrote to is found damaged, or cannot be read
    readAll(*store);
    if (written && (store->getInt("fuzz_size", -1) != static_cast<int>(size) ||
                    store->getString("setted_name", "") != text ||
                    store->getBool("music_state", size % 2 != 0) != (size % 2 == 0))) {
        abort();  // a flush that reported success lost data
    }
    return 0;
}
