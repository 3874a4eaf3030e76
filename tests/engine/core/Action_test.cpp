/*
 * Runs move, scale, sequence and repeat actions on one node and checks what they leave behind
 * after a counted number of ticks. The fixture puts the node into a running scene, and each test
 * then advances time through the harness, 60 ticks to a second. Positions and scales are compared
 * with a small tolerance because they are floats.
 */
#include "engine/core/Action.h"

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessHarness.h"

using namespace eng;

class ActionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = Scene::create();
        node = Node::create();
        scene->addChild(node);
        h.runScene(scene);
    }
    HeadlessHarness h;
    RefPtr<Scene> scene;
    RefPtr<Node> node;
};

TEST_F(ActionTest, MoveByEndsExactlyAfterItsDurationInTicks) {
    node->setPosition(10, 10);
    node->runAction(MoveBy::create(0.5f, {30, -60}));
    h.runTicks(15);
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), -20.f, 1e-3f);
    h.runTicks(15);
    EXPECT_NEAR(node->getPositionX(), 40.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), -50.f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ScaleByAndItsReversePulseForever) {
    node->setScale(0.8f);
    // Each leg lasts 60 ticks: 0.8 x 1.1 = 0.88, then the reverse brings it back to 0.8.
    RefPtr<ScaleBy> grow = ScaleBy::create(1.f, 1.1f);
    node->runAction(RepeatForever::create(Sequence::create({grow, grow->reverse()})));
    h.runTicks(60);
    EXPECT_NEAR(node->getScale(), 0.88f, 1e-4f);
    h.runTicks(60);
    EXPECT_NEAR(node->getScale(), 0.8f, 1e-4f);
    h.runTicks(30);
    EXPECT_GT(node->getScale(), 0.8f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, SequenceRunsInstantStepsWhenReachedAndACallbackMayRemoveTheNode) {
    int calls = 0;
    // 0.1 s is 6 ticks, so the sixth one ends the delay and runs the instant steps within that
    // same tick.
    node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }),
                                      CallFunc::create([&] { node->removeFromParent(); }),
                                      CallFunc::create([&] { ++calls; })}));
    h.runTicks(5);
    EXPECT_EQ(calls, 0);
    h.runTicks(1);
    EXPECT_EQ(calls, 1) << "the callbacks after the removal do not run: cleanup stopped the sequence";
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    h.runTicks(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, ActionsPauseWithTheNodeOffStage) {
    node->runAction(MoveBy::create(1.f, {60, 0}));
    h.runTicks(10);
    // Passing false keeps the action on the node: 10 units are done, 30 ticks off stage add none,
    // and 50 more complete the 60.
    node->removeFromParent(false);
    h.runTicks(30);
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-3f);
    scene->addChild(node);
    h.runTicks(50);
    EXPECT_NEAR(node->getPositionX(), 60.f, 1e-3f);
}
