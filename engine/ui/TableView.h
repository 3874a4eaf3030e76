#pragma once
// A table view: a scroll view whose container holds one cell per row, asked for from a data source
// only while the row overlaps the view. Rows that scroll out are recycled: taken out of the container
// and kept in a free queue, where dequeueCell() hands them back for reuse.
//
// Cells are direct children of the container (cell -> container -> table view). Along a vertical
// table the rows run from the top down (TOP_DOWN, default) or from the bottom up; along a horizontal
// one from left to right. A tap on a row (a touch that did not move more than kDragThreshold and
// ended on the row it began on) reaches the delegate's tableCellTouched; a drag scrolls instead.
// Cell sizes are read in the container's units (the container is not scaled).
#include <map>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace eng {

class TableView;

/// One row of a table; the table sets its index and position.
class TableViewCell : public Node {
  public:
    TableViewCell() = default;
    static RefPtr<TableViewCell> create() { return makeInit<TableViewCell>(); }
    /// The row the cell shows, or -1 while it is not in use.
    [[nodiscard]] int getIdx() const { return idx_; }
    void setIdx(int idx) { idx_ = idx; }
    /// Marks the cell unused (index -1).
    virtual void reset() { idx_ = -1; }
    [[nodiscard]] const char* getDescription() const override { return "TableViewCell"; }

  private:
    int idx_ = -1;
};

/// Supplies the rows. The table does not own its data source.
class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    /// Number of rows (negative counts as 0).
    virtual int numberOfCellsInTableView(TableView* table) = 0;
    /// Size of row idx; by default cellSizeForTable().
    virtual Size tableCellSizeForIndex(TableView* table, int idx) { return cellSizeForTable(table); }
    /// Size of every row when tableCellSizeForIndex is not overridden.
    virtual Size cellSizeForTable(TableView* table) { return Size(); }
    /// The cell for row idx: a recycled one from table->dequeueCell() or a new one (null: no cell).
    virtual RefPtr<TableViewCell> tableCellAtIndex(TableView* table, int idx) = 0;
};

/// Told about taps and recycling, and (as a scroll view delegate) about scrolling. All default to
/// doing nothing. The table does not own its delegate.
class TableViewDelegate : public ScrollViewDelegate {
  public:
    /// A tap ended on the cell.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) {}
    /// A touch went down on the cell (it may still become a drag).
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
    /// The touch that highlighted the cell ended, turned into a drag or was cancelled.
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
    /// The cell is about to leave the container for the free queue.
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
};

class TableView : public ScrollView {
  public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };
    /// At most this many recycled cells wait in the free queue; more are released.
    static constexpr size_t kMaxFreeCells = 32;

    TableView() = default;
    ~TableView() override;
    /// A vertical table of the given view size. Call reloadData() once the sources are set.
    static RefPtr<TableView> create(TableViewDataSource* dataSource, Size viewSize,
                                    Node* container = nullptr);
    bool init() override { return initWithViewSize(Size(200, 200), nullptr); }
    bool initWithViewSize(Size viewSize, Node* container);

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    [[nodiscard]] TableViewDataSource* getDataSource() const { return dataSource_; }
    /// Also receives the scroll view callbacks.
    void setDelegate(TableViewDelegate* d);
    [[nodiscard]] TableViewDelegate* getDelegate() const { return tableDelegate_; }
    /// Order of rows in a vertical table; takes effect at the next reloadData().
    void setVerticalFillOrder(VerticalFillOrder order);
    [[nodiscard]] VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    /// Asks the data source again for the row count, the sizes and the visible cells; every cell in
    /// use is recycled first. The first load (and one after a change of direction or fill order)
    /// shows the first row; later loads keep the scroll position, within the new bounds.
    void reloadData();
    /// The cell in use for row idx, or null when that row is not built.
    [[nodiscard]] TableViewCell* cellAtIndex(int idx) const;
    /// A recycled cell to fill with new content, or null when none waits.
    [[nodiscard]] RefPtr<TableViewCell> dequeueCell();
    /// Asks the data source again for row idx if it is built.
    void updateCellAtIndex(int idx);
    /// Number of rows at the last reload.
    [[nodiscard]] int getNumberOfCells() const {
        return positions_.empty() ? 0 : static_cast<int>(positions_.size() - 1);
    }
    /// The row whose rectangle holds a point of the container's space, or -1.
    [[nodiscard]] int indexAtContainerPoint(Vec2 point) const;
    /// Rectangle of row idx in the container's space.
    [[nodiscard]] Rect rectForIndex(int idx) const;
    /// Number of cells in use and waiting in the free queue.
    [[nodiscard]] size_t usedCellCount() const { return used_.size(); }
    [[nodiscard]] size_t freeCellCount() const { return free_.size(); }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

    [[nodiscard]] const char* getDescription() const override { return "TableView"; }

  protected:
    /// Recycles rows that left the view and builds those that entered it, then tells the delegate.
    void onScrolled() override;

  private:
    /// Distance of a container point from where row 0 starts, along the scroll axis.
    [[nodiscard]] float distanceAlongRows(Vec2 point) const;
    [[nodiscard]] bool isVertical() const { return getDirection() != Direction::HORIZONTAL; }
    void layoutCells();
    void recycle(int idx);
    void buildCell(int idx);
    void dropTouchedCell(bool tellDelegate);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::TOP_DOWN;
    std::vector<float> positions_;  // positions_[i]: where row i starts along the axis; back(): total
    std::map<int, RefPtr<TableViewCell>> used_;
    std::vector<RefPtr<TableViewCell>> free_;
    RefPtr<TableViewCell> touched_;
    bool loaded_ = false;
    Direction loadedDirection_ = Direction::NONE;
    VerticalFillOrder loadedFillOrder_ = VerticalFillOrder::TOP_DOWN;
    bool layingOut_ = false;
};

}  // namespace eng
