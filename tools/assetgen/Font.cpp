/*
 * Keeps one font path for the whole program and opens that font separately in each thread that
 * draws. setFontPath must run before a thread's first useFont or fontHasGlyph call, because
 * threadFont opens the face once and reuses it until the thread ends. checkFont stands apart from
 * that cache: it opens and closes its own FreeType objects, so a bad file is reported before any
 * drawing state exists. The UTF-8 functions use no shared state.
 */
#include "Font.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <memory>
#include <stdexcept>

namespace assetgen {

namespace {

// Read without a lock. A thread that has already built its ThreadFont keeps the old face when this
// changes.
std::string g_fontPath;

// One FreeType library, face and Cairo font face per thread: FreeType faces are not thread-safe.
// Cairo may keep the font face alive in its caches, so the FreeType objects are released by Cairo
// when it drops its last reference.
struct FtHandles {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
};

// The face goes before the library because it was created from that library.
void releaseFt(void* p) {
    auto* h = static_cast<FtHandles*>(p);
    FT_Done_Face(h->face);
    FT_Done_FreeType(h->lib);
    delete h;
}

// Cairo identifies user data by the address of its key, so the contents of this object do not
// matter.
const cairo_user_data_key_t kFtKey{};

struct ThreadFont {
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
    cairo_font_options_t* options = nullptr;

    // The destructor does not run when a constructor throws, so each failure path frees what has
    // been made so far.
    ThreadFont() {
        auto* h = new FtHandles();
        if (FT_Init_FreeType(&h->lib) != 0) {
            delete h;
            throw std::runtime_error("FreeType could not be initialised");
        }
        if (FT_New_Face(h->lib, g_fontPath.c_str(), 0, &h->face) != 0) {
            FT_Done_FreeType(h->lib);
            delete h;
            throw std::runtime_error("cannot open the font '" + g_fontPath + "'; install the Debian package " +
                                     kFontPackage);
        }
        face = h->face;
        cairoFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
        // From here cairo owns h and calls releaseFt when the font face dies. Before this line h
        // belongs to the constructor.
        cairo_font_face_set_user_data(cairoFace, &kFtKey, h, releaseFt);
        options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    }
    // Drops only this object's references. The FreeType face may outlive it, since cairo runs
    // releaseFt at its own last reference.
    ~ThreadFont() {
        cairo_font_options_destroy(options);
        cairo_font_face_destroy(cairoFace);
    }
};

ThreadFont& threadFont() {
    // If the constructor throws, tf stays empty and the next call on this thread tries again.
    thread_local std::unique_ptr<ThreadFont> tf;
    if (!tf) tf = std::make_unique<ThreadFont>();
    return *tf;
}

}  // namespace

void setFontPath(const std::string& path) { g_fontPath = path; }
const std::string& fontPath() { return g_fontPath; }

void checkFont() {
    std::ifstream probe(g_fontPath, std::ios::binary);
    if (!probe) {
        throw std::runtime_error("the font file '" + g_fontPath + "' is missing or unreadable; install the Debian package " +
                                 kFontPackage);
    }
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType could not be initialised");
    FT_Face face = nullptr;
    const bool opened = FT_New_Face(lib, g_fontPath.c_str(), 0, &face) == 0;
    // The && order matters: face is still null when the open failed, so the glyph lookups must not
    // run.
    const bool cjk = opened && FT_Get_Char_Index(face, U'长') != 0 && FT_Get_Char_Index(face, U'A') != 0;
    // Both results are already saved in flags, so everything is released before any of the throws
    // below.
    if (opened) FT_Done_Face(face);
    FT_Done_FreeType(lib);
    if (!opened) {
        throw std::runtime_error("the font file '" + g_fontPath + "' is not a font FreeType can read; install the Debian package " +
                                 kFontPackage);
    }
    if (!cjk) {
        throw std::runtime_error("the font file '" + g_fontPath +
                                 "' lacks Latin or Chinese glyphs; install the Debian package " + kFontPackage);
    }
}

void useFont(cairo_t* cr, double sizePx) {
    ThreadFont& tf = threadFont();
    cairo_set_font_face(cr, tf.cairoFace);
    cairo_set_font_options(cr, tf.options);
    cairo_set_font_size(cr, sizePx);
}

bool fontHasGlyph(char32_t cp) { return FT_Get_Char_Index(threadFont().face, cp) != 0; }

// The lead byte gives the length and the first bits, and each following byte adds six more.
// Example: E9 95 BF starts with 9, becomes 0x255, then 0x957F, which is 长.
std::vector<char32_t> decodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1f;
            n = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0f;
            n = 3;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07;
            n = 4;
        } else {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        // A sequence cut off by the end of the string yields a single U+FFFD, and decoding stops
        // there.
        if (i + n > s.size()) {
            out.push_back(0xfffd);
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        out.push_back(ok ? cp : 0xfffd);
        // After a bad sequence only its lead byte is skipped, so good text behind it survives: E9
        // 41 42 gives U+FFFD, A, B.
        i += ok ? n : size_t{1};
    }
    return out;
}

// The inverse of decodeUtf8 for a single code point: the value range picks one to four bytes, so
// 0x957F becomes E9 95 BF.
std::string encodeUtf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xc0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xe0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        s += static_cast<char>(0xf0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    }
    return s;
}

}  // namespace assetgen
