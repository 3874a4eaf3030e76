#include "skins/SkinDialog.h"

#include <cstdio>
#include <string>

#include "data/GameDataManager.h"
#include "dialogs/CoinDialog.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Menu.h"
#include "shell/NativeBridge.h"
#include "shell/Warmup.h"
#include "skins/SkinLayer.h"
#include "skins/SkinNames.h"
#include "skins/SkinSample.h"
#include "skins/SkinScene.h"
#include "widgets/MyMenuItemImage.h"

namespace {

const eng::Color4B kShade{0, 0, 0, 100};
const eng::Color4B kTextColor{160, 216, 235, 255};
// Panel: height as a share of the visible height, width stretched by kPanelStretch; its centre.
constexpr float kPanelHeight = 0.44421296f;
constexpr float kPanelStretch = 1.39273927f;
constexpr float kPanelY = 0.51458333f;
// m, the text unit, as a share of the panel's shown height; the sizes of the texts in m.
constexpr float kTextUnit = 0.12487805f;
constexpr float kQuestionSize = 1.53846153f;
constexpr float kPriceSize = 2.03571429f;
// Texts are laid out at twice their size and shown at half.
constexpr float kTextScale = 0.5f;
// The question wraps within this share of the panel's width.
constexpr float kQuestionWidth = 0.86f;
constexpr float kButtonScale = 1.41025641f;

std::string question(int skin, int price) {
    char text[160];
    if (GameDataManager::getInstance()->is_chinese()) {
        std::snprintf(text, sizeof text, "%s%d%s%s%s", "确定要花", price, "金币购买", skin_names::of(skin, 1),
                      "皮肤吗?");
    } else {
        std::snprintf(text, sizeof text, "Spend %d coins on %s skin?", price, skin_names::of(skin, 0));
    }
    return text;
}

// The panel's shown size for a panel image of a size: its scale (dScale) and the text unit m.
void panel_fit(const eng::Size& vs, const eng::Size& image, float& dScale, float& m) {
    dScale = kPanelHeight * vs.height / image.height;
    m = kTextUnit * (image.height * dScale);
}

}  // namespace

void SkinDialog::warm_up() {
    const eng::Texture* panel = eng::TextureCache::getInstance()->getTextureForKey("revive_dialog_bg.png");
    if (!panel || panel->getContentSize().height <= 0.f) return;  // no dialog to draw in
    float dScale = 1.f, m = 1.f;
    panel_fit(eng::Director::getInstance()->getVisibleSize(), panel->getContentSize(), dScale, m);
    // The question, for every skin: its words, the skin names and the price's digits.
    std::string questions = question(1, 0);
    for (int skin = 2; skin <= SkinSample::kSkinCount; ++skin) questions += question(skin, 0);
    warmup::glyphs("fzdhtjw.ttf", kQuestionSize * m, questions + std::string(warmup::kDigits));
    warmup::glyphs("fzdhtjw.ttf", kPriceSize * m, warmup::kDigits);
}

eng::RefPtr<SkinDialog> SkinDialog::create(int skin, int position) {
    eng::RefPtr<SkinDialog> dialog(new SkinDialog());
    if (!dialog->init(skin, position)) return nullptr;
    return dialog;
}

bool SkinDialog::init(int skin, int position) {
    const eng::Director* d = eng::Director::getInstance();
    const eng::Size vs = d->getVisibleSize();
    if (!initWithColor(kShade, vs.width, vs.height)) return false;
    setPosition(d->getVisibleOrigin());
    skin_ = skin;
    position_ = position;

    eng::RefPtr<eng::Sprite> panel = eng::Sprite::create("revive_dialog_bg.png");
    if (!panel || panel->getContentSize().height <= 0.f) {
        eng::log("purchase dialog: no panel image");
        return false;
    }
    float dScale = 1.f, m = 1.f;
    panel_fit(vs, panel->getContentSize(), dScale, m);
    panel->setScale(kPanelStretch * dScale, dScale);
    panel->setPosition(0.5f * vs.width, kPanelY * vs.height);
    addChild(panel.get(), 1, kPanelTag);
    const eng::Vec2 P = panel->getPosition();
    const eng::Size B(panel->getContentSize().width * kPanelStretch * dScale,
                      panel->getContentSize().height * dScale);
    auto at = [&](float x, float y) { return eng::Vec2(P.x + x * B.width, P.y + y * B.height); };

    const int price = SkinSample::get_price(skin);
    if (eng::RefPtr<eng::Label> text = eng::Label::create(
            question(skin, price), "fzdhtjw.ttf", kQuestionSize * m,
            eng::Size(kQuestionWidth * B.width / kTextScale, 0.f), eng::TextHAlignment::Center)) {
        text->setScale(kTextScale);
        text->setTextColor(kTextColor);
        text->setPosition(at(0.f, 0.15419529f));
        addChild(text.get(), 2, kQuestionTag);
    }

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    auto button = [&](const char* file, void (SkinDialog::*action)(), eng::Vec2 p, int tag) {
        if (eng::RefPtr<MyMenuItemImage> item = MyMenuItemImage::createButton(
                "purchase dialog", file, this, action, p, kButtonScale * dScale, tag))
            menu->addChild(item.get(), 0, tag);
    };
    button("set_close.png", &SkinDialog::close, at(0.47578693f, 0.45609756f), kCloseTag);
    button("skin_buy_btn.png", &SkinDialog::buy, at(0.f, -0.21493284f), kBuyTag);
    if (auto* buyButton = menu->getChildByTag<eng::MenuItem>(kBuyTag)) buyButton->setInitialFocusRank(1);
    menu->setPosition(0.f, 0.f);
    addChild(menu.get(), 2, kMenuTag);

    if (eng::RefPtr<eng::Label> label =
            eng::Label::create(std::to_string(price), "fzdhtjw.ttf", kPriceSize * m)) {
        label->setAnchorPoint({0.5f, 0.5f});
        label->setScale(kTextScale);
        label->setPosition(at(0.0508452583f, -0.20064713f));
        addChild(label.get(), 3, kPriceTag);
    }
    return true;
}

void SkinDialog::onEnter() {
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    eng::LayerColor::onEnter();
}

void SkinDialog::onExit() {
    if (eng::Director* d = eng::Director::existing()) d->getTouchDispatcher()->removeDelegate(this);
    eng::LayerColor::onExit();
}

bool SkinDialog::onTouchBegan(eng::Touch*) {
    return true;
}

void SkinDialog::buy() {
    eng::RefPtr<SkinDialog> keep(this);  // closes itself from its own button
    GameDataManager* data = GameDataManager::getInstance();
    const int coins = data->get_coin_num();
    const int price = SkinSample::get_price(skin_);
    if (coins < price) {
        if (!getChildByTag(kCoinDialogTag)) {
            if (eng::RefPtr<CoinDialog> prompt = CoinDialog::create())
                addChild(prompt.get(), 5, kCoinDialogTag);
        }
        disable_item(true);
        return;
    }
    NativeBridge::logEvent_SkinGet(position_);
    // Ownership is stored before the price is taken: an end of the app between the two writes leaves
    // the player the skin rather than the coins gone and no skin.
    data->buy_a_kind_of_snake(position_);
    data->set_coin_num(coins - price);
    if (auto* screen = dynamic_cast<SkinScene*>(getParent())) {
        screen->synchronize_coin_label();
        auto* list = screen->getChildByTag<SkinLayer>(SkinScene::kListTag);
        if (SkinSample* cell = list ? list->find_cell(skin_) : nullptr) cell->show_owned();
    }
    close();
}

void SkinDialog::close() {
    eng::RefPtr<SkinDialog> keep(this);
    removeFromParent();
}

void SkinDialog::disable_item(bool flag) {
    auto* menu = getChildByTag<eng::Menu>(kMenuTag);
    if (!menu) return;
    // Resting buttons are not drawn either: the prompt covers the buy button, but the close button
    // on the wider panel's corner would show beside it.
    for (int tag : {kCloseTag, kBuyTag}) {
        if (auto* item = menu->getChildByTag<eng::MenuItem>(tag)) {
            item->setEnabled(!flag);
            item->setVisible(!flag);
        }
    }
}
