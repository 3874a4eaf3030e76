/*
 * Drives a scroll view with simulated touches and director ticks and checks where its content ends
 * up. Touches go through the dispatcher to the view, which moves its container; ticks then advance
 * animated offsets, spring backs and glides. The content offset is the main value read back, and
 * the allowed range follows from the sizes of the view and the container. The last tests build
 * draw lists to check that the content is clipped to the view, for a plain view and for a table.
 */
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/render/DrawList.h"
#include "engine/ui/TableView.h"

using namespace eng;

namespace {

using Lines = std::vector<std::string>;

// Records one line for each touch it is offered, which shows whether the view let that touch go on
// to later handlers.
class Probe : public TouchDelegate {
  public:
    Probe(Lines* log, bool claims) : log_(log), claims_(claims) {}
    bool onTouchBegan(Touch*) override {
        log_->push_back("probe.began");
        return claims_;
    }

  private:
    Lines* log_;
    bool claims_;
};

struct CountingDelegate : ScrollViewDelegate {
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    int scrolls = 0;
};

class ScrollViewTest : public ui_test::UiTest {
  protected:
    /// A 200 x 100 view at (100, 100) over a 1000 x 400 container.
    RefPtr<ScrollView> addView(ScrollView::Direction d = ScrollView::Direction::BOTH) {
        RefPtr<ScrollView> view = ScrollView::create(Size(200, 100));
        // The container is larger than the view both ways, so in bounds the offset runs from 200 -
        // 1000 = -800 to 0 across and from 100 - 400 = -300 to 0 up.
        view->setContainerSize(Size(1000, 400));
        view->setDirection(d);
        view->setPosition(100, 100);
        scene_->addChild(view);
        return view;
    }
    // A tick advances the timers by one frame. The durations in these tests count 60 ticks to a
    // second.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) director_->tick();
    }
};

void expectOffset(const ScrollView& v, float x, float y) {
    EXPECT_NEAR(v.getContentOffset().x, x, 1e-3f);
    EXPECT_NEAR(v.getContentOffset().y, y, 1e-3f);
}

TEST_F(ScrollViewTest, BoundsKeepTheViewFilledAndASmallContainerHugsTheTopLeft) {
    struct Case {
        Size container;
        Vec2 min, max;
    };
    // The lower bound is the view's size minus the container's. When the container is smaller,
    // both bounds meet at one point, so it cannot be scrolled that way: a height of 40 in a view
    // of 100 gives y = 100 - 40 = 60. The last case mixes both, scrolling across but fixed in
    // height.
    const Case cases[] = {
        {{1000, 400}, {-800, -300}, {0, 0}},
        {{200, 100}, {0, 0}, {0, 0}},
        {{50, 40}, {0, 60}, {0, 60}},  // top-left: x at 0, the container's top on the view's top
        {{1000, 40}, {-800, 60}, {0, 60}},
    };
    RefPtr<ScrollView> view = ScrollView::create(Size(200, 100));
    for (const Case& c : cases) {
        view->setContainerSize(c.container);
        EXPECT_EQ(view->minContainerOffset(), c.min) << c.container.width << "x" << c.container.height;
        EXPECT_EQ(view->maxContainerOffset(), c.max) << c.container.width << "x" << c.container.height;
    }
    // Without bounce, offsets set by code are kept in bounds; with it they are not.
    view->setContainerSize(Size(1000, 400));
    view->setContentOffset({-5000, 50});
    expectOffset(*view, -5000, 50);
    view->setBounceable(false);
    view->setContentOffset({-5000, 50});
    // Each axis is clamped by itself: x rises from -5000 to -800 and y falls from 50 to 0.
    expectOffset(*view, -800, 0);
}

TEST_F(ScrollViewTest, ADragFollowsTheFingerAlongTheDirectionAndAShortMoveIsATap) {
    RefPtr<ScrollView> view = addView(ScrollView::Direction::HORIZONTAL);
    touch_->touchBegan(1, {150, 150});
    touch_->touchMoved(1, {155, 153});  // within the threshold
    EXPECT_FALSE(view->isTouchMoved());
    expectOffset(*view, 0, 0);
    // Once the threshold is passed, the whole way from the first contact counts, including the
    // part that was held back: 110 - 150 = -40. The 20 units up are dropped because the direction
    // is horizontal.
    touch_->touchMoved(1, {110, 170});
    EXPECT_TRUE(view->isDragging());
    expectOffset(*view, -40, 0);       // x only
    touch_->touchMoved(1, {60, 120});  // out of the view: the drag goes on
    expectOffset(*view, -90, 0);
    touch_->touchEnded(1, {60, 120});
    EXPECT_FALSE(view->isDragging());
    EXPECT_TRUE(view->isTouchMoved());

    view->setDirection(ScrollView::Direction::NONE);
    view->setContentOffset({0, 0});
    touch_->touchBegan(1, {150, 150});
    touch_->touchMoved(1, {100, 100});
    touch_->touchEnded(1, {100, 100});
    expectOffset(*view, 0, 0);
}

TEST_F(ScrollViewTest, ItClaimsOnlyTouchesInsideItsVisibleRectAndLetsThemGoOn) {
    RefPtr<ScrollView> view = addView();
    Lines log;
    Probe after(&log, true);
    touch_->addTargetedDelegate(&after, 10, true);

    struct Case {
        Vec2 at;
        bool claimed;
    };
    // The view covers x 100 to 300 and y 100 to 200. The last three points lie one unit outside
    // its left, right and top edges.
    const Case cases[] = {{{150, 150}, true}, {{99, 150}, false}, {{301, 150}, false}, {{150, 201}, false}};
    for (const Case& c : cases) {
        // The offset is the sign of a claimed touch, so a move left by an earlier case has to be
        // cleared first.
        view->setContentOffset({0, 0});
        touch_->touchBegan(1, c.at);
        touch_->touchMoved(1, c.at + Vec2(-30, 0));
        touch_->touchEnded(1, c.at + Vec2(-30, 0));
        EXPECT_EQ(view->getContentOffset().x != 0.f, c.claimed) << c.at.x << "," << c.at.y;
    }
    EXPECT_EQ(log.size(), 4u);  // the view never swallows by default

    log.clear();
    view->setSwallowsTouches(true);
    touch_->touchBegan(1, {150, 150});
    touch_->touchEnded(1, {150, 150});
    EXPECT_TRUE(log.empty());

    // Hidden (through a parent) or touch-disabled views take nothing.
    RefPtr<Node> parent = Node::create();
    // The local reference keeps the view alive between the two parents.
    view->removeFromParent(false);
    parent->addChild(view);
    scene_->addChild(parent);
    // The view's own visible flag stays set, so it has to take its ancestors into account when a
    // touch begins.
    parent->setVisible(false);
    touch_->touchBegan(1, {150, 150});
    touch_->touchEnded(1, {150, 150});
    parent->setVisible(true);
    view->setTouchEnabled(false);
    EXPECT_FALSE(touch_->hasDelegate(view.get()));
    touch_->touchBegan(1, {150, 150});
    touch_->touchEnded(1, {150, 150});
    // One entry comes from the touch on the hidden view and one from the touch on the disabled
    // view. The probe got both.
    EXPECT_EQ(log, (Lines{"probe.began", "probe.began"}));
}

TEST_F(ScrollViewTest, AnAnimatedOffsetMovesLinearlyAndEndsOnTheLastTickOfItsDuration) {
    RefPtr<ScrollView> view = addView();
    CountingDelegate counter;
    view->setDelegate(&counter);
    // The target lies past the lower bound of -800, which is allowed while bouncing is on. Over 9
    // ticks the content moves 100 units a tick, so it is at -300 after 3 and at -800 after 8,
    // still animating.
    view->setContentOffsetInDuration({-900, 0}, 0.15f);  // 9 ticks
    ticks(3);
    expectOffset(*view, -300, 0);
    ticks(5);
    expectOffset(*view, -800, 0);
    EXPECT_TRUE(view->isAnimating());
    ticks(1);
    expectOffset(*view, -900, 0);
    EXPECT_FALSE(view->isAnimating());
    // The delegate is told once per tick, the final one included.
    EXPECT_EQ(counter.scrolls, 9);

    // Stopping the view's own timers stops the animation where it is.
    view->setContentOffsetInDuration({0, 0}, 0.15f);
    ticks(3);
    // The way back from -900 also goes 100 units a tick, so 3 ticks reach -600, and the 10 ticks
    // that follow must not change it.
    view->unscheduleAllCallbacks();
    ticks(10);
    expectOffset(*view, -600, 0);
}

TEST_F(ScrollViewTest, ReleasedPastTheEndItSpringsBackAndWithoutBounceItStopsAtTheEnd) {
    RefPtr<ScrollView> view = addView(ScrollView::Direction::HORIZONTAL);
    touch_->touchBegan(1, {150, 150});
    touch_->touchMoved(1, {200, 150});
    touch_->touchMoved(1, {250, 150});
    expectOffset(*view, 100, 0);  // pulled past the left end
    touch_->touchEnded(1, {250, 150});
    // The cast cuts off a fraction of a tick, so a few spare ticks make sure that the spring back
    // has ended.
    ticks(static_cast<int>(ScrollView::kAnimationSeconds * 60) + 2);
    expectOffset(*view, 0, 0);

    // A finger that comes down during the spring back holds the content; a tap releases it again.
    touch_->touchBegan(1, {150, 150});
    touch_->touchMoved(1, {250, 150});
    touch_->touchEnded(1, {250, 150});
    // Few enough ticks to leave the spring back unfinished, so the next touch catches the content
    // while it is still past the end.
    ticks(4);
    touch_->touchBegan(1, {150, 150});
    float held = view->getContentOffset().x;
    EXPECT_GT(held, 0.f);
    ticks(20);
    EXPECT_EQ(view->getContentOffset().x, held);
    // This touch never moved, so it is no drag, but letting go must still start the spring back
    // again or the content would stay out of bounds.
    touch_->touchEnded(1, {150, 150});
    ticks(static_cast<int>(ScrollView::kAnimationSeconds * 60) + 1);
    expectOffset(*view, 0, 0);

    view->setBounceable(false);
    touch_->touchBegan(1, {150, 150});
    touch_->touchMoved(1, {250, 150});
    expectOffset(*view, 0, 0);
    // With bouncing off the limits hold during the drag itself. The finger goes 2250 units to the
    // left, but the content stops at -800 and has nothing to spring back from after release.
    touch_->touchMoved(1, {-2000, 150});
    expectOffset(*view, -800, 0);
    touch_->touchEnded(1, {-2000, 150});
    ticks(30);
    expectOffset(*view, -800, 0);
}

TEST_F(ScrollViewTest, AFlingGlidesOnAfterReleaseSlowsDownAndStaysInBounds) {
    RefPtr<ScrollView> view = addView(ScrollView::Direction::HORIZONTAL);
    touch_->touchBegan(1, {290, 150});
    touch_->touchMoved(1, {270, 150});
    touch_->touchMoved(1, {250, 150});  // 20 units per event
    touch_->touchEnded(1, {250, 150});
    float released = view->getContentOffset().x;
    ticks(1);
    float step1 = released - view->getContentOffset().x;
    ticks(1);
    // The total distance since release minus the first step gives the second step. Both are
    // positive because the content moves to the left.
    float step2 = released - view->getContentOffset().x - step1;
    EXPECT_GT(step1, 10.f);
    EXPECT_LT(step2, step1);  // slowing down
    // 600 ticks are ten seconds, long enough for the glide to die out. It must have carried the
    // content more than 100 units further without passing -800.
    ticks(600);
    EXPECT_FALSE(view->isAnimating());
    float rest = view->getContentOffset().x;
    EXPECT_LT(rest, released - 100.f);
    EXPECT_GE(rest, -800.f);

    // A finger that comes down stops a glide on the spot.
    view->setContentOffset({0, 0});
    touch_->touchBegan(1, {290, 150});
    touch_->touchMoved(1, {250, 150});
    touch_->touchEnded(1, {250, 150});
    ticks(2);
    touch_->touchBegan(1, {200, 150});
    // Read after the finger is down, so any movement in the following ticks means that the glide
    // was not stopped.
    Vec2 caught = view->getContentOffset();
    ticks(20);
    EXPECT_EQ(view->getContentOffset(), caught);
    touch_->touchEnded(1, {200, 150});
}

TEST_F(ScrollViewTest, ReplacingTheContainerKeepsOneChildAndResetsTheOffset) {
    RefPtr<ScrollView> view = addView();
    view->setContentOffset({-50, -50});
    RefPtr<Node> pages = Node::create();
    // The new container brings its own position. As the offset is the container's place in the
    // view, it must be set back to zero or the content would start shifted by 30.
    pages->setPosition(30, 30);
    view->setContainer(pages);
    EXPECT_EQ(view->getContainer(), pages.get());
    EXPECT_EQ(pages->getParent(), view.get());
    EXPECT_EQ(view->getChildrenCount(), 1u);
    expectOffset(*view, 0, 0);

    // Pages added to the view go into its container and scroll with it.
    RefPtr<Node> page = Node::create();
    view->addChild(page, 20, 7);
    EXPECT_EQ(page->getParent(), pages.get());
    EXPECT_EQ(pages->getChildByTag(7), page.get());
    EXPECT_EQ(page->getLocalZOrder(), 20);
    view->setContentOffset({-40, 0});
    // The view stands at (100, 100) and the container at (-40, 0) inside it, so a page at the
    // container's origin lands on (60, 100).
    EXPECT_EQ(page->convertToWorldSpace({0, 0}), Vec2(60, 100));
    EXPECT_EQ(view->getChildrenCount(), 1u);

    LogCapture logs;
    // A null container is refused with a log line and the current one stays, so the view is not
    // left without a place for its children.
    view->setContainer(nullptr);
    EXPECT_EQ(view->getContainer(), pages.get());
    EXPECT_EQ(logs.count("null container"), 1);
}

// ---- clipping ----

/// The run that holds quad q.
const DrawRun& runOfQuad(const DrawList& list, size_t q) {
    for (const DrawRun& run : list.runs()) {
        // A run covers the quads from firstQuad up to, but not including, firstQuad + quadCount.
        if (q >= run.firstQuad && q < run.firstQuad + run.quadCount) return run;
    }
    ADD_FAILURE() << "quad " << q << " is in no run";
    // The failure above does not end the function, which still has to return a reference. The
    // first run serves for that, so the list must hold at least one run.
    return list.runs().front();
}

/// Lowest and highest y of a quad's corners.
std::pair<float, float> quadSpanY(const Quad& q) {
    // Looks at all four corners, so the result does not depend on how the quad is turned or
    // flipped.
    return {std::min({q.bl.y, q.br.y, q.tl.y, q.tr.y}), std::max({q.bl.y, q.br.y, q.tl.y, q.tr.y})};
}

TEST_F(ScrollViewTest, WhatItDrawsIsClippedToItsRectangleUnlessTurnedOff) {
    RefPtr<ScrollView> view = addView();
    EXPECT_TRUE(view->isClippingChildren()) << "on by default";
    view->addChild(LayerColor::create(Color4B{255, 0, 0, 255}, 1000, 400));
    scene_->addChild(LayerColor::create(Color4B{0, 0, 255, 255}, 30, 30));  // drawn after the view
    const Rect viewRect = view->getViewRect();
    ASSERT_EQ(viewRect, Rect(100, 100, 200, 100));

    // The last offset pulls the content past its bounds. The clip must stay on the view's
    // rectangle in each case and not travel with the container.
    for (Vec2 offset : {Vec2{0, 0}, Vec2{-300, -120}, Vec2{50, 40}}) {
        view->setContentOffset(offset);
        DrawList list;
        buildDrawList(scene_, list);
        ASSERT_EQ(list.quads().size(), 2u);
        EXPECT_EQ(runOfQuad(list, 0).clip, std::optional<Rect>(viewRect))
            << "the container at " << offset.x << ", " << offset.y;
        EXPECT_FALSE(runOfQuad(list, 1).clip) << "a node after the view";
    }

    view->setClippingChildren(false);
    DrawList list;
    buildDrawList(scene_, list);
    // With no clip to tell them apart, the two layers merge into a single run.
    ASSERT_EQ(list.runCount(), 1u);
    EXPECT_FALSE(list.runs()[0].clip);
}

/// Rows of 200 x 30, each cell filled with a colour layer of its size.
struct FilledRows : TableViewDataSource {
    int numberOfCellsInTableView(TableView*) override { return 10; }
    Size cellSizeForTable(TableView*) override { return Size(200, 30); }
    RefPtr<TableViewCell> tableCellAtIndex(TableView* table, int) override {
        // A reused cell still has its colour layer, so one is added just to new cells. Otherwise
        // layers would pile up and the quads would no longer match the number of used cells.
        RefPtr<TableViewCell> cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            cell->addChild(LayerColor::create(Color4B{0, 255, 0, 255}, 200, 30));
        }
        return cell;
    }
};

TEST_F(ScrollViewTest, TableCellsReachingOutOfTheViewAreDrawnInItsClippedRun) {
    FilledRows rows;
    RefPtr<TableView> table = TableView::create(&rows, Size(200, 100));
    table->setPosition(100, 100);
    scene_->addChild(table);
    table->reloadData();
    // Kept as an optional so that it can be compared directly with a run's clip, where an empty
    // value means no clipping.
    const std::optional<Rect> viewRect = table->getViewRect();

    // Three and a third rows show at first; scrolled by 45 units, the second half of row 1 to the
    // first two thirds of row 4. Either way a row hangs out of the view.
    for (float scrolled : {0.f, 45.f}) {
        // Ten rows make 300 units, so the lowest offset is 100 - 300 = -200 and shows the top of
        // the table. Adding 45 shows the part from 45 to 145 units below the top, which cuts
        // through row 1 (30 to 60) and row 4 (120 to 150).
        table->setContentOffset({0.f, table->minContainerOffset().y + scrolled});
        DrawList list;
        buildDrawList(scene_, list);
        ASSERT_EQ(list.quads().size(), table->usedCellCount());
        bool reachesOut = false;
        for (size_t q = 0; q < list.quads().size(); ++q) {
            EXPECT_EQ(runOfQuad(list, q).clip, viewRect) << "quad " << q << " scrolled by " << scrolled;
            auto [low, high] = quadSpanY(list.quads()[q]);
            // The margin of one unit keeps rounding at the edges from counting as reaching out.
            reachesOut = reachesOut || low < viewRect->getMinY() - 1.f || high > viewRect->getMaxY() + 1.f;
        }
        // Guards the test itself: if no cell crossed the edge, the clip checks above would say
        // little about cutting cells off.
        EXPECT_TRUE(reachesOut) << "a cell drawn partly outside the view, scrolled by " << scrolled;
        EXPECT_EQ(list.runCount(), 1u);
    }
}

}  // namespace
