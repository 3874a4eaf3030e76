/*
 * Shows a list of rows while keeping cells just for those in view. reloadData asks the data source
 * for the row count and sizes and stores the row boundaries in positions_, which the geometry
 * lookups then read. Offset changes arrive in onScrolled, where layoutCells recycles the cells
 * that left the view and builds those that entered it, with layingOut_ blocking a nested pass from
 * a callback. touched_ holds the highlighted cell until the touch ends or moves too far, or the
 * cell is recycled.
 */
#include "engine/ui/TableView.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

namespace {
/// Sets a flag for the lifetime of a scope.
struct FlagScope {
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    // Sets false instead of restoring the earlier value, so scopes on one flag must not nest. The
    // users of layingOut_ test it before they open a scope.
    ~FlagScope() { flag = false; }
    bool& flag;
};
}  // namespace

TableView::~TableView() = default;

RefPtr<TableView> TableView::create(TableViewDataSource* dataSource, Size viewSize, Node* container) {
    RefPtr<Node> hold(container);
    RefPtr<TableView> table(new TableView());
    table->setDataSource(dataSource);
    if (!table->initWithViewSize(viewSize, container)) return nullptr;
    return table;
}

bool TableView::initWithViewSize(Size viewSize, Node* container) {
    if (!ScrollView::initWithViewSize(viewSize, container)) return false;
    setDirection(Direction::VERTICAL);
    return true;
}

void TableView::setDelegate(TableViewDelegate* d) {
    tableDelegate_ = d;
    ScrollView::setDelegate(d);
}

// Call reloadData afterwards: it places the cells for the new order and, seeing that the order
// differs from the loaded one, scrolls to row 0.
void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    fillOrder_ = order;
}

// ---- geometry ----

float TableView::distanceAlongRows(Vec2 point) const {
    if (!isVertical()) return point.x;
    if (fillOrder_ == VerticalFillOrder::BOTTOM_UP) return point.y;
    float total = positions_.empty() ? 0.f : positions_.back();
    return total - point.y;
}

// Rows of 40 and 60 give positions_ of 0, 40, 100. Top-down, row 0 lies at y 60 with height 40 and
// row 1 at y 0 with height 60; bottom-up, row 0 starts at y 0.
Rect TableView::rectForIndex(int idx) const {
    if (idx < 0 || idx >= getNumberOfCells()) return {};
    auto i = static_cast<size_t>(idx);
    float start = positions_[i], length = positions_[i + 1] - positions_[i];
    Size view = getViewSize();
    if (!isVertical()) return {start, 0.f, length, view.height};
    if (fillOrder_ == VerticalFillOrder::BOTTOM_UP) return {0.f, start, view.width, length};
    return {0.f, positions_.back() - positions_[i + 1], view.width, length};
}

int TableView::indexAtContainerPoint(Vec2 point) const {
    int n = getNumberOfCells();
    if (n == 0) return -1;
    Size across = getContainerSize();
    float side = isVertical() ? point.x : point.y;
    float sideLimit = isVertical() ? across.width : across.height;
    if (side < 0.f || side > sideLimit) return -1;
    float d = distanceAlongRows(point);
    if (d < 0.f || d >= positions_.back()) return -1;
    // Finds the first boundary beyond d; the row before it holds the point. With boundaries 0, 40,
    // 100, a distance of 40 belongs to row 1. A row of zero length is not hit.
    auto it = std::upper_bound(positions_.begin(), positions_.end(), d);
    return static_cast<int>(it - positions_.begin()) - 1;
}

// ---- cells ----

TableViewCell* TableView::cellAtIndex(int idx) const {
    auto it = used_.find(idx);
    return it == used_.end() ? nullptr : it->second.get();
}

RefPtr<TableViewCell> TableView::dequeueCell() {
    if (free_.empty()) return nullptr;
    RefPtr<TableViewCell> cell = std::move(free_.back());
    free_.pop_back();
    return cell;
}

// The local reference keeps the cell alive once it leaves used_. If it is the touched cell, its
// highlight is dropped first, so a later release cannot count as a tap on a cell reused for
// another row. Cells beyond kMaxFreeCells are let go instead of queued.
void TableView::recycle(int idx) {
    auto it = used_.find(idx);
    if (it == used_.end()) return;
    RefPtr<TableViewCell> cell = it->second;
    used_.erase(it);
    if (touched_ == cell) dropTouchedCell(true);
    if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
    if (cell->getParent() == getContainer()) getContainer()->removeChild(cell, true);
    cell->reset();
    if (free_.size() < kMaxFreeCells) free_.push_back(cell);
}

void TableView::buildCell(int idx) {
    RefPtr<TableViewCell> cell = dataSource_->tableCellAtIndex(this, idx);
    // The row stays out of used_, so the next layout pass that shows it asks the data source
    // again.
    if (!cell) return;
    // A data source may hand back a queued cell without dequeueing it, or one it got from cellAtIndex.
    std::erase(free_, cell);
    // One cell can stand for one row, so its entry under any other index is removed.
    for (auto it = used_.begin(); it != used_.end();) {
        it = (it->second == cell && it->first != idx) ? used_.erase(it) : std::next(it);
    }
    Node* container = getContainer();
    if (cell->getParent() && cell->getParent() != container) {
        log("TableView: cell for row %d already has another parent; row left empty", idx);
        return;
    }
    Rect r = rectForIndex(idx);
    cell->setIdx(idx);
    if (cell->getContentSize() == Size()) cell->setContentSize(r.size);
    // The size must be settled first, since the anchor in points depends on it. Adding the anchor
    // puts the cell's lower-left corner on the row's origin: a 200 x 40 cell anchored at its
    // middle in a row at (0, 60) goes to (100, 80).
    cell->setPosition(r.origin + cell->getAnchorPointInPoints());
    if (!cell->getParent()) container->addChild(cell);
    used_[idx] = cell;
}

void TableView::layoutCells() {
    if (layingOut_) return;
    FlagScope busy(layingOut_);
    int n = dataSource_ ? getNumberOfCells() : 0;
    // The indices are copied because recycle erases from used_, which would upset a loop over the
    // map itself.
    std::vector<int> inUse;
    for (const auto& [i, cell] : used_) inUse.push_back(i);

    int first = 0, last = -1;
    if (n > 0) {
        Vec2 off = getContentOffset();
        Size view = getViewSize();
        float a, b;  // the rows' stretch that the view shows, as distances from where row 0 starts
        if (!isVertical()) {
            a = -off.x;
            b = a + view.width;
        } else if (fillOrder_ == VerticalFillOrder::BOTTOM_UP) {
            a = -off.y;
            b = a + view.height;
        } else {
            a = positions_.back() + off.y - view.height;
            b = a + view.height;
        }
        auto rowsBegin = positions_.begin() + 1;  // positions_[i + 1]: where row i ends
        // Ten rows of 40 in a view 100 high, top-down at offset -250, give a = 50 and b = 150. The
        // first end beyond 50 is row 1's, and the last start before 150 is row 3's, so rows 1 to 3
        // are shown. Scrolled fully past either end, last falls below first and no row is built.
        first = static_cast<int>(std::upper_bound(rowsBegin, positions_.end(), a) - rowsBegin);
        last = static_cast<int>(std::lower_bound(positions_.begin(), positions_.end() - 1, b) -
                                positions_.begin()) -
               1;
    }
    // Recycling comes before building, so the data source can dequeue the cells freed in this same
    // pass.
    for (int i : inUse) {
        if (i < first || i > last) recycle(i);
    }
    for (int i = first; i <= last; ++i) {
        if (!used_.count(i)) buildCell(i);
    }
}

void TableView::reloadData() {
    if (layingOut_) {
        log("TableView: reloadData from inside the data source ignored");
        return;
    }
    dropTouchedCell(true);
    {
        FlagScope busy(layingOut_);
        std::vector<int> inUse;
        for (const auto& [i, cell] : used_) inUse.push_back(i);
        for (int i : inUse) recycle(i);
    }

    int n = dataSource_ ? std::max(0, dataSource_->numberOfCellsInTableView(this)) : 0;
    positions_.assign(static_cast<size_t>(n) + 1, 0.f);
    for (int i = 0; i < n; ++i) {
        Size s = dataSource_->tableCellSizeForIndex(this, i);
        // Negative lengths count as 0, which keeps positions_ in ascending order as the binary
        // searches require.
        float length = std::max(0.f, isVertical() ? s.height : s.width);
        positions_[static_cast<size_t>(i) + 1] = positions_[static_cast<size_t>(i)] + length;
    }
    float total = positions_.back();
    Size view = getViewSize();
    Size oldSize = getContainerSize();
    Vec2 offset = getContentOffset();
    setContainerSize(isVertical() ? Size(view.width, total) : Size(total, view.height));

    // After a change of axis or fill order the old offset no longer says which rows were in view,
    // so it is treated like a first load.
    bool first = !loaded_ || loadedDirection_ != getDirection() || loadedFillOrder_ != fillOrder_;
    if (first) {
        // Show row 0: the top of a top-down table, the bottom of a bottom-up one, the left end otherwise.
        if (!isVertical()) {
            offset = {maxContainerOffset().x, 0.f};
        } else if (fillOrder_ == VerticalFillOrder::BOTTOM_UP) {
            offset = {0.f, maxContainerOffset().y};
        } else {
            offset = {0.f, minContainerOffset().y};
        }
    } else if (isVertical() && fillOrder_ == VerticalFillOrder::TOP_DOWN) {
        // If the total grows from 400 to 480, an offset of -250 becomes -330, and the view still
        // starts 50 below the top when it is 100 high. In the other layouts row 0 starts at the
        // container's origin, so the offset can stay.
        offset.y += oldSize.height - total;  // keep the same distance from the top
    }
    loaded_ = true;
    loadedDirection_ = getDirection();
    loadedFillOrder_ = fillOrder_;
    stopAnimatedScroll();
    // Set directly because applyOffset would skip onScrolled for an unchanged offset, and the
    // recycled rows would then not be rebuilt.
    getContainer()->setPosition(clampOffset(offset));
    onScrolled();
}

// Row sizes are not asked for again, so a changed size needs reloadData. A row without a cell is
// ignored, as it is built when it comes into view.
void TableView::updateCellAtIndex(int idx) {
    if (layingOut_ || !dataSource_ || idx < 0 || idx >= getNumberOfCells() || !used_.count(idx)) return;
    FlagScope busy(layingOut_);
    recycle(idx);
    buildCell(idx);
}

void TableView::onScrolled() {
    // Cells are brought up to date first, so the delegate finds the rows of the new offset.
    layoutCells();
    ScrollView::onScrolled();
}

// ---- touch ----

void TableView::dropTouchedCell(bool tellDelegate) {
    // touched_ is emptied before the delegate is told, so a callback that leads back here cannot
    // unhighlight the cell twice.
    RefPtr<TableViewCell> cell = std::move(touched_);
    touched_ = nullptr;
    if (cell && tellDelegate && tableDelegate_) tableDelegate_->tableCellUnhighlight(this, cell);
}

bool TableView::onTouchBegan(Touch* touch) {
    if (!ScrollView::onTouchBegan(touch)) return false;
    int idx = indexAtContainerPoint(getContainer()->convertToNodeSpace(touch->getLocation()));
    touched_.reset(cellAtIndex(idx));
    if (touched_ && tableDelegate_) {
        RefPtr<TableView> keep(this);
        RefPtr<TableViewCell> cell = touched_;
        tableDelegate_->tableCellHighlight(this, cell);
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch) {
    ScrollView::onTouchMoved(touch);
    if (touched_ && isTouchMoved()) dropTouchedCell(true);
}

void TableView::onTouchEnded(Touch* touch) {
    RefPtr<TableView> keep(this);
    RefPtr<TableViewCell> cell = std::move(touched_);
    touched_ = nullptr;
    Vec2 at = touch->getLocation();
    // A tap needs a touch that stayed within the drag threshold, a cell that still stands for its
    // row, and a release inside the view over that same row.
    bool tap = cell && !isTouchMoved() && cellAtIndex(cell->getIdx()) == cell.get() &&
               getViewRect().containsPoint(at) &&
               indexAtContainerPoint(getContainer()->convertToNodeSpace(at)) == cell->getIdx();
    ScrollView::onTouchEnded(touch);
    if (!cell || !tableDelegate_) return;
    tableDelegate_->tableCellUnhighlight(this, cell);
    // The delegate is tested again because the unhighlight callback may have cleared it.
    if (tap && tableDelegate_) tableDelegate_->tableCellTouched(this, cell);
}

void TableView::onTouchCancelled(Touch* touch) {
    RefPtr<TableView> keep(this);
    ScrollView::onTouchCancelled(touch);
    dropTouchedCell(true);
}

void TableView::onExit() {
    // Leaving the stage drops the highlight without telling the delegate.
    dropTouchedCell(false);
    ScrollView::onExit();
}

}  // namespace eng
