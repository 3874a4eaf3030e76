#include "menus/SettingLayer.h"

#include <algorithm>
#include <string>

#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "menus/MainMenuScene.h"
#include "menus/NameLayer.h"
#include "shell/AudioManager.h"
#include "shell/NativeBridge.h"
#include "widgets/MyMenuItemImage.h"

namespace {

const eng::Color4B kVeil{0, 0, 0, 110};

constexpr const char* kPanelImage = "set_bg.png";
constexpr const char* kSoundOn = "set_sound_on.png";
constexpr const char* kSoundOff = "set_sound_off.png";
constexpr const char* kMusicOn = "set_music_on.png";
constexpr const char* kMusicOff = "set_music_off.png";
// The look of the chosen side and of the other side.
constexpr const char* kChosenHand = "set_hand1.png";
constexpr const char* kOtherHand = "set_hand2.png";
constexpr const char* kLeftPicture = "ct1.png";
constexpr const char* kRightPicture = "ct2.png";
constexpr const char* kFont = "fzcuyuan.fnt";

// The panel is this share of the visible width wide (and 0.85 of that on a long screen), its centre
// at these shares of the visible size.
constexpr float kPanelWidth = 0.83228739f;
constexpr float kLongScreenShrink = 0.85f;
constexpr float kPanelX = 0.5f;
constexpr float kPanelY = 0.48958333f;

// Places on the panel, as shares of its drawn width and height from its centre.
struct At {
    float x, y;
};
constexpr At kSoundAt{-0.23503106f, 0.004023747f};
constexpr At kMusicAt{-0.23503106f, -0.23972296f};
constexpr At kLeftHandAt{0.085f, 0.17f};
constexpr At kRightHandAt{0.27f, 0.17f};
constexpr At kRightHandAtEnglish{0.251f, 0.17f};
constexpr At kCloseAt{0.49f, 0.46208443f};
constexpr At kHeadingAt{0.068f, 0.3f};
constexpr At kLeftLabelAt{0.16f, 0.17f};
constexpr At kRightLabelAt{0.345f, 0.17f};
// The layout picture sits this share of the panel's height below its centre.
constexpr float kPictureDrop = 0.13f;

// The name plate, in shares of the panel image's own (unscaled) size; English draws it 1.2 times
// larger, with its caption above it.
constexpr At kPlateAt{0.08f, 0.75f};
constexpr At kPlateAtEnglish{0.1f, 0.7f};
constexpr float kPlateScaleEnglish = 1.2f;
constexpr float kCaptionRise = 1.7f;  // times the plate's height
// The name field on the plate: x a share of the plate's width, y in plate units. The English plate is
// all field, so there the box is centred on it from top to bottom and the name sits in its middle.
constexpr At kFieldAt{0.5f, -6.f};
constexpr float kFieldXEnglish = 0.1f;
// The pencil and a little gap take this much of the plate's right end, in plate units: the name
// stays left of it.
constexpr float kPencilRoom = 50.f;

constexpr int kPanelZ = 1;
constexpr int kMenuZ = 2;
constexpr int kTextZ = 3;

eng::RefPtr<eng::Sprite> image(const std::string& file) {
    eng::RefPtr<eng::Sprite> sprite = eng::Sprite::create(file);
    if (!sprite) eng::log("settings: image %s is missing; it is left out", file.c_str());
    return sprite;
}

}  // namespace

eng::RefPtr<SettingLayer> SettingLayer::create() {
    return eng::makeInit<SettingLayer>();
}

bool SettingLayer::init() {
    eng::Director* director = eng::Director::getInstance();
    const eng::Size v = director->getVisibleSize();
    if (!initWithColor(kVeil, v.width, v.height)) return false;
    setPosition(director->getVisibleOrigin());

    GameDataManager* data = GameDataManager::getInstance();
    const bool zh = GameDataManager::getInstance()->is_chinese();
    eng::RefPtr<eng::Sprite> panel = eng::Sprite::create(kPanelImage);
    if (!panel || panel->getContentSize().width <= 0.f) {
        eng::log("settings: the panel image %s is missing; no settings panel", kPanelImage);
        return false;
    }
    const eng::Size unscaled = panel->getContentSize();
    float c = kPanelWidth * v.width / unscaled.width;
    if (GameDataManager::isIphoneX()) c *= kLongScreenShrink;
    panel->setScale(c);
    panel->setPosition(kPanelX * v.width, kPanelY * v.height);
    addChild(panel.get(), kPanelZ, kPanelTag);
    const eng::Vec2 p = panel->getPosition();
    const eng::Size box = panel->getBoundingBox().size;
    auto at = [&](At a) { return eng::Vec2(p.x + a.x * box.width, p.y + a.y * box.height); };

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    menu->setPosition(0.f, 0.f);
    auto button = [&](const char* file, void (SettingLayer::*action)(), int tag, At a) {
        eng::RefPtr<MyMenuItemImage> item = MyMenuItemImage::create(file, file, file, this, action);
        if (!item) {
            eng::log("settings: button image %s is missing; the button is left out", file);
            return;
        }
        item->setPosition(at(a));
        item->setButtonScale(c);
        menu->addChild(item.get(), 0, tag);
    };
    // The hand choices have no press effect: a plain image item.
    auto choice = [&](const char* file, void (SettingLayer::*action)(), int tag, At a) -> eng::MenuItem* {
        eng::RefPtr<eng::MenuItemImage> item = eng::MenuItemImage::create(file, file, file, this, action);
        if (!item) {
            eng::log("settings: image %s is missing; the hand choice is left out", file);
            return nullptr;
        }
        item->setPosition(at(a));
        item->setScale(c);
        menu->addChild(item.get(), 0, tag);
        return item.get();
    };
    const bool left = data->get_use_left_hand();
    button(data->get_isSoundOn() ? kSoundOn : kSoundOff, &SettingLayer::set_sound, kSoundTag, kSoundAt);
    button(data->get_isMusicOn() ? kMusicOn : kMusicOff, &SettingLayer::set_music, kMusicTag, kMusicAt);
    eng::MenuItem* leftChoice =
        choice(left ? kChosenHand : kOtherHand, &SettingLayer::set_left_hand, kLeftHandTag, kLeftHandAt);
    choice(left ? kOtherHand : kChosenHand, &SettingLayer::set_right_hand, kRightHandTag,
           zh ? kRightHandAt : kRightHandAtEnglish);
    button("set_close.png", &SettingLayer::close, kCloseTag, kCloseAt);
    if (auto* sound = menu->getChildByTag<eng::MenuItem>(kSoundTag)) sound->setInitialFocusRank(1);
    addChild(menu.get(), kMenuZ, kMenuTag);

    auto label = [&](const char* text, eng::Vec2 anchor, At a, int tag) -> eng::LabelBMFont* {
        eng::RefPtr<eng::LabelBMFont> l = eng::LabelBMFont::create(text, kFont);
        if (!l) return nullptr;  // the font loader names the file
        l->setAnchorPoint(anchor);
        l->setPosition(at(a));
        l->setScale(c);
        addChild(l.get(), kTextZ, tag);
        return l.get();
    };
    label(zh ? "操作习惯" : "OPERATION HABIT", {0.f, 0.5f}, kHeadingAt, kHeadingTag);
    label(zh ? "左" : "LEFT", {0.5f, 0.5f}, kLeftLabelAt, kLeftLabelTag);
    eng::LabelBMFont* rightLabel = label(zh ? "右" : "RIGHT", {0.5f, 0.5f}, kRightLabelAt, kRightLabelTag);

    // The picture is centred under the row of choices: from the left choice's left edge to the end
    // of the "right" label.
    if (eng::RefPtr<eng::Sprite> picture = image(left ? kLeftPicture : kRightPicture)) {
        const float from = leftChoice ? leftChoice->getBoundingBox().getMinX() : at(kLeftHandAt).x;
        const float to = rightLabel ? rightLabel->getBoundingBox().getMaxX() : at(kRightLabelAt).x;
        picture->setScale(c);
        picture->setPosition(0.5f * (from + to), p.y - kPictureDrop * box.height);
        addChild(picture.get(), kTextZ, kPictureTag);
    }

    // The name plate and its field ride on the panel image, in its own units.
    if (eng::RefPtr<eng::Sprite> plate = image(zh ? "set_name_bg.png" : "set_name_bg2.png")) {
        const At pa = zh ? kPlateAt : kPlateAtEnglish;
        plate->setAnchorPoint({0.f, 0.5f});
        plate->setPosition(pa.x * unscaled.width, pa.y * unscaled.height);
        if (!zh) plate->setScale(kPlateScaleEnglish);
        panel->addChild(plate.get(), 0, kNamePlateTag);
        const eng::Size ps = plate->getContentSize();
        if (!zh) {
            if (eng::RefPtr<eng::Sprite> caption = image("set_name_bg3.png")) {
                caption->setAnchorPoint({0.f, 0.5f});
                caption->setPosition(0.f, kCaptionRise * ps.height);
                plate->addChild(caption.get(), 0, kCaptionTag);
            }
        }
        if (eng::RefPtr<NameLayer> name = NameLayer::create()) {
            const float fieldH = name->getContentSize().height;
            const At fa = zh ? kFieldAt : At{kFieldXEnglish, 0.5f * (ps.height - fieldH)};
            name->setPosition(fa.x * ps.width, fa.y);
            const float boxW = name->edit_box() ? name->edit_box()->getContentSize().width : 0.f;
            name->set_text_room(std::min(boxW, ps.width - kPencilRoom - fa.x * ps.width));
            // The box is clipped to its room on the plate: the focus outlines the plate.
            if (eng::EditBox* field = name->edit_box()) field->setFocusFrame(plate.get());
            plate->addChild(name.get(), 0, kNameFieldTag);
        } else {
            eng::log("settings: the name field cannot be made");
        }
    }

    eng::logDebug("bs  : %f,%f", static_cast<double>(box.width), static_cast<double>(box.height));
    return true;
}

void SettingLayer::onEnter() {
    eng::LayerColor::onEnter();
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    NativeBridge::showAdMobBanner(true);
}

void SettingLayer::onExit() {
    if (eng::Director* d = eng::Director::existing()) d->getTouchDispatcher()->removeDelegate(this);
    NativeBridge::showAdMobBanner(false);
    eng::LayerColor::onExit();
}

bool SettingLayer::onTouchBegan(eng::Touch*) {
    return false;
}

void SettingLayer::close() {
    auto* menu = dynamic_cast<MainMenuScene*>(getParent());
    if (!menu) return;
    eng::RefPtr<SettingLayer> keep(this);
    menu->disable_or_not(false);
    removeAllChildren();
    removeFromParent();
}

void SettingLayer::set_sound() {
    auto* menu = getChildByTag<eng::Menu>(kMenuTag);
    auto* item = menu ? menu->getChildByTag<MyMenuItemImage>(kSoundTag) : nullptr;
    if (!item) return;
    GameDataManager* data = GameDataManager::getInstance();
    const bool on = !data->get_isSoundOn();
    const char* file = on ? kSoundOn : kSoundOff;
    item->initWithNormalImage(file, file, file, eng::MenuItem::bind(this, &SettingLayer::set_sound));
    data->set_isSoundOn(on);
    eng::logDebug("%s", on ? "turn on" : "turn off");
    AudioManager::getInstance()->apply_sound_switch();
}

void SettingLayer::set_music() {
    auto* menu = getChildByTag<eng::Menu>(kMenuTag);
    auto* item = menu ? menu->getChildByTag<MyMenuItemImage>(kMusicTag) : nullptr;
    if (!item) return;
    GameDataManager* data = GameDataManager::getInstance();
    const bool on = !data->get_isMusicOn();
    const char* file = on ? kMusicOn : kMusicOff;
    item->initWithNormalImage(file, file, file, eng::MenuItem::bind(this, &SettingLayer::set_music));
    data->set_isMusicOn(on);
    eng::logDebug("%s", on ? "music on" : "music off");
    AudioManager::getInstance()->apply_music_switch();
}

void SettingLayer::set_left_hand() {
    change_habit(true);
}

void SettingLayer::set_right_hand() {
    change_habit(false);
}

void SettingLayer::change_habit(bool left) {
    auto* menu = getChildByTag<eng::Menu>(kMenuTag);
    auto* leftChoice = menu ? menu->getChildByTag<eng::MenuItemImage>(kLeftHandTag) : nullptr;
    auto* rightChoice = menu ? menu->getChildByTag<eng::MenuItemImage>(kRightHandTag) : nullptr;
    auto* picture = getChildByTag<eng::Sprite>(kPictureTag);
    if (!leftChoice || !rightChoice || !picture) return;
    GameDataManager* data = GameDataManager::getInstance();
    if (left == data->get_use_left_hand()) return;
    const char* leftFile = left ? kChosenHand : kOtherHand;
    const char* rightFile = left ? kOtherHand : kChosenHand;
    leftChoice->initWithNormalImage(leftFile, leftFile, leftFile,
                                    eng::MenuItem::bind(this, &SettingLayer::set_left_hand));
    rightChoice->initWithNormalImage(rightFile, rightFile, rightFile,
                                     eng::MenuItem::bind(this, &SettingLayer::set_right_hand));
    picture->initWithFile(left ? kLeftPicture : kRightPicture);
    data->set_use_left_hand(left);
}

NameLayer* SettingLayer::name_layer() const {
    auto* panel = getChildByTag(kPanelTag);
    auto* plate = panel ? panel->getChildByTag(kNamePlateTag) : nullptr;
    return plate ? plate->getChildByTag<NameLayer>(kNameFieldTag) : nullptr;
}
