/*
 * Feeds touches and the back key to handlers and checks who hears of them, and in what order.
 * Probes write to one shared log, so a single list shows the order across handlers as well as
 * within each. The first tests drive a bare TouchDispatcher; the last two use real layers on a
 * scene inside HeadlessHarness. A touch is first offered by began, and only handlers that claimed
 * it receive the moves and the end or cancel that follow.
 */
#include "engine/core/Touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessHarness.h"

using namespace eng;

namespace {

// Shared by the probes of a test through plain pointers, so it has to outlive their last callback.
struct Log {
    std::vector<std::string> lines;
};

/// A handler that claims when told to and records what it receives.
class Probe : public TouchDelegate {
  public:
    Probe(std::string name, Log* log, bool claims) : name_(std::move(name)), log_(log), claims_(claims) {}
    bool onTouchBegan(Touch* t) override {
        log_->lines.push_back(name_ + ".began" + std::to_string(t->getId()));
        // Runs after the entry is logged and before the claim is returned, which lets a test
        // change the dispatcher in the middle of a dispatch.
        if (onBegan) onBegan();
        return claims_;
    }
    void onTouchMoved(Touch* t) override {
        log_->lines.push_back(name_ + ".moved" + std::to_string(t->getId()));
    }
    void onTouchEnded(Touch* t) override {
        log_->lines.push_back(name_ + ".ended" + std::to_string(t->getId()));
    }
    void onTouchCancelled(Touch* t) override {
        log_->lines.push_back(name_ + ".cancelled" + std::to_string(t->getId()));
    }
    std::function<void()> onBegan;

  private:
    std::string name_;
    Log* log_;
    bool claims_;
};

}  // namespace

TEST(TouchDispatcher, LowerPriorityFirstAndAmongEqualsTheLastRegistered) {
    TouchDispatcher d;
    Log log;
    Probe a("a", &log, false), b("b", &log, false), c("c", &log, false), e("e", &log, false);
    d.addTargetedDelegate(&a, -128, false);
    d.addTargetedDelegate(&b, 0, false);
    d.addTargetedDelegate(&c, -128, false);
    d.addTargetedDelegate(&e, -129, false);
    d.touchBegan(1, {0, 0});
    // Nobody claims, so all four are asked. -129 comes before -128, and of the two at -128 the
    // later registered `c` goes ahead of `a`, although `a` was added first.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"e.began1", "c.began1", "a.began1", "b.began1"}));
}

TEST(TouchDispatcher, ClaimantsGetTheRestAndASwallowingClaimantHidesTheTouch) {
    TouchDispatcher d;
    Log log;
    // `hidden` would claim if asked, so its absence from the log is due to the swallowing alone.
    Probe first("first", &log, true), swallower("swallow", &log, true), hidden("hidden", &log, true);
    d.addTargetedDelegate(&first, -130, false);     // claims, lets the touch go on
    d.addTargetedDelegate(&swallower, -128, true);  // claims and swallows
    d.addTargetedDelegate(&hidden, 0, false);       // never sees it
    d.touchBegan(3, {1, 1});
    d.touchMoved(3, {2, 2});
    d.touchEnded(3, {2, 2});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"first.began3", "swallow.began3", "first.moved3",
                                                   "swallow.moved3", "first.ended3", "swallow.ended3"}));
}

TEST(TouchDispatcher, ANonClaimingHandlerGetsNoFollowUpAndTouchIdsAreIndependent) {
    TouchDispatcher d;
    Log log;
    Probe decline("no", &log, false), take("yes", &log, true);
    d.addTargetedDelegate(&take, 0, true);
    // Registered second but with the lower priority, so it is asked first. It has to be: `take`
    // swallows and would hide the touch from anything after it.
    d.addTargetedDelegate(&decline, -1, false);
    d.touchBegan(1, {0, 0});
    d.touchBegan(2, {5, 5});
    d.touchEnded(1, {0, 0});
    // Touch 1 has ended by now, yet touch 2 is still held by its claimant, as each id keeps its
    // own claim.
    d.touchCancelled(2, {5, 5});
    d.touchMoved(1, {0, 0});  // already ended: nobody hears of it
    EXPECT_EQ(log.lines, (std::vector<std::string>{"no.began1", "yes.began1", "no.began2", "yes.began2",
                                                   "yes.ended1", "yes.cancelled2"}));
}

TEST(TouchDispatcher, ChangesDuringDispatchTakeEffectAfterIt) {
    TouchDispatcher d;
    Log log;
    Probe a("a", &log, false), b("b", &log, false), late("late", &log, false);
    d.addTargetedDelegate(&a, 0, false);
    d.addTargetedDelegate(&b, 1, false);
    a.onBegan = [&] {
        d.removeDelegate(&b);                     // b is not asked any more
        d.addTargetedDelegate(&late, -5, false);  // late is asked from the next touch on
    };
    d.touchBegan(1, {0, 0});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a.began1"}));
    // Left in place, the hook would remove and add again during the second touch and blur what the
    // first one changed.
    a.onBegan = nullptr;
    log.lines.clear();
    d.touchBegan(2, {0, 0});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"late.began2", "a.began2"}));
    // The two are `a` and `late`.
    EXPECT_EQ(d.delegateCount(), 2u);
}

TEST(TouchDispatcher, ALayerMayRemoveItselfFromItsOwnTouchCallback) {
    HeadlessHarness h;
    struct SelfRemoving : Layer {
        int ended = 0;
        bool onTouchBegan(Touch*) override { return true; }
        void onTouchEnded(Touch*) override {
            ++ended;
            // The dispatcher was given a plain pointer, so the layer is taken off its list before
            // leaving the parent, which may release the last owner.
            Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
            removeFromParent();
        }
    };
    RefPtr<Scene> scene = Scene::create();
    h.runScene(scene);
    int* ended = nullptr;
    {
        RefPtr<SelfRemoving> layer(new SelfRemoving());
        ASSERT_TRUE(layer->init());
        // Points into the layer, so it may be read only while the local RefPtr below the callback
        // still holds it, that is up to the closing brace.
        ended = &layer->ended;
        scene->addChild(layer);
        h.director()->getTouchDispatcher()->addTargetedDelegate(layer.get(), -128, true);
        h.touchBegan(0, {10, 10});
        h.touchEnded(0, {10, 10});
        EXPECT_EQ(*ended, 1);
    }
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(h.director()->getTouchDispatcher()->delegateCount(), 0u);
    h.tap({10, 10});  // nobody left to call: must not touch freed memory
}

TEST(TouchDispatcher, TheBackKeyGoesToKeypadEnabledLayersOnStage) {
    HeadlessHarness h;
    struct BackLayer : Layer {
        int backs = 0;
        void keyBackClicked() override { ++backs; }
    };
    RefPtr<Scene> scene = Scene::create();
    // `off` is on stage too but never enables the keypad, which shows that being on stage is not
    // enough. The owning pointers keep both counters readable after removal.
    RefPtr<BackLayer> on(new BackLayer()), off(new BackLayer());
    ASSERT_TRUE(on->init() && off->init());
    on->setKeypadEnabled(true);
    scene->addChild(on);
    scene->addChild(off);
    h.runScene(scene);
    h.backKey();
    EXPECT_EQ(on->backs, 1);
    EXPECT_EQ(off->backs, 0);
    on->removeFromParent();
    h.backKey();
    EXPECT_EQ(on->backs, 1) << "a layer off stage hears nothing";
}
