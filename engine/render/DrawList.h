#pragma once
// What a frame draws, as textured quads in draw order, grouped into runs that share a texture, a
// blend mode and a clip rectangle (one draw call per run). Built by visiting the tree; consumed by a
// renderer backend. A renderer that puts textures on shared pages (see TexturePlacement) gets quads
// with coordinates already on their page, and runs that share the page rather than the texture.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Types.h"
#include "engine/render/Texture.h"

namespace eng {

class Node;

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
    Opaque,    ///< blending off: src replaces dst (for images with no see-through pixel)
};

/// An image laid over the quads of a run as if drawn over them with straight alpha: a world point
/// takes the image's texel at worldToImage(point) (texture coordinates, 0..1, v down), times
/// `color`; outside 0..1 the image is clear. Exact over opaque quads, which is what it is for: a
/// shade over a floor at no extra pass over the floor's pixels.
struct Overlay {
    const Texture* texture = nullptr;
    Affine worldToImage;
    Color4B color{255, 255, 255, 255};

    [[nodiscard]] bool operator==(const Overlay& o) const {
        const Affine& m = worldToImage;
        const Affine& n = o.worldToImage;
        return texture == o.texture && m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx &&
               m.ty == n.ty && color.r == o.color.r && color.g == o.color.g && color.b == o.color.b &&
               color.a == o.color.a;
    }
};

/// A run of consecutive quads with one texture (or one texture page), one blend mode and one clip.
struct DrawRun {
    /// The texture of the run's first quad; of every quad unless `page` is set.
    const Texture* texture = nullptr;
    /// Non-zero: the quads come from any textures on this page (TexturePlacement::page), their
    /// coordinates on the page. Zero: coordinates are those of `texture`.
    uintptr_t page = 0;
    BlendMode blend = BlendMode::Alpha;
    /// Only what falls inside this rectangle (world units) is drawn; none: the whole run. An empty
    /// rectangle draws nothing.
    std::optional<Rect> clip;
    /// The overlay laid over the run's quads (an index into DrawList::overlays()); -1: none.
    int32_t overlay = -1;
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
};

class DrawList {
  public:
    /// Drops every quad and run; the clip goes back to none.
    void clear();
    /// Appends a quad with the texture's own coordinates (moved onto its page, if it has one); it
    /// joins the last run when texture (or page), blend and clip match.
    void addQuad(const Texture* texture, BlendMode blend, const Quad& q);
    /// Moves the texture coordinates of a quad through a placement (onto the page).
    static void placeQuad(Quad& q, const TexturePlacement& p);
    /// The clip of the quads appended from now on: a rectangle in world units, or none.
    void setClip(const std::optional<Rect>& clip);
    [[nodiscard]] const std::optional<Rect>& clip() const { return clip_; }
    /// The overlay of the quads appended from now on; null: none. Quads under equal overlays one
    /// after another share a run.
    void setOverlay(const Overlay* overlay);
    /// Every overlay a run names, by the index it names.
    [[nodiscard]] const std::vector<Overlay>& overlays() const { return overlays_; }
    [[nodiscard]] const std::vector<Quad>& quads() const { return quads_; }
    [[nodiscard]] const std::vector<DrawRun>& runs() const { return runs_; }
    /// Number of texture, blend or clip changes in draw order (= runs).
    [[nodiscard]] size_t runCount() const { return runs_.size(); }
    /// True when some quad's corners differ in colour (a renderer must then interpolate colours).
    [[nodiscard]] bool hasColourGradients() const { return colourGradients_; }

  private:
    friend void appendPlacedRectQuad(DrawList&, const Texture*, BlendMode, const Affine&, const Rect&, float,
                                     float, float, float, bool, Color4B);
    // Appends a quad to be filled in, all four corners one colour, texture coordinates through the
    // texture's placement (the common path of every drawn node, so inline).
    Quad& appendQuad(const Texture* texture, BlendMode blend) {
        const uintptr_t key = runKey(texture);
        if (key != runKey_ || blend != runBlend_) startRun(texture, key, blend);
        ++runs_.back().quadCount;
        return quads_.emplace_back();
    }
    /// A blend no quad has: the next quad starts (or reopens) a run.
    static constexpr auto kNoRun = static_cast<BlendMode>(0xff);
    // What quads must share to join a run: the page (odd keys) or else the texture (even: aligned).
    static uintptr_t runKey(const Texture* texture) {
        if (!texture) return 0;
        return texture->placement.page ? texture->placement.page : reinterpret_cast<uintptr_t>(texture);
    }
    void startRun(const Texture* texture, uintptr_t key, BlendMode blend);
    std::vector<Quad> quads_;
    std::vector<DrawRun> runs_;
    // Key and blend of the open run, kept here so that the test for a new run reads no run; a clip
    // change closes the run by setting the blend to kNoRun.
    uintptr_t runKey_ = 0;
    BlendMode runBlend_ = kNoRun;
    bool colourGradients_ = false;
    std::optional<Rect> clip_;
    std::vector<Overlay> overlays_;
    int32_t overlay_ = -1;  // of the quads appended from now on
};

/// Appends the quad of a rectangle (local units) transformed to world space.
/// uv: texture rectangle in 0..1 (u0,v0 top-left, u1,v1 bottom-right); rotated: the atlas holds the
/// image turned 90 degrees clockwise.
void appendRectQuad(DrawList& out, const Texture* texture, BlendMode blend, const Affine& world,
                    const Rect& local, float u0, float v0, float u1, float v1, bool rotated, Color4B color);
/// The same with the texture rectangle already through the texture's placement, for nodes that
/// keep it.
void appendPlacedRectQuad(DrawList& out, const Texture* texture, BlendMode blend, const Affine& world,
                          const Rect& local, float u0, float v0, float u1, float v1, bool rotated,
                          Color4B color);

/// Visits the tree from root (a scene, or any node) and fills out in draw order: children with a
/// negative z-order first, then the node itself, then the other children; invisible subtrees skipped.
/// The children of a node clipping its children are clipped to the world box of its content
/// rectangle, intersected with the clip the node is drawn in; they are skipped when that is empty.
/// Quads under no such node keep the list's clip (none after clear()), which is also the clip when
/// the visit ends. A running transition draws the scene it shows, then its own veil.
void buildDrawList(Node* root, DrawList& out);

}  // namespace eng
