#pragma once
// One cell of the skin list: a sprite button showing a skin's name, a ten-segment preview of the
// snake (head at the top), and either its price or its state (owned, or chosen for battle). Its frame
// tells the state at a glance: "skin_list_bg3.png" not owned, "skin_list_bg1.png" owned,
// "skin_list_bg2.png" owned and chosen. Also home of the catalogue look-ups: prices and which
// English names need the smaller label.
//
// A tap goes two ways: the cell's own button (asked before the table) records the skin as the list's
// touched skin, and the table's tap on the row then runs update_sample() on that cell, so a drag that
// scrolls the table chooses nothing.
//
// Children (positions in shares of the frame's own size): inner panel 10, name 3, preview segments
// 11 to 20 (20 the head), state badge 4, price plate 5, price 6.
#include "widgets/SpriteButton.h"

class SkinLayer;

class SkinSample : public SpriteButton {
  public:
    static constexpr int kInnerTag = 10;
    static constexpr int kNameTag = 3;
    static constexpr int kBadgeTag = 4;
    static constexpr int kPlateTag = 5;
    static constexpr int kPriceTag = 6;
    /// Segment i of the preview (1 the tail to 10 the head) has tag kSegmentTag + i.
    static constexpr int kSegmentTag = 10;
    static constexpr int kSegments = 10;
    /// Skin numbers run from 1 to kSkinCount.
    static constexpr int kSkinCount = 70;

    SkinSample() = default;
    /// The cell of `skin` at list position `position` (1 to 70). Null when its frames are missing.
    static eng::RefPtr<SkinSample> create(int skin, int position);
    /// Rasterises, before the skin screen, the glyphs of the skin names and prices at their sizes.
    static void warm_up();
    /// Reads ownership and the chosen skin from the store and builds the cell.
    virtual bool init(int skin, int position);
    using SpriteButton::init;

    /// The cell button's action: notes this skin as the list's touched skin (logs "choose this le ? %d, ").
    void choose_this(SpriteButton* sender);
    /// Applies a tap: an owned skin is chosen for battle (or, when it already was, the choice is
    /// cleared, and the previously chosen cell shows "owned" again); a skin not owned opens the
    /// purchase dialog of the skin screen.
    void update_sample();
    /// Claims a touch on the cell only where the list shows it: the part of a cell scrolled out of
    /// the list's window (under the screen's header, for one) does not react.
    bool onTouchBegan(eng::Touch* touch) override;
    /// A key or pad press: the button's own press, then the table's tap on the row, as a finger
    /// lifting on the cell gives.
    void focusReleased() override;

    /// Shows the owned, not chosen state: badge "owned", frame "skin_list_bg1.png", no price.
    void show_owned();

    /// Price in coins of a skin (1 to 70); 0 outside that range.
    [[nodiscard]] static int get_price(int skin);
    /// True for the skins whose English names get the smaller label (9, 18, 24, 36, 39, 40).
    [[nodiscard]] static bool need_shrink(int skin);
    /// Name of a skin in the current language.
    [[nodiscard]] static const char* get_name(int skin);

    [[nodiscard]] const char* getDescription() const override { return "SkinSample"; }

    int skin = 0;         ///< skin number, 1 to 70
    bool owned = false;   ///< owned when the cell was built or last updated
    bool chosen = false;  ///< chosen for battle, as shown
    int position = 0;     ///< list position, 1 to 70

  private:
    /// Badge, cell frame and price visibility for the current owned and chosen fields.
    void show_state();
    /// The skin list this cell sits in (its fifth ancestor), or null.
    [[nodiscard]] SkinLayer* list() const;
};
