#include "engine/platform/gl/GlRenderer.h"

#define GL_GLES_PROTOTYPES 0
#include <GLES2/gl2.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng::gl {

// The entry points the renderer uses, loaded at init so that no GL library is bound at link time.
#define ENG_GL_FUNCTIONS(X)                                                                              \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                           \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                             \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                                 \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                                 \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                                               \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                                                   \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                                 \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                                           \
    X(PFNGLCLEARPROC, glClear)                                                                           \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                                                 \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                           \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                           \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                             \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                           \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                           \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                             \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                                         \
    X(PFNGLDISABLEPROC, glDisable)                                                                       \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                                             \
    X(PFNGLENABLEPROC, glEnable)                                                                         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                       \
    X(PFNGLFINISHPROC, glFinish)                                                                         \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                                 \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                                               \
    X(PFNGLGETERRORPROC, glGetError)                                                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                                   \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                             \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                                     \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                               \
    X(PFNGLGETSTRINGPROC, glGetString)                                                                   \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                                 \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                               \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                                               \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                                                 \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                             \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                                                 \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                                           \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                                                           \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                                   \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                                                   \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                                 \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                               \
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
varying vec4 v_color;
void main() {
    v_texCoord = a_texCoord;
    v_color = a_color;
    gl_Position = vec4((a_position - u_view.xy) * u_view.zw - 1.0, 0.0, 1.0);
}
)";

// Straight alpha all the way: the texel times the vertex colour, blended by its alpha.
constexpr const char* kFragmentBody = R"(
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    FRAG_COLOR = texture2D(u_texture, v_texCoord) * v_color;
}
)";

const char* vertexHeader(ContextKind k) {
    switch (k) {
        case ContextKind::ES2: return "#version 100\n";
        case ContextKind::Desktop21: return "#version 120\n";
        case ContextKind::Core33: return "#version 330 core\n#define attribute in\n#define varying out\n";
    }
    return "";
}

const char* fragmentHeader(ContextKind k) {
    switch (k) {
        case ContextKind::ES2: return "#version 100\nprecision mediump float;\n#define FRAG_COLOR gl_FragColor\n";
        case ContextKind::Desktop21: return "#version 120\n#define FRAG_COLOR gl_FragColor\n";
        case ContextKind::Core33:
            return "#version 330 core\n#define varying in\n#define texture2D texture\nout vec4 fragColor;\n"
                   "#define FRAG_COLOR fragColor\n";
    }
    return "";
}

Renderer* g_live = nullptr;

}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
    if (g_live == this) {
        Texture::setDestroyHook(nullptr);
        g_live = nullptr;
    }
    delete f_;
}

bool Renderer::init(ProcLoader load, ContextKind kind) {
    shutdown();
    kind_ = kind;
    delete f_;
    f_ = new Functions();
    const char* missing = nullptr;
#define ENG_GL_LOAD(type, name)                                    \
    f_->name = reinterpret_cast<type>(load(#name));                \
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

    auto compile = [this](GLenum type, const char* header, const char* body) -> GLuint {
        GLuint s = f_->glCreateShader(type);
        const char* parts[2] = {header, body};
        f_->glShaderSource(s, 2, parts, nullptr);
        f_->glCompileShader(s);
        GLint ok = 0;
        f_->glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char info[1024] = {};
            f_->glGetShaderInfoLog(s, sizeof info, nullptr, info);
            log("GL renderer: %s shader does not compile: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                info);
            f_->glDeleteShader(s);
            return 0;
        }
        return s;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, vertexHeader(kind), kVertexBody);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentHeader(kind), kFragmentBody);
    if (!vs || !fs) {
        if (vs) f_->glDeleteShader(vs);
        if (fs) f_->glDeleteShader(fs);
        return false;
    }
    program_ = f_->glCreateProgram();
    f_->glAttachShader(program_, vs);
    f_->glAttachShader(program_, fs);
    f_->glBindAttribLocation(program_, kPosition, "a_position");
    f_->glBindAttribLocation(program_, kTexCoord, "a_texCoord");
    f_->glBindAttribLocation(program_, kColor, "a_color");
    f_->glLinkProgram(program_);
    f_->glDeleteShader(vs);
    f_->glDeleteShader(fs);
    GLint linked = 0;
    f_->glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        char info[1024] = {};
        f_->glGetProgramInfoLog(program_, sizeof info, nullptr, info);
        log("GL renderer: shaders do not link: %s", info);
        f_->glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    uView_ = f_->glGetUniformLocation(program_, "u_view");
    uTexture_ = f_->glGetUniformLocation(program_, "u_texture");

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

    f_->glUseProgram(program_);
    f_->glUniform1i(uTexture_, 0);
    f_->glActiveTexture(GL_TEXTURE0);
    f_->glDisable(GL_DEPTH_TEST);
    f_->glDisable(GL_CULL_FACE);
    f_->glEnable(GL_BLEND);
    if (GLenum e = f_->glGetError(); e != GL_NO_ERROR) {
        log("GL renderer: set-up failed with GL error 0x%04x", e);
        shutdown();
        return false;
    }
    if (g_live && g_live != this) log("GL renderer: a second renderer takes over texture clean-up");
    g_live = this;
    Texture::setDestroyHook(&Renderer::onTextureDestroyed);
    ready_ = true;
    return true;
}

void Renderer::shutdown() {
    if (!f_ || !ready_) {
        ready_ = false;
        return;
    }
    collectGarbage();
    for (auto& [handle, entry] : textures_) {
        GLuint h = handle;
        f_->glDeleteTextures(1, &h);
    }
    textures_.clear();
    if (vbo_) f_->glDeleteBuffers(1, &vbo_);
    if (ibo_) f_->glDeleteBuffers(1, &ibo_);
    if (vao_) f_->glDeleteVertexArrays(1, &vao_);
    if (program_) f_->glDeleteProgram(program_);
    vbo_ = ibo_ = vao_ = program_ = 0;
    vboBytes_ = 0;
    ready_ = false;
    if (g_live == this) {
        Texture::setDestroyHook(nullptr);
        g_live = nullptr;
    }
}

void Renderer::onTextureDestroyed(const Texture& t) {
    // Textures may die anywhere (even with no context current): free the GL name at the next frame.
    Renderer* r = g_live;
    if (!r || t.backendHandle == 0) return;
    auto it = r->textures_.find(t.backendHandle);
    if (it != r->textures_.end() && it->second.textureId == t.getId()) r->doomed_.push_back(t.backendHandle);
}

void Renderer::collectGarbage() {
    for (unsigned h : doomed_) {
        auto it = textures_.find(h);
        if (it == textures_.end()) continue;
        textures_.erase(it);
        GLuint name = h;
        f_->glDeleteTextures(1, &name);
    }
    doomed_.clear();
}

void Renderer::upload(const Texture& t, unsigned handle, bool fresh) {
    f_->glBindTexture(GL_TEXTURE_2D, handle);
    f_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row 0 of the pixels is the top row and v = 0 is the top in the draw list, so no flip.
    if (fresh) {
        f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        f_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.getPixelsWide(), t.getPixelsHigh(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, t.getPixels().data());
    } else {
        f_->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.getPixelsWide(), t.getPixelsHigh(), GL_RGBA,
                            GL_UNSIGNED_BYTE, t.getPixels().data());
    }
    ++stats_.textureUploads;
}

unsigned Renderer::bindTexture(const Texture* t) {
    if (!t) t = Texture::white();
    auto it = textures_.find(t->backendHandle);
    if (t->backendHandle == 0 || it == textures_.end() || it->second.textureId != t->getId()) {
        // Never seen by this context (or the handle belongs to an older one): upload it.
        GLuint h = 0;
        f_->glGenTextures(1, &h);
        t->backendHandle = h;
        textures_[h] = {t->getId(), t->getGeneration()};
        upload(*t, h, true);
        return h;
    }
    if (it->second.generation != t->getGeneration()) {
        it->second.generation = t->getGeneration();
        upload(*t, t->backendHandle, false);
        return t->backendHandle;
    }
    f_->glBindTexture(GL_TEXTURE_2D, t->backendHandle);
    return t->backendHandle;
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
    f_->glViewport(0, 0, viewportW_, viewportH_);
    f_->glClearColor(clear_.r / 255.f, clear_.g / 255.f, clear_.b / 255.f, clear_.a / 255.f);
    f_->glClear(GL_COLOR_BUFFER_BIT);
    if (viewSize.width <= 0.f || viewSize.height <= 0.f) return;

    f_->glUseProgram(program_);
    if (vao_) f_->glBindVertexArray(vao_);
    f_->glUniform4f(uView_, viewOrigin.x, viewOrigin.y, 2.f / viewSize.width, 2.f / viewSize.height);

    // The whole list goes up in one transfer; each run then points the attributes at its first quad.
    const std::vector<Quad>& quads = list.quads();
    size_t bytes = quads.size() * sizeof(Quad);
    f_->glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    f_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    if (bytes > vboBytes_) {
        vboBytes_ = bytes + bytes / 2;
        f_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) f_->glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), quads.data());

    const Texture* boundTexture = nullptr;
    uint32_t attributeBase = 0;
    bool attributesSet = false;
    bool haveBlend = false;
    BlendMode blend = BlendMode::Alpha;
    for (const DrawRun& run : list.runs()) {
        if (run.quadCount == 0) continue;
        const Texture* tex = run.texture ? run.texture : Texture::white();
        if (tex != boundTexture) {
            bindTexture(tex);
            boundTexture = tex;
            ++stats_.textureBinds;
        }
        if (!haveBlend || run.blend != blend) {
            blend = run.blend;
            haveBlend = true;
            // Colour: straight alpha (or additive); alpha: the usual "over", so captures stay sane.
            if (blend == BlendMode::Additive) {
                f_->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                f_->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
        }
        for (uint32_t done = 0; done < run.quadCount; done += kMaxQuadsPerDraw) {
            uint32_t count = run.quadCount - done < kMaxQuadsPerDraw ? run.quadCount - done : kMaxQuadsPerDraw;
            const uint32_t first = run.firstQuad + done;
            // The 16-bit indices reach the first kMaxQuadsPerDraw quads from the attribute base; a
            // run beyond that moves the base to itself (three more calls, only in huge lists).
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
        std::memcpy(&img.rgba[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(img.height - 1 - y) * row],
                    row);
    }
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

}  // namespace eng::gl
