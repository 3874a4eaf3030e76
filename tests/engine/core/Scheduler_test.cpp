/*
 * Drives timers tick by tick and compares the ticks on which they fired, or the order of their
 * callbacks, with lists worked out beforehand. Most tests step a bare Scheduler by kTickSeconds
 * and use the addresses of local ints as targets, since a target serves only as an identity there.
 * A timer is found by its name together with its target. The last two tests go through
 * HeadlessHarness, where being on stage decides whether a node's timers run.
 */
#include "engine/core/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessHarness.h"

using namespace eng;

namespace {

/// Ticks (1-based) on which a timer of the given interval fires within the first n ticks.
std::vector<int> fireTicks(float interval, int n, float delay = 0.f) {
    Scheduler s;
    std::vector<int> fired;
    int tick = 0;
    int key = 0;
    // The callback captures `tick` by reference and the loop below sets it before each step, so
    // every entry is the number of the tick in progress.
    s.schedule([&](float) { fired.push_back(tick); }, &key, "t", interval, Scheduler::kRepeatForever, delay);
    for (tick = 1; tick <= n; ++tick) s.tick(static_cast<float>(eng::kTickSeconds));
    return fired;
}

}  // namespace

TEST(Scheduler, IntervalsFireOnTheExpectedTicksKeepingTheRemainder) {
    struct Case {
        float interval;
        int every;
    };
    for (Case c : {Case{0.f, 1}, Case{1.f / 60.f, 1}, Case{0.05f, 3}, Case{0.2f, 12}, Case{0.4f, 24},
                   Case{1.f, 60}, Case{3.f, 180}}) {
        std::vector<int> fired = fireTicks(c.interval, 720);
        // Without this an interval that never fired would skip the loop below and fail only on the
        // count.
        ASSERT_FALSE(fired.empty()) << c.interval;
        for (size_t i = 0; i < fired.size(); ++i) {
            // Checking each fire against a multiple catches drift that a total would hide: for
            // 0.05 s the fires must be 3, 6, 9 and so on up to 720. Every case divides 720 evenly,
            // so the last fire falls on the last tick.
            EXPECT_EQ(fired[i], static_cast<int>(i + 1) * c.every)
                << "interval " << c.interval << " fire " << i;
        }
        EXPECT_EQ(static_cast<int>(fired.size()), 720 / c.every) << c.interval;
    }
}

TEST(Scheduler, AnIntervalOfTwoAndAHalfTicksFiresAtMostOncePerTick) {
    // 0.025 s is 1.5 ticks: never twice in a tick, and the remainder is carried.
    std::vector<int> fired = fireTicks(0.025f, 12);
    // Tick 2 reaches 0.0333 s, fires and carries 0.0083 s. Tick 3 brings that to 0.025 s and fires
    // again with nothing left, so the pattern repeats every three ticks.
    EXPECT_EQ(fired, (std::vector<int>{2, 3, 5, 6, 8, 9, 11, 12}));
}

TEST(Scheduler, DelayComesBeforeTheFirstFireAndOneShotsFireOnce) {
    // The delay takes 30 ticks and fires at its end; the interval of 60 ticks counts from there,
    // giving 90 and 150.
    EXPECT_EQ(fireTicks(1.f, 150, 0.5f), (std::vector<int>{30, 90, 150}));
    Scheduler s;
    int key = 0, count = 0;
    s.schedule([&](float) { ++count; }, &key, "once", 0.f, 1, 0.5f);
    for (int i = 0; i < 120; ++i) s.tick(static_cast<float>(eng::kTickSeconds));
    EXPECT_EQ(count, 1);
    // A timer that has used up its repeats is removed, not just silent.
    EXPECT_FALSE(s.isScheduled("once", &key));
}

TEST(Scheduler, TimersOfATickFireInTheOrderTheyWereScheduled) {
    Scheduler s;
    std::vector<std::string> order;
    int a = 0, b = 0;
    s.schedule([&](float) { order.push_back("b-update"); }, &b, "update", 0.f);
    s.schedule([&](float) { order.push_back("a-update"); }, &a, "update", 0.f);
    s.schedule([&](float) { order.push_back("b-sim"); }, &b, "sim", 0.f);
    s.tick(static_cast<float>(eng::kTickSeconds));
    EXPECT_EQ(order, (std::vector<std::string>{"b-update", "a-update", "b-sim"}));
}

TEST(Scheduler, ChangesDuringATickAreSafe) {
    Scheduler s;
    int a = 0, b = 0;
    std::vector<std::string> order;
    s.schedule(
        [&](float) {
            order.push_back("a");
            s.unschedule("b", &b);                                           // removed: never fires again
            s.schedule([&](float) { order.push_back("c"); }, &a, "c", 0.f);  // added: starts next tick
            // Only the timer named "a" goes: "c" has the same target but another name, and must
            // still fire on the second tick.
            s.unschedule("a", &a);                                           // removes itself
        },
        &a, "a", 0.f);
    s.schedule([&](float) { order.push_back("b"); }, &b, "b", 0.f);
    s.tick(static_cast<float>(eng::kTickSeconds));
    s.tick(static_cast<float>(eng::kTickSeconds));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));
}

TEST(Scheduler, PausedTargetsDoNotAccumulateTime) {
    Scheduler s;
    int t = 0, count = 0;
    s.schedule([&](float) { ++count; }, &t, "x", 0.05f);
    // One of the three ticks that 0.05 s needs is gathered before the pause. The ten paused ticks
    // add nothing, so after resuming the second tick stays silent and the third fires.
    s.tick(static_cast<float>(eng::kTickSeconds));
    s.pauseTarget(&t);
    for (int i = 0; i < 10; ++i) s.tick(static_cast<float>(eng::kTickSeconds));
    EXPECT_EQ(count, 0);
    s.resumeTarget(&t);
    s.tick(static_cast<float>(eng::kTickSeconds));
    EXPECT_EQ(count, 0);
    s.tick(static_cast<float>(eng::kTickSeconds));
    EXPECT_EQ(count, 1);
}

TEST(Scheduler, NodeTimersRunOnlyWhileTheNodeIsOnStage) {
    HeadlessHarness h;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Node> node = Node::create();
    int count = 0;
    node->schedule([&](float) { ++count; }, "tick", 0.f);
    h.runTicks(5);
    EXPECT_EQ(count, 0) << "a node that is not on stage keeps its timers paused";
    scene->addChild(node);
    h.runScene(scene);
    h.runTicks(4);
    // Four ticks are run here but five fires are expected, so one of them comes from runScene.
    EXPECT_EQ(count, 5);
    node->removeFromParent(false);  // no cleanup: paused, not stopped
    h.runTicks(3);
    EXPECT_EQ(count, 5);
    EXPECT_TRUE(node->isScheduled("tick"));
    scene->addChild(node);
    h.runTicks(1);
    EXPECT_EQ(count, 6);
    node->removeFromParent(true);
    EXPECT_FALSE(node->isScheduled("tick"));
}

TEST(Scheduler, ANodeMayRemoveItselfFromItsOwnTimer) {
    HeadlessHarness h;
    RefPtr<Scene> scene = Scene::create();
    int count = 0;
    {
        RefPtr<Node> node = Node::create();
        node->schedule(
            [&, n = node.get()](float) {
                ++count;
                n->removeFromParent();  // drops the last owner while its callback runs
            },
            "die", 0.f);
        scene->addChild(node);
    }
    h.runScene(scene);
    h.runTicks(3);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}
