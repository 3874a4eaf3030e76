#pragma once
// The scrolling skin list of the skin screen: a vertical table of 14 rows with 5 cells each, list
// positions 1 to 70 from the top left, position p showing skin getSkin_index(p - 1). Rows are built
// when they scroll into view and recycled when they leave it.
//
// A tap on a cell reaches the cell's button first, which notes its skin as touched_skin; the table's
// tap on the row then hands it to that cell (SkinSample::update_sample). A drag scrolls and chooses
// nothing.
//
// Children: the table view (tag 2); in each table cell, the row layer (tag 122) holding the row's
// skin cells, each tagged with its skin number.
#include "engine/core/Layer.h"
#include "engine/ui/TableView.h"

class SkinSample;

class SkinLayer : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
  public:
    static constexpr int kTableTag = 2;
    static constexpr int kRowTag = 122;
    static constexpr int kRows = 14;
    static constexpr int kColumns = 5;

    SkinLayer() = default;
    /// The list for a panel at `point` (its centre) of `size` (design units). Null when the table
    /// cannot be made.
    static eng::RefPtr<SkinLayer> create(eng::Vec2 point, eng::Size size);
    /// Sizes and places the list inside the panel and loads the table.
    virtual bool init(eng::Vec2 point, eng::Size size);
    using eng::Layer::init;

    /// The layer of one table row: the cells of list positions 5 row + 1 to 5 row + 5.
    eng::RefPtr<eng::Layer> skin_list(int row);

    /// The cell of a skin, when its row is built; null otherwise (also for skin 0).
    [[nodiscard]] SkinSample* find_cell(int skin) const;
    /// The table view, or null.
    [[nodiscard]] eng::TableView* table() const;

    // ---- table data source and delegate ----
    int numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::TableView* table, int idx) override;
    eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table, int idx) override;
    /// A tap on a row: the touched cell of that row applies it; the touched skin is cleared.
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    /// A touch went down on a row: a skin noted by an earlier touch that never became a row tap (a
    /// drag, or a touch a dialog took) is forgotten, so the coming tap applies only its own cell.
    void tableCellHighlight(eng::TableView* table, eng::TableViewCell* cell) override;

    [[nodiscard]] const char* getDescription() const override { return "SkinLayer"; }

    /// Skin of the cell whose button was pressed last, until the next row tap; 0 for none.
    int touched_skin = 0;

  private:
    eng::Vec2 point_;
    eng::Size size_;
};
