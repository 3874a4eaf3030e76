/*
 * Builds image buttons and animates their press by scale alone. The resting scale kept in
 * base_scale_x_ and base_scale_y_ links the parts: setButtonScale and its one-axis forms write it,
 * selected grows from it and unselected returns to it. A scale set by other means is therefore
 * lost at the next press.
 */
#include "widgets/MyMenuItemImage.h"

#include "engine/core/Action.h"
#include "engine/core/Log.h"
#include "shell/AudioManager.h"

namespace {
constexpr const char* kClickSound = "button.mp3";
constexpr float kPulseSeconds = 1.f;
}  // namespace

eng::RefPtr<MyMenuItemImage> MyMenuItemImage::create(const std::string& normal, const std::string& selected,
                                                     const std::string& disabled, Callback callback) {
    eng::RefPtr<MyMenuItemImage> item(new MyMenuItemImage());
    if (!item->initWithNormalImage(normal, selected, disabled, std::move(callback))) return nullptr;
    return item;
}

eng::RefPtr<MyMenuItemImage> MyMenuItemImage::create(const std::string& normal, const std::string& selected) {
    return create(normal, selected, std::string(), Callback());
}

eng::RefPtr<MyMenuItemImage> MyMenuItemImage::create(const std::string& normal, const std::string& selected,
                                                     const std::string& disabled) {
    return create(normal, selected, disabled, Callback());
}

eng::RefPtr<MyMenuItemImage> MyMenuItemImage::create() {
    return eng::makeInit<MyMenuItemImage>();
}

eng::RefPtr<MyMenuItemImage> MyMenuItemImage::createButton(const char* screen, const std::string& file,
                                                           Callback callback, eng::Vec2 position, float scale,
                                                           int tag) {
    eng::RefPtr<MyMenuItemImage> item = create(file, file, std::string(), std::move(callback));
    // Tested before the tag, position and scale are applied, so callers must expect null and skip
    // the button.
    if (!item) {
        eng::log("%s: button image %s is missing; the button is left out", screen, file.c_str());
        return nullptr;
    }
    item->setTag(tag);
    item->setPosition(position);
    item->setButtonScale(scale);
    return item;
}

void MyMenuItemImage::setButtonScale(float sx, float sy) {
    setScale(sx, sy);
    base_scale_x_ = sx;
    base_scale_y_ = sy;
}

// Leaves the other axis and its resting scale alone.
void MyMenuItemImage::setButtonScaleX(float sx) {
    setScaleX(sx);
    base_scale_x_ = sx;
}

void MyMenuItemImage::setButtonScaleY(float sy) {
    setScaleY(sy);
    base_scale_y_ = sy;
}

void MyMenuItemImage::selected() {
    // Only the item's state: the image stays as it is, the button grows instead.
    eng::MenuItem::selected();
    // Computed from the resting scale, not the current one, so repeated calls do not add up: a
    // button resting at 0.8 goes to 0.88 each time.
    setScale(kPressedFactor * base_scale_x_, kPressedFactor * base_scale_y_);
    AudioManager::getInstance()->play_effect(kClickSound);
}

void MyMenuItemImage::unselected() {
    eng::MenuItem::unselected();
    setScale(base_scale_x_, base_scale_y_);
}

void MyMenuItemImage::open() {
    open_ = true;
    // The images are checked because a button made without files may have none; open_ is set
    // either way.
    if (eng::Node* normal = getNormalImage()) normal->setVisible(false);
    if (eng::Node* pressed = getSelectedImage()) pressed->setVisible(true);
}

void MyMenuItemImage::close() {
    open_ = false;
    if (eng::Node* normal = getNormalImage()) normal->setVisible(true);
    if (eng::Node* pressed = getSelectedImage()) pressed->setVisible(false);
}

void MyMenuItemImage::runMenuAction() {
    eng::RefPtr<eng::ScaleBy> grow = eng::ScaleBy::create(kPulseSeconds, kPressedFactor);
    // The reverse undoes the factor of 1.1, so each round ends at the size it began with and the
    // endless repeat does not drift.
    eng::RefPtr<eng::FiniteTimeAction> shrink = grow->reverse();
    eng::RefPtr<eng::Sequence> pulse = eng::Sequence::create({grow, shrink});
    runAction(eng::RepeatForever::create(pulse.get()).get());
}
