#pragma once
// Layers: full-screen nodes that can take touches and the back key. LayerColor fills its rectangle
// with one colour.
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Touch.h"

namespace eng {

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
  public:
    Layer() = default;
    static RefPtr<Layer> create();
    bool init() override;

    /// When on, the layer gets the device back key while it is on the stage.
    void setKeypadEnabled(bool on);
    [[nodiscard]] bool isKeypadEnabled() const { return keypadEnabled_; }

    void onEnter() override;
    void onExit() override;
    [[nodiscard]] const char* getDescription() const override { return "Layer"; }

  private:
    bool keypadEnabled_ = false;
};

/// A layer filled with one colour and opacity.
class LayerColor : public Layer {
  public:
    LayerColor() = default;
    /// Fills the whole design size.
    static RefPtr<LayerColor> create(const Color4B& color);
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    [[nodiscard]] const char* getDescription() const override { return "LayerColor"; }
    void appendQuads(DrawList& out, const Affine& world, uint8_t displayedOpacity) const override;
};

}  // namespace eng
