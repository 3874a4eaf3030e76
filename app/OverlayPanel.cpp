/*
 * Centres a dialog image in the visible area and reports where it landed, so that an overlay can
 * place its parts against it.
 */
#include "app/OverlayPanel.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace app {

bool placeOverlayPanel(eng::Node& parent, const char* image, eng::Size visible, float heightShare,
                       float widthShare, int tag, const char* who, OverlayPanel& out) {
    auto panel = eng::Sprite::create(image);
    // A zero side would be divided by below.
    if (!panel || panel->getContentSize().height <= 0.f || panel->getContentSize().width <= 0.f) {
        eng::log("%s: the panel image %s is missing", who, image);
        return false;
    }
    const eng::Size size = panel->getContentSize();
    // The smaller factor meets both limits: 400x300 in 1000x600 with shares 0.9 and 0.8 gives
    // min(1.8, 2) = 1.8.
    const float scale =
        std::min(heightShare * visible.height / size.height, widthShare * visible.width / size.width);
    panel->setScale(scale);
    out.centre = eng::Vec2(0.5f * visible.width, 0.5f * visible.height);
    panel->setPosition(out.centre);
    parent.addChild(panel.get(), 0, tag);
    out.scale = scale;
    out.width = size.width * scale;
    out.height = size.height * scale;
    return true;
}

}  // namespace app
