#pragma once
// The renderer of every GL backend, written against the OpenGL ES 2.0 subset: two shaders, one
// vertex buffer streamed each frame, one static index buffer, and one draw call per run of the draw
// list (quads that share a texture and a blend mode). The same code runs on an ES 2 context (Mesa,
// Android, WebGL) and on desktop GL 2.1 or 3.3 core. It never creates a context: the backend makes one
// current and hands over a function loader.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Types.h"
#include "engine/platform/Backend.h"

namespace eng {

class DrawList;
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
    uint32_t textureBinds = 0;
    uint32_t textureUploads = 0;
};

struct Functions;

class Renderer {
public:
    /// Quads one draw call can hold (16-bit indices).
    static constexpr uint32_t kMaxQuadsPerDraw = 65536 / 4;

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
    /// "OpenGL ES 3.2 Mesa ... / llvmpipe" for logs.
    [[nodiscard]] const std::string& describe() const { return description_; }

private:
    struct TextureEntry {
        uint64_t textureId = 0;
        uint32_t generation = 0;
    };
    unsigned bindTexture(const Texture* t);
    void upload(const Texture& t, unsigned handle, bool fresh);
    void collectGarbage();
    void pointAttributesAt(uint32_t firstQuad);
    static void onTextureDestroyed(const Texture& t);

    Functions* f_ = nullptr;
    bool ready_ = false;
    ContextKind kind_ = ContextKind::ES2;
    unsigned program_ = 0;
    unsigned vbo_ = 0;
    unsigned ibo_ = 0;
    unsigned vao_ = 0;
    int uView_ = -1;
    int uTexture_ = -1;
    size_t vboBytes_ = 0;
    int viewportW_ = 0;
    int viewportH_ = 0;
    Color4B clear_{0, 0, 0, 255};
    FrameStats stats_;
    std::string description_;
    std::unordered_map<unsigned, TextureEntry> textures_;
    std::vector<unsigned> doomed_;
};

}  // namespace gl
}  // namespace eng
