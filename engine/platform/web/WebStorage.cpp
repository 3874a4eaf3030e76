/*
 * Connects the engine to the page's quorlaStore object: EM_JS functions start its sync and read
 * its counter, and a commit listener on the settings store triggers the sync.
 */
#include "engine/platform/web/WebStorage.h"

#include <emscripten/emscripten.h>

#include "engine/store/SettingsStore.h"

// clang-format off
EM_JS(void, quorla_store_sync, (), { Module.quorlaStore.sync(); });
EM_JS(int, quorla_store_syncs, (), { return Module.quorlaStore.syncs; });
// clang-format on

namespace eng::web {

void syncDataFolder() {
    quorla_store_sync();
}

void keepDataFolderSynced() {
    SettingsStore::setCommitListener([] { syncDataFolder(); });
}

int finishedSyncs() {
    return quorla_store_syncs();
}

}  // namespace eng::web
