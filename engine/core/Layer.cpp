/*
 * Ties a layer's back-key registration to its time on stage, and draws a colour layer as a single
 * rectangle. The enabled flag outlives exits, so a layer that enters again registers again.
 * LayerColor stores its colour and opacity in the node and reads the colour back when drawing.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng {

RefPtr<Layer> Layer::create() {
    return makeInit<Layer>();
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setKeypadEnabled(bool on) {
    if (on == keypadEnabled_) return;
    keypadEnabled_ = on;
    // Off stage only the flag changes; onEnter() registers the layer later.
    if (!isRunning()) return;
    InputDispatcher* in = Director::getInstance()->getInputDispatcher();
    if (on) {
        in->addKeypadDelegate(this);
    } else {
        in->removeKeypadDelegate(this);
    }
}

void Layer::onEnter() {
    Node::onEnter();
    if (keypadEnabled_) Director::getInstance()->getInputDispatcher()->addKeypadDelegate(this);
}

void Layer::onExit() {
    if (keypadEnabled_) {
        // existing() rather than getInstance(), so that a layer leaving after the director is gone
        // does not create a new one.
        if (Director* d = Director::existing()) d->getInputDispatcher()->removeKeypadDelegate(this);
    }
    Node::onExit();
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color) {
    Size s = Director::getInstance()->getWinSize();
    return create(color, s.width, s.height);
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
    RefPtr<LayerColor> l(new LayerColor());
    if (!l->initWithColor(color, width, height)) return nullptr;
    return l;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B{color.r, color.g, color.b});
    // Alpha becomes the node's opacity; appendQuads() draws with the displayed opacity it is
    // handed instead of this value.
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

}  // namespace eng

namespace eng {

void LayerColor::appendQuads(DrawList& out, const Affine& world, uint8_t displayedOpacity) const {
    if (displayedOpacity == 0) return;
    const Color3B& c = getColor();
    // At full opacity the colour hides what is below it: no blending, which a software rasteriser
    // pays for on every pixel of a full-screen layer.
    const BlendMode blend = displayedOpacity == 255 ? BlendMode::Opaque : BlendMode::Alpha;
    // The white texture is tinted by the last argument, so no image is needed for a plain colour.
    appendRectQuad(out, Texture::white(), blend, world,
                   Rect(0, 0, getContentSize().width, getContentSize().height), 0.f, 0.f, 1.f, 1.f, false,
                   Color4B{c.r, c.g, c.b, displayedOpacity});
}

}  // namespace eng
