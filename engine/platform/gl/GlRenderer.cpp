#include "engine/platform/gl/GlRenderer.h"

#define GL_GLES_PROTOTYPES 0
#include <GLES2/gl2.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/gl/TexelAlignment.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng::gl {

// The entry points the renderer uses, loaded at init so that no GL library is bound at link time.
#define ENG_GL_FUNCTIONS(X)                                        \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                     \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)           \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                           \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                         \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)             \
    X(PFNGLBUFFERDATAPROC, glBufferData)                           \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                     \
    X(PFNGLCLEARPROC, glClear)                                     \
    X(PFNGLCLEARCOLORPROC, glClearColor)                           \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                     \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                     \
    X(PFNGLCREATESHADERPROC, glCreateShader)                       \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                     \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                     \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                       \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                   \
    X(PFNGLDISABLEPROC, glDisable)                                 \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                       \
    X(PFNGLENABLEPROC, glEnable)                                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
    X(PFNGLFINISHPROC, glFinish)                                   \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                           \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                         \
    X(PFNGLGETERRORPROC, glGetError)                               \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)             \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                       \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)               \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                         \
    X(PFNGLGETSTRINGPROC, glGetString)                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)           \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                         \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                         \
    X(PFNGLREADPIXELSPROC, glReadPixels)                           \
    X(PFNGLSCISSORPROC, glScissor)                                 \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                       \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                           \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                     \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                     \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                             \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                             \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                           \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)         \
    X(PFNGLVIEWPORTPROC, glViewport)

// Vertex arrays exist only in core contexts (where they are required); typed here because the ES 2
// header does not declare them.
using GenVertexArraysFn = void(GL_APIENTRYP)(GLsizei, GLuint*);
using BindVertexArrayFn = void(GL_APIENTRYP)(GLuint);
using DeleteVertexArraysFn = void(GL_APIENTRYP)(GLsizei, const GLuint*);

struct Functions {
#define ENG_GL_DECLARE(type, name) type name = nullptr;
    ENG_GL_FUNCTIONS(ENG_GL_DECLARE)
#undef ENG_GL_DECLARE
    GenVertexArraysFn glGenVertexArrays = nullptr;
    BindVertexArrayFn glBindVertexArray = nullptr;
    DeleteVertexArraysFn glDeleteVertexArrays = nullptr;
};

namespace {

static_assert(sizeof(Vertex) == 20, "the vertex layout below assumes a packed 20-byte vertex");
static_assert(sizeof(Quad) == 4 * sizeof(Vertex), "quads are four vertices back to back");

constexpr GLuint kPosition = 0;
constexpr GLuint kTexCoord = 1;
constexpr GLuint kColor = 2;

// Positions are design units; u_view maps the visible design rectangle onto clip space:
// xy = its lower-left corner, zw = 2 / its size.
constexpr const char* kVertexBody = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_view;
varying vec2 v_texCoord;
FLAT varying vec4 v_color;
#ifdef OVERLAY
// The overlay's texture coordinates of a point: (dot(xy1, u.xyz), dot(xy1, v.xyz)).
uniform vec4 u_overlayU;
uniform vec4 u_overlayV;
varying vec2 v_overlayCoord;
#endif
void main() {
    v_texCoord = a_texCoord;
    v_color = a_color;
#ifdef OVERLAY
    vec3 p = vec3(a_position, 1.0);
    v_overlayCoord = vec2(dot(p, u_overlayU.xyz), dot(p, u_overlayV.xyz));
#endif
    gl_Position = vec4((a_position - u_view.xy) * u_view.zw - 1.0, 0.0, 1.0);
}
)";

// Straight alpha all the way: the texel times the vertex colour, blended by its alpha. With an
// overlay, its texel times its colour is laid over that first as straight alpha would blend it. It
// is read through its place on its texture (scale and offset per axis in u_overlayPlace): beyond
// 0..1 a texture of its own repeats its edge texels (clamped by the sampler); one on a shared page
// is clamped to its place first (OVERLAY_CLAMP), which costs a software rasteriser dearly, so only
// such overlays pay for it.
constexpr const char* kFragmentBody = R"(
uniform sampler2D u_texture;
varying vec2 v_texCoord;
FLAT varying vec4 v_color;
#ifdef OVERLAY
uniform sampler2D u_overlay;
uniform vec4 u_overlayPlace;
uniform vec4 u_overlayClamp;
uniform vec4 u_overlayColor;
varying vec2 v_overlayCoord;
#endif
void main() {
#ifdef OVERLAY
    vec4 base = texture2D(u_texture, v_texCoord) * v_color;
#ifdef OVERLAY_CLAMP
    vec2 at = clamp(v_overlayCoord, u_overlayClamp.xx, u_overlayClamp.yy);
#else
    vec2 at = v_overlayCoord;
#endif
    vec4 over = texture2D(u_overlay, at * u_overlayPlace.xz + u_overlayPlace.yw) * u_overlayColor;
    FRAG_COLOR = vec4(mix(base.rgb, over.rgb, over.a), base.a);
#else
    FRAG_COLOR = texture2D(u_texture, v_texCoord) * v_color;
#endif
}
)";

// The dialect of each context kind. Flat: the colour is taken from one corner of each triangle
// instead of being interpolated (GLSL ES 3.00 and GLSL 3.30 only), which software GL does per pixel
// for nothing when all four corners share it.
std::string vertexHeader(ContextKind k, bool flat) {
    switch (k) {
        case ContextKind::ES2:
            return flat ? "#version 300 es\n#define attribute in\n#define varying out\n#define FLAT flat\n"
                        : "#version 100\n#define FLAT\n";
        case ContextKind::Desktop21:
            return "#version 120\n#define FLAT\n";
        case ContextKind::Core33:
            return std::string(
                       "#version 330 core\n#define attribute in\n#define varying out\n#define FLAT ") +
                   (flat ? "flat\n" : "\n");
    }
    return "";
}

std::string fragmentHeader(ContextKind k, bool flat) {
    const char* modern =
        "#define varying in\n#define texture2D texture\nout vec4 fragColor;\n#define FRAG_COLOR fragColor\n";
    switch (k) {
        case ContextKind::ES2:
            return flat ? std::string("#version 300 es\nprecision mediump float;\n#define FLAT flat\n") +
                              modern
                        : "#version 100\nprecision mediump float;\n#define FLAT\n#define FRAG_COLOR "
                          "gl_FragColor\n";
        case ContextKind::Desktop21:
            return "#version 120\n#define FLAT\n#define FRAG_COLOR gl_FragColor\n";
        case ContextKind::Core33:
            return std::string("#version 330 core\n#define FLAT ") + (flat ? "flat\n" : "\n") + modern;
    }
    return "";
}

Renderer* g_live = nullptr;
uintptr_t g_lastSerial = 0;

// CPU time of the calling thread where the system keeps it (time spent preempted does not count),
// otherwise wall time; milliseconds.
double threadMillis() {
#ifdef CLOCK_THREAD_CPUTIME_ID
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0) {
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
    }
#endif
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A clip edge in design units as a framebuffer pixel edge: the pixels whose centres lie inside a
// clip rectangle are the ones a quad over the same rectangle covers. NaN counts as 0.
int pixelEdge(float design, float origin, float pixelsPerUnit, int limit) {
    const float px = (design - origin) * pixelsPerUnit + 0.5f;
    if (!(px > 0.f)) return 0;
    if (px >= static_cast<float>(limit)) return limit;
    return static_cast<int>(px);
}

// An upright quad (edges along the frame's rows and columns) in frame pixels; false for any other.
bool uprightInPixels(const Quad& q, Vec2 viewOrigin, float unitsToPxX, float unitsToPxY, PixelRect& out) {
    if (q.bl.x != q.tl.x || q.br.x != q.tr.x || q.bl.y != q.br.y || q.tl.y != q.tr.y) return false;
    out = {(std::min(q.bl.x, q.br.x) - viewOrigin.x) * unitsToPxX,
           (std::min(q.bl.y, q.tl.y) - viewOrigin.y) * unitsToPxY,
           (std::max(q.bl.x, q.br.x) - viewOrigin.x) * unitsToPxX,
           (std::max(q.bl.y, q.tl.y) - viewOrigin.y) * unitsToPxY};
    return true;
}

// True when the closed rectangle holds no pixel centre of a w x h frame.
bool holdsNoPixelCentre(const PixelRect& r, int w, int h) {
    const float i0 = std::max(std::ceil(r.x0 - 0.5f), 0.f);
    const float i1 = std::min(std::floor(r.x1 - 0.5f), static_cast<float>(w - 1));
    const float j0 = std::max(std::ceil(r.y0 - 0.5f), 0.f);
    const float j1 = std::min(std::floor(r.y1 - 0.5f), static_cast<float>(h - 1));
    return i0 > i1 || j0 > j1;
}

// True when every pixel centre of the frame in `r` lies inside one of the rectangles; a centre on a
// rectangle's edge counts as outside it. Pieces of `r` not yet covered are kept in `work` (at most a
// few dozen; past that the answer is no).
bool centresCovered(const PixelRect& r, const PixelRect* cover, size_t coverCount, int w, int h,
                    std::vector<PixelRect>& work, std::vector<PixelRect>& next) {
    work.assign(1, r);
    for (size_t k = 0; k < coverCount && !work.empty(); ++k) {
        const PixelRect& c = cover[k];
        next.clear();
        auto keep = [&](const PixelRect& piece) {
            if (!holdsNoPixelCentre(piece, w, h)) next.push_back(piece);
        };
        for (const PixelRect& p : work) {
            if (p.x1 <= c.x0 || p.x0 >= c.x1 || p.y1 <= c.y0 || p.y0 >= c.y1) {
                next.push_back(p);
                continue;
            }
            // What lies outside the cover's inside, the edges kept with the pieces.
            if (p.x0 < c.x0) keep({p.x0, p.y0, c.x0, p.y1});
            if (p.x1 > c.x1) keep({c.x1, p.y0, p.x1, p.y1});
            const float mx0 = std::max(p.x0, c.x0), mx1 = std::min(p.x1, c.x1);
            if (p.y0 < c.y0) keep({mx0, p.y0, mx1, c.y0});
            if (p.y1 > c.y1) keep({mx0, c.y1, mx1, p.y1});
        }
        if (next.size() > 64) return false;
        work.swap(next);
    }
    return work.empty();
}

}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
    if (g_live == this) {
        releasePlacements();
        Texture::setDestroyHook(nullptr);
        g_live = nullptr;
    }
    delete f_;
}

Renderer::Program Renderer::link(const std::string& vertexHeader, const std::string& fragmentHeader,
                                 const char* defines) {
    const bool overlay = *defines != 0;
    auto compile = [this, defines](GLenum type, const std::string& header, const char* body) -> GLuint {
        GLuint s = f_->glCreateShader(type);
        const char* parts[3] = {header.c_str(), defines, body};
        f_->glShaderSource(s, 3, parts, nullptr);
        f_->glCompileShader(s);
        GLint ok = 0;
        f_->glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char info[1024] = {};
            f_->glGetShaderInfoLog(s, sizeof info, nullptr, info);
            log("GL renderer: %s shader does not compile: %s",
                type == GL_VERTEX_SHADER ? "vertex" : "fragment", info);
            f_->glDeleteShader(s);
            return 0;
        }
        return s;
    };
    Program p;
    GLuint vs = compile(GL_VERTEX_SHADER, vertexHeader, kVertexBody);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentHeader, kFragmentBody);
    if (!vs || !fs) {
        if (vs) f_->glDeleteShader(vs);
        if (fs) f_->glDeleteShader(fs);
        return p;
    }
    p.id = f_->glCreateProgram();
    f_->glAttachShader(p.id, vs);
    f_->glAttachShader(p.id, fs);
    f_->glBindAttribLocation(p.id, kPosition, "a_position");
    f_->glBindAttribLocation(p.id, kTexCoord, "a_texCoord");
    f_->glBindAttribLocation(p.id, kColor, "a_color");
    f_->glLinkProgram(p.id);
    f_->glDeleteShader(vs);
    f_->glDeleteShader(fs);
    GLint linked = 0;
    f_->glGetProgramiv(p.id, GL_LINK_STATUS, &linked);
    if (!linked) {
        char info[1024] = {};
        f_->glGetProgramInfoLog(p.id, sizeof info, nullptr, info);
        log("GL renderer: shaders do not link: %s", info);
        f_->glDeleteProgram(p.id);
        return Program{};
    }
    p.uView = f_->glGetUniformLocation(p.id, "u_view");
    f_->glUseProgram(p.id);
    f_->glUniform1i(f_->glGetUniformLocation(p.id, "u_texture"), 0);
    if (overlay) {
        f_->glUniform1i(f_->glGetUniformLocation(p.id, "u_overlay"), 1);
        p.uOverlayU = f_->glGetUniformLocation(p.id, "u_overlayU");
        p.uOverlayV = f_->glGetUniformLocation(p.id, "u_overlayV");
        p.uOverlayPlace = f_->glGetUniformLocation(p.id, "u_overlayPlace");
        p.uOverlayClamp = f_->glGetUniformLocation(p.id, "u_overlayClamp");
        p.uOverlayColor = f_->glGetUniformLocation(p.id, "u_overlayColor");
    }
    return p;
}

bool Renderer::init(ProcLoader load, ContextKind kind) {
    shutdown();
    kind_ = kind;
    delete f_;
    f_ = new Functions();
    const char* missing = nullptr;
#define ENG_GL_LOAD(type, name)                     \
    f_->name = reinterpret_cast<type>(load(#name)); \
    if (!f_->name && !missing) missing = #name;
    ENG_GL_FUNCTIONS(ENG_GL_LOAD)
#undef ENG_GL_LOAD
    if (missing) {
        log("GL renderer: the context has no %s", missing);
        return false;
    }
    if (kind == ContextKind::Core33) {
        f_->glGenVertexArrays = reinterpret_cast<GenVertexArraysFn>(load("glGenVertexArrays"));
        f_->glBindVertexArray = reinterpret_cast<BindVertexArrayFn>(load("glBindVertexArray"));
        f_->glDeleteVertexArrays = reinterpret_cast<DeleteVertexArraysFn>(load("glDeleteVertexArrays"));
        if (!f_->glGenVertexArrays || !f_->glBindVertexArray || !f_->glDeleteVertexArrays) {
            log("GL renderer: a core context without vertex arrays");
            return false;
        }
    }
    auto str = [this](GLenum e) {
        const GLubyte* s = f_->glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    description_ = str(GL_VERSION) + " / " + str(GL_RENDERER);
    // Pages as large as the context allows up to kPageSidePx; one too small to be worth it: none.
    GLint maxSide = 0;
    f_->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    pageSide_ = std::min<int>(kPageSidePx, maxSide);
    if (pageSide_ < 256) pageSide_ = 0;

    smooth_ = link(vertexHeader(kind, false), fragmentHeader(kind, false), "");
    if (!smooth_.id) return false;
    // An ES 2 context from Mesa or a recent phone is often ES 3 underneath, which has flat colours.
    const bool es3 = description_.rfind("OpenGL ES ", 0) == 0 && description_.size() > 10 &&
                     description_[10] >= '3' && description_[10] <= '9';
    if (kind == ContextKind::Core33 || (kind == ContextKind::ES2 && es3)) {
        flat_ = link(vertexHeader(kind, true), fragmentHeader(kind, true), "");
        if (!flat_.id) log("GL renderer: no flat-colour shaders; every quad takes the interpolating ones");
    }

    if (f_->glGenVertexArrays) {
        f_->glGenVertexArrays(1, &vao_);
        f_->glBindVertexArray(vao_);
    }
    // Every quad is two triangles over its four corners (bl, br, tl, tr): 0 1 2, 2 1 3.
    std::vector<GLushort> indices(kMaxQuadsPerDraw * 6);
    for (uint32_t q = 0; q < kMaxQuadsPerDraw; ++q) {
        auto base = static_cast<GLushort>(q * 4);
        GLushort* i = &indices[q * 6];
        i[0] = base;
        i[1] = static_cast<GLushort>(base + 1);
        i[2] = static_cast<GLushort>(base + 2);
        i[3] = static_cast<GLushort>(base + 2);
        i[4] = static_cast<GLushort>(base + 1);
        i[5] = static_cast<GLushort>(base + 3);
    }
    f_->glGenBuffers(1, &ibo_);
    f_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    f_->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                     indices.data(), GL_STATIC_DRAW);
    f_->glGenBuffers(1, &vbo_);
    f_->glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    vboBytes_ = 0;
    f_->glEnableVertexAttribArray(kPosition);
    f_->glEnableVertexAttribArray(kTexCoord);
    f_->glEnableVertexAttribArray(kColor);

    f_->glActiveTexture(GL_TEXTURE0);
    f_->glDisable(GL_DEPTH_TEST);
    f_->glDisable(GL_CULL_FACE);
    f_->glEnable(GL_BLEND);
    if (GLenum e = f_->glGetError(); e != GL_NO_ERROR) {
        log("GL renderer: set-up failed with GL error 0x%04x", e);
        shutdown();
        return false;
    }
    if (g_live && g_live != this) {
        log("GL renderer: a second renderer takes over texture clean-up");
        g_live->releasePlacements();
    }
    g_live = this;
    serial_ = ++g_lastSerial;
    Texture::setDestroyHook(&Renderer::onTextureDestroyed);
    ready_ = true;
    return true;
}

void Renderer::shutdown() {
    if (g_live == this) releasePlacements();
    if (f_ && ready_) {
        collectGarbage();
        for (const TextureEntry& e : entries_) {
            if (e.textureId == 0 || e.page >= 0) continue;
            GLuint name = e.name;
            f_->glDeleteTextures(1, &name);
        }
        for (const Page& p : pages_) {
            GLuint name = p.name;
            f_->glDeleteTextures(1, &name);
        }
        if (vbo_) f_->glDeleteBuffers(1, &vbo_);
        if (ibo_) f_->glDeleteBuffers(1, &ibo_);
        if (vao_) f_->glDeleteVertexArrays(1, &vao_);
        for (const Program* p : {&smooth_, &flat_}) {
            if (p->id) f_->glDeleteProgram(p->id);
        }
        for (const OverlayProgram& o : overlayPrograms_) {
            if (o.program.id) f_->glDeleteProgram(o.program.id);
        }
    }
    entries_.clear();
    freeEntries_.clear();
    pages_.clear();
    doomed_.clear();
    vbo_ = ibo_ = vao_ = 0;
    smooth_ = flat_ = Program{};
    for (OverlayProgram& o : overlayPrograms_) o = OverlayProgram{};
    vboBytes_ = 0;
    bound_ = 0;
    ready_ = false;
    if (g_live == this) {
        Texture::setDestroyHook(nullptr);
        g_live = nullptr;
    }
}

void Renderer::onTextureDestroyed(const Texture& t) {
    // Textures may die anywhere (even with no context current): let go of them at the next frame.
    Renderer* r = g_live;
    if (!r || t.backendHandle == 0 || t.backendHandle > r->entries_.size()) return;
    const uint32_t entry = t.backendHandle - 1;
    if (r->entries_[entry].textureId == t.getId()) {
        r->entries_[entry].texture = nullptr;
        r->doomed_.push_back({entry, t.getId()});
    }
}

void Renderer::releasePlacements() {
    for (TextureEntry& e : entries_) {
        if (!e.texture) continue;
        e.texture->placement = TexturePlacement{};
        e.texture = nullptr;
    }
}

uintptr_t Renderer::pageKey(int page) const {
    static_assert(kMaxPages <= 8, "page keys hold the page in three bits");
    return (((serial_ << 3) | static_cast<uintptr_t>(page)) << 1) | 1u;
}

int Renderer::pageOfKey(uintptr_t key) const {
    const auto page = static_cast<int>((key >> 1) & 7u);
    if (!(key & 1u) || (key >> 4) != serial_ || page >= static_cast<int>(pages_.size())) return -1;
    return page;
}

void Renderer::uploadChangedPlacedTextures() {
    // Quads of these come in page runs, never resolved one by one: their changes are caught here.
    for (TextureEntry& e : entries_) {
        if (!e.texture || e.generation == e.texture->getGeneration()) continue;
        e.generation = e.texture->getGeneration();
        upload(*e.texture, e, false);
    }
}

void Renderer::collectGarbage() {
    for (const Doomed& d : doomed_) {
        if (d.entry >= entries_.size() || entries_[d.entry].textureId != d.textureId) continue;
        TextureEntry& e = entries_[d.entry];
        if (e.page >= 0) {
            // The page keeps its GL texture; a page emptied this way starts over.
            pages_[static_cast<size_t>(e.page)].packer.release(e.slot);
        } else {
            GLuint name = e.name;
            f_->glDeleteTextures(1, &name);
            if (bound_ == name) bound_ = 0;
        }
        e = TextureEntry{};
        freeEntries_.push_back(d.entry);
    }
    doomed_.clear();
}

TextureStats Renderer::textureStats() const {
    TextureStats s;
    s.pages = static_cast<uint32_t>(pages_.size());
    for (const TextureEntry& e : entries_) {
        if (e.textureId == 0) continue;
        if (e.page >= 0) {
            ++s.paged;
        } else {
            ++s.standalone;
        }
    }
    return s;
}

void Renderer::bind(unsigned name) {
    if (name == bound_) return;
    f_->glBindTexture(GL_TEXTURE_2D, name);
    bound_ = name;
    ++stats_.textureBinds;
}

int Renderer::addPage() {
    if (pageSide_ == 0 || pages_.size() >= static_cast<size_t>(kMaxPages)) return -1;
    // Errors of earlier calls must not count against the page (a few at most are pending).
    for (int i = 0; i < 8 && f_->glGetError() != GL_NO_ERROR; ++i) {
    }
    GLuint name = 0;
    f_->glGenTextures(1, &name);
    bind(name);
    f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    f_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pageSide_, pageSide_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (GLenum e = f_->glGetError(); e != GL_NO_ERROR) {
        log("GL renderer: no %dx%d texture page (GL error 0x%04x); textures stay on their own", pageSide_,
            pageSide_, e);
        f_->glDeleteTextures(1, &name);
        bound_ = 0;
        pageSide_ = 0;
        return -1;
    }
    pages_.push_back({name, ShelfPacker(pageSide_)});
    return static_cast<int>(pages_.size()) - 1;
}

bool Renderer::placeOnPage(TextureEntry& e, int w, int h) {
    if (pageSide_ == 0 || w > pageSide_ / 4 || h > pageSide_ / 4) return false;
    const int framedW = w + 2 * kBorderPx, framedH = h + 2 * kBorderPx;
    std::optional<ShelfPacker::Slot> slot;
    int page = 0;
    for (; page < static_cast<int>(pages_.size()) && !slot; ++page) {
        slot = pages_[static_cast<size_t>(page)].packer.allocate(framedW, framedH);
    }
    if (slot) {
        --page;
    } else {
        page = addPage();
        if (page < 0) return false;
        slot = pages_[static_cast<size_t>(page)].packer.allocate(framedW, framedH);
        if (!slot) return false;
    }
    const auto side = static_cast<float>(pageSide_);
    e.page = page;
    e.name = pages_[static_cast<size_t>(page)].name;
    e.slot = *slot;
    e.place = TexturePlacement{pageKey(page),
                               static_cast<float>(w) / side,
                               static_cast<float>(slot->x + kBorderPx) / side,
                               static_cast<float>(h) / side,
                               static_cast<float>(slot->y + kBorderPx) / side,
                               0.f,
                               1.f};
    return true;
}

void Renderer::upload(const Texture& t, const TextureEntry& e, bool fresh) {
    bind(e.name);
    f_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int w = t.getPixelsWide(), h = t.getPixelsHigh();
    // Row 0 of the pixels is the top row and v = 0 is the top in the draw list, so no flip.
    if (e.page >= 0) {
        // The texture with its border: each edge pixel repeated kBorderPx times outwards.
        const int framedW = w + 2 * kBorderPx, framedH = h + 2 * kBorderPx;
        const size_t rowBytes = static_cast<size_t>(w) * 4, framedRow = static_cast<size_t>(framedW) * 4;
        framed_.resize(framedRow * static_cast<size_t>(framedH));
        const uint8_t* pixels = t.getPixels().data();
        for (int y = 0; y < framedH; ++y) {
            const int from = std::clamp(y - kBorderPx, 0, h - 1);
            const uint8_t* src = pixels + static_cast<size_t>(from) * rowBytes;
            uint8_t* dst = framed_.data() + static_cast<size_t>(y) * framedRow;
            for (int i = 0; i < kBorderPx; ++i) {
                std::memcpy(dst + static_cast<size_t>(i) * 4, src, 4);
                std::memcpy(dst + static_cast<size_t>(kBorderPx + w + i) * 4, src + rowBytes - 4, 4);
            }
            std::memcpy(dst + static_cast<size_t>(kBorderPx) * 4, src, rowBytes);
        }
        f_->glTexSubImage2D(GL_TEXTURE_2D, 0, e.slot.x, e.slot.y, framedW, framedH, GL_RGBA, GL_UNSIGNED_BYTE,
                            framed_.data());
    } else if (fresh) {
        f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        f_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.getPixels().data());
    } else {
        f_->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, t.getPixels().data());
    }
    ++stats_.textureUploads;
    // GL holds the pixels now; a texture that can load them again need not keep its own.
    stats_.releasedPixelBytes += t.releasePixels();
}

uint32_t Renderer::resolve(const Texture& t) {
    const uint32_t handle = t.backendHandle;
    if (handle != 0 && handle <= entries_.size() && entries_[handle - 1].textureId == t.getId()) {
        TextureEntry& e = entries_[handle - 1];
        if (e.generation != t.getGeneration()) {
            e.generation = t.getGeneration();
            upload(t, e, false);
        }
        return handle - 1;
    }
    // Never seen by this renderer (or the handle belongs to an older context): find it a home.
    uint32_t index = 0;
    if (!freeEntries_.empty()) {
        index = freeEntries_.back();
        freeEntries_.pop_back();
    } else {
        index = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    TextureEntry& e = entries_[index];
    e = TextureEntry{};
    e.textureId = t.getId();
    e.generation = t.getGeneration();
    e.widthPx = t.getPixelsWide();
    e.heightPx = t.getPixelsHigh();
    if (!placeOnPage(e, t.getPixelsWide(), t.getPixelsHigh())) {
        GLuint name = 0;
        f_->glGenTextures(1, &name);
        e.name = name;
    }
    t.backendHandle = index + 1;
    if (e.page >= 0 && g_live == this) {
        // Draw lists built from now on put its quads on the page themselves.
        e.texture = &t;
        t.placement = e.place;
    }
    upload(t, e, true);
    return index;
}

void Renderer::setViewport(int widthPx, int heightPx) {
    viewportW_ = widthPx;
    viewportH_ = heightPx;
    if (ready_) f_->glViewport(0, 0, widthPx, heightPx);
}

void Renderer::pointAttributesAt(uint32_t firstQuad) {
    const size_t base = static_cast<size_t>(firstQuad) * sizeof(Quad);
    auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    f_->glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
    f_->glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
    f_->glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), at(offsetof(Vertex, r)));
}

void Renderer::draw(const DrawList& list, Vec2 viewOrigin, Size viewSize) {
    stats_ = {};
    if (!ready_) return;
    collectGarbage();
    bound_ = 0;  // whatever else ran in this context, the first bind of the frame is made
    const bool viewed = viewSize.width > 0.f && viewSize.height > 0.f;
    const float unitsToPxX = viewed ? static_cast<float>(viewportW_) / viewSize.width : 0.f;
    const float unitsToPxY = viewed ? static_cast<float>(viewportH_) / viewSize.height : 0.f;
    // Veils darken the clear too.
    const float clearShade = viewed ? findVeils(list, viewOrigin, unitsToPxX, unitsToPxY) : 1.f;
    f_->glViewport(0, 0, viewportW_, viewportH_);
    f_->glDisable(GL_SCISSOR_TEST);  // the clear covers the whole frame
    f_->glClearColor(clearShade * clear_.r / 255.f, clearShade * clear_.g / 255.f,
                     clearShade * clear_.b / 255.f, clear_.a / 255.f);
    f_->glClear(GL_COLOR_BUFFER_BIT);
    if (!viewed) return;

    const Program& program = flat_.id && !list.hasColourGradients() ? flat_ : smooth_;
    f_->glUseProgram(program.id);
    if (vao_) f_->glBindVertexArray(vao_);
    f_->glUniform4f(program.uView, viewOrigin.x, viewOrigin.y, 2.f / viewSize.width, 2.f / viewSize.height);
    stats_.flatColours = &program == &flat_;

    const double prepareStart = threadMillis();
    if (g_live == this) uploadChangedPlacedTextures();
    // Each run finds its GL texture: a page run names its page; any other run's texture gets its
    // home (uploaded when new or changed), and when that is on a page its quads are copied with the
    // coordinates moved there. Runs that share a GL texture, a blend mode and a scissor box join. A
    // run whose clip covers no pixel is left out.
    const std::vector<Quad>& quads = list.quads();
    batches_.clear();
    moves_.clear();
    const Texture* lastTexture = nullptr;
    uint32_t entry = 0;
    const std::optional<Rect>* lastClip = nullptr;
    Scissor scissor;
    // The list's overlays become this frame's binds as runs first name them.
    constexpr int32_t kUnseen = -2;
    overlayBinds_.clear();
    overlayIndex_.assign(list.overlays().size(), kUnseen);
    // Under a veil (shade below 1) an overlay's colour is darkened with the quads', in a bind of its own.
    auto overlayOf = [&](int32_t index, float shade) -> int32_t {
        if (index < 0 || static_cast<size_t>(index) >= overlayIndex_.size()) return -1;
        int32_t unshared = kUnseen;
        int32_t& known = shade < 1.f ? unshared : overlayIndex_[static_cast<size_t>(index)];
        if (known != kUnseen) return known;
        const Overlay& o = list.overlays()[static_cast<size_t>(index)];
        if (!o.texture) return known = -1;
        const uint32_t overlayEntry = resolve(*o.texture);
        const TextureEntry& e = entries_[overlayEntry];
        OverlayBind b;
        b.program = overlayProgramFor(program, e.page >= 0);
        if (!b.program) return known = -1;
        b.name = e.name;
        b.entry = overlayEntry;
        const Affine& m = o.worldToImage;
        b.u[0] = m.a, b.u[1] = m.c, b.u[2] = m.tx;
        b.v[0] = m.b, b.v[1] = m.d, b.v[2] = m.ty;
        if (e.page >= 0) {
            b.place[0] = e.place.uScale, b.place[1] = e.place.uOffset;
            b.place[2] = e.place.vScale, b.place[3] = e.place.vOffset;
            b.clampTo[0] = std::max(e.place.lo, 0.f), b.clampTo[1] = std::min(e.place.hi, 1.f);
        }
        b.color[0] = shade * o.color.r / 255.f, b.color[1] = shade * o.color.g / 255.f;
        b.color[2] = shade * o.color.b / 255.f, b.color[3] = o.color.a / 255.f;
        overlayBinds_.push_back(b);
        return known = static_cast<int32_t>(overlayBinds_.size()) - 1;
    };
    findOpaqueCovers(list, viewOrigin, unitsToPxX, unitsToPxY);
    size_t nextCover = 0;  // the first cover drawn after the run at hand
    const std::vector<DrawRun>& runs = list.runs();
    for (size_t r = 0; r < runs.size(); ++r) {
        const DrawRun& run = runs[r];
        if (run.quadCount == 0 || run.firstQuad > quads.size() ||
            run.quadCount > quads.size() - run.firstQuad) {
            continue;
        }
        const float shade = runShades_.empty() ? 1.f : runShades_[r];
        if (shade == kVeil) {
            stats_.foldedVeils += run.quadCount;
            continue;
        }
        while (nextCover < covers_.size() && coverRuns_[nextCover] <= r) ++nextCover;
        if (nextCover < covers_.size() &&
            hiddenUnderCovers(quads, run, nextCover, viewOrigin, unitsToPxX, unitsToPxY)) {
            ++stats_.hiddenRuns;
            continue;
        }
        if (!lastClip || run.clip != *lastClip) {
            lastClip = &run.clip;
            scissor = Scissor{};
            if (run.clip) {
                // Design y points up, as do GL's window coordinates: no flip.
                const Rect& c = *run.clip;
                scissor.on = true;
                scissor.x = pixelEdge(c.getMinX(), viewOrigin.x, unitsToPxX, viewportW_);
                scissor.y = pixelEdge(c.getMinY(), viewOrigin.y, unitsToPxY, viewportH_);
                scissor.w = pixelEdge(c.getMaxX(), viewOrigin.x, unitsToPxX, viewportW_) - scissor.x;
                scissor.h = pixelEdge(c.getMaxY(), viewOrigin.y, unitsToPxY, viewportH_) - scissor.y;
            }
        }
        if (scissor.on && (scissor.w <= 0 || scissor.h <= 0)) continue;
        unsigned name = 0;
        FilterTarget filter;
        if (run.page != 0) {
            const int page = pageOfKey(run.page);
            if (page < 0) {
                if (!warnedForeignPage_)
                    log("GL renderer: a draw list names a texture page it does not hold; skipped");
                warnedForeignPage_ = true;
                continue;
            }
            name = pages_[static_cast<size_t>(page)].name;
            filter.page = page;
        } else {
            const Texture* tex = run.texture ? run.texture : Texture::white();
            if (tex != lastTexture) {
                entry = resolve(*tex);
                lastTexture = tex;
            }
            const TextureEntry& e = entries_[entry];
            name = e.name;
            filter = filterTargetOf(entry);
            if (e.page >= 0) moves_.push_back({run.firstQuad, run.quadCount, entry});
        }
        const int32_t overlay = overlayOf(run.overlay, shade);
        if (!batches_.empty()) {
            Batch& last = batches_.back();
            if (last.name == name && last.blend == run.blend && last.scissor == scissor &&
                last.overlay == overlay && last.firstQuad + last.quadCount == run.firstQuad) {
                last.quadCount += run.quadCount;
                continue;
            }
        }
        batches_.push_back({name, run.blend, scissor, overlay, run.firstQuad, run.quadCount, filter});
    }
    // Quads whose coordinates are already where they are drawn from go up as the list holds them.
    const Quad* vertices = quads.data();
    if (!moves_.empty() || !runShades_.empty()) {
        staged_.assign(quads.begin(), quads.end());
        for (const Move& m : moves_) {
            const TexturePlacement& place = entries_[m.entry].place;
            Quad* q = staged_.data() + m.firstQuad;
            for (uint32_t i = 0; i < m.quadCount; ++i) DrawList::placeQuad(q[i], place);
        }
        if (!runShades_.empty()) shadeStaged(list.runs());
        vertices = staged_.data();
    }
    chooseFilters(vertices, viewOrigin, unitsToPxX, unitsToPxY);

    stats_.prepareMs = static_cast<float>(threadMillis() - prepareStart);

    // The whole list goes up in one transfer; each batch then points the attributes at its first quad.
    size_t bytes = quads.size() * sizeof(Quad);
    f_->glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    f_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    if (bytes > vboBytes_) {
        vboBytes_ = bytes + bytes / 2;
        f_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) f_->glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);

    uint32_t attributeBase = 0;
    bool attributesSet = false;
    bool haveBlend = false;
    BlendMode blend = BlendMode::Alpha;
    Scissor applied;  // the scissor test is off after the clear
    bool blending = true;
    f_->glEnable(GL_BLEND);           // whatever else ran in this context, alpha runs blend
    const Program* active = nullptr;  // linking an overlay pair above may have changed it
    int32_t appliedOverlay = -1;
    for (const Batch& batch : batches_) {
        const Program* want =
            batch.overlay >= 0 ? overlayBinds_[static_cast<size_t>(batch.overlay)].program : &program;
        if (want != active) {
            f_->glUseProgram(want->id);
            f_->glUniform4f(want->uView, viewOrigin.x, viewOrigin.y, 2.f / viewSize.width,
                            2.f / viewSize.height);
            active = want;
        }
        if (batch.overlay >= 0) {
            ++stats_.overlayBatches;
            if (batch.overlay != appliedOverlay) {
                const OverlayBind& b = overlayBinds_[static_cast<size_t>(batch.overlay)];
                f_->glUniform4f(want->uOverlayU, b.u[0], b.u[1], b.u[2], 0.f);
                f_->glUniform4f(want->uOverlayV, b.v[0], b.v[1], b.v[2], 0.f);
                f_->glUniform4f(want->uOverlayPlace, b.place[0], b.place[1], b.place[2], b.place[3]);
                f_->glUniform4f(want->uOverlayClamp, b.clampTo[0], b.clampTo[1], 0.f, 0.f);
                f_->glUniform4f(want->uOverlayColor, b.color[0], b.color[1], b.color[2], b.color[3]);
                f_->glActiveTexture(GL_TEXTURE1);
                f_->glBindTexture(GL_TEXTURE_2D, b.name);
                f_->glActiveTexture(GL_TEXTURE0);
                ++stats_.textureBinds;
                appliedOverlay = batch.overlay;
            }
        }
        bind(batch.name);
        applyFilters(batch);
        if (batch.scissor != applied) {
            if (!batch.scissor.on) {
                f_->glDisable(GL_SCISSOR_TEST);
            } else {
                if (!applied.on) f_->glEnable(GL_SCISSOR_TEST);
                f_->glScissor(batch.scissor.x, batch.scissor.y, batch.scissor.w, batch.scissor.h);
            }
            applied = batch.scissor;
            ++stats_.scissorChanges;
        }
        if (!haveBlend || batch.blend != blend) {
            blend = batch.blend;
            haveBlend = true;
            // Colour: straight alpha (or additive); alpha: the usual "over", so captures stay sane.
            // Opaque runs skip the blend stage altogether, a large part of what a full-screen layer
            // costs a software rasteriser.
            if (blend == BlendMode::Opaque) {
                if (blending) f_->glDisable(GL_BLEND);
                blending = false;
            } else {
                if (!blending) f_->glEnable(GL_BLEND);
                blending = true;
                if (blend == BlendMode::Additive) {
                    f_->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                } else {
                    f_->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                            GL_ONE_MINUS_SRC_ALPHA);
                }
            }
        }
        if (batch.blend == BlendMode::Opaque) ++stats_.opaqueBatches;
        for (uint32_t done = 0; done < batch.quadCount; done += kMaxQuadsPerDraw) {
            uint32_t count = std::min(batch.quadCount - done, kMaxQuadsPerDraw);
            const uint32_t first = batch.firstQuad + done;
            // The 16-bit indices reach the first kMaxQuadsPerDraw quads from the attribute base; a
            // batch beyond that moves the base to itself (three more calls, only in huge lists).
            uint32_t base = first + count <= kMaxQuadsPerDraw ? 0 : first;
            if (base != attributeBase || !attributesSet) {
                pointAttributesAt(base);
                attributeBase = base;
                attributesSet = true;
            }
            const size_t indexOffset = static_cast<size_t>(first - base) * 6 * sizeof(GLushort);
            f_->glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT,
                               reinterpret_cast<const void*>(indexOffset));
            ++stats_.drawCalls;
            stats_.quads += count;
        }
    }
    if (active && active != &program) f_->glUseProgram(program.id);
    if (applied.on) f_->glDisable(GL_SCISSOR_TEST);  // whatever draws next in this context is not clipped
    if (!blending) f_->glEnable(GL_BLEND);           // nor left unblended
}

const Renderer::Program* Renderer::overlayProgramFor(const Program& base, bool clamped) {
    const bool flat = &base == &flat_;
    // A fixed slot for each pair: the frame's binds keep pointers to them.
    OverlayProgram& o = overlayPrograms_[(flat ? 2 : 0) + (clamped ? 1 : 0)];
    if (!o.tried) {
        // Linked on first use (a software driver takes a while to compile), then kept, linked or not.
        o.tried = true;
        const char* defines = clamped ? "#define OVERLAY\n#define OVERLAY_CLAMP\n" : "#define OVERLAY\n";
        o.program = link(vertexHeader(kind_, flat), fragmentHeader(kind_, flat), defines);
        if (!o.program.id) log("GL renderer: no overlay shaders; overlays are left out");
    }
    return o.program.id ? &o.program : nullptr;
}

void Renderer::findOpaqueCovers(const DrawList& list, Vec2 viewOrigin, float unitsToPxX, float unitsToPxY) {
    // Opaque quads, unclipped, upright, from a texture this renderer draws: every pixel centre
    // inside one is overwritten whatever was drawn there before. Each is shrunk by a fraction of a
    // pixel, so that a centre on its edge by this reckoning but not by the rasteriser's is never
    // counted as overwritten.
    constexpr float kMarginPx = 1.f / 64.f;
    covers_.clear();
    coverRuns_.clear();
    const std::vector<Quad>& quads = list.quads();
    const std::vector<DrawRun>& runs = list.runs();
    for (size_t r = 0; r < runs.size(); ++r) {
        const DrawRun& run = runs[r];
        if (run.blend != BlendMode::Opaque || run.clip || run.quadCount == 0 ||
            run.firstQuad > quads.size() || run.quadCount > quads.size() - run.firstQuad ||
            (run.page != 0 && pageOfKey(run.page) < 0)) {
            continue;
        }
        for (uint32_t i = run.firstQuad; i < run.firstQuad + run.quadCount; ++i) {
            const Quad& q = quads[i];
            PixelRect c;
            if (!uprightInPixels(q, viewOrigin, unitsToPxX, unitsToPxY, c)) continue;
            c = {c.x0 + kMarginPx, c.y0 + kMarginPx, c.x1 - kMarginPx, c.y1 - kMarginPx};
            if (!(c.x1 > c.x0) || !(c.y1 > c.y0)) continue;
            covers_.push_back(c);
            coverRuns_.push_back(r);
        }
    }
}

bool Renderer::hiddenUnderCovers(const std::vector<Quad>& quads, const DrawRun& run, size_t firstCover,
                                 Vec2 viewOrigin, float unitsToPxX, float unitsToPxY) {
    // Each quad by its bounding box: when no pixel centre of that is left uncovered, none of the quad is.
    for (uint32_t i = run.firstQuad; i < run.firstQuad + run.quadCount; ++i) {
        const Quad& q = quads[i];
        const float x0 = std::min({q.bl.x, q.br.x, q.tl.x, q.tr.x}),
                    x1 = std::max({q.bl.x, q.br.x, q.tl.x, q.tr.x});
        const float y0 = std::min({q.bl.y, q.br.y, q.tl.y, q.tr.y}),
                    y1 = std::max({q.bl.y, q.br.y, q.tl.y, q.tr.y});
        const PixelRect box{(x0 - viewOrigin.x) * unitsToPxX, (y0 - viewOrigin.y) * unitsToPxY,
                            (x1 - viewOrigin.x) * unitsToPxX, (y1 - viewOrigin.y) * unitsToPxY};
        if (holdsNoPixelCentre(box, viewportW_, viewportH_)) continue;
        if (!centresCovered(box, covers_.data() + firstCover, covers_.size() - firstCover, viewportW_,
                            viewportH_, coverWork_, coverNext_)) {
            return false;
        }
    }
    return true;
}

float Renderer::findVeils(const DrawList& list, Vec2 viewOrigin, float unitsToPxX, float unitsToPxY) {
    // A veil: a quad of plain translucent black (the white texture tinted black), unclipped,
    // upright, over every pixel of the frame. Blended, it multiplies each pixel below it by 1 - alpha, and so
    // does multiplying the colours of everything drawn before it: straight-alpha, additive and opaque drawing
    // and the overlays are all linear in those colours. Only on an opaque frame, whose alpha a veil would
    // leave at 1 anyway.
    runShades_.clear();
    if (clear_.a != 255) return 1.f;
    const std::vector<Quad>& quads = list.quads();
    const std::vector<DrawRun>& runs = list.runs();
    const Texture* white = Texture::white();
    auto isVeil = [&](const Quad& q) {
        for (const Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            if (v->r != 0 || v->g != 0 || v->b != 0 || v->a != q.bl.a) return false;
        }
        if (q.bl.a == 0 || q.bl.a == 255) return false;
        PixelRect p;
        return uprightInPixels(q, viewOrigin, unitsToPxX, unitsToPxY, p) && p.x0 <= 0.f && p.y0 <= 0.f &&
               p.x1 >= static_cast<float>(viewportW_) && p.y1 >= static_cast<float>(viewportH_);
    };
    // A run of veils (one after another, they share a run) darkens by each of them; 1 when it is none.
    auto veilShade = [&](const DrawRun& run) {
        if (run.quadCount == 0 || run.blend != BlendMode::Alpha || run.clip || run.overlay >= 0 ||
            (run.texture && run.texture != white) || run.firstQuad > quads.size() ||
            run.quadCount > quads.size() - run.firstQuad) {
            return 1.f;
        }
        // On a page the run's other quads may come from other textures: each must take the white
        // texel's place as the first one does.
        const Quad& first = quads[run.firstQuad];
        auto sameTexels = [&first](const Quad& q) {
            return q.bl.u == first.bl.u && q.bl.v == first.bl.v && q.br.u == first.br.u &&
                   q.br.v == first.br.v && q.tl.u == first.tl.u && q.tl.v == first.tl.v &&
                   q.tr.u == first.tr.u && q.tr.v == first.tr.v;
        };
        float shade = 1.f;
        for (uint32_t i = run.firstQuad; i < run.firstQuad + run.quadCount; ++i) {
            if (!isVeil(quads[i]) || !sameTexels(quads[i])) return 1.f;
            shade *= 1.f - quads[i].bl.a / 255.f;
        }
        return shade;
    };
    float shade = 1.f;
    for (size_t r = runs.size(); r-- > 0;) {
        if (const float veil = veilShade(runs[r]); veil < 1.f) {
            if (runShades_.empty()) runShades_.assign(runs.size(), 1.f);
            runShades_[r] = kVeil;
            shade *= veil;
        } else if (!runShades_.empty()) {
            // Additive light saturates before the veil darkens it: no longer linear, so blended.
            if (runs[r].blend == BlendMode::Additive) {
                runShades_.clear();
                return 1.f;
            }
            runShades_[r] = shade;
        }
    }
    return shade;
}

void Renderer::shadeStaged(const std::vector<DrawRun>& runs) {
    auto darken = [](uint8_t c, float shade) { return static_cast<uint8_t>(std::lround(c * shade)); };
    for (size_t r = 0; r < runs.size() && r < runShades_.size(); ++r) {
        const float shade = runShades_[r];
        const DrawRun& run = runs[r];
        if (!(shade >= 0.f && shade < 1.f) || run.firstQuad > staged_.size() ||
            run.quadCount > staged_.size() - run.firstQuad) {
            continue;
        }
        for (uint32_t i = run.firstQuad; i < run.firstQuad + run.quadCount; ++i) {
            Quad& q = staged_[i];
            for (Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
                v->r = darken(v->r, shade);
                v->g = darken(v->g, shade);
                v->b = darken(v->b, shade);
            }
        }
    }
}

Renderer::FilterTarget Renderer::filterTargetOf(uint32_t entry) const {
    return {entries_[entry].page, entry};
}

Size Renderer::texelsOf(const FilterTarget& target) const {
    if (target.page >= 0) return {static_cast<float>(pageSide_), static_cast<float>(pageSide_)};
    const TextureEntry& e = entries_[target.entry];
    return {static_cast<float>(e.widthPx), static_cast<float>(e.heightPx)};
}

void Renderer::chooseFilters(const Quad* vertices, Vec2 viewOrigin, float unitsToPxX, float unitsToPxY) {
    const PixelMapping view{viewOrigin, unitsToPxX, unitsToPxY};
    const Size frame(static_cast<float>(viewportW_), static_cast<float>(viewportH_));
    for (OverlayBind& o : overlayBinds_) {
        const Affine toImage{o.u[0], o.v[0], o.u[1], o.v[1], o.u[2], o.v[2]};
        TexturePlacement place;
        place.uScale = o.place[0], place.uOffset = o.place[1];
        place.vScale = o.place[2], place.vOffset = o.place[3];
        o.nearest = overlayTexelAligned(toImage, place, texelsOf(filterTargetOf(o.entry)), view, frame);
    }
    for (Batch& b : batches_) {
        // Most batches that are not aligned (snakes turned every way, scaled art) tell at their first quad.
        const Size texels = texelsOf(b.filter);
        b.nearest = true;
        for (uint32_t i = b.firstQuad; i < b.firstQuad + b.quadCount && b.nearest; ++i)
            b.nearest = quadTexelAligned(vertices[i], texels, view);
        if (b.overlay < 0) continue;
        b.overlayNearest = overlayBinds_[static_cast<size_t>(b.overlay)].nearest;
        // One GL texture as both can take only one filter: the one that is right for both.
        const FilterTarget over = filterTargetOf(overlayBinds_[static_cast<size_t>(b.overlay)].entry);
        if (over.page == b.filter.page && (over.page >= 0 || over.entry == b.filter.entry) &&
            b.nearest != b.overlayNearest) {
            b.nearest = b.overlayNearest = false;
        }
    }
}

void Renderer::applyFilters(const Batch& batch) {
    setFilter(batch.filter, batch.nearest, false);
    if (batch.nearest) ++stats_.nearestBatches;
    if (batch.overlay >= 0) {
        const OverlayBind& o = overlayBinds_[static_cast<size_t>(batch.overlay)];
        setFilter(filterTargetOf(o.entry), batch.overlayNearest, true);
    }
}

void Renderer::setFilter(const FilterTarget& target, bool nearest, bool overlayUnit) {
    bool& now =
        target.page >= 0 ? pages_[static_cast<size_t>(target.page)].nearest : entries_[target.entry].nearest;
    if (now == nearest) return;
    // The texture is bound on its unit already: the overlay's on unit 1, the batch's on unit 0.
    if (overlayUnit) f_->glActiveTexture(GL_TEXTURE1);
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    if (overlayUnit) f_->glActiveTexture(GL_TEXTURE0);
    now = nearest;
    ++stats_.filterSwitches;
}

void Renderer::finish() {
    if (ready_) f_->glFinish();
}

FramePixels Renderer::readPixels() {
    FramePixels img;
    if (!ready_ || viewportW_ <= 0 || viewportH_ <= 0) return img;
    img.width = viewportW_;
    img.height = viewportH_;
    const size_t row = static_cast<size_t>(img.width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(img.height));
    f_->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    f_->glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL reads bottom row first; images keep the top row first. What the screen shows is opaque.
    img.rgba.resize(bottomUp.size());
    for (int y = 0; y < img.height; ++y) {
        std::memcpy(&img.rgba[static_cast<size_t>(y) * row],
                    &bottomUp[static_cast<size_t>(img.height - 1 - y) * row], row);
    }
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

}  // namespace eng::gl
