#include "match/LeaveDialog.h"

#include "data/GameDataManager.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "match/GameScene.h"
#include "widgets/MyMenuItemImage.h"

namespace {

constexpr const char* kName = "leave confirmation";
constexpr const char* kPanelImage = "revive_dialog_bg.png";
// Places on the panel, in shares of its size from its lower left corner. Yes on the left and no on
// the right, as on the quit screen.
constexpr float kQuestionY = 0.64f;
constexpr float kButtonsY = 0.25f;
constexpr float kYesX = 0.3f;
constexpr float kNoX = 0.7f;
constexpr float kButtonScale = 1.15f;

}  // namespace

eng::RefPtr<LeaveDialog> LeaveDialog::create() {
    return eng::makeInit<LeaveDialog>();
}

bool LeaveDialog::init() {
    if (!GameDialog::init(kPanelImage)) return false;
    eng::Sprite* panel = getBackground();
    const eng::Size c = panel->getContentSize();

    eng::RefPtr<eng::Sprite> question =
        eng::Sprite::create(GameDataManager::getInstance()->text_image("gs_leave_ask"));
    if (!question) {
        eng::log("%s: the question image is missing", kName);
        return false;
    }
    question->setPosition(0.5f * c.width, kQuestionY * c.height);
    panel->addChild(question.get(), 1, kQuestionTag);

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    eng::RefPtr<MyMenuItemImage> yes_button =
        MyMenuItemImage::createButton(kName, "quit_yes.png", this, &LeaveDialog::yes,
                                      {kYesX * c.width, kButtonsY * c.height}, kButtonScale, kYesTag);
    eng::RefPtr<MyMenuItemImage> no_button =
        MyMenuItemImage::createButton(kName, "quit_no.png", this, &LeaveDialog::no,
                                      {kNoX * c.width, kButtonsY * c.height}, kButtonScale, kNoTag);
    if (!yes_button || !no_button) return false;
    // The keys and the pad start on staying, as on the quit screen: two presses in a row from the
    // pause panel's leave button do not end the match.
    no_button->setInitialFocusRank(1);
    menu->addChild(yes_button.get(), 0, kYesTag);
    menu->addChild(no_button.get(), 0, kNoTag);
    menu->setAnchorPoint({0.f, 0.f});
    menu->setPosition(0.f, 0.f);
    panel->addChild(menu.get(), 2, kMenuTag);
    return true;
}

GameScene* LeaveDialog::match() const {
    return dynamic_cast<GameScene*>(getParent());
}

void LeaveDialog::yes() {
    if (GameScene* m = match()) m->leave_match();
}

void LeaveDialog::no() {
    if (GameScene* m = match()) m->cancel_leave();
}
