/*
 * Builds the screen around one panel: init fits the panel to the visible width, then places
 * header, buttons, touch area and list from the panel's centre P and shown size B. warm_up runs
 * the same fitting, so its glyph sizes match those the labels ask for later. Coin requests end in
 * add_coin, which picks the rating prompt or a rewarded video; a payout returns through
 * update_coin, and the label then rereads the stored balance. The purchase dialog's tag serves as
 * shared state: back, add_coin and skin_dialog each look it up to see whether a purchase is open.
 */
#include "skins/SkinScene.h"

#include <algorithm>
#include <string>

#include "data/GameDataManager.h"
#include "dialogs/ADButtonLayer.h"
#include "dialogs/RateDialog.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Menu.h"
#include "menus/MainMenuScene.h"
#include "shell/NativeBridge.h"
#include "shell/Warmup.h"
#include "skins/SkinDialog.h"
#include "skins/SkinLayer.h"
#include "widgets/BindMenuItemImage.h"
#include "widgets/MyMenuItemImage.h"

namespace {

constexpr const char* kCoinRefreshKey = "synchronize_coin_label";
const eng::Color4B kDim{0, 0, 0, 180};
const eng::Color4B kTitleColor{201, 250, 249, 255};

// Panel: width as a share of the visible width (on very long screens 0.85 of that, both ways), and
// its centre's height as a share of the visible height.
constexpr float kPanelWidth = 0.95070423f;
constexpr float kLongScreenShrink = 0.85f;
constexpr float kPanelY = 0.49166667f;
// Header row, in shares of the panel's shown size from its centre.
constexpr float kBackX = 0.45945758f;
constexpr float kBackY = 0.45371202f;
constexpr float kTitleX = -0.45329994f;
constexpr float kHeaderY = 0.44000461f;
constexpr float kTitleSize = 0.03553941f;
constexpr float kTitleMargin = 0.03f;
constexpr float kCoinBarX = -0.27333069f;
constexpr float kCoinLabelX = -0.26662188f;
// The coin label's font size: the visible width over this.
constexpr float kCoinLabelDivisor = 41.2239285f;
// The part of "pro_bg.png" that is the coin bar.
const eng::Rect kCoinBarPart{75.f, 0.f, 220.f, 41.f};
// Plus button, from the bar's lower-left corner, in shares of the panel's width.
constexpr float kPlusX = 0.17931034f;
constexpr float kPlusY = 0.014162562f;
// Touch area over the coin bar, in shares of the bar's shown size (heights also times f, which
// grows it on narrower screens than 16:9).
constexpr float kAreaWidth = 1.2345679f;
constexpr float kAreaHeight = 2.64516129f;
constexpr float kAreaLeft = 0.7345679f;
constexpr float kAreaBottom = 0.95161291f;
constexpr float kAreaAspect = 1.05f * 1.775f;

// The panel's scale across and the width it is shown at, for a panel image of a size.
void panel_fit(const eng::Size& vs, const eng::Size& panelSize, float& k, eng::Size& B) {
    // A panel 1080 wide on a visible width of 1136 gives 0.9507 * 1136 / 1080, a scale of 1. A
    // zero width falls back to 1 instead of dividing by zero.
    k = panelSize.width > 0.f ? kPanelWidth * vs.width / panelSize.width : 1.f;
    // Only the width is scaled here; the height stays the image's own, which matches init scaling
    // the panel across alone.
    B = eng::Size(panelSize.width * k, panelSize.height);
    if (GameDataManager::isIphoneX()) {
        // B is worked out again from the reduced k, now for both axes: in the example above k
        // becomes 0.85 and the shown width 918.
        k *= kLongScreenShrink;
        B = eng::Size(panelSize.width * k, panelSize.height * k);
    }
}

// The screen's title.
const char* title_text() {
    return GameDataManager::getInstance()->is_chinese() ? "商 城" : "Shop";
}

}  // namespace

eng::RefPtr<eng::Scene> SkinScene::scene() {
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    // When the layer cannot be made the scene is still returned, without a child under the tag.
    if (eng::RefPtr<SkinScene> layer = create()) scene->addChild(layer.get(), 0, kSceneTag);
    return scene;
}

eng::RefPtr<SkinScene> SkinScene::create() {
    eng::RefPtr<SkinScene> layer(new SkinScene());
    if (!layer->init()) return nullptr;
    return layer;
}

void SkinScene::warm_up() {
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    // Looks only at the cached texture; if it is not there, the fallback size is the one init uses
    // for a missing panel.
    eng::Texture* panel = eng::TextureCache::getInstance()->getTextureForKey("skin_bg.png");
    const eng::Size panelSize =
        panel ? panel->getContentSize() : eng::Size(kPanelWidth * vs.width, 0.9f * vs.height);
    float k = 1.f;
    eng::Size B;
    panel_fit(vs, panelSize, k, B);
    // Font and size must stay equal to those of the title and coin label in init, or the glyphs
    // prepared here are not the ones drawn.
    warmup::glyphs("fzy4jw.ttf", kTitleSize * B.width, title_text());
    warmup::glyphs("fzdhtjw.ttf", vs.width / kCoinLabelDivisor, warmup::kDigits);
}

bool SkinScene::init() {
    if (!eng::Layer::init()) return false;
    NativeBridge::showAdMobBanner(false);
    // Needed for keyBackClicked to be called.
    setKeypadEnabled(true);
    GameDataManager* data = GameDataManager::getInstance();
    const eng::Director* d = eng::Director::getInstance();
    const eng::Size vs = d->getVisibleSize();
    const eng::Vec2 o = d->getVisibleOrigin();
    const bool longScreen = GameDataManager::isIphoneX();

    if (eng::RefPtr<eng::Sprite> bg = eng::Sprite::create("mms_bg.png")) {
        bg->setPosition(o.x + 0.5f * vs.width, o.y + 0.5f * vs.height);
        addChild(bg.get(), 0);
    }
    eng::RefPtr<eng::LayerColor> dim = eng::LayerColor::create(kDim, vs.width, vs.height);
    dim->setPosition(o);
    addChild(dim.get(), 1);

    // The panel; everything else is placed from its centre P and its shown size B.
    eng::RefPtr<eng::Sprite> panel = eng::Sprite::create("skin_bg.png");
    const eng::Size panelSize =
        panel ? panel->getContentSize() : eng::Size(kPanelWidth * vs.width, 0.9f * vs.height);
    float k = 1.f;
    eng::Size B;
    panel_fit(vs, panelSize, k, B);
    eng::Vec2 P(o.x + 0.5f * vs.width, o.y + kPanelY * vs.height);
    if (panel) {
        // The scaling must agree with panel_fit: both axes on long screens, across only elsewhere.
        // Otherwise B no longer describes the panel as drawn and the header row shifts against it.
        if (longScreen) {
            panel->setScale(k);
        } else {
            panel->setScaleX(k);
        }
        panel->setPosition(P);
        addChild(panel.get(), 2, kPanelTag);
    } else {
        eng::log("skin screen: panel image skin_bg.png is missing; it is left out");
    }
    // Turns shares of the shown panel into a position: with B 1080 wide, the back button's x share
    // of 0.459 lies 496 to the right of P.
    auto at = [&](float x, float y) { return eng::Vec2(P.x + x * B.width, P.y + y * B.height); };

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    menu->setPosition(0.f, 0.f);
    eng::RefPtr<MyMenuItemImage> backButton =
        MyMenuItemImage::create("skin_back.png", "skin_back.png", this, &SkinScene::back);
    if (backButton) {
        // The resting scale has to be set along with the scale, since a release returns the button
        // to it; a plain setScale would be lost after the first press.
        backButton->setButtonScale(k);
        backButton->setPosition(at(kBackX, kBackY));
        menu->addChild(backButton.get(), 0, kBackTag);
    } else {
        eng::log("skin screen: button image skin_back.png is missing; the back key still leads back");
    }

    if (eng::RefPtr<eng::Label> title =
            eng::Label::create(title_text(), "fzy4jw.ttf", kTitleSize * B.width)) {
        title->setTextColor(kTitleColor);
        title->setAnchorPoint({0.5f, 0.5f});
        title->setPosition(at(kTitleX, kHeaderY));
        // A wide title stays clear of the panel's rim.
        const float left = P.x - 0.5f * B.width + kTitleMargin * B.width;
        // Measured after the title is positioned. Its centre sits 0.453 widths left of P and the
        // limit is 0.47, so with B 1080 wide a title wider than about 36 is moved right until its
        // left edge meets the limit.
        if (const float over = left - title->getBoundingBox().getMinX(); over > 0.f)
            title->setPositionX(title->getPositionX() + over);
        addChild(title.get(), 3, kTitleTag);
    }

    // The coin bar presses the plus button along with itself.
    const eng::Vec2 barAt = at(kCoinBarX, kHeaderY);
    const eng::Size bar(kCoinBarPart.size.width * k, kCoinBarPart.size.height * k);
    eng::RefPtr<MyMenuItemImage> plus =
        MyMenuItemImage::create("skin_add.png", "skin_add.png", this, &SkinScene::coin_call_back);
    eng::RefPtr<eng::Sprite> barNormal = eng::Sprite::create("pro_bg.png", kCoinBarPart);
    eng::RefPtr<eng::Sprite> barPressed = eng::Sprite::create("pro_bg.png", kCoinBarPart);
    if (barNormal && barPressed) {
        eng::RefPtr<BindMenuItemImage> coinBar =
            BindMenuItemImage::create(barNormal.get(), barPressed.get(), this, &SkinScene::coin_call_back);
        coinBar->setScale(k);
        coinBar->setPosition(barAt);
        // The plus button may be null here; the bar then works alone, as its press handlers check
        // for that.
        coinBar->setBindItem(plus.get());
        coinBar->setFocusable(false);  // the plus button does the same
        menu->addChild(coinBar.get(), 0, kCoinBarTag);
    } else {
        eng::log("skin screen: coin bar image pro_bg.png is missing; it is left out");
    }
    if (plus) {
        plus->setButtonScale(k);
        // Both offsets are shares of the panel's width, because the bar is scaled by k on both
        // axes while B's height is unscaled on ordinary screens. With k 1 and B 1080 wide, the
        // button lands 84 right of the bar's centre and 5 below it.
        plus->setPosition(barAt.x - 0.5f * bar.width + kPlusX * B.width,
                          barAt.y - 0.5f * bar.height + kPlusY * B.width);
        menu->addChild(plus.get(), 0, kPlusTag);
    } else {
        eng::log("skin screen: button image skin_add.png is missing; the coin bar still gives free coins");
    }
    addChild(menu.get(), 4, kMenuTag);

    if (eng::RefPtr<eng::Label> coins = eng::Label::create(std::to_string(data->get_coin_num()),
                                                           "fzdhtjw.ttf", vs.width / kCoinLabelDivisor)) {
        coins->setPosition(at(kCoinLabelX, kHeaderY));
        addChild(coins.get(), 5, kCoinLabelTag);
    }

    if (eng::RefPtr<ADButtonLayer> area = ADButtonLayer::create()) {
        // The factor grows as the screen gets squarer: 1.864 / 1.778 is about 1.05 at 16:9, and
        // 1.864 / 1.333 about 1.4 at 4:3.
        const float f = kAreaAspect / (vs.width / vs.height);
        area->setButton(plus.get());
        area->setRect({barAt.x - kAreaLeft * bar.width, barAt.y - kAreaBottom * bar.height * f},
                      {kAreaWidth * bar.width, kAreaHeight * bar.height * f});
        // Z 50 lies above the purchase dialog (40) and below the rating prompt (60).
        addChild(area.get(), 50, kTouchAreaTag);
    }

    // On very long screens the list is laid out for the unshrunk panel and shrunk with it.
    eng::RefPtr<SkinLayer> list = SkinLayer::create(P, longScreen ? panelSize : B);
    // The list is the one part the screen cannot do without: false here makes create return null.
    if (!list) return false;
    if (longScreen) list->setScale(kLongScreenShrink);
    addChild(list.get(), 2, kListTag);
    return true;
}

void SkinScene::onEnter() {
    eng::Layer::onEnter();
    // Cleared on each entry, so a screen that is shown again can be left again.
    leaving_ = false;
    NativeBridge::showAdMobBanner(false);
}

void SkinScene::keyBackClicked() {
    back();
}

void SkinScene::back() {
    // The flag stops a second press during the fade from starting another transition.
    if (getChildByTag(kSkinDialogTag) || leaving_) return;
    eng::RefPtr<eng::Scene> menu = MainMenuScene::scene(false);
    // Tested before the flag is set, so a failed attempt leaves the back button working.
    if (!menu) return;
    leaving_ = true;
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(kFadeSeconds, menu.get()).get());
}

void SkinScene::coin_call_back() {
    add_coin();
}

void SkinScene::add_coin() {
    GameDataManager* data = GameDataManager::getInstance();
    // Counted before the choice is made, so a request that shows the prompt uses up a number as
    // well.
    const int n = data->count_coin_request();
    const bool promptNow =
        std::find(std::begin(kRatePromptAt), std::end(kRatePromptAt), n) != std::end(kRatePromptAt);
    if (promptNow && !GameDataManager::isRateClicked()) {
        if (eng::RefPtr<RateDialog> rate = RateDialog::create()) {
            // The purchase dialog goes only once the prompt exists; if the prompt fails, the
            // dialog stays and the message below still reports "freecoin-start".
            removeChildByTag(kSkinDialogTag);
            addChild(rate.get(), 60, kRateDialogTag);
            return;
        }
        // Without its images the prompt cannot show; the video plays instead.
    }
    const bool purchaseOpen = getChildByTag(kSkinDialogTag) != nullptr;
    NativeBridge::postMessage("video", purchaseOpen ? "{page:\"skin\", btn:\"freecoin-start\"}"
                                                    : "{page:\"skin\", btn:\"addcoin-start\"}");
    NativeBridge::showRewardVideo();
}

void SkinScene::update_coin(int) {
    // The amount passed in is not used: the label reads the balance when the delay ends, so the
    // reward must be in the store by then.
    scheduleOnce([this](float) { synchronize_coin_label(); }, kCoinRefreshKey, kCoinRefreshSeconds);
    NativeBridge::showAdMobBanner(false);
}

void SkinScene::synchronize_coin_label() {
    eng::logDebug("synchronize coin label ");
    if (auto* label = getChildByTag<eng::Label>(kCoinLabelTag))
        label->setString(std::to_string(GameDataManager::getInstance()->get_coin_num()));
}

void SkinScene::skin_dialog(int skin, int position) {
    if (getChildByTag(kSkinDialogTag)) return;  // one purchase at a time
    // A dialog that cannot be made leaves no child under the tag, so back is not blocked.
    if (eng::RefPtr<SkinDialog> dialog = SkinDialog::create(skin, position))
        addChild(dialog.get(), 40, kSkinDialogTag);
}
