#pragma once
// The renderer of every GL backend, written against the OpenGL ES 2.0 subset: two shaders, one
// vertex buffer streamed each frame, one static index buffer. The same code runs on an ES 2 context
// (Mesa, Android, WebGL) and on desktop GL 2.1 or 3.3 core. It never creates a context: the backend
// makes one current and hands over a function loader.
//
// Texture pages: a texture no larger than a quarter of a page on each side is copied into a place of
// its own on one of a few large shared GL textures, framed by a border that repeats its edge pixels,
// so that linear filtering at its edges looks as it would on a texture of its own (clamped to the
// edge) and never picks up a neighbour. Larger textures, and small ones once every page is full, keep
// a GL texture each. Each frame the vertices go up once, their texture coordinates moved into the
// page of their texture, and consecutive runs of the draw list that end up on the same GL texture
// with the same blend mode are drawn by one call: sprites from many small atlases cost a few calls
// in any draw order. Texture coordinates of a paged texture are clamped to 0..1 at the corners.
//
// The renderer that owns texture clean-up (the one made ready last) also writes each paged
// texture's place into Texture::placement, so that the next draw lists come with coordinates already
// on the page and one run per page: then the vertices go up as they are, with no copy. It watches
// those textures for changed pixels itself, and wipes the places it wrote when it shuts down or
// another renderer takes over. Runs of a page it does not know (a list built for a renderer gone
// since) are left out, logged once.
//
// Colours: where the context has flat shading (ES 3, GL 3.3 core) and no quad of the list has
// corners of different colours, each quad's colour is taken whole rather than interpolated per pixel.
//
// Blending: alpha and additive runs blend; opaque runs are drawn with GL_BLEND off, and the blend is
// on again when draw() returns. Runs join into one call only when their blend modes are the same. A
// run whose every pixel is overwritten by upright, unclipped opaque quads drawn after it (a backdrop
// under a full-screen floor) is left out: the rasteriser would shade it for nothing.
//
// Clips: a run's clip rectangle (design units) becomes a scissor box in framebuffer pixels through
// the view rectangle given to draw() and the viewport; runs join only when their boxes are the same,
// and a run whose box holds no pixel is not drawn. The clear ignores clips, and the scissor test is
// off again when draw() returns.
//
// A texture whose pixels change is uploaded again into its place; a destroyed texture gives its
// place back at the next frame (the destroy hook may run with no context current), and the place
// goes to the next texture it fits best. A page with nothing left on it starts over empty.
//
// Sampling: a batch whose quads all put their texels one to one onto pixel centres (see
// TexelAlignment.h) is sampled nearest, which looks the same and costs a software rasteriser far
// less; everything else linearly, and an overlay is judged the same way on its own. The filter is
// the GL texture's own state (ES 2 and WebGL 1 have no sampler objects), so the renderer keeps what
// each texture and page is set to and changes it only when a batch wants the other; a page drawn
// from by aligned and unaligned batches in turn changes with them (counted in FrameStats).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/platform/Backend.h"
#include "engine/platform/gl/ShelfPacker.h"
#include "engine/render/DrawList.h"

namespace eng {

class Texture;

namespace gl {

/// Looks a GL entry point up by name (SDL_GL_GetProcAddress, eglGetProcAddress...).
using ProcLoader = void* (*)(const char* name);

/// The kind of context that is current; it picks the shader dialect.
enum class ContextKind { ES2, Desktop21, Core33 };

/// What the last frame cost the GPU side.
struct FrameStats {
    uint32_t drawCalls = 0;
    uint32_t quads = 0;
    /// glBindTexture calls, for uploads and draws alike.
    uint32_t textureBinds = 0;
    /// Runs left out because opaque quads drawn after them overwrite every pixel they would touch.
    uint32_t hiddenRuns = 0;
    /// Translucent black layers over the whole frame folded into the colours of what they cover
    /// instead of being blended over every pixel.
    uint32_t foldedVeils = 0;
    /// Batches drawn with blending off (BlendMode::Opaque); each may take several draw calls.
    uint32_t opaqueBatches = 0;
    /// Batches drawn with an image laid over them in the same pass (DrawList overlays).
    uint32_t overlayBatches = 0;
    /// Times the scissor box was set or the scissor test turned off between draw calls.
    uint32_t scissorChanges = 0;
    /// Batches whose texture was sampled nearest (their texels fall one to one on pixel centres).
    uint32_t nearestBatches = 0;
    /// Times a texture (or a page) was switched between linear and nearest sampling.
    uint32_t filterSwitches = 0;
    /// Textures (or their places on a page) uploaded, new or with changed pixels.
    uint32_t textureUploads = 0;
    /// Bytes of pixels that textures freed in this frame once uploaded (they can load them again).
    size_t releasedPixelBytes = 0;
    /// The frame was drawn with one colour per quad (no colour interpolated across a quad).
    bool flatColours = false;
    /// CPU time spent turning the draw list into batches (texture homes, staged vertices) before the
    /// first GL transfer of the frame, milliseconds (wall time where threads keep no CPU clock).
    float prepareMs = 0.f;
};

/// Where the textures this renderer holds live now.
struct TextureStats {
    /// Texture pages (shared GL textures) allocated.
    uint32_t pages = 0;
    /// Textures with a place on a page.
    uint32_t paged = 0;
    /// Textures with a GL texture of their own.
    uint32_t standalone = 0;
};

struct Functions;

/// A rectangle in framebuffer pixels, origin bottom-left: x0..x1 across, y0..y1 up.
struct PixelRect {
    float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
};

class Renderer {
  public:
    /// Quads one draw call can hold (16-bit indices).
    static constexpr uint32_t kMaxQuadsPerDraw = 65536 / 4;
    /// Side of a texture page, pixels (smaller when the context's largest texture is). A software
    /// driver keeps every page whole in memory: at 2048 a match's second page alone cost 16 MiB.
    static constexpr int kPageSidePx = 1024;
    /// Texture pages at most; further small textures get a GL texture each.
    static constexpr int kMaxPages = 4;
    /// Width of the repeated-edge border around a texture on a page, pixels.
    static constexpr int kBorderPx = 2;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Loads the entry points and builds shaders and buffers in the current context. False, logged,
    /// when an entry point is missing or a shader does not compile.
    [[nodiscard]] bool init(ProcLoader load, ContextKind kind);
    /// Frees every GL object (the context must still be current). Safe to call twice.
    void shutdown();
    [[nodiscard]] bool isReady() const { return ready_; }

    /// Size of the framebuffer drawn into, pixels.
    void setViewport(int widthPx, int heightPx);
    /// Colour of the parts no quad covers.
    void setClearColor(Color4B c) { clear_ = c; }
    /// Clears and draws the list; `viewOrigin`/`viewSize` is the design rectangle the viewport shows.
    void draw(const DrawList& list, Vec2 viewOrigin, Size viewSize);
    /// Waits until the GPU has finished every command (benchmarks: software GL defers the work).
    void finish();
    /// The framebuffer as RGBA8, row 0 at the top, opaque.
    [[nodiscard]] FramePixels readPixels();
    [[nodiscard]] const FrameStats& lastFrameStats() const { return stats_; }
    /// Pages and textures held (destroyed textures count until the next frame lets them go).
    [[nodiscard]] TextureStats textureStats() const;
    /// Side of the texture pages in this context, pixels; 0 when textures are not paged.
    [[nodiscard]] int pageSidePx() const { return pageSide_; }
    /// "OpenGL ES 3.2 Mesa ... / llvmpipe" for logs.
    [[nodiscard]] const std::string& describe() const { return description_; }

  private:
    // What the renderer keeps for one texture; Texture::backendHandle is its index + 1.
    struct TextureEntry {
        uint64_t textureId = 0;  // 0: a free entry
        uint32_t generation = 0;
        unsigned name = 0;       // the GL texture it is drawn from: its page's or its own
        int page = -1;           // -1: a GL texture of its own
        ShelfPacker::Slot slot;  // its place on the page, border included
        TexturePlacement place;  // 0..1 of the texture into the page (what it writes to the texture)
        const Texture* texture = nullptr;  // set while its placement is ours to keep (paged, owner)

        int widthPx = 0, heightPx = 0;  // of the texture
        bool nearest = false;           // its own GL texture samples nearest (else linearly)
    };
    struct Page {
        unsigned name = 0;
        ShelfPacker packer;
        bool nearest = false;  // samples nearest (else linearly)
    };
    // Whose sampling state a GL texture is: a page's (page >= 0) or that of the entry's own texture.
    struct FilterTarget {
        int32_t page = -1;
        uint32_t entry = 0;
    };
    // A clip in framebuffer pixels (origin bottom-left), as glScissor takes it; off: not clipped.
    struct Scissor {
        bool on = false;
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const Scissor&) const = default;
    };
    // Consecutive quads drawn from one GL texture with one blend mode and one scissor box.
    struct Batch {
        unsigned name = 0;
        BlendMode blend = BlendMode::Alpha;
        Scissor scissor;
        int32_t overlay = -1;  // index into overlayBinds_; -1: none
        uint32_t firstQuad = 0;
        uint32_t quadCount = 0;
        FilterTarget filter;
        bool nearest = false;         // sample the texture nearest
        bool overlayNearest = false;  // and the overlay's
    };
    // An overlay of this frame as the shaders take it: its GL texture and its uniforms.
    struct Program;
    struct OverlayBind {
        const Program* program = nullptr;  // the overlay pair it is drawn with
        unsigned name = 0;
        float u[4] = {}, v[4] = {};  // texture coordinates of a world point: dot((x, y, 1), u.xyz) ...
        float place[4] = {1.f, 0.f, 1.f, 0.f};    // u scale, u offset, v scale, v offset on its texture
        float clampTo[4] = {0.f, 1.f, 0.f, 0.f};  // lo, hi of the coordinates before the place
        float color[4] = {1.f, 1.f, 1.f, 1.f};
        uint32_t entry = 0;    // of its texture
        bool nearest = false;  // its texels fall one to one on pixel centres
    };
    struct Doomed {
        uint32_t entry = 0;
        uint64_t textureId = 0;
    };
    // A run whose coordinates are the texture's own, to be moved onto the page of an entry.
    struct Move {
        uint32_t firstQuad = 0;
        uint32_t quadCount = 0;
        uint32_t entry = 0;
    };
    uint32_t resolve(const Texture& t);
    [[nodiscard]] uintptr_t pageKey(int page) const;
    [[nodiscard]] int pageOfKey(uintptr_t key) const;
    void uploadChangedPlacedTextures();
    void releasePlacements();
    bool placeOnPage(TextureEntry& e, int w, int h);
    int addPage();
    void upload(const Texture& t, const TextureEntry& e, bool fresh);
    void bind(unsigned name);
    void collectGarbage();
    void pointAttributesAt(uint32_t firstQuad);
    void findOpaqueCovers(const DrawList& list, Vec2 viewOrigin, float unitsToPxX, float unitsToPxY);
    bool hiddenUnderCovers(const std::vector<Quad>& quads, const DrawRun& run, size_t firstCover,
                           Vec2 viewOrigin, float unitsToPxX, float unitsToPxY);
    // Fills runShades_ for this frame's veils (left empty when it has none).
    // Returns what the clear's colour is multiplied by (1: no veil).
    float findVeils(const DrawList& list, Vec2 viewOrigin, float unitsToPxX, float unitsToPxY);
    // Darkens the staged quads of each run by its shade.
    void shadeStaged(const std::vector<DrawRun>& runs);
    static void onTextureDestroyed(const Texture& t);
    // Decides for this frame's batches and overlays whether they sample nearest, from the vertices
    // as they go up.
    void chooseFilters(const Quad* vertices, Vec2 viewOrigin, float unitsToPxX, float unitsToPxY);
    // Sets the filters the batch wants on its textures (bound by now), where they differ.
    void applyFilters(const Batch& batch);
    void setFilter(const FilterTarget& target, bool nearest, bool overlayUnit);
    [[nodiscard]] FilterTarget filterTargetOf(uint32_t entry) const;
    [[nodiscard]] Size texelsOf(const FilterTarget& target) const;

    Functions* f_ = nullptr;
    bool ready_ = false;
    ContextKind kind_ = ContextKind::ES2;
    // A linked shader pair and where its uniforms are.
    struct Program {
        unsigned id = 0;
        int uView = -1;
        int uOverlayU = -1, uOverlayV = -1, uOverlayPlace = -1, uOverlayClamp = -1, uOverlayColor = -1;
    };
    // `defines`: lines put before the shaders' bodies ("" for the plain pair).
    Program link(const std::string& vertexHeader, const std::string& fragmentHeader, const char* defines);
    // The overlay pair that goes with `base` (smooth_ or flat_), for an overlay on a shared page
    // (clamped) or not, linked on first use; null when it does not link (said once; such overlays
    // are then left out).
    const Program* overlayProgramFor(const Program& base, bool clamped);
    Program smooth_;  // colours interpolated across each quad
    Program flat_;    // one colour per quad; 0 where the context has no flat shading
    struct OverlayProgram {
        bool tried = false;  // linked, or tried and failed
        Program program;
    };
    OverlayProgram overlayPrograms_[4];  // by (flat ? 2 : 0) + (clamped ? 1 : 0)
    unsigned vbo_ = 0;
    unsigned ibo_ = 0;
    unsigned vao_ = 0;
    size_t vboBytes_ = 0;
    int viewportW_ = 0;
    int viewportH_ = 0;
    int pageSide_ = 0;
    uintptr_t serial_ = 0;  // this renderer's life among all, in its page keys
    bool warnedForeignPage_ = false;
    unsigned bound_ = 0;
    Color4B clear_{0, 0, 0, 255};
    FrameStats stats_;
    std::string description_;
    std::vector<TextureEntry> entries_;
    std::vector<uint32_t> freeEntries_;
    std::vector<Page> pages_;
    std::vector<Doomed> doomed_;
    std::vector<Quad> staged_;               // this frame's quads, coordinates moved into pages
    std::vector<Move> moves_;                // this frame's runs that need that
    std::vector<Batch> batches_;             // this frame's draw calls before chunking
    std::vector<OverlayBind> overlayBinds_;  // this frame's overlays, by the list's index
    std::vector<int32_t> overlayIndex_;      // the list's overlay index to overlayBinds_'s (-1: none yet)
    std::vector<uint8_t> framed_;            // a texture with its border, on its way to a page
    // This frame's opaque quads in framebuffer pixels, and the run of each, in draw order; room for
    // the pieces of a quad not yet found covered.
    std::vector<PixelRect> covers_;
    std::vector<size_t> coverRuns_;
    std::vector<PixelRect> coverWork_, coverNext_;
    // This frame's veils folded into the colours below them: per run, what its colours are
    // multiplied by (1: no veil above it), or kVeil for a veil itself, which is not drawn.
    static constexpr float kVeil = -1.f;
    std::vector<float> runShades_;
};

}  // namespace gl
}  // namespace eng
