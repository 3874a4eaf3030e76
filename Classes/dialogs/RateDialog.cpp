/*
 * Puts two buttons on the pop-up background and handles their taps. The base init has to succeed
 * first, since it supplies the background that the buttons are placed on. Either callback logs its
 * event with the coin count from the game data and takes the dialog off its parent.
 */
#include "dialogs/RateDialog.h"

#include <string>

#include "data/GameDataManager.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "shell/NativeBridge.h"
#include "skins/SkinScene.h"
#include "widgets/MyMenuItemImage.h"

eng::RefPtr<RateDialog> RateDialog::create() {
    eng::RefPtr<RateDialog> dialog(new RateDialog());
    if (!dialog->init()) return nullptr;
    return dialog;
}

bool RateDialog::init() {
    const bool zh = GameDataManager::getInstance()->is_chinese();
    const std::string bgFile = zh ? "rate_bg.png" : "rate_bg_en.png";
    const std::string rateFile = zh ? "rate_button.png" : "rate_button_en.png";
    eng::logDebug("bg_file is %s", bgFile.c_str());
    if (!GameDialog::init(bgFile.c_str())) return false;

    eng::Sprite* bg = getBackground();
    // The unscaled size, because the children's positions are scaled along with the background. On
    // a 600 x 400 image the rate button sits at (300, 60) and the close button at (570, 380).
    const eng::Size c = bg->getContentSize();
    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    // A button that cannot be made is left out and the dialog still opens, hence the null check
    // before the focus rank is set.
    auto button = [&](const std::string& file, void (RateDialog::*action)(), eng::Vec2 at, int tag) {
        if (eng::RefPtr<MyMenuItemImage> item =
                MyMenuItemImage::createButton("rate dialog", file, this, action, at, 1.f, tag))
            menu->addChild(item.get(), 0, tag);
    };
    button(rateFile, &RateDialog::rateCallback, {0.5f * c.width, 0.15f * c.height}, kRateTag);
    button("set_close.png", &RateDialog::closeCallback, {0.95f * c.width, 0.95f * c.height}, kCloseTag);
    if (auto* rate = menu->getChildByTag<eng::MenuItem>(kRateTag)) rate->setInitialFocusRank(1);
    menu->setAnchorPoint({0.f, 0.f});
    menu->setPosition(0.f, 0.f);
    bg->addChild(menu.get(), 1, kMenuTag);
    return true;
}

void RateDialog::rateCallback() {
    eng::RefPtr<RateDialog> keep(this);  // removed from its parent below, from its own button
    GameDataManager* data = GameDataManager::getInstance();
    // Has to come before removeFromParent, after which there is no parent to test.
    if (dynamic_cast<SkinScene*>(getParent())) {
        eng::logDebug("rate call back schedule once &&&&&&&");
        data->rate_start();
    }
    // The player has gone to rate: the skin screen stops asking.
    GameDataManager::writeRateClicked();
    removeFromParent();
    NativeBridge::logEvent_Rate(data->get_get_coin_times());
    NativeBridge::rateApp();
}

void RateDialog::closeCallback() {
    // Holds the dialog until the callback returns, as the parent may own the last other reference.
    eng::RefPtr<RateDialog> keep(this);
    NativeBridge::logEvent_RateCancel(GameDataManager::getInstance()->get_get_coin_times());
    removeFromParent();
}
