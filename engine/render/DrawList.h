#pragma once
// What a frame draws, as textured quads in draw order, grouped into runs that share a texture and a
// blend mode (one draw call per run). Built by visiting the tree; consumed by a renderer backend.
#include <cstdint>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

class Node;
class Texture;

/// One corner of a quad: position in world (design) units, texture coordinates (0..1, v down), colour.
struct Vertex {
    float x = 0.f, y = 0.f;
    float u = 0.f, v = 0.f;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

/// Four corners: bottom-left, bottom-right, top-left, top-right.
struct Quad {
    Vertex bl, br, tl, tr;
};

enum class BlendMode : uint8_t {
    Alpha,     ///< straight alpha: src * a + dst * (1 - a)
    Additive,  ///< src * a + dst
};

/// A run of consecutive quads with one texture and one blend mode.
struct DrawRun {
    const Texture* texture = nullptr;
    BlendMode blend = BlendMode::Alpha;
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
};

class DrawList {
public:
    void clear();
    /// Appends a quad; it joins the last run when texture and blend match.
    void addQuad(const Texture* texture, BlendMode blend, const Quad& q) { appendQuad(texture, blend) = q; }
    /// Appends a quad to be filled in by the caller (the common path of every drawn node, so inline).
    Quad& appendQuad(const Texture* texture, BlendMode blend) {
        if (runs_.empty() || runs_.back().texture != texture || runs_.back().blend != blend) startRun(texture, blend);
        ++runs_.back().quadCount;
        return quads_.emplace_back();
    }
    [[nodiscard]] const std::vector<Quad>& quads() const { return quads_; }
    [[nodiscard]] const std::vector<DrawRun>& runs() const { return runs_; }
    /// Number of texture or blend changes in draw order (= runs).
    [[nodiscard]] size_t runCount() const { return runs_.size(); }

private:
    void startRun(const Texture* texture, BlendMode blend);
    std::vector<Quad> quads_;
    std::vector<DrawRun> runs_;
};

/// Appends the quad of a rectangle (local units) transformed to world space.
/// uv: texture rectangle in 0..1 (u0,v0 top-left, u1,v1 bottom-right); rotated: the atlas holds the
/// image turned 90 degrees clockwise.
void appendRectQuad(DrawList& out, const Texture* texture, BlendMode blend, const Affine& world, const Rect& local,
                    float u0, float v0, float u1, float v1, bool rotated, Color4B color);

/// Visits the tree from root (a scene, or any node) and fills out in draw order: children with a
/// negative z-order first, then the node itself, then the other children; invisible subtrees skipped.
/// A running transition draws the scene it shows, then its own veil.
void buildDrawList(Node* root, DrawList& out);

}  // namespace eng
