#include "engine/platform/RunSetup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/store/SettingsStore.h"

namespace {

// Puts back the process-wide settings a run set-up changes.
class RunSetupTest : public ::testing::Test {
  protected:
    void TearDown() override {
        eng::FileUtils::setSearchPaths(searchPaths_);
        eng::FileUtils::setWritablePath(writablePath_);
        eng::SettingsStore::setDataFolder(eng::SettingsStore::defaultDataFolder());
        eng::Services::forceLanguage(nullptr);
        eng::Director::destroyInstance();
    }

  private:
    std::vector<std::string> searchPaths_ = eng::FileUtils::getSearchPaths();
    std::string writablePath_ = eng::FileUtils::getWritablePath();
};

}  // namespace

// The run's files and language: a forced language wins over the locale, the locale decides without
// one, and empty fields keep what is set.
TEST_F(RunSetupTest, FilesAndLanguageAreSetAndEmptyFieldsKeepWhatIsSet) {
    const std::string data = ::testing::TempDir() + "quorla-runsetup/data";
    std::filesystem::remove_all(data);
    eng::RunFiles files;
    files.assetFolders = {"some/assets"};
    files.dataFolder = data;
    files.locale = "zh_CN";
    ASSERT_TRUE(eng::setRunFiles(files));
    EXPECT_TRUE(std::filesystem::is_directory(data)) << "the data folder is made";
    EXPECT_EQ(eng::FileUtils::getSearchPaths(), std::vector<std::string>{"some/assets"});
    EXPECT_EQ(eng::FileUtils::getWritablePath(), data);
    EXPECT_EQ(eng::Services::language(), eng::Language::Chinese);

    eng::RunFiles forced;
    forced.language = eng::Language::English;
    forced.locale = "zh_CN";
    ASSERT_TRUE(eng::setRunFiles(forced));
    EXPECT_EQ(eng::Services::language(), eng::Language::English) << "forced wins over the locale";
    EXPECT_EQ(eng::FileUtils::getSearchPaths(), std::vector<std::string>{"some/assets"});
    EXPECT_EQ(eng::FileUtils::getWritablePath(), data);

    // A data folder that cannot be made (under a file) is reported.
    eng::RunFiles bad;
    bad.dataFolder = "/proc/self/status/data";
    EXPECT_FALSE(eng::setRunFiles(bad));
}

// The frame size and the seed: a given seed is the run's, without one a seed is picked and logged.
TEST_F(RunSetupTest, BeginRunSetsTheFrameAndSeedsTheRun) {
    eng::LogCapture log;
    EXPECT_EQ(eng::beginRun(2436.f, 1125.f, 77), 77u);
    EXPECT_EQ(eng::Director::getInstance()->getFrameSize(), (eng::Size{2436.f, 1125.f}));
    EXPECT_EQ(eng::Random::runSeed(), 77u);
    const uint32_t first = eng::Random::next();
    EXPECT_EQ(log.count("quorla: seed"), 0) << "a given seed is not logged";

    EXPECT_EQ(eng::beginRun(1136.f, 640.f, 77), 77u);
    EXPECT_EQ(eng::Random::next(), first) << "the same seed, the same draws";

    const uint64_t picked = eng::beginRun(1136.f, 640.f, std::nullopt);
    EXPECT_EQ(eng::Random::runSeed(), picked);
    EXPECT_EQ(log.count("quorla: seed " + std::to_string(picked)), 1);
}
