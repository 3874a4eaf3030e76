/*
 * Builds the list as a table view with this layer as both data source and delegate, and routes a
 * tap on a row to one cell. The table asks for a row, skin_list reads that row's slice of the skin
 * order, and each skin becomes a SkinSample tagged with its skin number. Both lookups, find_cell
 * and tableCellTouched, depend on that tag and on kRowTag. A pressed cell leaves its number in
 * touched_skin, which tableCellTouched takes and clears before it calls update_sample.
 */
#include "skins/SkinLayer.h"

#include <algorithm>
#include <vector>

#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "skins/SkinSample.h"

namespace {

// The list's size and lower-left corner in shares of the panel's size, from the panel's centre.
constexpr float kListWidth = 0.96556502f;
constexpr float kListHeight = 0.76958525f;
constexpr float kListX = -0.48152709f;
// Adding half of kListHeight puts the list's centre at -0.424 + 0.385 = -0.039, a little below the
// panel's centre. Across, -0.4815 + 0.4828 leaves it practically centred.
constexpr float kListY = -0.42396313f;
// Row height in shares of the panel's height, for a visible width of 1136.
constexpr float kRowHeight = 0.58102741f;
// A row layer sits this share of the visible height above its row's bottom.
constexpr float kRowLift = 0.035416667f;
// Cell centres: across, in shares of the panel's width; up, in shares of its height (for W = 1136).
constexpr float kCellX[SkinLayer::kColumns] = {0.08990148f, 0.28447368f, 0.47904588f, 0.67361808f,
                                               0.86819028f};
// Both this and the row height are multiplied by visible width / 1136, so a cell centre stays at
// 0.271 / 0.581, about 47% of the row's height, at every width.
constexpr float kCellY = 0.27105405f;
constexpr float kDesignWidth = 1136.f;

int positions() {
    return SkinLayer::kRows * SkinLayer::kColumns;
}

}  // namespace

eng::RefPtr<SkinLayer> SkinLayer::create(eng::Vec2 point, eng::Size size) {
    eng::RefPtr<SkinLayer> list(new SkinLayer());
    if (!list->init(point, size)) return nullptr;
    return list;
}

bool SkinLayer::init(eng::Vec2 point, eng::Size size) {
    if (!eng::Layer::init()) return false;
    // The panel's size and the content size have to be set before reloadData below, because
    // tableCellSizeForIndex and skin_list compute from them.
    point_ = point;
    size_ = size;
    const eng::Size content(kListWidth * size.width, kListHeight * size.height);
    setContentSize(content);
    // The list scales about its centre; its lower-left corner is where the panel's layout puts it.
    setAnchorPoint({0.5f, 0.5f});
    // The position names the centre because of the anchor above, hence the half content size added
    // to each corner coordinate.
    setPosition(point.x + kListX * size.width + 0.5f * content.width,
                point.y + kListY * size.height + 0.5f * content.height);

    eng::RefPtr<eng::TableView> table = eng::TableView::create(this, content);
    if (!table) {
        eng::log("skin list: the table could not be made");
        return false;
    }
    table->setDelegate(this);
    table->setDirection(eng::ScrollView::Direction::VERTICAL);
    table->setVerticalFillOrder(eng::TableView::VerticalFillOrder::TOP_DOWN);
    table->setPosition(0.f, 0.f);
    addChild(table.get(), 1, kTableTag);
    table->reloadData();
    table->setTouchEnabled(true);
    return true;
}

eng::TableView* SkinLayer::table() const {
    return getChildByTag<eng::TableView>(kTableTag);
}

int SkinLayer::numberOfCellsInTableView(eng::TableView*) {
    return kRows;
}

// Every row has the same height. At a visible width of 1136 it is 0.581 of the panel's height, so
// the list shows about 0.770 / 0.581 = 1.3 rows at once.
eng::Size SkinLayer::tableCellSizeForIndex(eng::TableView*, int) {
    const float w = eng::Director::getInstance()->getVisibleSize().width;
    return {getContentSize().width, size_.height * kRowHeight * w / kDesignWidth};
}

eng::RefPtr<eng::TableViewCell> SkinLayer::tableCellAtIndex(eng::TableView* table, int idx) {
    // A row that is still built is handed back as it is. Otherwise a new cell is filled from
    // scratch instead of refilling an old one, so its samples read owned and chosen afresh from
    // the game data.
    if (eng::TableViewCell* built = table->cellAtIndex(idx)) return eng::RefPtr<eng::TableViewCell>(built);
    eng::RefPtr<eng::TableViewCell> cell = eng::TableViewCell::create();
    cell->addChild(skin_list(idx).get(), 2, kRowTag);
    return cell;
}

eng::RefPtr<eng::Layer> SkinLayer::skin_list(int row) {
    GameDataManager* data = GameDataManager::getInstance();
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    eng::RefPtr<eng::Layer> layer = eng::Layer::create();
    layer->setContentSize(tableCellSizeForIndex(table(), row));
    layer->setPosition(0.f, kRowLift * vs.height);
    // The row's skins, the order list read once for the row.
    const int cells = std::min(kColumns, positions() - kColumns * row);
    const std::vector<int> skins =
        cells > 0 ? data->getSkin_indices(kColumns * row, cells) : std::vector<int>{};
    for (int j = 0; j < kColumns; ++j) {
        // Positions count from 1: row 2, column 3 gives 5 * 2 + 3 + 1 = 14, and find_cell goes
        // back with (14 - 1) / 5 = 2.
        const int p = kColumns * row + j + 1;
        // Leaves before skins is indexed past its end when a row has fewer than kColumns
        // positions.
        if (j >= cells) break;
        const int skin = skins[static_cast<size_t>(j)];
        eng::RefPtr<SkinSample> cell = SkinSample::create(skin, p);
        if (!cell) {
            eng::log("skin list: no cell for skin %d at position %d", skin, p);
            // A failed cell leaves a gap: the place comes from j, so the cells after it do not
            // move up.
            continue;
        }
        cell->setPosition(size_.width * kCellX[j], size_.height * kCellY * vs.width / kDesignWidth);
        // The skin number as tag is how find_cell and tableCellTouched pick this cell out of its
        // row.
        layer->addChild(cell.get(), 1, skin);
    }
    return layer;
}

SkinSample* SkinLayer::find_cell(int skin) const {
    // 0 stands for no skin in battle, and update_sample passes it here when none was chosen
    // before.
    if (skin == 0) return nullptr;
    eng::TableView* t = table();
    if (!t) return nullptr;
    const std::vector<int> skins = GameDataManager::getInstance()->getSkin_indices(0, positions());
    for (int q = 1; q <= positions(); ++q) {
        if (skins[static_cast<size_t>(q - 1)] != skin) continue;
        // Looks only among the rows the table has built now. A null result therefore means nothing
        // on screen needs redrawing, not that the skin is unknown.
        eng::TableViewCell* row = t->cellAtIndex((q - 1) / kColumns);
        eng::Node* cells = row ? row->getChildByTag(kRowTag) : nullptr;
        return cells ? cells->getChildByTag<SkinSample>(skin) : nullptr;
    }
    return nullptr;
}

void SkinLayer::tableCellTouched(eng::TableView*, eng::TableViewCell* cell) {
    const int skin = touched_skin;
    // Cleared before the checks, so the note is used up even when this tap leads to no cell.
    touched_skin = 0;
    if (skin == 0 || !cell) return;
    eng::Node* cells = cell->getChildByTag(kRowTag);
    // Only the tapped row is searched: a skin noted in another row finds no child here and nothing
    // happens.
    if (auto* sample = cells ? cells->getChildByTag<SkinSample>(skin) : nullptr) sample->update_sample();
}

void SkinLayer::tableCellHighlight(eng::TableView*, eng::TableViewCell*) {
    touched_skin = 0;
}
