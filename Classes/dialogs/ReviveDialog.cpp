/*
 * Offers the player a second life and, once the video has been watched, carries it out. Both
 * states are built together in init(), with the nodes of the later one hidden, so watch_over()
 * only switches visibility and loads nothing. Children are found again by tag, and one that could
 * not be made is passed over. The three numbers given at creation are kept untouched until
 * revive() hands them to the arena. Both ways out, revive() and close(), act on the parent match
 * layer first and remove the dialog last.
 */
#include "dialogs/ReviveDialog.h"

#include <cstdio>
#include <string>

#include "arena/WorldLayer.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "match/GameScene.h"
#include "shell/AudioManager.h"
#include "shell/NativeBridge.h"
#include "widgets/MyMenuItemImage.h"

namespace {

// Black at alpha 100 of 255 hides roughly 39 percent of the arena, so the match running behind
// stays visible.
const eng::Color4B kShade{0, 0, 0, 100};

// The analytics page of the current mode.
const char* revive_page() {
    // Challenge mode has no case of its own: it and any other mode value take the default page.
    switch (GameDataManager::getInstance()->get_game_mode()) {
        case TIME_MODE:
            return "revive_TIME";
        case INFINITE_MODE:
            return "revive_INFINITE";
        default:
            return "revive_CHALLENGE";
    }
}

}  // namespace

eng::RefPtr<ReviveDialog> ReviveDialog::create(int nodes, int length, int kills) {
    return eng::makeInit<ReviveDialog>(nodes, length, kills);
}

// Fails when the layer or the background cannot be made. A missing caption, label or button only
// leaves a gap. Mode and language are read once here, so a later change of either does not alter a
// dialog already built.
bool ReviveDialog::init(int nodes, int length, int kills) {
    eng::Director* d = eng::Director::getInstance();
    const eng::Size win = d->getWinSize();
    if (!initWithColor(kShade, win.width, win.height)) return false;
    node_count_ = nodes;
    length_ = length;
    kills_ = kills;

    GameDataManager* data = GameDataManager::getInstance();
    const bool zh = data->is_chinese();
    const int mode = data->get_game_mode();
    const eng::Size vs = d->getVisibleSize();
    const eng::Vec2 origin = d->getVisibleOrigin();
    auto localized = [data](const char* base) { return data->text_image(base); };

    // The height is a divisor for the scale below, so an image without height is refused like a
    // missing one.
    eng::RefPtr<eng::Sprite> bg = eng::Sprite::create("revive_dialog_bg.png");
    if (!bg || bg->getContentSize().height <= 0.f) {
        eng::log("revive dialog: no background image");
        return false;
    }
    // a: the dialog's scale; every other child is placed in fractions of the background's size.
    const float a = 0.64375f * vs.height / bg->getContentSize().height;
    // With a visible height of 640 the panel is shown 0.64375 * 640 = 412 high, whatever the size
    // of its image.
    bg->setScale(a);
    bg->setPosition(origin.x + 0.5f * vs.width, origin.y + 0.4875f * vs.height);
    addChild(bg.get(), 1, kBackgroundTag);
    const eng::Vec2 P = bg->getPosition();
    const float bw = bg->getContentSize().width * a;
    const float bh = bg->getContentSize().height * a;
    // Offsets count from the panel's centre, with 0.5 reaching its edge. On a panel shown 412
    // high, y = -0.22527119 lies about 92.8 below the centre.
    auto at = [&](float x, float y) { return eng::Vec2{P.x + x * bw, P.y + y * bh}; };
    // Shared by the caption and the text labels; z 2 puts them above the background, which is at
    // 1.
    auto place = [&](eng::Node* node, eng::Vec2 pos, float scale, eng::Vec2 anchor, int tag, bool shown) {
        node->setPosition(pos);
        node->setScale(scale);
        node->setAnchorPoint(anchor);
        node->setVisible(shown);
        addChild(node, 2, tag);
    };
    // A label that cannot be created is left out silently, so code that looks one up by tag must
    // accept null.
    auto bmfont = [&](const char* text, const char* font, eng::Vec2 pos, float scale, eng::Vec2 anchor,
                      int tag, bool shown) {
        if (eng::RefPtr<eng::LabelBMFont> label = eng::LabelBMFont::create(text, font))
            place(label.get(), pos, scale, anchor, tag, shown);
    };

    // Time and infinite mode show the length reached; challenge mode asks a question instead, on
    // one line in Chinese and on two in English.
    if (mode != CHALLENGE_MODE) {
        eng::RefPtr<eng::Sprite> caption = eng::Sprite::create(localized("revive_length"));
        if (caption) {
            place(caption.get(), zh ? at(-0.08665748f, 0.078298231f) : at(-0.084236173f, 0.088166652f),
                  0.54756098f * a, {0.5f, 0.f}, kLengthCaptionTag, true);
        }
        // The longest 32-bit int takes 11 characters with its sign, so 16 leave room for the
        // terminator.
        char number[16];
        std::snprintf(number, sizeof number, "%d", length);
        // The number takes the same tag as the challenge title, which lets watch_over() hide
        // either one without asking for the mode.
        bmfont(number, "fzdh_revive03.fnt", at(0.19031065f, 0.073420182f), 1.02522351f * a, {0.5f, 0.f},
               kTitleTag, true);
        // A long number keeps clear of the caption: it moves right, and narrows if it would leave the
        // background.
        if (eng::Node* shown = getChildByTag(kTitleTag); shown && caption) {
            // On a panel 600 wide the gap is 12: the number starts at least 12 after the caption
            // and should end 24 before the panel's edge.
            const float gap = 0.02f * bw;
            const float left = caption->getBoundingBox().getMaxX() + gap;
            const float right = P.x + 0.5f * bw - 2.f * gap;
            eng::Rect box = shown->getBoundingBox();
            // Shifts by exactly the overlap, so the number's left edge lands on the limit.
            if (box.getMinX() < left) shown->setPositionX(shown->getPositionX() + (left - box.getMinX()));
            // The box is read again because the shift may have carried the right edge past its
            // limit.
            box = shown->getBoundingBox();
            if (box.getMaxX() > right && box.size.width > 0.f) {
                // Only the width shrinks; the height stays. With left 300, right 500 and a number
                // 250 wide starting at 300, squeeze is 0.8, the new width 200 and the new centre
                // 300 + 100 = 400. The centre is what must be set, since the label's anchor is at
                // 0.5 horizontally.
                const float squeeze = (right - left) / box.size.width;
                shown->setScaleX(shown->getScaleX() * squeeze);
                shown->setPositionX(left + 0.5f * box.size.width * squeeze);
            }
        }
    } else if (zh) {
        bmfont("立即复活?", "fzdh_chal_revive.fnt", at(0.f, 0.14623572f), 0.64750959f * a, {0.5f, 0.5f},
               kTitleTag, true);
    } else {
        // The first line hangs from its top edge, while the second is centred on its point. The
        // second has its own tag, which exists only in this branch, so watch_over() has to hide
        // both.
        bmfont("CONTINUE BY", "fzdh_chal_revive.fnt", at(0.f, 0.23361435f), 0.64750959f * a, {0.5f, 1.f},
               kTitleTag, true);
        bmfont("WATCHING A VIDEO ?", "fzdh_chal_revive.fnt", at(0.f, 0.058857083f), 0.64750959f * a,
               {0.5f, 0.5f}, kTitleLine2Tag, true);
    }
    // Built hidden in every mode, differing only by language; watch_over() reveals it where the
    // title or length stood.
    if (zh) {
        bmfont("你获得1次复活机会", "fzdh_revive02.fnt", at(0.f, 0.075609756f), 0.48848886f * a, {0.5f, 0.5f},
               kMessageTag, false);
    } else {
        bmfont("You get a chance to\ncontinue the game.", "fzdh_revive02.fnt", at(0.f, 0.1095346598f),
               0.48848886f * a, {0.5f, 0.5f}, kMessageTag, false);
    }

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    auto button = [&](const std::string& file, void (ReviveDialog::*action)(), eng::Vec2 pos, int tag,
                      bool shown) {
        // One image serves both files the item asks for. An item that cannot be made is skipped,
        // and the menu goes on without it.
        eng::RefPtr<MyMenuItemImage> item = MyMenuItemImage::create(file, file, this, action);
        if (!item) return;
        item->setButtonScale(a);
        item->setPosition(pos);
        item->setVisible(shown);
        if (tag != kCloseTag) item->setInitialFocusRank(1);  // the keys and the pad start on the offer
        menu->addChild(item.get(), 0, tag);
    };
    // Close to the panel's upper right corner, which would be at (0.5, 0.5).
    button("set_close.png", &ReviveDialog::close, at(0.47578693f, 0.45609756f), kCloseTag, true);
    // The watch and revive buttons share one position, so exactly one of them may be visible at a
    // time; watch_over() swaps them in place.
    button(localized("revive_before_watch"), &ReviveDialog::watch, at(0.f, -0.22527119f), kWatchTag, true);
    button(localized("revive_after_watch"), &ReviveDialog::revive, at(0.f, -0.22527119f), kReviveTag, false);
    addChild(menu.get(), 2, kMenuTag);

    eng::logDebug("revive dialog size %f,%f", static_cast<double>(bw), static_cast<double>(bh));
    return true;
}

// The banner comes up only when the dialog enters the stage, not when it is built; revive() takes
// it down again.
void ReviveDialog::onEnter() {
    eng::LayerColor::onEnter();
    NativeBridge::showAdMobBanner(true);
}

// In time mode the message reads {page:"revive_TIME", btn:"revive-start"}. Nothing in the dialog
// changes here: the offer stays until watch_over() is called, so the button can be pressed again.
void ReviveDialog::watch() {
    NativeBridge::postMessage("video", std::string("{page:\"") + revive_page() + "\", btn:\"revive-start\"}");
    NativeBridge::showRewardVideo();
}

// Some of these children exist only in certain modes or languages, hence the null check in the
// helper. The buttons are children of the menu, not of the dialog, and need a lookup in two steps.
// A second call changes nothing more.
void ReviveDialog::watch_over() {
    auto show = [](eng::Node* node, bool shown) {
        if (node) node->setVisible(shown);
    };
    eng::Node* menu = getChildByTag(kMenuTag);
    show(menu ? menu->getChildByTag(kCloseTag) : nullptr, false);
    show(menu ? menu->getChildByTag(kWatchTag) : nullptr, false);
    show(getChildByTag(kTitleTag), false);
    show(getChildByTag(kLengthCaptionTag), false);
    show(getChildByTag(kTitleLine2Tag), false);
    show(menu ? menu->getChildByTag(kReviveTag) : nullptr, true);
    show(getChildByTag(kMessageTag), true);
}

// The order matters: the snake returns, then the clock starts, then the living flag is set, then
// the music resumes. Without a GameScene as parent, the snake and clock are skipped, but the flag,
// the music and the removal still happen.
void ReviveDialog::revive() {
    eng::RefPtr<ReviveDialog> keep(this);  // removed from its parent below, from its own button
    GameDataManager* data = GameDataManager::getInstance();
    NativeBridge::showAdMobBanner(false);
    NativeBridge::logEvent_GameContinue();
    if (auto* match = dynamic_cast<GameScene*>(getParent())) {
        // The player's snake comes back with the segments, length and kills it died with.
        if (auto* arena = match->getChildByTag<WorldLayer>(GameScene::kArenaTag))
            arena->revive(node_count_, length_, kills_);
        // The clock stopped at the death; infinite mode has none.
        if (data->get_game_mode() != INFINITE_MODE) match->schedule_update_time();
    }
    // The music resumes only while the player lives, so the flag comes first.
    data->set_is_living(true);
    AudioManager::getInstance()->resumeBgMusic();
    removeFromParent();
}

// The match layer is told while the dialog is still its child; without such a parent the dialog
// just goes. Unlike revive(), this sets neither the living flag nor the music itself.
void ReviveDialog::close() {
    eng::RefPtr<ReviveDialog> keep(this);  // game_over reads this dialog's values; then it goes
    if (auto* match = dynamic_cast<GameScene*>(getParent())) match->game_over();
    removeFromParent();
}
