#include "engine/ui/TableView.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"

using namespace eng;

namespace {

using Lines = std::vector<std::string>;

/// Rows of 100 x `rowHeight` (one of them twice as big); records what the table asks and tells.
class Rows : public TableViewDataSource, public TableViewDelegate {
  public:
    int numberOfCellsInTableView(TableView*) override { return count; }
    Size tableCellSizeForIndex(TableView*, int idx) override {
        return idx == tallRow ? Size(200, 2 * rowHeight) : Size(100, rowHeight);  // the tall row is wide, too
    }
    RefPtr<TableViewCell> tableCellAtIndex(TableView* table, int idx) override {
        RefPtr<TableViewCell> cell = reuse ? table->dequeueCell() : nullptr;
        if (!cell) {
            cell = TableViewCell::create();
            ++created;
        }
        asked.push_back(idx);
        return cell;
    }
    void tableCellTouched(TableView* t, TableViewCell* c) override {
        log.push_back("touched" + std::to_string(c->getIdx()));
        if (onTouched) onTouched(t, c);
    }
    void tableCellHighlight(TableView*, TableViewCell* c) override {
        log.push_back("high" + std::to_string(c->getIdx()));
    }
    void tableCellUnhighlight(TableView*, TableViewCell* c) override {
        log.push_back("low" + std::to_string(c->getIdx()));
    }
    void tableCellWillRecycle(TableView*, TableViewCell* c) override { ++recycled; }

    int count = 20;
    float rowHeight = 100;
    int tallRow = -1;
    bool reuse = true;
    int created = 0;
    int recycled = 0;
    std::vector<int> asked;
    Lines log;
    std::function<void(TableView*, TableViewCell*)> onTouched;
};

class TableViewTest : public ui_test::UiTest {
  protected:
    /// A 100 x 250 table at the scene origin: two and a half rows show.
    RefPtr<TableView> addTable(TableView::VerticalFillOrder order = TableView::VerticalFillOrder::TOP_DOWN) {
        RefPtr<TableView> table = TableView::create(&rows_, Size(100, 250));
        table->setDelegate(&rows_);
        table->setVerticalFillOrder(order);
        scene_->addChild(table);
        table->reloadData();
        return table;
    }
    /// Rows that have a cell, in index order.
    static std::vector<int> built(const TableView& t) {
        std::vector<int> out;
        for (int i = 0; i < t.getNumberOfCells(); ++i) {
            if (t.cellAtIndex(i)) out.push_back(i);
        }
        return out;
    }
    void drag(Vec2 from, Vec2 to) {
        touch_->touchBegan(1, from);
        touch_->touchMoved(1, to);
        touch_->touchEnded(1, to);
    }
    void settle() {
        for (int i = 0; i < 600; ++i) director_->tick();
    }

    Rows rows_;
};

TEST_F(TableViewTest, TopDownRowsStartAtTheTopAndOnlyVisibleRowsAreBuilt) {
    RefPtr<TableView> table = addTable();
    EXPECT_EQ(table->getNumberOfCells(), 20);
    EXPECT_EQ(table->getContainerSize(), Size(100, 2000));
    EXPECT_EQ(built(*table), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rows_.asked, (std::vector<int>{0, 1, 2}));
    // Row 0 is the top one: in world space it spans 150..250, row 2 is cut by the view's bottom.
    TableViewCell* top = table->cellAtIndex(0);
    EXPECT_EQ(top->getParent(), table->getContainer());
    EXPECT_EQ(table->getContainer()->getParent(), table.get());
    EXPECT_EQ(top->convertToWorldSpace({0, 0}), Vec2(0, 150));
    EXPECT_EQ(table->cellAtIndex(2)->convertToWorldSpace({0, 0}), Vec2(0, -50));
    EXPECT_EQ(top->getContentSize(), Size(100, 100));
}

TEST_F(TableViewTest, FillOrderAndDirectionPlaceRowZero) {
    rows_.count = 5;
    rows_.tallRow = 1;  // rows: 100, 200, 100, 100, 100 -> 600 in all
    struct Case {
        TableView::VerticalFillOrder order;
        ScrollView::Direction direction;
        Rect row1;       // in the container
        Vec2 row0World;  // row 0's lower-left corner on the screen after the first load
    };
    const Case cases[] = {
        {TableView::VerticalFillOrder::TOP_DOWN,
         ScrollView::Direction::VERTICAL,
         {0, 300, 100, 200},
         {0, 150}},
        {TableView::VerticalFillOrder::BOTTOM_UP,
         ScrollView::Direction::VERTICAL,
         {0, 100, 100, 200},
         {0, 0}},
        {TableView::VerticalFillOrder::TOP_DOWN,
         ScrollView::Direction::HORIZONTAL,
         {100, 0, 200, 250},
         {0, 0}},
    };
    for (const Case& c : cases) {
        RefPtr<TableView> table = TableView::create(&rows_, Size(100, 250));
        table->setDirection(c.direction);
        table->setVerticalFillOrder(c.order);
        scene_->addChild(table);
        table->reloadData();
        EXPECT_EQ(table->rectForIndex(1), c.row1);
        ASSERT_NE(table->cellAtIndex(0), nullptr);
        EXPECT_EQ(table->cellAtIndex(0)->convertToWorldSpace({0, 0}), c.row0World);
        table->removeFromParent();
    }
}

TEST_F(TableViewTest, ATapReachesTheDelegateAndADragDoesNot) {
    RefPtr<TableView> table = addTable();
    touch_->touchBegan(1, {50, 120});  // row 1 (world 50..150)
    touch_->touchMoved(1, {53, 124});  // a wobble under the threshold
    touch_->touchEnded(1, {53, 124});
    EXPECT_EQ(rows_.log, (Lines{"high1", "low1", "touched1"}));

    rows_.log.clear();
    drag({50, 120}, {50, 170});
    EXPECT_EQ(rows_.log, (Lines{"high1", "low1"}));
    settle();

    // A touch on the empty part of a short table, or one that began outside the view, taps nothing.
    rows_.log.clear();
    rows_.count = 1;
    table->reloadData();
    touch_->touchBegan(1, {50, 20});
    touch_->touchEnded(1, {50, 20});
    touch_->touchBegan(1, {50, 300});
    touch_->touchEnded(1, {50, 200});
    EXPECT_TRUE(rows_.log.empty());
}

TEST_F(TableViewTest, ScrollingRecyclesRowsAndTheDataSourceReusesThem) {
    RefPtr<TableView> table = addTable();
    std::set<TableViewCell*> first = {table->cellAtIndex(0), table->cellAtIndex(1), table->cellAtIndex(2)};
    table->setContentOffset({0, table->getContentOffset().y + 100});  // one row down
    EXPECT_EQ(built(*table), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rows_.recycled, 1);
    EXPECT_TRUE(first.count(table->cellAtIndex(3)));  // row 0's cell came back as row 3
    EXPECT_EQ(table->cellAtIndex(3)->getIdx(), 3);
    // Rows that only touch the view's edges are not built: here the view shows 150..400 from the top.
    table->setContentOffset({0, table->getContentOffset().y + 50});
    EXPECT_EQ(built(*table), (std::vector<int>{1, 2, 3}));
    table->setContentOffset({0, table->getContentOffset().y + 50});
    EXPECT_EQ(built(*table), (std::vector<int>{2, 3, 4}));

    // Down to the last row and back: the table never needs more than four cells.
    table->setBounceable(false);
    for (int step = 0; step < 40; ++step) table->setContentOffset({0, table->getContentOffset().y + 50});
    EXPECT_EQ(table->getContentOffset().y, 0.f);  // held at the end
    table->setContentOffset({0, 500});
    EXPECT_EQ(built(*table), (std::vector<int>{17, 18, 19}));
    for (int step = 0; step < 40; ++step) table->setContentOffset({0, table->getContentOffset().y - 50});
    EXPECT_EQ(built(*table), (std::vector<int>{0, 1, 2}));
    EXPECT_LE(rows_.created, 4);
    EXPECT_EQ(table->usedCellCount() + table->freeCellCount(), static_cast<size_t>(rows_.created));
}

TEST_F(TableViewTest, ADataSourceThatNeverDequeuesDoesNotPileUpCells) {
    rows_.reuse = false;
    rows_.count = 400;
    RefPtr<TableView> table = addTable();
    table->setBounceable(false);
    for (int step = 0; step < 800; ++step) table->setContentOffset({0, table->getContentOffset().y + 50});
    EXPECT_GT(rows_.created, 300);
    EXPECT_LE(table->freeCellCount(), TableView::kMaxFreeCells);
}

TEST_F(TableViewTest, ReloadKeepsTheDistanceFromTheTopAndClampsIntoTheNewBounds) {
    RefPtr<TableView> table = addTable();
    table->setContentOffset({0, table->getContentOffset().y + 500});  // rows 5 to 7 show
    EXPECT_EQ(built(*table), (std::vector<int>{5, 6, 7}));
    rows_.count = 30;
    table->reloadData();
    EXPECT_EQ(built(*table), (std::vector<int>{5, 6, 7}));
    rows_.count = 3;  // shorter than the old scroll position: the view shows the end
    table->reloadData();
    EXPECT_EQ(table->getContentOffset(), table->maxContainerOffset());
    EXPECT_EQ(built(*table), (std::vector<int>{0, 1, 2}));
    rows_.count = 0;
    table->reloadData();
    EXPECT_EQ(table->usedCellCount(), 0u);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);
}

TEST_F(TableViewTest, TheDelegateMayReloadOrRemoveTheTableFromATap) {
    RefPtr<TableView> table = addTable();
    rows_.onTouched = [](TableView* t, TableViewCell*) { t->reloadData(); };
    touch_->touchBegan(1, {50, 200});
    touch_->touchEnded(1, {50, 200});
    EXPECT_EQ(built(*table), (std::vector<int>{0, 1, 2}));

    TableView* raw = table.get();
    table = nullptr;  // the scene is the only owner now
    rows_.onTouched = [](TableView* t, TableViewCell*) { t->removeFromParent(); };
    touch_->touchBegan(1, {50, 200});
    touch_->touchEnded(1, {50, 200});
    EXPECT_FALSE(touch_->hasDelegate(raw));
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

}  // namespace
