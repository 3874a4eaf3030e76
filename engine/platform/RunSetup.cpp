/*
 * Passes a run's settings on to the engine's global services: folders and language in one call,
 * frame size and random seed in the other.
 */
#include "engine/platform/RunSetup.h"

#include <chrono>

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/store/SettingsStore.h"

namespace eng {

bool setRunFiles(const RunFiles& files) {
    if (!files.assetFolders.empty()) FileUtils::setSearchPaths(files.assetFolders);
    // Stays true when no data folder is given, so false means only that creating one failed.
    bool made = true;
    if (!files.dataFolder.empty()) {
        made = FileUtils::createDirectories(files.dataFolder);
        FileUtils::setWritablePath(files.dataFolder);
        SettingsStore::setDataFolder(files.dataFolder);
    }
    if (files.language) {
        Services::forceLanguage(&*files.language);
    } else if (!files.locale.empty()) {
        const Language lang = Services::languageOfLocale(files.locale);
        Services::forceLanguage(&lang);
    }
    return made;
}

// The seed is tested for presence, not value, so a given 0 is used as it is. A picked one is the
// clock's count modulo 1000000007, hence 0 to 1000000006.
uint64_t beginRun(float frameWidthPx, float frameHeightPx, std::optional<uint64_t> seed) {
    Director::getInstance()->setFrameSize(frameWidthPx, frameHeightPx);
    // Every run has a seed, so that any run can be repeated: a picked one is logged.
    const uint64_t s =
        seed ? *seed
             : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) %
                   1000000007u;
    Random::seed(s);
    if (!seed) logInfo("quorla: seed %llu", static_cast<unsigned long long>(s));
    return s;
}

}  // namespace eng
