// Assertions stay on in the tests' release builds (which define NDEBUG), and say where they failed.
#include "engine/core/Assert.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

#if !GTEST_HAS_DEATH_TEST
// Without fork() (WebAssembly under node) GoogleTest has no death tests: SetUp skips each test
// before its first one, which therefore never runs.
#define EXPECT_DEATH(statement, regex) GTEST_FAIL() << "a death test ran where there are none"
#endif

namespace {

class AssertDeathTest : public ::testing::Test {
  protected:
    // Threadsafe unless the run says otherwise (under an emulator the child cannot execute the test
    // program again, and GTEST_DEATH_TEST_STYLE=fast keeps it to a fork).
    void SetUp() override {
#if !GTEST_HAS_DEATH_TEST
        GTEST_SKIP() << "death tests need fork(), which this platform has not";
#endif
        if (!std::getenv("GTEST_DEATH_TEST_STYLE")) GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(AssertDeathTest, AFailedAssertionNamesFileLineConditionAndMessageAndAborts) {
    int two = 2;
    EXPECT_DEATH(ENG_ASSERT(two + 2 == 5, "arithmetic holds"),
                 "Assert_test\\.cpp:[0-9]+: assertion failed: two \\+ 2 == 5: arithmetic holds");
    ENG_ASSERT(two + 2 == 4, "arithmetic holds");  // a true condition goes on
}

// The line reaches stderr even while a test captures the log.
TEST_F(AssertDeathTest, TheLineReachesStderrWhileTheLogIsCaptured) {
    EXPECT_DEATH(
        {
            eng::LogCapture capture;
            ENG_ASSERT(false, "captured");
        },
        "assertion failed: false: captured");
}

// The engine's own programmer errors stop the program instead of going on with a broken tree.
TEST_F(AssertDeathTest, TheEngineStopsOnAnObjectReleasedByNobodyAndANodeAddedTwice) {
    EXPECT_DEATH(
        {
            eng::Node* unowned = new eng::Node();
            unowned->release();
        },
        "release of an object nobody owns");
    eng::RefPtr<eng::Node> parent = eng::Node::create();
    eng::RefPtr<eng::Node> other = eng::Node::create();
    eng::RefPtr<eng::Node> child = eng::Node::create();
    parent->addChild(child);
    EXPECT_DEATH(other->addChild(child), "child already has a parent");
    EXPECT_DEATH(parent->addChild(parent), "a node cannot be its own child");
}

}  // namespace
