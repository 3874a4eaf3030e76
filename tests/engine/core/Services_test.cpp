// Services: the program's name, which names its data folder, its screenshots and its window.
#include "engine/core/Services.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

using eng::LogCapture;
using eng::Services;

namespace {

// Puts back the name the test binary started with.
class ProgramNameTest : public ::testing::Test {
  protected:
    void TearDown() override { ASSERT_TRUE(Services::setProgramName(before_)); }

  private:
    std::string before_ = Services::programName();
};

TEST_F(ProgramNameTest, TheProgramsNameIsKept) {
    ASSERT_TRUE(Services::setProgramName("quorla"));
    EXPECT_EQ(Services::programName(), "quorla");
    ASSERT_TRUE(Services::setProgramName("my.game-2_b"));
    EXPECT_EQ(Services::programName(), "my.game-2_b");
}

// A name becomes a folder and the start of file names: one that would climb out of a folder, name
// none, or hold a character no file name should is refused, and the name in use stays.
TEST_F(ProgramNameTest, ANameThatCannotNameAFolderIsRefusedAndTheOldOneStays) {
    ASSERT_TRUE(Services::setProgramName("quorla"));
    const std::string refused[] = {"",        ".",    "..",   "a/b",   "/quorla",
                                   "quorla/", "a\nb", "a\tb", "a\x7f", std::string("a\0b", 3)};
    for (const std::string& bad : refused) {
        SCOPED_TRACE(testing::PrintToString(bad));
        LogCapture log;
        EXPECT_FALSE(Services::setProgramName(bad));
        EXPECT_EQ(Services::programName(), "quorla");
        EXPECT_EQ(log.count("cannot name the program"), 1);
    }
}

}  // namespace
