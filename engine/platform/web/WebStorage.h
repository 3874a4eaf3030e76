#pragma once
// Saved data in the browser: the page's file system keeps the folder kDataFolder in IndexedDB. The
// page reads it back before main() runs (engine/platform/web/WebPre.js); writes reach IndexedDB when
// syncDataFolder() runs, which keepDataFolderSynced() arranges after every commit of the settings
// store, and the page itself does when it is hidden or unloads.
namespace eng::web {

/// The folder whose files outlive the page (mounted on IndexedDB).
inline constexpr const char* kDataFolder = "/data";

/// Starts copying the data folder to IndexedDB (asynchronous; a call during a copy queues one more).
void syncDataFolder();
/// Makes every commit of the settings store sync the data folder.
void keepDataFolderSynced();
/// Syncs finished so far (for the page's tests).
[[nodiscard]] int finishedSyncs();

}  // namespace eng::web
