/*
 * Builds the coin prompt as a shaded layer whose panel, message and buttons are sized from the
 * visible height, then routes its two buttons back to the dialog and screen that contain it. It
 * finds those through its parent chain when a button is pressed, so it has to sit in a SkinDialog,
 * itself a child of a SkinScene, for the free-coin flow to start. Both buttons end in no_thanks,
 * which gives the purchase dialog its buttons back and removes the prompt.
 */
#include "dialogs/CoinDialog.h"

#include <string>

#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Menu.h"
#include "shell/Warmup.h"
#include "skins/SkinDialog.h"
#include "skins/SkinScene.h"
#include "widgets/MyMenuItemImage.h"

namespace {

const eng::Color4B kShade{0, 0, 0, 100};
const eng::Color4B kTextColor{160, 216, 235, 255};
// Background height as a share of the visible height.
constexpr float kHeight = 0.64272727f;
// Message: font size in shares of the background's shown height, the label's scale (times the
// background's), and its height above the centre.
constexpr float kMessageSize = 2.35427278f * 0.12510288f;
constexpr float kMessageScale = 0.3204578f;
constexpr float kMessageY = 0.17777778f;
// Buttons: either side of the centre, below it.
constexpr float kButtonX = 0.22940294f;
constexpr float kButtonY = -0.26255189f;

const char* message_text(bool zh) {
    return zh ? "金币不足，\n立即获取免费金币？" : "Not enough coins,\n get some for free?";
}

}  // namespace

// Works out the shown height as init does, without building a dialog; size and text have to match
// init's, or the glyphs prepared would not be the ones drawn.
void CoinDialog::warm_up() {
    const eng::Texture* bg = eng::TextureCache::getInstance()->getTextureForKey("revive_dialog_bg.png");
    if (!bg || bg->getContentSize().height <= 0.f) return;  // no dialog to draw in
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    const float a = kHeight * vs.height / bg->getContentSize().height;
    const float bh = bg->getContentSize().height * a;
    warmup::glyphs("fzdhtjw.ttf", kMessageSize * bh,
                   message_text(GameDataManager::getInstance()->is_chinese()));
}

eng::RefPtr<CoinDialog> CoinDialog::create() {
    eng::RefPtr<CoinDialog> dialog(new CoinDialog());
    if (!dialog->init()) return nullptr;
    return dialog;
}

bool CoinDialog::init() {
    const eng::Director* d = eng::Director::getInstance();
    const eng::Size win = d->getWinSize();
    if (!initWithColor(kShade, win.width, win.height)) return false;
    const eng::Size vs = d->getVisibleSize();
    const bool zh = GameDataManager::getInstance()->is_chinese();

    eng::RefPtr<eng::Sprite> bg = eng::Sprite::create("revive_dialog_bg.png");
    if (!bg || bg->getContentSize().height <= 0.f) {
        eng::log("coin dialog: no background image");
        return false;
    }
    // Placed in the purchase dialog's frame, which starts at the visible origin.
    const float a = kHeight * vs.height / bg->getContentSize().height;
    bg->setScale(a);
    bg->setPosition(0.5f * vs.width, 0.5f * vs.height);
    addChild(bg.get(), 1, kBackgroundTag);
    const eng::Vec2 P = bg->getPosition();
    const float bw = bg->getContentSize().width * a;
    // The image's own height cancels out: with a visible height of 1000, a 500 high image gets a
    // scale of about 1.29 and bh is 642.7, as for any other image, which makes the font size about
    // 189 before the label's scale.
    const float bh = bg->getContentSize().height * a;

    const char* text = message_text(zh);
    if (eng::RefPtr<eng::Label> message = eng::Label::create(text, "fzdhtjw.ttf", kMessageSize * bh,
                                                             eng::Size(), eng::TextHAlignment::Center)) {
        message->setScale(kMessageScale * a);
        message->setPosition(P.x, P.y + kMessageY * bh);
        message->setTextColor(kTextColor);
        addChild(message.get(), 2, kMessageTag);
    }

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    // Offsets are shares of the shown panel from its centre; an item that cannot be made is left
    // out and the prompt still opens.
    auto button = [&](const std::string& file, void (CoinDialog::*action)(), float x, int tag) {
        if (eng::RefPtr<MyMenuItemImage> item = MyMenuItemImage::createButton(
                "coin dialog", file, this, action, {P.x + x * bw, P.y + kButtonY * bh}, a, tag))
            menu->addChild(item.get(), 0, tag);
    };
    button(zh ? "coin_dialog_close_btn.png" : "coin_dialog_close_btn_en.png", &CoinDialog::no_thanks,
           kButtonX, kDeclineTag);
    button(zh ? "coin_dialog_get_btn.png" : "coin_dialog_get_btn_en.png", &CoinDialog::get_some, -kButtonX,
           kAcceptTag);
    if (auto* accept = menu->getChildByTag<eng::MenuItem>(kAcceptTag)) accept->setInitialFocusRank(1);
    // The items are placed in the dialog's coordinates, so the menu must add no offset.
    menu->setPosition(0.f, 0.f);
    addChild(menu.get(), 2, kMenuTag);
    return true;
}

// With another kind of parent or grandparent the free-coin flow is skipped and the prompt just
// closes.
void CoinDialog::get_some() {
    // The free-coin flow may close the purchase dialog around this prompt: both stay alive until the
    // prompt has closed itself.
    eng::RefPtr<CoinDialog> keep(this);
    eng::RefPtr<eng::Node> parent(getParent());
    if (auto* purchase = dynamic_cast<SkinDialog*>(parent.get())) {
        if (auto* screen = dynamic_cast<SkinScene*>(purchase->getParent())) screen->add_coin();
    }
    no_thanks();
}

void CoinDialog::no_thanks() {
    // Leaving the parent may drop the last other reference while this method still runs.
    eng::RefPtr<CoinDialog> keep(this);
    // Done before the removal, after which getParent would no longer lead to the purchase dialog;
    // without a parent the cast gives null and the call is skipped.
    if (auto* purchase = dynamic_cast<SkinDialog*>(getParent())) purchase->disable_item(false);
    removeFromParent();
}
