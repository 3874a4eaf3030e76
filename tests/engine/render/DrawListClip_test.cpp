// Clip rectangles in the draw list: runs split on clip changes, and nodes that clip their children.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

using namespace eng;

namespace {

std::string describe(const std::optional<Rect>& clip) {
    if (!clip) return "none";
    return "(" + std::to_string(clip->origin.x) + ", " + std::to_string(clip->origin.y) + ", " +
           std::to_string(clip->size.width) + " x " + std::to_string(clip->size.height) + ")";
}

void expectClip(const std::optional<Rect>& got, const std::optional<Rect>& want, const std::string& what) {
    ASSERT_EQ(got.has_value(), want.has_value())
        << what << ": " << describe(got) << " for " << describe(want);
    if (!want) return;
    EXPECT_NEAR(got->getMinX(), want->getMinX(), 1e-3f) << what;
    EXPECT_NEAR(got->getMinY(), want->getMinY(), 1e-3f) << what;
    EXPECT_NEAR(got->getMaxX(), want->getMaxX(), 1e-3f) << what;
    EXPECT_NEAR(got->getMaxY(), want->getMaxY(), 1e-3f) << what;
}

// Direct use of the list. Ops: 'a' / 'b' append a quad of texture A / B, 'R' / 'S' set clip R / S,
// 'n' sets no clip, 'x' clears the list. A run is written texture, clip, count: "aR2".
TEST(DrawListClip, RunsSplitOnClipChangesAndJoinWhenNothingWasDrawnInBetween) {
    RefPtr<Texture> a = Texture::createWithPixels(1, 1, {255, 0, 0, 255}, "a");
    RefPtr<Texture> b = Texture::createWithPixels(1, 1, {0, 255, 0, 255}, "b");
    const Rect r(10, 20, 30, 40), s(0, 0, 5, 5);
    struct Case {
        const char* ops;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {"aa", {"an2"}},
        {"aRaa", {"an1", "aR2"}},
        {"aRaRa", {"an1", "aR2"}},         // the same clip again changes nothing
        {"aRana", {"an1", "aR1", "an1"}},  // back to no clip: a run of its own
        {"aRna", {"an2"}},                 // a clip with nothing drawn in it leaves the run open
        {"aRSna", {"an2"}},
        {"aRbSb", {"an1", "bR1", "bS1"}},
        {"RaSbRa", {"aR1", "bS1", "aR1"}},
        {"Rabab", {"aR1", "bR1", "aR1", "bR1"}},  // texture changes still split inside a clip
        {"Raxa", {"an1"}},                        // clear() drops the clip
    };
    for (const Case& c : cases) {
        DrawList list;
        for (const char* op = c.ops; *op; ++op) {
            switch (*op) {
                case 'a':
                    list.addQuad(a.get(), BlendMode::Alpha, Quad{});
                    break;
                case 'b':
                    list.addQuad(b.get(), BlendMode::Alpha, Quad{});
                    break;
                case 'R':
                    list.setClip(r);
                    break;
                case 'S':
                    list.setClip(s);
                    break;
                case 'n':
                    list.setClip(std::nullopt);
                    break;
                case 'x':
                    list.clear();
                    break;
                default:
                    FAIL() << "unknown op " << *op;
            }
        }
        std::vector<std::string> got;
        uint32_t next = 0;
        for (const DrawRun& run : list.runs()) {
            std::string clip = !run.clip ? "n" : *run.clip == r ? "R" : *run.clip == s ? "S" : "?";
            got.push_back(std::string(run.texture == a.get() ? "a" : "b") + clip +
                          std::to_string(run.quadCount));
            EXPECT_EQ(run.firstQuad, next) << c.ops << ": runs follow each other";
            next += run.quadCount;
        }
        EXPECT_EQ(got, c.runs) << c.ops;
        EXPECT_EQ(next, list.quads().size()) << c.ops;
    }
}

class ClipTree : public ::testing::Test {
  protected:
    /// A solid w x h rectangle at (x, y) of its parent, lower-left anchored.
    static RefPtr<LayerColor> box(float x, float y, float w, float h) {
        RefPtr<LayerColor> l = LayerColor::create(Color4B{255, 255, 255, 255}, w, h);
        l->setAnchorPoint({0, 0});
        l->setPosition(x, y);
        return l;
    }
    /// A plain node of the given rectangle that clips its children.
    static RefPtr<Node> clipper(float x, float y, float w, float h) {
        RefPtr<Node> n = Node::create();
        n->setContentSize(Size(w, h));
        n->setPosition(x, y);
        n->setClippingChildren(true);
        return n;
    }
    /// The clip of the run that holds quad q.
    static std::optional<Rect> clipOfQuad(const DrawList& list, size_t q) {
        for (const DrawRun& run : list.runs()) {
            if (q >= run.firstQuad && q < run.firstQuad + run.quadCount) return run.clip;
        }
        ADD_FAILURE() << "quad " << q << " is in no run";
        return std::nullopt;
    }
    DrawList build() {
        DrawList list;
        buildDrawList(root_, list);
        EXPECT_FALSE(list.clip()) << "the visit leaves the list's clip as it found it";
        return list;
    }

    RefPtr<Node> root_ = Node::create();
};

TEST_F(ClipTree, AClippingNodeGivesEverythingUnderItItsWorldBoxAndNothingElse) {
    root_->addChild(box(0, 0, 10, 10));  // before: not clipped
    RefPtr<Node> parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2.f);
    root_->addChild(parent);
    RefPtr<Node> view = clipper(10, 5, 40, 30);  // world: (120, 60) to (200, 120)
    parent->addChild(view);
    view->addChild(box(-20, -20, 200, 200), -1);  // behind the node
    RefPtr<LayerColor> deep = box(0, 0, 10, 10);
    RefPtr<Node> middle = Node::create();
    middle->addChild(deep);
    view->addChild(middle);
    root_->addChild(box(0, 0, 500, 500));  // after: not clipped

    DrawList list = build();
    ASSERT_EQ(list.quads().size(), 4u);
    const Rect world(120, 60, 80, 60);
    expectClip(clipOfQuad(list, 0), std::nullopt, "a node drawn before the clipping node");
    expectClip(clipOfQuad(list, 1), world, "a child behind the clipping node");
    expectClip(clipOfQuad(list, 2), world, "a grandchild");
    expectClip(clipOfQuad(list, 3), std::nullopt, "a node drawn after it");
    EXPECT_EQ(list.runCount(), 3u) << "one clipped run between two unclipped ones";

    // Turned off, the same tree draws in one run.
    view->setClippingChildren(false);
    EXPECT_EQ(build().runCount(), 1u);
}

TEST_F(ClipTree, NestedClipsIntersectAndTheOuterClipComesBackAfterTheInnerNode) {
    struct Case {
        const char* what;
        Rect inner;  // in the outer node, which is (100, 100) to (200, 200) in the world
        std::optional<Rect> innerClip;
    };
    const Case cases[] = {
        {"overlapping the corner", Rect(50, 50, 100, 100), Rect(150, 150, 50, 50)},
        {"inside", Rect(10, 20, 30, 40), Rect(110, 120, 30, 40)},
        {"around", Rect(-50, -50, 300, 300), Rect(100, 100, 100, 100)},
        {"beside: nothing drawn", Rect(150, 0, 50, 50), std::nullopt},
        {"touching an edge: nothing drawn", Rect(-50, 0, 50, 100), std::nullopt},
    };
    for (const Case& c : cases) {
        root_ = Node::create();
        RefPtr<Node> outer = clipper(100, 100, 100, 100);
        root_->addChild(outer);
        RefPtr<Node> inner =
            clipper(c.inner.origin.x, c.inner.origin.y, c.inner.size.width, c.inner.size.height);
        outer->addChild(inner);
        inner->addChild(box(-1000, -1000, 3000, 3000));
        outer->addChild(box(0, 0, 1000, 1000));  // after the inner node, inside the outer one

        DrawList list = build();
        if (!c.innerClip) {
            ASSERT_EQ(list.quads().size(), 1u) << c.what << ": an empty clip skips the subtree";
            expectClip(clipOfQuad(list, 0), Rect(100, 100, 100, 100), c.what);
            continue;
        }
        ASSERT_EQ(list.quads().size(), 2u) << c.what;
        expectClip(clipOfQuad(list, 0), c.innerClip, c.what);
        expectClip(clipOfQuad(list, 1), Rect(100, 100, 100, 100),
                   std::string(c.what) + ": after the inner node");
    }
}

TEST_F(ClipTree, TheClipIsTheBoxAroundATurnedNodeWhoseOwnQuadsAreNotClipped) {
    // A 100 x 50 colour layer clipping its children, turned a quarter clockwise about its lower-left
    // corner at (300, 300): it lies over (300, 200) to (350, 300).
    RefPtr<LayerColor> self = box(300, 300, 100, 50);
    self->setRotation(90.f);
    self->setClippingChildren(true);
    self->addChild(box(0, 0, 1000, 10), -1);
    self->addChild(box(0, 0, 1000, 10));
    root_->addChild(self);
    DrawList list = build();
    ASSERT_EQ(list.quads().size(), 3u);
    expectClip(clipOfQuad(list, 0), Rect(300, 200, 50, 100), "a child behind it");
    expectClip(clipOfQuad(list, 1), std::nullopt, "the node's own quad");
    expectClip(clipOfQuad(list, 2), Rect(300, 200, 50, 100), "a child in front");

    // Half a quarter turn: the clip is the axis-aligned box around the turned rectangle.
    self->setRotation(45.f);
    const float s = 0.70710678f;
    DrawList turned = build();
    ASSERT_EQ(turned.quads().size(), 3u);
    expectClip(clipOfQuad(turned, 2), Rect(300, 300 - 100 * s, 150 * s, 150 * s), "turned 45 degrees");

    // Upright again and squashed flat, nothing is left of the box: the children are skipped, the node
    // itself still draws.
    self->setRotation(90.f);
    self->setScaleY(0.f);
    DrawList flat = build();
    ASSERT_EQ(flat.quads().size(), 1u);
    expectClip(clipOfQuad(flat, 0), std::nullopt, "the node's own quad");
}

TEST_F(ClipTree, TheListsOwnClipStaysForNodesOutsideClippingNodes) {
    root_->addChild(box(0, 0, 10, 10));
    RefPtr<Node> view = clipper(50, 50, 100, 100);
    view->addChild(box(0, 0, 10, 10));
    root_->addChild(view);
    DrawList list;
    const Rect screen(0, 0, 120, 80);
    list.setClip(screen);
    buildDrawList(root_, list);
    ASSERT_EQ(list.quads().size(), 2u);
    expectClip(clipOfQuad(list, 0), screen, "outside the clipping node");
    expectClip(clipOfQuad(list, 1), Rect(50, 50, 70, 30), "inside: both clips");
    expectClip(list.clip(), screen, "after the visit");

    // An invisible clipping node draws nothing and changes no clip.
    view->setVisible(false);
    list.clear();
    buildDrawList(root_, list);
    EXPECT_EQ(list.quads().size(), 1u);
    EXPECT_EQ(list.runCount(), 1u);
}

}  // namespace
