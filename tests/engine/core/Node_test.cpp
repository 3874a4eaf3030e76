/*
 * Checks the node tree: child and draw order, lookup by tag, bounding boxes, conversion between
 * spaces, lifecycle order, removal during a walk and inherited opacity. Most tests build a small
 * tree and query it directly, with no scene running. The lifecycle test needs a harness, because
 * its nodes have to go on and off stage, and compares the shared log that its recorders write.
 */
#include "engine/core/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessHarness.h"

using namespace eng;

namespace {

/// Records its lifecycle calls into a shared log as "<name>.<call>".
class Recorder : public Node {
  public:
    // The name and log are filled in after construction, and the hooks use the log without a null
    // check, so both must be set before the node goes on stage.
    static RefPtr<Recorder> create(std::string name, std::vector<std::string>* log) {
        RefPtr<Recorder> r(new Recorder());
        r->name_ = std::move(name);
        r->log_ = log;
        return r;
    }
    // Enter is logged as it is called (parents first); exit once the subtree has exited (children first).
    void onEnter() override {
        log_->push_back(name_ + ".enter");
        Node::onEnter();
    }
    // Logged after the base call has passed it on, so the children's entries come before the
    // parent's. The same holds for exitStart.
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        log_->push_back(name_ + ".enterDone");
    }
    void onExitTransitionDidStart() override {
        Node::onExitTransitionDidStart();
        log_->push_back(name_ + ".exitStart");
    }
    void onExit() override {
        Node::onExit();
        log_->push_back(name_ + ".exit");
    }
    // Logged before the base call, so the parent's entry comes before those of its children.
    void cleanup() override {
        log_->push_back(name_ + ".cleanup");
        Node::cleanup();
    }

  private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3f);
    EXPECT_NEAR(r.origin.y, y, 1e-3f);
    EXPECT_NEAR(r.size.width, w, 1e-3f);
    EXPECT_NEAR(r.size.height, h, 1e-3f);
}

}  // namespace

TEST(Node, ChildOrderIsInsertionAndDrawOrderIsStableByZ) {
    RefPtr<Node> parent = Node::create();
    std::vector<RefPtr<Node>> kids;
    // Equal z values keep the order in which they were added: the two at -1 give 101, 104, then
    // come 103 (z 0) and 105 (z 2), and the two at 5 give 100, 102.
    const int z[] = {5, -1, 5, 0, -1, 2};
    for (int i = 0; i < 6; ++i) {
        kids.push_back(Node::create());
        parent->addChild(kids.back(), z[i], 100 + i);
    }
    std::vector<int> insertion, draw;
    for (auto& c : parent->getChildren()) insertion.push_back(c->getTag());
    for (Node* c : parent->getChildrenInDrawOrder()) draw.push_back(c->getTag());
    EXPECT_EQ(insertion, (std::vector<int>{100, 101, 102, 103, 104, 105}));
    EXPECT_EQ(draw, (std::vector<int>{101, 104, 103, 105, 100, 102}));

    kids[3]->setLocalZOrder(9);  // a z change re-sorts the draw order but not the child order
    draw.clear();
    for (Node* c : parent->getChildrenInDrawOrder()) draw.push_back(c->getTag());
    EXPECT_EQ(draw.back(), 103);
    EXPECT_EQ(parent->getChildren()[3]->getTag(), 103);
}

TEST(Node, GetChildByTagReturnsTheFirstMatchAndChecksTheClass) {
    RefPtr<Node> parent = Node::create();
    RefPtr<Node> a = Node::create();
    RefPtr<Scene> b = Scene::create();
    parent->addChild(a, 0, 7);
    parent->addChild(b, 0, 7);
    EXPECT_EQ(parent->getChildByTag(7), a.get());
    // The typed lookup does not go on to the scene that has the same tag: it takes the first match
    // and gives null if the class is wrong.
    EXPECT_EQ(parent->getChildByTag<Scene>(7), nullptr) << "the first match is a plain node";
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
}

TEST(Node, BoundingBoxFollowsAnchorScaleAndRotation) {
    RefPtr<Node> n = Node::create();
    n->setContentSize(Size(40, 20));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(100, 50);
    // The anchor is the centre, so the box starts half a size before the position: 100 - 20 = 80
    // and 50 - 10 = 40.
    expectRect(n->getBoundingBox(), 80, 40, 40, 20);
    n->setScale(2.f, 0.5f);
    expectRect(n->getBoundingBox(), 60, 45, 80, 10);
    n->setScale(1.f);
    n->setRotation(90.f);
    // A quarter turn swaps the sides, and the box stays centred on (100, 50): 100 - 10 = 90 and 50
    // - 20 = 30.
    expectRect(n->getBoundingBox(), 90, 30, 20, 40);
    n->setRotation(45.f);
    // At 45 degrees both sides of the box are (w + h) x cos 45, about 42.43, so it is square.
    float side = (40.f + 20.f) * std::sqrt(0.5f);
    expectRect(n->getBoundingBox(), 100 - side / 2, 50 - side / 2, side, side);
}

TEST(Node, RotationIsClockwiseAndSpaceConversionsRoundTrip) {
    RefPtr<Node> parent = Node::create();
    RefPtr<Node> child = Node::create();
    parent->setPosition(300, 200);
    parent->setScale(2.f);
    parent->setRotation(90.f);
    child->setPosition(10, 0);
    parent->addChild(child);
    // (10, 0) in the parent, scaled by 2 and turned a quarter clockwise, lands below the parent.
    Vec2 w = parent->convertToWorldSpace(child->getPosition());
    EXPECT_NEAR(w.x, 300.f, 1e-3f);
    EXPECT_NEAR(w.y, 180.f, 1e-3f);
    // The child's own offset and the parent's turn and scale all take part, so the point returns
    // only if both directions use the same chain of transforms.
    Vec2 local = child->convertToNodeSpace(Vec2(321.f, 175.f));
    Vec2 back = child->convertToWorldSpace(local);
    EXPECT_NEAR(back.x, 321.f, 1e-3f);
    EXPECT_NEAR(back.y, 175.f, 1e-3f);
}

TEST(Node, LifecycleRunsParentFirstOnEnterAndChildrenLastToFirstOnExit) {
    std::vector<std::string> log;  // outlives the harness, whose teardown still exits scenes
    HeadlessHarness h;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Recorder> p = Recorder::create("p", &log);
    p->addChild(Recorder::create("a", &log));
    p->addChild(Recorder::create("b", &log));
    scene->addChild(p);
    h.runScene(scene);
    EXPECT_EQ(log, (std::vector<std::string>{"p.enter", "a.enter", "b.enter", "a.enterDone", "b.enterDone",
                                             "p.enterDone"}));
    log.clear();
    p->removeFromParent(true);
    // Three passes with different orders: exitStart runs children first in insertion order, exit
    // runs children last to first and then the parent, and cleanup starts at the parent.
    EXPECT_EQ(log, (std::vector<std::string>{"a.exitStart", "b.exitStart", "p.exitStart", "b.exit", "a.exit",
                                             "p.exit", "p.cleanup", "a.cleanup", "b.cleanup"}));
}

TEST(Node, ACallbackMayRemoveSiblingsAndItselfWhileTheParentWalksItsChildren) {
    RefPtr<Node> parent = Node::create();
    for (int i = 0; i < 5; ++i) parent->addChild(Node::create(), 0, i);
    std::vector<int> seen;
    parent->forEachChild([&](Node* c) {
        seen.push_back(c->getTag());
        if (c->getTag() == 1) {
            // Child 3 is removed before its turn comes and is still visited, so a callback may be
            // handed a node that has already left the parent.
            parent->removeChildByTag(3);
            c->removeFromParent();
        }
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4})) << "the walk is over a snapshot";
    std::vector<int> left;
    for (auto& c : parent->getChildren()) left.push_back(c->getTag());
    EXPECT_EQ(left, (std::vector<int>{0, 2, 4}));
}

TEST(Node, CascadedOpacityMultipliesDownTheTree) {
    RefPtr<Node> a = Node::create();
    RefPtr<Node> b = Node::create();
    a->addChild(b);
    a->setOpacity(128);
    b->setOpacity(128);
    EXPECT_EQ(b->getDisplayedOpacity(), 128);
    // The switch is on the parent and acts on what its children show: 128 x 128 / 255 is about 64.
    // Until it is on, the child shows its own 128.
    a->setCascadeOpacityEnabled(true);
    EXPECT_EQ(b->getDisplayedOpacity(), 64);
}
