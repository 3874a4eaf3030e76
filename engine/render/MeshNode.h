#pragma once
// A mesh: quads with a colour and texture coordinates per corner, in the node's own space, drawn in
// the order given, from one texture (or untextured, white). Colours are interpolated across each quad (two
// triangles: bottom-left, bottom-right, top-left and top-left, bottom-right, top-right); a quad with two
// equal corners draws a triangle. For images and shades that only cover part of a rectangle (a vignette's
// rim, a gradient band): nothing is drawn where the mesh has no quad, so a clear middle costs no pixel.
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng {

class MeshNode : public Node {
  public:
    /// An empty mesh (draws nothing until given quads).
    static RefPtr<MeshNode> create();
    /// The quads to draw: corner positions in node units, colours, and texture coordinates (0..1 of
    /// the texture, v down; ignored when untextured).
    void setQuads(std::vector<Quad> quads) { quads_ = std::move(quads); }
    [[nodiscard]] const std::vector<Quad>& getQuads() const { return quads_; }
    /// The texture the quads are drawn from; null: untextured (white).
    void setTexture(Texture* texture) { texture_.reset(texture); }
    [[nodiscard]] Texture* getTexture() const { return texture_.get(); }
    /// How the mesh is blended (straight alpha by default).
    void setBlendMode(BlendMode mode) { blend_ = mode; }
    [[nodiscard]] BlendMode getBlendMode() const { return blend_; }
    /// Each quad through the node's transform, corner colours times the node's colour and displayed
    /// opacity.
    void appendQuads(DrawList& out, const Affine& world, uint8_t displayedOpacity) const override;
    [[nodiscard]] const char* getDescription() const override { return "MeshNode"; }

  private:
    std::vector<Quad> quads_;
    RefPtr<Texture> texture_;
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace eng
