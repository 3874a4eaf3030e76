/*
 * Turns a style into a bitmap font: a packed page of glyph images and a text description of where
 * they lie. Data runs from fontMetrics, which fixes the line box and padding, through
 * renderGlyphs, which draws one image per code point, and packGlyphs, which picks the page size
 * and places, to writeBitmapFont, which copies the images and writes both outputs. The same
 * Metrics value must serve rendering and description, because the padding is baked into the images
 * and the offsets. paintGlyph does the painting for the fonts and also for bitmapFontSample, which
 * skips the packing.
 */
#include "BitmapFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>

#include "Font.h"

namespace assetgen {

namespace {

// One drawn character. For visible glyphs top is normally negative, since y grows downward and the
// image starts above the baseline. A blank keeps a 0 x 0 image and still carries its advance.
struct Glyph {
    char32_t cp = 0;
    int left = 0, top = 0;  // offset of the image from the pen at the baseline
    int advance = 0;
    Image image;
    int x = 0, y = 0;  // place on the page
};

// Appends the outline of one glyph with its pen at (x, y).
void glyphPath(cairo_t* cr, const std::string& utf8, double x, double y) {
    // cairo_text_path starts at the current point, so the move must come first.
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, utf8.c_str());
}

// Paints back to front: shadow, outer ring, outline, gradient fill, highlight. The caller must
// have set the font on cr already, and on return the current path is empty.
void paintGlyph(cairo_t* cr, const std::string& utf8, double px, double py, const BitmapFontStyle& s, double sx = 1.0) {
    if (sx != 1.0) {
        // Condensed: draw the outline squeezed horizontally about the pen position.
        cairo_save(cr);
        // Moving the origin to the pen before scaling keeps the pen fixed. The inner call then
        // uses x 0 and scale 1, so it recurses once. Strokes are squeezed too: at 0.8 an outline
        // of 7 is 5.6 pixels wide sideways and still 7 vertically.
        cairo_translate(cr, px, 0);
        cairo_scale(cr, sx, 1);
        paintGlyph(cr, utf8, 0, py, s, 1.0);
        cairo_restore(cr);
        return;
    }
    // Round joins reach no further than half the line width from the outline. Mitred corners could
    // spike beyond the padding that fontMetrics reserves.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The shadow takes the widest stroke of the layers above it, so its silhouette matches the
    // full outlined shape.
    const double w = std::max({s.outerWidth, s.outlineWidth, s.bold});
    if (s.shadowDy > 0) {
        cairo_new_path(cr);
        glyphPath(cr, utf8, px, py + s.shadowDy);
        setColor(cr, pal::ink, 0.4);
        cairo_set_line_width(cr, w);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    }
    if (s.outerWidth > 0) {
        cairo_new_path(cr);
        glyphPath(cr, utf8, px, py);
        setColor(cr, s.outer);
        // A stroke is centred on the outline, so half of it shows outside the letter. With outer
        // 11 and outline 7 the rings reach 5.5 and 3.5 pixels, which leaves 2 pixels of the outer
        // colour visible.
        cairo_set_line_width(cr, s.outerWidth);
        cairo_stroke(cr);
    }
    if (s.outlineWidth > 0) {
        cairo_new_path(cr);
        glyphPath(cr, utf8, px, py);
        setColor(cr, s.outline);
        cairo_set_line_width(cr, s.outlineWidth);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    glyphPath(cr, utf8, px, py);
    // The gradient spans the em box so that all glyphs of a line share it.
    cairo_pattern_t* g = vGradient(py - s.size * 0.82, py + s.size * 0.05, s.top, s.bottom);
    cairo_set_source(cr, g);
    // Stroking with the fill gradient thickens the letter by half of bold on each side. The path
    // is preserved because the fill below still needs it.
    if (s.bold > 0) {
        cairo_set_line_width(cr, s.bold);
        cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A light band on the upper half.
    cairo_save(cr);
    // The fill consumed the path, so it is built again to serve as the clip that keeps the
    // highlight inside the letter.
    cairo_new_path(cr);
    glyphPath(cr, utf8, px, py);
    cairo_clip(cr);
    cairo_pattern_t* hl = vGradient(py - s.size * 0.85, py - s.size * 0.4, pal::white, pal::white, 0.45, 0.0);
    cairo_set_source(cr, hl);
    cairo_paint(cr);
    cairo_pattern_destroy(hl);
    cairo_restore(cr);
    cairo_new_path(cr);
}

// Smallest power of two that is at least v: 300 gives 512, 256 stays 256, and 1 or less gives 1.
int nextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// All in pixels: base is the distance from the top of the line to the baseline and already
// includes pad.
struct Metrics {
    int base = 0, lineHeight = 0, pad = 0;
};

// The tiny canvas is there to provide a context for measuring; nothing is drawn on it.
Metrics fontMetrics(const BitmapFontStyle& s) {
    Canvas probe(4, 4);
    useFont(probe.cr(), s.size);
    cairo_font_extents_t fe;
    cairo_font_extents(probe.cr(), &fe);
    Metrics m;
    // Half the widest stroke lies outside the letter, and one more pixel leaves room for
    // antialiasing: a width of 11 gives 6 + 1 = 7.
    m.pad = static_cast<int>(std::ceil(std::max({s.outerWidth, s.outlineWidth, s.bold}) / 2)) + 1;
    // The em of this typeface: ascent about 0.8 em above the baseline, descent about 0.2 below.
    m.base = static_cast<int>(std::ceil(std::min(fe.ascent, s.size * 0.92))) + m.pad;
    // The descent is capped at 0.28 of the size, so a typeface with generous extents does not
    // stretch the line. The shadow needs extra room below only.
    m.lineHeight = m.base + static_cast<int>(std::ceil(std::min(fe.descent, s.size * 0.28))) + m.pad +
                   static_cast<int>(std::ceil(s.shadowDy));
    return m;
}

// Returns one glyph per code point, in the order of cps. Image bounds are relative to the pen on
// the baseline.
std::vector<Glyph> renderGlyphs(const BitmapFontStyle& s, const std::vector<char32_t>& cps, const Metrics& m) {
    std::vector<Glyph> glyphs;
    Canvas probe(4, 4);
    useFont(probe.cr(), s.size);
    // Outlines make letters wider than their plain advance allows, so half the widest one is
    // added: an outer width of 11 adds 5.5 pixels before rounding.
    const double grow = std::max(s.outerWidth, s.outlineWidth) * 0.5;
    for (char32_t cp : cps) {
        const std::string u = encodeUtf8(cp);
        cairo_text_extents_t e;
        cairo_text_extents(probe.cr(), u.c_str(), &e);
        // Code points from 0x2e80 up, which include the Chinese characters, keep their full width.
        const double sx = (cp > 32 && cp < 0x2e80) ? s.latinWidth : 1.0;  // blanks keep their width
        e.x_bearing *= sx;
        e.width *= sx;
        e.x_advance *= sx;
        Glyph g;
        g.cp = cp;
        g.advance = static_cast<int>(std::lround(e.x_advance + grow));
        // Blanks skip the drawing but stay in the list, so that the font still has an entry with
        // their advance.
        if (e.width <= 0 || e.height <= 0) {  // space
            glyphs.push_back(std::move(g));
            continue;
        }
        // Left and top round down, right and bottom round up, then the padding is added. With
        // bearing 2.3, width 20.5 and pad 5, left is -3 and right is 28, an image 31 pixels wide.
        g.left = static_cast<int>(std::floor(e.x_bearing)) - m.pad;
        g.top = static_cast<int>(std::floor(e.y_bearing)) - m.pad;
        const int right = static_cast<int>(std::ceil(e.x_bearing + e.width)) + m.pad;
        const int bottom = static_cast<int>(std::ceil(e.y_bearing + e.height)) + m.pad + static_cast<int>(std::ceil(s.shadowDy));
        Canvas c(right - g.left, bottom - g.top);
        useFont(c.cr(), s.size);
        // Placing the pen at (-left, -top) moves the padded box to the image's corner; with left
        // -3 the pen stands at x 3.
        paintGlyph(c.cr(), u, -g.left, -g.top, s, sx);
        g.image = c.toImage();
        glyphs.push_back(std::move(g));
    }
    return glyphs;
}

// Shelf packing, tried at each power-of-two width from 128 to 4096; the smallest page area wins.
// pageW and pageH are written only when some width can hold the glyphs.
void packGlyphs(std::vector<Glyph>& glyphs, int& pageW, int& pageH) {
    std::vector<size_t> order(glyphs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Tallest first keeps glyphs of similar height on a shelf and wastes little space. The code
    // point breaks ties, so the order, and with it the page, is the same on every run.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (glyphs[a].image.height != glyphs[b].image.height) return glyphs[a].image.height > glyphs[b].image.height;
        return glyphs[a].cp < glyphs[b].cp;
    });
    long bestArea = -1;
    for (int w = 128; w <= 4096; w <<= 1) {
        int x = 1, y = 1, shelf = 0;
        bool ok = true;
        std::vector<std::pair<int, int>> pos(glyphs.size());
        for (size_t k : order) {
            const int gw = glyphs[k].image.width, gh = glyphs[k].image.height;
            if (gw + 2 > w) {
                ok = false;
                break;
            }
            // Images keep one pixel from the page edge and two from each other, which stops
            // filtering from picking up neighbours. At width 128, images 60 wide go to x 1 and 63;
            // the third would start at 125, so it opens a new shelf.
            if (x + gw + 1 > w) {
                x = 1;
                y += shelf + 2;
                shelf = 0;
            }
            pos[k] = {x, y};
            x += gw + 2;
            shelf = std::max(shelf, gh);
        }
        if (!ok) continue;
        const int h = nextPow2(y + shelf + 1);
        const long area = static_cast<long>(w) * h;
        // The strict comparison lets the narrower page win a tie: 256 x 512 stays ahead of 512 x
        // 256.
        if (bestArea < 0 || area < bestArea) {
            bestArea = area;
            pageW = w;
            pageH = h;
            for (size_t k = 0; k < glyphs.size(); ++k) {
                glyphs[k].x = pos[k].first;
                glyphs[k].y = pos[k].second;
            }
        }
    }
}

}  // namespace

// The values are positional and follow the field order of BitmapFontStyle. An outer width of 0
// switches that ring off, and rows without a last value get a latinWidth of 1.
std::vector<BitmapFontStyle> bitmapFontStyles() {
    const Rgb ink = pal::ink;
    return {
        // In-match numbers: white, clear on any arena colour.
        {"fzcy_length", 44, hex(0xffffff), hex(0xdcefff), ink, 8, ink, 0, 3, 1},
        // Dialog captions: warm cream.
        {"fzcy_god_word", 36, hex(0xfffbe8), hex(0xffd98a), ink, 7, ink, 0, 2, 0.8, 0.8},
        {"fzcy_god_num_blue", 40, hex(0xd8fbff), hex(0x2f9dff), ink, 7, hex(0xffffff), 11, 2, 1},
        {"fzcy_god_num_red", 40, hex(0xffe0d0), hex(0xff3040), ink, 7, hex(0xffffff), 11, 2, 1},
        {"fzcy_god_num_yellow", 40, hex(0xfffbc0), hex(0xffa810), ink, 7, hex(0xffffff), 11, 2, 1},
        // Level numbers on the stage buttons.
        {"fzcy_stage", 48, hex(0xffffff), hex(0xe6f0ff), ink, 9, ink, 0, 3, 1},
        // Settings panel text.
        {"fzcuyuan", 36, hex(0xffffff), hex(0xc8f0ff), ink, 7, ink, 0, 2, 0.8, 0.85},
        // Revive dialog: message, big length number, challenge title.
        {"fzdh_revive02", 56, hex(0xe0fbff), hex(0x8fdcf5), ink, 9, ink, 0, 3, 1},
        {"fzdh_revive03", 56, hex(0xfff6a8), hex(0xffa21f), ink, 9, hex(0xffffff), 14, 3, 1.2},
        {"fzdh_chal_revive", 52, hex(0xfff6a8), hex(0xff8a1f), ink, 9, hex(0xffffff), 14, 3, 1.2, 0.9},
    };
}

// The glyph set is built from these strings, so a character used in a bitmap-font text must appear
// here or be added in bitmapFontGlyphs.
const std::vector<std::string>& bitmapFontTexts() {
    static const std::vector<std::string> texts = {
        "你的长度", "击杀数", "最大长度", "最多击杀", "打败了", "的玩家", "新关卡", "操作习惯",
        "左",       "右",     "你获得1次复活机会", "立即复活?",
    };
    return texts;
}

// The set removes duplicates and sorts by code point, which gives all the fonts the same glyphs in
// the same order.
std::vector<char32_t> bitmapFontGlyphs() {
    std::set<char32_t> set;
    for (char32_t c = 32; c < 127; ++c) set.insert(c);
    for (const auto& t : bitmapFontTexts()) {
        for (char32_t c : decodeUtf8(t)) set.insert(c);
    }
    // Full-width punctuation a translator may reach for.
    for (char32_t c : {U'：', U'？', U'！', U'，', U'。', U'％'}) set.insert(c);
    return {set.begin(), set.end()};
}

void writeBitmapFont(Output& out, const BitmapFontStyle& style) {
    const Metrics m = fontMetrics(style);
    std::vector<Glyph> glyphs = renderGlyphs(style, bitmapFontGlyphs(), m);
    int pw = 0, ph = 0;
    packGlyphs(glyphs, pw, ph);
    Image page;
    page.width = pw;
    page.height = ph;
    page.rgba.assign(rgbaBytes(pw, ph), 0);
    for (const Glyph& g : glyphs) {
        for (int y = 0; y < g.image.height; ++y) {
            // Rows are copied one at a time because the page is wider than the glyph image. Blanks
            // have height 0 and never get here.
            std::memcpy(&page.rgba[rgbaOffset(g.x, g.y + y, pw)],
                        &g.image.rgba[rgbaOffset(0, y, g.image.width)], rgbaBytes(g.image.width, 1));
        }
    }
    const std::string pageName = style.name + ".png";
    std::ostringstream f;
    f << "info face=\"WenQuanYi Micro Hei\" size=" << static_cast<int>(style.size)
      << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=2,2 outline="
      << static_cast<int>(std::ceil(style.outlineWidth / 2)) << "\n";
    f << "common lineHeight=" << m.lineHeight << " base=" << m.base << " scaleW=" << pw << " scaleH=" << ph
      << " pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    f << "page id=0 file=\"" << pageName << "\"\n";
    f << "chars count=" << glyphs.size() << "\n";
    // Glyph tops are relative to the baseline while yoffset counts from the top of the line, so
    // base is added: base 45 with top -38 gives 7.
    for (const Glyph& g : glyphs) {
        f << "char id=" << static_cast<uint32_t>(g.cp) << " x=" << g.x << " y=" << g.y << " width=" << g.image.width
          << " height=" << g.image.height << " xoffset=" << g.left << " yoffset=" << (m.base + g.top)
          << " xadvance=" << g.advance << " page=0 chnl=15\n";
    }
    f << "kernings count=0\n";
    out.helper(pageName, encodePng(page));
    out.asset(style.name + ".fnt", f.str());
}

// Draws the text straight from the typeface. Strokes and shadow scale with the size, so the look
// is kept: a style of 44 with outline 8 shown at 22 gets outline 4.
Image bitmapFontSample(const BitmapFontStyle& style, const std::string& text, double size) {
    const double k = size / style.size;
    BitmapFontStyle s = style;
    s.size = size;
    s.outlineWidth *= k;
    s.outerWidth *= k;
    s.shadowDy *= k;
    s.bold *= k;
    Canvas probe(4, 4);
    useFont(probe.cr(), size);
    cairo_text_extents_t e;
    cairo_text_extents(probe.cr(), text.c_str(), &e);
    const int pad = static_cast<int>(std::ceil(std::max(s.outerWidth, s.outlineWidth))) + 2;
    // The minimum of 8 keeps the canvas non-empty whatever the text measures.
    const int w = std::max(8, static_cast<int>(std::ceil(e.x_advance)) + 2 * pad);
    const int h = static_cast<int>(std::ceil(size * 1.25)) + 2 * pad;
    Canvas c(w, h);
    useFont(c.cr(), size);
    paintGlyph(c.cr(), text, pad, pad + size * 0.95, s);
    return c.toImage();
}

}  // namespace assetgen
