// Screenshot files: named after the program and the local time, never over another picture.
#include "engine/platform/Screenshot.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Services.h"

namespace fs = std::filesystem;
using eng::Services;

namespace {

// A fresh folder, local time in UTC and a program name; all put back afterwards.
class ScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Copied into a string at once, because the setenv below may invalidate the pointer getenv
        // returned. An unset TZ leaves tz_ empty, which is how TearDown tells it from one set to
        // an empty value.
        if (const char* tz = std::getenv("TZ")) tz_ = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        std::string tmpl = (fs::temp_directory_path() / "eng-shot-XXXXXX").string();
        // mkdtemp writes the unique suffix over the X's in place, so dir_ can take the path only
        // after this call.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        ASSERT_TRUE(Services::setProgramName(name_));
        if (tz_) {
            ::setenv("TZ", tz_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        fs::remove_all(dir_, ec);
    }

    std::string dir_;
    const eng::FramePixels pixels_{1, 1, {10, 20, 30, 255}};

  private:
    // Read while the fixture is constructed, before the test body changes the name.
    std::string name_ = Services::programName();
    std::optional<std::string> tz_;
};

// 2021-03-04 05:06:07 UTC
constexpr int64_t kMoment = 1614834367;

TEST_F(ScreenshotTest, NamedAfterTheProgramAndTheLocalTimeWithANumberWhenTaken) {
    ASSERT_TRUE(Services::setProgramName("quorla"));
    EXPECT_EQ(eng::saveNewScreenshot(pixels_, dir_, kMoment), dir_ + "/quorla-20210304-050607.png");
    // Same name and second as the file just saved, so "-2" is added.
    EXPECT_EQ(eng::saveNewScreenshot(pixels_, dir_, kMoment), dir_ + "/quorla-20210304-050607-2.png");
    ASSERT_TRUE(Services::setProgramName("other"));
    // The new program name makes the path free again, so no number follows; the folder's trailing
    // slash is not doubled.
    EXPECT_EQ(eng::saveNewScreenshot(pixels_, dir_ + "/", kMoment), dir_ + "/other-20210304-050607.png");
    EXPECT_TRUE(fs::exists(dir_ + "/quorla-20210304-050607-2.png"));
    EXPECT_TRUE(fs::exists(dir_ + "/other-20210304-050607.png"));
}

}  // namespace
