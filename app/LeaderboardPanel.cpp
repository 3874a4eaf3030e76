/*
 * Builds the leaderboard overlay: a heading, the mode's name, column heads, a line per score row,
 * a hint and a close button. The factory makes the node and hands the rows to the build step,
 * which places the backing panel first, because the panel's size and position function drive all
 * the layout after it. Positions are shares of the panel measured from its middle, and font sizes
 * are shares of its height, so the layout scales with the visible size. The player's own rows get
 * another colour and a band behind them. Closing is left to the caller's callback, which the
 * button runs.
 */
#include "app/LeaderboardPanel.h"

#include <algorithm>

#include "app/HostTexts.h"
#include "app/OverlayPanel.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/render/Label.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "widgets/MyMenuItemImage.h"

namespace app {

namespace {

constexpr const char* kFont = "fzdhtjw.ttf";
constexpr const char* kTitleFont = "fzcy_god_word.fnt";  // has the Latin letters, not the Chinese
// The panel's share of the visible height, and at most of its width.
constexpr float kPanelHeightShare = 0.9f;
constexpr float kPanelWidthShare = 0.94f;
// Rows, as shares of the panel's height: the first row's middle and the step down.
constexpr float kFirstRowY = 0.145f;
constexpr float kRowStep = 0.056f;
constexpr float kRowFont = 0.042f;
// Columns, as shares of the panel's width from its middle.
constexpr float kRankRight = -0.36f;
// Names grow right from here while scores grow left from kScoreRight, so the two share 0.48 of the
// panel's width.
constexpr float kNameLeft = -0.31f;
constexpr float kScoreRight = 0.17f;
constexpr float kDateLeft = 0.23f;
constexpr float kBandWidth = 0.86f;
// A name too wide for its column is drawn smaller, down to this share, then cut; it ends at least
// this many font sizes before its score.
constexpr float kMinNameScale = 0.7f;
constexpr float kNameGap = 1.5f;

const eng::Color4B kTitleColor{255, 214, 90, 255};
const eng::Color4B kModeColor{160, 216, 235, 255};
const eng::Color4B kColumnColor{130, 160, 210, 255};
const eng::Color4B kRowColor{235, 240, 255, 255};
const eng::Color4B kOwnColor{130, 240, 120, 255};
const eng::Color4B kOwnBand{70, 190, 90, 80};
const eng::Color4B kHintColor{180, 190, 220, 255};

// The anchor decides which way a label grows from its position: (0, 0.5) keeps the left edge
// fixed, (1, 0.5) the right edge. Returns null when the label can't be made, so callers check
// before use.
eng::RefPtr<eng::Label> text(const std::string& s, float size, eng::Color4B color, eng::Vec2 anchor) {
    auto label = eng::Label::create(s, kFont, size, eng::Size(), eng::TextHAlignment::Left);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setTextColor(color);
    return label;
}

}  // namespace

eng::RefPtr<LeaderboardPanel> LeaderboardPanel::create(eng::Size visible, int mode,
                                                       const std::vector<BoardRow>& rows,
                                                       std::function<void()> onClose) {
    eng::RefPtr<LeaderboardPanel> p(new LeaderboardPanel());
    if (!p->init() || !p->build(visible, mode, rows, std::move(onClose))) return nullptr;
    return p;
}

// Fails only when the backing panel can't be placed; a label, band or button that can't be made is
// left out and the rest is still built.
bool LeaderboardPanel::build(eng::Size visible, int mode, const std::vector<BoardRow>& rows,
                             std::function<void()> onClose) {
    setContentSize(visible);
    OverlayPanel panel;
    if (!placeOverlayPanel(*this, "gs_dialog_bg.png", visible, kPanelHeightShare, kPanelWidthShare, kPanelTag,
                           "leaderboard", panel))
        return false;
    const float bw = panel.width, bh = panel.height;
    auto at = [&panel](float x, float y) { return panel.at(x, y); };
    const HostTexts& says = hostTexts();
    const eng::Vec2 centre(0.5f, 0.5f), left(0.f, 0.5f), right(1.f, 0.5f);

    // The heading: the game's name in the title font where it has the letters.
    const bool zh = eng::Services::language() == eng::Language::Chinese;
    eng::RefPtr<eng::Node> title;
    if (!zh) {
        if (auto t = eng::LabelBMFont::create(says.displayName, kTitleFont)) {
            // Scales the bitmap font so that one line is a tenth of the panel's height; the floor
            // of 1 keeps a zero line height from dividing.
            t->setScale(0.1f * bh / std::max(t->getLineHeight(), 1.f));
            title = t;
        }
    }
    // Reached for Chinese, and also when the bitmap font could not be loaded.
    if (!title) title = text(says.displayName, 0.075f * bh, kTitleColor, centre);
    if (title) {
        title->setAnchorPoint(centre);
        title->setPosition(at(0.f, 0.4f));
        addChild(title.get(), 2);
    }
    // Clamped because it indexes boardMode: -1 reads the first name, kHostModes the last.
    const int m = std::clamp(mode, 0, kHostModes - 1);
    if (auto l = text(says.boardMode[m], 0.045f * bh, kModeColor, centre)) {
        l->setPosition(at(0.f, 0.31f));
        addChild(l.get(), 2);
    }

    const float rowFont = kRowFont * bh;
    auto column = [&](const std::string& s, float x, float y, eng::Vec2 anchor, eng::Color4B color,
                      float size) {
        auto l = text(s, size, color, anchor);
        if (!l) return eng::RefPtr<eng::Label>();
        l->setPosition(at(x, y));
        addChild(l.get(), 2);
        return l;
    };
    const float headY = kFirstRowY + kRowStep * 1.2f;
    column(says.rankColumn, kRankRight, headY, right, kColumnColor, 0.85f * rowFont);
    column(says.nameColumn, kNameLeft, headY, left, kColumnColor, 0.85f * rowFont);
    column(says.scoreColumn, kScoreRight, headY, right, kColumnColor, 0.85f * rowFont);
    column(says.dateColumn, kDateLeft, headY, left, kColumnColor, 0.85f * rowFont);

    if (rows.empty()) column(says.noScores, 0.f, -0.05f, centre, kRowColor, 1.2f * rowFont);
    for (size_t i = 0; i < rows.size(); ++i) {
        const BoardRow& r = rows[i];
        // Row 0 sits at 0.145 and row 9 at 0.145 - 9 * 0.056 = -0.359, still above the hint at
        // -0.435.
        const float y = kFirstRowY - kRowStep * static_cast<float>(i);
        const eng::Color4B color = r.own ? kOwnColor : kRowColor;
        if (r.own) {
            if (auto band = eng::LayerColor::create(kOwnBand, kBandWidth * bw, 0.92f * kRowStep * bh)) {
                // Placed by its lower left corner: half its width left of the middle and half its
                // height (0.46 of a step) below the row's middle. Its z-order of 1 keeps it under
                // the texts at 2.
                band->setPosition(at(-0.5f * kBandWidth, y - 0.46f * kRowStep));
                band->setName("own");
                addChild(band.get(), 1, kRowTag + static_cast<int>(i));
            }
        }
        column(std::to_string(r.rank), kRankRight, y, right, color, rowFont);
        // Made before the name, whose room depends on this label's width.
        auto score = column(std::to_string(r.score), kScoreRight, y, right, color, rowFont);
        column(r.date, kDateLeft, y, left, color, rowFont);
        if (auto name = column("", kNameLeft, y, left, color, rowFont)) {
            // On a panel 1000 wide and 600 high the row font is 25.2, so the room is 480 - 37.8 =
            // 442.2, less the score's width.
            float room = (kScoreRight - kNameLeft) * bw - kNameGap * rowFont;
            if (score) room -= score->getContentSize().width;
            name->fitToWidth(r.name, std::max(room, 1.f), kMinNameScale);
        }
    }

    if (auto hint = column(says.boardHint, 0.f, -0.435f, centre, kHintColor, 0.8f * rowFont)) (void)hint;

    auto close = MyMenuItemImage::createButton(
        "leaderboard", "set_close.png",
        [onClose = std::move(onClose)](eng::Ref*) {
            if (onClose) onClose();
        },
        at(0.47f, 0.44f), panel.scale, kCloseTag);
    if (close) {
        close_ = close.get();
        auto menu = eng::Menu::create(close.get());
        // With the menu at the origin, the button's panel position holds unshifted.
        menu->setPosition(eng::Vec2());
        menu_ = menu.get();
        addChild(menu.get(), 3, kMenuTag);
    }
    return true;
}

}  // namespace app
