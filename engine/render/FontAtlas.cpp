/*
 * Turns a font file and size into a shared set of glyph pictures packed on texture pages, with the
 * metrics needed to set text. A get call resolves the file name, looks for an atlas of that path
 * and size, and otherwise opens the font, gives it a FreeType size object and caches the result.
 * Glyphs come later: the first glyph call for a character renders it, copies its coverage into
 * white pixels, has place find room and uploads them. Atlases of one font at several sizes share a
 * single FreeType face, whose active size is common state, so each must activate its own size
 * before it loads glyphs or reads kerning.
 */
#include "engine/render/FontAtlas.h"

#include <ft2build.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/TextLayout.h"

namespace eng {

namespace {

// The initialiser runs once, so a failed start is remembered as null and not tried again; openFont
// tests for that before it makes a face.
FT_Library library() {
    // Lives for the whole process: faces may be released from static destructors.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// One opened font file; the bytes stay alive as long as FreeType reads them.
struct FontFile : Ref {
    std::string bytes;
    FT_Face face = nullptr;
    // The destructor body runs before the members are destroyed, so the face is closed while the
    // bytes it reads still exist.
    ~FontFile() override {
        if (face) FT_Done_Face(face);
    }
};

std::unordered_map<std::string, RefPtr<FontFile>>& fileCache() {
    static std::unordered_map<std::string, RefPtr<FontFile>> cache;
    return cache;
}

// A cached atlas and when it was last asked for (a count of get calls, so newer is larger).
struct CachedAtlas {
    RefPtr<FontAtlas> atlas;
    uint64_t lastAsked = 0;
};

std::unordered_map<std::string, CachedAtlas>& atlasCache() {
    static std::unordered_map<std::string, CachedAtlas> cache;
    return cache;
}

uint64_t g_asks = 0;

// `path` is the resolved cache key, while `fontFile` is the name used for reading and in logs.
// Failures are not cached, so a later call tries the file again and logs again.
RefPtr<FontFile> openFont(const std::string& fontFile, const std::string& path) {
    if (auto it = fileCache().find(path); it != fileCache().end()) return it->second;
    if (!library()) {
        log("cannot open font %s: FreeType did not start", fontFile.c_str());
        return nullptr;
    }
    std::optional<std::string> bytes = FileUtils::getDataFromFile(fontFile);  // logs its own failure
    if (!bytes) return nullptr;
    // Two names for the same font (a copy under another name) share one face and one copy in memory.
    for (const auto& [otherPath, other] : fileCache()) {
        if (other->bytes == *bytes) {
            // The insertion may rehash the map and invalidate the loop's iterator, but references
            // to its elements stay valid, so `other` can still be returned as long as the loop
            // ends here.
            fileCache().emplace(path, other);
            return other;
        }
    }
    RefPtr<FontFile> f(new FontFile());
    // The bytes must be in their final place before the face is made, because FreeType keeps the
    // pointer and does not copy them.
    f->bytes = std::move(*bytes);
    FT_Error err = FT_New_Memory_Face(library(), reinterpret_cast<const FT_Byte*>(f->bytes.data()),
                                      static_cast<FT_Long>(f->bytes.size()), 0, &f->face);
    if (err != 0) {
        f->face = nullptr;
        log("cannot open font %s: not a font file FreeType reads (error %d)", fontFile.c_str(), err);
        return nullptr;
    }
    if (FT_Select_Charmap(f->face, FT_ENCODING_UNICODE) != 0) {
        log("cannot use font %s: it has no Unicode character map", fontFile.c_str());
        return nullptr;
    }
    fileCache().emplace(path, f);
    return f;
}

}  // namespace

struct FontAtlas::Impl {
    RefPtr<FontFile> file;
    FT_Size size = nullptr;
    // The size belongs to the face, so it is freed here, before the `file` member lets go of what
    // may be the last reference to that face.
    ~Impl() {
        if (size) FT_Done_Size(size);
    }
    void activate() const { FT_Activate_Size(size); }
};

FontAtlas::~FontAtlas() = default;

RefPtr<FontAtlas> FontAtlas::get(const std::string& fontFile, float fontSize) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(fontSize > 0.f && fontSize <= kMaxFontSize)) {
        log("font size %g for %s is out of range (0, %g]", static_cast<double>(fontSize), fontFile.c_str(),
            static_cast<double>(kMaxFontSize));
        return nullptr;
    }
    std::string path = FileUtils::fullPathForFilename(fontFile);
    if (path.empty()) {
        log("font file not found: %s", fontFile.c_str());
        return nullptr;
    }
    // Sizes are keyed in 1/64 units, the step FreeType works in, so nearly equal sizes share an
    // atlas: 18 and 18.005 both give 1152, while 18.01 gives 1153.
    const long size64 = std::lround(fontSize * 64.f);
    std::string key = path + "#" + std::to_string(size64);
    if (auto it = atlasCache().find(key); it != atlasCache().end()) {
        it->second.lastAsked = ++g_asks;
        return it->second.atlas;
    }

    RefPtr<FontFile> file = openFont(fontFile, path);
    if (!file) return nullptr;
    RefPtr<FontAtlas> atlas(new FontAtlas());
    atlas->impl_ = std::make_unique<Impl>();
    atlas->impl_->file = file;
    atlas->fontFile_ = fontFile;
    if (FT_New_Size(file->face, &atlas->impl_->size) != 0) {
        atlas->impl_->size = nullptr;
        log("cannot use font %s at size %g", fontFile.c_str(), static_cast<double>(fontSize));
        return nullptr;
    }
    atlas->impl_->activate();
    // At 72 dpi a point is one pixel, so the size is passed on as pixels in 26.6 fixed point. It
    // applies to the face's active size, hence the activate call just before.
    if (FT_Set_Char_Size(file->face, 0, static_cast<FT_F26Dot6>(size64), 72, 72) != 0) {
        log("cannot use font %s at size %g", fontFile.c_str(), static_cast<double>(fontSize));
        return nullptr;
    }
    const FT_Size_Metrics& m = file->face->size->metrics;
    atlas->ascender_ = static_cast<float>(m.ascender) / 64.f;
    atlas->lineHeight_ = static_cast<float>(m.height) / 64.f;
    // Some fonts give no usable line height; ascender minus descender stands in for it (the
    // descender is normally negative), and after that the font size itself.
    if (atlas->lineHeight_ <= 0.f) atlas->lineHeight_ = static_cast<float>(m.ascender - m.descender) / 64.f;
    if (atlas->lineHeight_ <= 0.f) atlas->lineHeight_ = fontSize;
    atlasCache().emplace(std::move(key), CachedAtlas{atlas, ++g_asks});
    return atlas;
}

// Clearing only drops the caches' references. An atlas still held keeps its font open through its
// Impl, but the next get for the same font and size builds a new one.
void FontAtlas::purgeCache() {
    atlasCache().clear();
    fileCache().clear();
}

// Unused atlases are sorted newest first and the tail is erased: with 10 unused and keepRecent 8,
// the two asked for longest ago go. Opened font files stay in their own cache.
size_t FontAtlas::dropUnused(size_t keepRecent) {
    // Only the cache's own reference left: no label (nor anyone else) draws from it.
    std::vector<std::unordered_map<std::string, CachedAtlas>::iterator> unused;
    for (auto it = atlasCache().begin(); it != atlasCache().end(); ++it) {
        if (it->second.atlas->getReferenceCount() == 1) unused.push_back(it);
    }
    if (unused.size() <= keepRecent) return 0;
    std::sort(unused.begin(), unused.end(),
              [](const auto& a, const auto& b) { return a->second.lastAsked > b->second.lastAsked; });
    const size_t dropped = unused.size() - keepRecent;
    // Erasing from an unordered_map invalidates only the erased iterator, so the others stored in
    // `unused` remain good.
    for (size_t i = keepRecent; i < unused.size(); ++i) atlasCache().erase(unused[i]);
    logDebug("font atlases: %zu unused dropped, %zu left (%zu pages)", dropped, atlasCache().size(),
             cachedPageCount());
    return dropped;
}

size_t FontAtlas::cachedAtlasCount() {
    return atlasCache().size();
}

size_t FontAtlas::cachedPageCount() {
    size_t pages = 0;
    for (const auto& entry : atlasCache()) pages += entry.second.atlas->getPageCount();
    return pages;
}

Texture* FontAtlas::getPage(int page) const {
    return page >= 0 && static_cast<size_t>(page) < pages_.size() ? pages_[static_cast<size_t>(page)].get()
                                                                  : nullptr;
}

// Packs glyphs left to right on shelves, each as tall as its tallest cell. Only the lowest shelf
// is open, so it can still grow downwards without meeting another glyph.
bool FontAtlas::place(int w, int h, int& page, int& x, int& y) {
    // Each glyph keeps one clear pixel around it so that filtering never bleeds a neighbour in.
    const int cw = w + 2, ch = h + 2;
    auto newPage = [&](int side) {
        // Clear white, laid down by doubling copies of the first pixel: a page is a megabyte or more
        // and is made while a screen is built.
        std::vector<uint8_t> px(static_cast<size_t>(side) * static_cast<size_t>(side) * 4);
        const uint8_t clearWhite[4] = {255, 255, 255, 0};
        std::memcpy(px.data(), clearWhite, sizeof clearWhite);
        for (size_t done = sizeof clearWhite; done < px.size();) {
            const size_t n = std::min(done, px.size() - done);
            std::memcpy(px.data() + done, px.data(), n);
            done += n;
        }
        RefPtr<Texture> t = Texture::createWithPixels(side, side, std::move(px),
                                                      fontFile_ + " glyphs " + std::to_string(pages_.size()));
        pages_.push_back(t);
        return static_cast<int>(pages_.size()) - 1;
    };
    if (cw > kPageSize || ch > kPageSize) {
        // An oversized glyph gets a square page that fits it exactly. The shared page and its
        // cursor are left alone, so later small glyphs carry on where they were.
        page = newPage(std::max(cw, ch));
        x = y = 1;
        return true;
    }
    // The first shared page is small: most atlases (a dialog's few words at one size) need no more.
    auto startShared = [&](int side) {
        sharedPage_ = newPage(side);
        sharedSide_ = side;
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    };
    if (sharedPage_ < 0)
        startShared(cw <= kFirstPageSize && ch <= kFirstPageSize ? kFirstPageSize : kPageSize);
    // With a side of 256, a cursor at 240 and a cell 20 wide, 260 is past the edge, so the cell
    // starts a new shelf below.
    if (shelfX_ + cw > sharedSide_) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    // The width test catches a cell wider than a small first page, which no new shelf could help.
    // A kPageSize page is sure to hold it, since larger cells were dealt with above.
    if (shelfY_ + ch > sharedSide_ || cw > sharedSide_) startShared(kPageSize);
    page = sharedPage_;
    x = shelfX_ + 1;
    y = shelfY_ + 1;
    shelfX_ += cw;
    shelfHeight_ = std::max(shelfHeight_, ch);
    return true;
}

bool FontAtlas::hasGlyph(char32_t cp) {
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second.present;
    // Not cached: a character the font lacks stays out of the cache, so that a label asked to draw
    // it later still says so.
    if (FT_Get_Char_Index(impl_->file->face, cp) == 0) return false;
    return glyph(cp).present;
}

const FontAtlas::Glyph& FontAtlas::glyph(char32_t cp) {
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
    // The entry is stored before anything can fail, so a missing or undrawable character is
    // remembered as not present and logged once. References handed out survive later insertions,
    // as unordered_map does not move its elements.
    Glyph& g = glyphs_[cp];
    FT_Face face = impl_->file->face;
    impl_->activate();
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0) {
        log("font %s has no glyph for U+%04X \"%s\"; skipped", fontFile_.c_str(), static_cast<unsigned>(cp),
            text::encodeUtf8(cp).c_str());
        return g;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
        log("font %s cannot draw U+%04X; skipped", fontFile_.c_str(), static_cast<unsigned>(cp));
        return g;
    }
    // The slot belongs to the face and is overwritten by the next load, so the metrics and pixels
    // are copied out now.
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.present = true;
    g.advance = static_cast<float>(slot->advance.x) / 64.f;
    g.left = static_cast<float>(slot->bitmap_left);
    g.top = static_cast<float>(slot->bitmap_top);
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    // A blank such as a space ends here: present, with its advance, but with no size and page -1.
    if (w <= 0 || h <= 0 || !bm.buffer) return g;

    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    // Coverage is scaled to 0..255 by the highest grey level: with 256 levels a value stays as it
    // is, with 5 levels a 2 becomes 2 * 255 / 4 = 127.
    const int grays = bm.num_grays > 1 ? bm.num_grays - 1 : 1;
    for (int row = 0; row < h; ++row) {
        // A negative pitch means the rows are stored bottom up: with 3 rows and a pitch of -8, the
        // top row starts at byte 16.
        const uint8_t* src = bm.pitch >= 0 ? bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch
                                           : bm.buffer + static_cast<ptrdiff_t>(h - 1 - row) * -bm.pitch;
        for (int col = 0; col < w; ++col) {
            unsigned cover = 0;
            switch (bm.pixel_mode) {
                case FT_PIXEL_MODE_MONO:
                    // One bit per pixel, highest bit first: column 10 is in byte 1 under mask
                    // 0x20.
                    cover = (src[col >> 3] & (0x80 >> (col & 7))) ? 255u : 0u;
                    break;
                case FT_PIXEL_MODE_BGRA:
                    // Only the alpha of a colour glyph is kept, so it is drawn as a white shape
                    // like the others.
                    cover = src[col * 4 + 3];
                    break;
                default:
                    cover =
                        std::min(255u, static_cast<unsigned>(src[col]) * 255u / static_cast<unsigned>(grays));
                    break;
            }
            rgba[(static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)) * 4 + 3] =
                static_cast<uint8_t>(cover);
        }
    }
    if (!place(w, h, g.page, g.x, g.y)) return g;
    g.width = w;
    g.height = h;
    pages_[static_cast<size_t>(g.page)]->updateRegion(g.x, g.y, w, h, rgba.data());
    return g;
}

float FontAtlas::kerning(char32_t left, char32_t right) const {
    FT_Face face = impl_->file->face;
    if (!FT_HAS_KERNING(face)) return 0.f;
    // Kerning is scaled to the face's active size, which another atlas of the same font may have
    // changed since.
    impl_->activate();
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                       FT_KERNING_DEFAULT, &delta) != 0) {
        return 0.f;
    }
    return static_cast<float>(delta.x) / 64.f;
}

}  // namespace eng
