/*
 * Assembles the pause panel from a background, a title image and a two-button menu, and passes
 * each button press on to the match that owns it. It keeps no pause state: the match is looked up
 * through the parent at each press, so the buttons do nothing unless the panel is a child of a
 * GameScene.
 */
#include "match/PauseLayer.h"

#include "data/GameDataManager.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "match/GameScene.h"
#include "widgets/MyMenuItemImage.h"

namespace {

constexpr const char* kName = "pause panel";
constexpr const char* kPanelImage = "revive_dialog_bg.png";
// Places on the panel, in shares of its size from its lower left corner; the ribbon sits on the top
// edge as the end-of-match dialogs' titles do.
constexpr float kTitleY = 0.96f;
constexpr float kTitleScale = 0.95f;
constexpr float kResumeY = 0.54f;
constexpr float kLeaveY = 0.25f;
constexpr float kButtonScale = 1.2f;

}  // namespace

eng::RefPtr<PauseLayer> PauseLayer::create() {
    return eng::makeInit<PauseLayer>();
}

bool PauseLayer::init() {
    // This has to succeed first, since everything below is measured against and attached to the
    // background it makes.
    if (!GameDialog::init(kPanelImage)) return false;
    eng::Sprite* panel = getBackground();
    const eng::Size c = panel->getContentSize();
    const GameDataManager* data = GameDataManager::getInstance();

    eng::RefPtr<eng::Sprite> title = eng::Sprite::create(data->text_image("gs_pause_title"));
    if (!title) {
        eng::log("%s: the title image is missing", kName);
        return false;
    }
    // Positions are in the panel's own units: on a panel 400 high the title's y is 0.96 * 400 =
    // 384.
    title->setPosition(0.5f * c.width, kTitleY * c.height);
    title->setScale(kTitleScale);
    panel->addChild(title.get(), 1, kTitleTag);

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    eng::RefPtr<MyMenuItemImage> resume_button =
        MyMenuItemImage::createButton(kName, data->text_image("gs_pause_resume"), this, &PauseLayer::resume,
                                      {0.5f * c.width, kResumeY * c.height}, kButtonScale, kResumeTag);
    eng::RefPtr<MyMenuItemImage> leave_button =
        MyMenuItemImage::createButton(kName, data->text_image("gs_pause_leave"), this, &PauseLayer::leave,
                                      {0.5f * c.width, kLeaveY * c.height}, kButtonScale, kLeaveTag);
    // Without either button the panel could not be left by touch: better no panel at all.
    if (!resume_button || !leave_button) return false;
    menu->addChild(resume_button.get(), 0, kResumeTag);
    menu->addChild(leave_button.get(), 0, kLeaveTag);
    // Putting the menu's origin on the panel's lower left corner lets the buttons keep positions
    // computed from the panel's size.
    menu->setAnchorPoint({0.f, 0.f});
    menu->setPosition(0.f, 0.f);
    panel->addChild(menu.get(), 2, kMenuTag);
    return true;
}

GameScene* PauseLayer::match() const {
    // The cast gives null both without a parent and with one of another type.
    return dynamic_cast<GameScene*>(getParent());
}

void PauseLayer::resume() {
    // The match closes this panel during the call, so use no member after it.
    if (GameScene* m = match()) m->resume_match();
}

void PauseLayer::leave() {
    if (GameScene* m = match()) m->ask_leave();
}
