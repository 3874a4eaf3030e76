/*
 * Draws overview pictures from generated assets: all skins, all images with the fonts, and
 * mock-ups of the game's screens in two languages. It works on finished output, reading PNG and
 * .fnt files from the output folder and frame rectangles from the Output records, so those must be
 * complete before writeContactSheets runs. Textures loads each image once per sheet, drawFrame and
 * Screen::sprite cut frames out of it, and readFnt with drawFnt lay out bitmap text. A file or
 * frame that cannot be found raises an exception instead of leaving a gap.
 */
#include "ContactSheet.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "BitmapFont.h"
#include "Draw.h"
#include "Font.h"
#include "Screens.h"
#include "Skins.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Cairo reports a failed load through the status of the returned surface, not through a null
// pointer, and even that error surface has to be destroyed.
SurfacePtr loadPng(const std::filesystem::path& p) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(p.string().c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        throw std::runtime_error("contact sheet: cannot read " + p.string());
    }
    return SurfacePtr(s, cairo_surface_destroy);
}

// Loads sheet textures once.
struct Textures {
    // Folder that the names passed to get are relative to.
    std::filesystem::path dir;
    std::map<std::string, SurfacePtr> cache;
    // The returned pointer is borrowed. It stays valid while this object lives, since entries are
    // not removed and a map does not move its elements. A failed load throws before anything is
    // stored.
    cairo_surface_t* get(const std::string& name) {
        auto it = cache.find(name);
        if (it == cache.end()) it = cache.emplace(name, loadPng(dir / name)).first;
        return it->second.get();
    }
};

// Draws a frame of a sheet with its anchor at (x, y), uniform scale and a rotation (radians,
// clockwise on screen) as the game's sprites are drawn.
void drawFrame(cairo_t* cr, cairo_surface_t* tex, const FrameRecord& f, double x, double y, double scale, double rot,
               double ax = 0.5, double ay = 0.5) {
    cairo_save(cr);
    // Cairo applies these to the points in reverse: shift by the anchor, scale, rotate, then move
    // to (x, y). In another order the sprite would not turn about its anchor.
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rot);
    cairo_scale(cr, scale, scale);
    // ay counts from the bottom as in the game, while Cairo's y runs down. For a height of 100 and
    // ay 0.3 the anchor lies 70 pixels below the top.
    cairo_translate(cr, -ax * f.w, -(1 - ay) * f.h);
    cairo_rectangle(cr, 0, 0, f.w, f.h);
    // Without the clip, neighbouring frames of the sheet would be painted as well.
    cairo_clip(cr);
    // The negative offset brings the frame's corner to the origin. The filter belongs to the
    // source pattern, so it has to be set after the source.
    cairo_set_source_surface(cr, tex, -f.x, -f.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void label(cairo_t* cr, const std::string& text, double x, double y, double size, double maxW, Rgb c = pal::white) {
    TextStyle st = labelStyle(size, c);
    // The outline is a fifth of the text size. Below, it is scaled by the same factor as the text,
    // so a caption shrunk to fit keeps its proportions: size 20 with outline 4 at factor 0.5
    // becomes 10 with 2.
    st.outlineWidth = size * 0.2;
    const double k = fitTextSize(cr, text, st, maxW, size * 1.6) / st.size;
    st.size *= k;
    st.outlineWidth *= k;
    drawText(cr, text, x, y, st);
}

void background(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    setColor(cr, hex(0x20263a));
    cairo_fill(cr);
}

// One cell per skin, with a short snake, a long one and the loose frames from top to bottom.
void skinsSheet(const Output& out, const std::filesystem::path& file) {
    const auto frames = out.frameRecords();
    Textures tex{out.dir(), {}};
    // The grid holds 7 x 10 = 70 cells below a 60 pixel heading, a canvas of 2100 x 2420. More
    // skins than that need more rows, or they fall off the canvas.
    const int cols = 7, rows = 10, cw = 300, ch = 236;
    Canvas c(cols * cw, rows * ch + 60);
    cairo_t* cr = c.cr();
    background(cr, c.width(), c.height());
    label(cr, "Skins 1-70: short snake (head + 3 segments), arena look, every body frame", c.width() / 2.0, 30, 26, 1800);
    const double shown = 40;  // shown body width, pixels
    for (int s = 1; s <= kSkinCount; ++s) {
        // Skin numbers start at 1, so skin 8 lands in column 0 of row 1.
        const int col = (s - 1) % cols, row = (s - 1) / cols;
        const double x0 = col * cw, y0 = 60 + row * ch;
        roundRectPath(cr, x0 + 6, y0 + 6, cw - 12, ch - 12, 16);
        setColor(cr, hex(0x2e6a86));
        cairo_fill(cr);
        const SkinName n = skinName(s);
        label(cr, std::to_string(s) + "  " + n.zh + "  " + n.en, x0 + cw / 2.0, y0 + 24, 20, cw - 30);
        const SkinTuning t = skinTuning(s);
        // One common scale, with the body width of skin 1 as the reference. The factors of the
        // tuning are multiplied in afterwards, so the size differences between skins stay visible.
        const double base = shown / skinBodyPx(1);
        const std::string sheetPng = "s" + std::to_string(s) + ".png";
        cairo_surface_t* texture = tex.get(sheetPng);
        // The reference points into frames, which outlives the lambda. A missing record stops the
        // sheet and names the frame.
        auto frame = [&](int digit) -> const FrameRecord& {
            const auto it = frames.find(skinFrameName(s, digit));
            if (it == frames.end()) throw std::runtime_error("contact sheet: missing frame " + skinFrameName(s, digit));
            return it->second;
        };
        // 1. A short snake heading right: head and three segments, spread so that each shows.
        for (int i = 3; i >= 0; --i) {
            // The loop runs from the last segment to the head, so the head is painted on top.
            // Segments are 40 * 0.62 = 24.8 pixels apart, which puts the head at x0 + 200 and the
            // last one at x0 + 125.6.
            const int d = skinSegmentDigit(s, i, 4);
            const double x = x0 + 200 - i * shown * 0.62, y = y0 + 70;
            if (i == 0) {
                drawFrame(cr, texture, frame(1), x, y, base * t.headFactor, 0, t.headAx, t.headAy);
            } else {
                drawFrame(cr, texture, frame(d), x, y, base * t.bodyFactor, 0);
            }
        }
        // 2. The arena look: 30 segments 0.21 widths apart (as the arena spaces them) along a wave;
        //    bodies above 35 turn with the path.
        const int count = 30;
        // Segment centres, with the head at index 0 on the right and the body trailing to the
        // left.
        std::vector<std::pair<double, double>> pts;
        {
            double px = x0 + cw - 40, py = y0 + 148;
            const double step = shown * 0.21;
            for (int i = 0; i < count; ++i) {
                pts.emplace_back(px, py);
                // The heading swings by 0.55 radians to either side. Over 30 segments the sine
                // runs through 29 * 0.16 = 4.64 radians, about three quarters of a wave.
                const double heading = 0.55 * std::sin(i * 0.16);
                px -= step * std::cos(heading);
                py -= step * std::sin(heading);
            }
        }
        for (int i = count - 1; i >= 0; --i) {
            const auto [x, y] = pts[static_cast<size_t>(i)];
            // Neighbour indices are clamped at both ends, so the first and last segments do not
            // read outside pts.
            const auto [nx, ny] = pts[static_cast<size_t>(i > 0 ? i - 1 : 0)];
            const auto [bx, by] = pts[static_cast<size_t>(i + 1 < count ? i + 1 : i)];
            // The head has nothing in front of it and takes its direction from the segment behind;
            // the others look at the one ahead. With y down, atan2 gives the clockwise angle that
            // drawFrame expects.
            const double rot = i == 0 ? std::atan2(y - by, x - bx) : std::atan2(ny - y, nx - x);
            const int d = skinSegmentDigit(s, i, count);
            if (i == 0) {
                drawFrame(cr, texture, frame(1), x, y, base * t.headFactor, rot, t.headAx, t.headAy);
            } else {
                drawFrame(cr, texture, frame(d), x, y, base * t.bodyFactor, s > 35 ? rot : 0);
            }
        }
        // 3. Every body frame, and two food sizes.
        const auto digits = skinFrameDigits(s);
        double fx = x0 + 24;
        // Starts at 1, so the first digit of the list is left out of this row.
        for (size_t k = 1; k < digits.size(); ++k) {
            drawFrame(cr, texture, frame(digits[k]), fx, y0 + 208, base * t.bodyFactor * 0.8, 0);
            fx += 34;
        }
        // The same frame at 0.68 and 0.34 of the reference scale, so the first is twice the size
        // of the second.
        drawFrame(cr, texture, frame(2), x0 + cw - 60, y0 + 208, shown / skinBodyPx(1) * 0.34 * 2, 0);
        drawFrame(cr, texture, frame(2), x0 + cw - 30, y0 + 208, shown / skinBodyPx(1) * 0.34, 0);
    }
    writeFileAtomic(file, encodePng(c.toImage()));
}

// A minimal reader of the generated text .fnt files, to show each font as the game will draw it.
struct Fnt {
    // The order of the members matters, because readFnt fills them by position. xo is measured
    // from the pen and yo from the top of the line.
    struct Ch {
        int x, y, w, h, xo, yo, adv;
    };
    int lineHeight = 0;
    std::string page;
    std::map<char32_t, Ch> chars;
};

// The space before the key and the equals sign after it make the whole name match, so "x" does not
// hit "xoffset=". An absent key yields 0, and stoi stops at the first character after the number.
int field(const std::string& line, const std::string& key) {
    const size_t p = line.find(" " + key + "=");
    if (p == std::string::npos) return 0;
    return std::stoi(line.substr(p + key.size() + 2));
}

// Handles the line kinds needed for drawing and passes over the rest, such as info and kernings.
Fnt readFnt(const std::filesystem::path& p) {
    std::ifstream f(p);
    if (!f) throw std::runtime_error("contact sheet: cannot read " + p.string());
    Fnt fnt;
    for (std::string line; std::getline(f, line);) {
        if (line.rfind("common ", 0) == 0) fnt.lineHeight = field(line, "lineHeight");
        if (line.rfind("page ", 0) == 0) {
            // The quoted name starts 6 characters after the match, the length of file=" itself,
            // and ends at the next quote. The line must contain that field.
            const size_t a = line.find("file=\"");
            fnt.page = line.substr(a + 6, line.find('"', a + 6) - a - 6);
        }
        // The space in the prefix keeps the "chars count=" line from being read as a glyph.
        if (line.rfind("char ", 0) == 0) {
            fnt.chars[static_cast<char32_t>(field(line, "id"))] =
                Fnt::Ch{field(line, "x"),       field(line, "y"),       field(line, "width"),   field(line, "height"),
                        field(line, "xoffset"), field(line, "yoffset"), field(line, "xadvance")};
        }
    }
    return fnt;
}

// Draws a text with a bitmap font; returns its width.
double drawFnt(cairo_t* cr, const Fnt& fnt, cairo_surface_t* page, const std::string& text, double x, double y,
               double scale) {
    // The pen advances in unscaled font pixels and is multiplied by the scale when placed, so no
    // rounding adds up along the line. y is the top of the line, not the baseline.
    double pen = 0;
    for (char32_t cp : decodeUtf8(text)) {
        const auto it = fnt.chars.find(cp);
        // A character outside the font stops the whole run, so sample texts must stay within the
        // generated glyph set.
        if (it == fnt.chars.end()) throw std::runtime_error("contact sheet: a generated font lacks a glyph of: " + text);
        const auto& g = it->second;
        // Blanks have no picture and just move the pen.
        if (g.w > 0) {
            cairo_save(cr);
            cairo_translate(cr, x + pen * scale, y);
            cairo_scale(cr, scale, scale);
            cairo_rectangle(cr, g.xo, g.yo, g.w, g.h);
            cairo_clip(cr);
            // Shifts the page so that the glyph's place on it falls on its offset from the pen: xo
            // -3 with page x 101 gives a shift of -104.
            cairo_set_source_surface(cr, page, g.xo - g.x, g.yo - g.y);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        pen += g.adv;
    }
    return pen * scale;
}

void assetsSheet(const Output& out, const std::filesystem::path& file) {
    // Every named image file except skin and fruit sheets, then the UI sheet frames and fruits.
    std::vector<std::pair<std::string, std::string>> items;  // (label, file) or frame via "frame:" prefix
    for (const auto& name : out.assets()) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".png") continue;
        // Leaves out names such as "s12.png" or "f1.png". The cast is needed because isdigit must
        // not be given a negative char.
        if ((name[0] == 's' || name[0] == 'f') && std::isdigit(static_cast<unsigned char>(name[1]))) continue;
        if (name == "challenge.png" || name == "skin_scene.png" || name == "shop_layer.png") continue;
        items.emplace_back(name, name);
    }
    for (const auto& [frame, rec] : out.frameRecords()) {
        // Leaves out frames from sheets named s plus a digit, the skins. Fruit frames pass this
        // test, so they appear singly although their sheet was skipped above.
        if (rec.atlas[0] == 's' && std::isdigit(static_cast<unsigned char>(rec.atlas[1]))) continue;
        items.emplace_back(frame + " (" + rec.atlas + ")", "frame:" + frame);
    }
    const auto styles = bitmapFontStyles();
    const int cols = 8, cw = 250, ch = 200;
    // Division rounded up: 17 items in 8 columns give (17 + 7) / 8 = 3 rows.
    const int rows = static_cast<int>((items.size() + cols - 1) / cols);
    const int fontRows = static_cast<int>(styles.size());
    const int fontH = 110;
    // Heading, image grid, one 110 pixel band per font and a 20 pixel margin at the bottom.
    Canvas c(cols * cw, 60 + rows * ch + fontRows * fontH + 20);
    cairo_t* cr = c.cr();
    background(cr, c.width(), c.height());
    label(cr, "Every image, UI sheet frame and bitmap font (Chinese and English)", c.width() / 2.0, 30, 26, 1800);
    Textures tex{out.dir(), {}};
    const auto frames = out.frameRecords();
    for (size_t i = 0; i < items.size(); ++i) {
        const int col = static_cast<int>(i % cols), row = static_cast<int>(i / cols);
        const double x0 = col * cw, y0 = 60 + row * ch;
        // Checkered cell so that transparency shows.
        cairo_save(cr);
        // The clip is 40 pixels shorter than the cell, which leaves a plain strip for the caption.
        // It also trims the squares below, which run over the rounded border.
        roundRectPath(cr, x0 + 5, y0 + 5, cw - 10, ch - 40, 10);
        cairo_clip(cr);
        for (int yy = 0; yy < ch; yy += 16) {
            for (int xx = 0; xx < cw; xx += 16) {
                cairo_rectangle(cr, x0 + xx, y0 + yy, 16, 16);
                // Both offsets are multiples of 16, so their sum divided by 16 changes parity from
                // one square to the next, which makes the chequer.
                setColor(cr, ((xx + yy) / 16) % 2 ? hex(0x3a6a7a) : hex(0x305a6a));
                cairo_fill(cr);
            }
        }
        cairo_restore(cr);
        const std::string& src = items[i].second;
        double w, h;
        cairo_surface_t* s;
        FrameRecord fr;
        // The prefix is 6 characters long and is cut off to get the record's key.
        if (src.rfind("frame:", 0) == 0) {
            fr = frames.at(src.substr(6));
            s = tex.get(fr.image);
            w = fr.w;
            h = fr.h;
        } else {
            s = tex.get(src);
            w = cairo_image_surface_get_width(s);
            h = cairo_image_surface_get_height(s);
            // A plain file is wrapped as a frame that covers the whole image, so one drawing call
            // serves both cases.
            fr = FrameRecord{"", src, 0, 0, static_cast<int>(w), static_cast<int>(h)};
        }
        // Large images shrink to fit and small ones stay at their own size. For 500 x 100 the
        // limits are 1, 0.46 and 1.5, so 0.46 is used.
        const double k = std::min({1.0, (cw - 20) / w, (ch - 50) / h});
        drawFrame(cr, s, fr, x0 + cw / 2.0, y0 + 5 + (ch - 40) / 2.0, k, 0);
        char dims[32];
        std::snprintf(dims, sizeof dims, "%dx%d", static_cast<int>(w), static_cast<int>(h));
        label(cr, items[i].first + "  " + dims, x0 + cw / 2.0, y0 + ch - 20, 15, cw - 12);
    }
    // Fonts: name, then Chinese and English samples drawn from the generated files.
    double y = 60 + rows * ch + 10;
    for (const auto& st : styles) {
        const Fnt fnt = readFnt(out.dir() / (st.name + ".fnt"));
        cairo_surface_t* page = tex.get(fnt.page);
        label(cr, st.name + ".fnt", 130, y + fontH / 2.0, 18, 240);
        // Brings all the fonts to the same shown line height, 64 * 0.62 = 39.7 pixels, so their
        // looks can be compared. The two samples start 50 pixels apart and fit into the 110 pixel
        // band.
        const double scale = 64.0 / fnt.lineHeight;
        std::string zh = "0123456789:/%. ";
        // Joining all the listed texts shows their Chinese characters in each font, and drawFnt
        // throws if one of them is missing.
        for (const auto& t : bitmapFontTexts()) zh += t;
        drawFnt(cr, fnt, page, zh, 270, y, scale * 0.62);
        drawFnt(cr, fnt, page, "YOUR LENGTH: 1234   Defeated 99.9% players   CONTINUE BY   OPERATION HABIT", 270, y + 50,
                scale * 0.62);
        y += fontH;
    }
    writeFileAtomic(file, encodePng(c.toImage()));
}



// ---------------------------------------------------------------- screen mock-ups
//
// The screens put together from the generated files with the positions and scales the game uses, at
// the 1136 x 640 design size, to judge the chosen image sizes in place. Coordinates below are the
// game's (origin at the lower left, y up).

struct Lcg {
    // Generator state, which wraps modulo 2^32. The seed alone decides the sequence, so mock-ups
    // come out the same on every run.
    uint32_t s;
    double next() {
        s = s * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give a value from 0 up to but not including 1.
        return (s >> 8) / 16777216.0;
    }
};

// One mock-up picture in the making. Callers use game coordinates with y up, and the drawing
// methods turn them over with H - y. Calls paint over what is there, so their order is the
// layering. The Output and Textures passed in are held by reference and must outlive the object.
class Screen {
public:
    Screen(const Output& out, Textures& tex) : out_(out), tex_(tex), canvas_(1136, 640), frames_(out.frameRecords()) {}
    static constexpr double W = 1136, H = 640;
    cairo_t* cr() { return canvas_.cr(); }

    struct Size2 {
        double w, h;
    };
    // Size of an image file or a frame.
    Size2 size(const std::string& name) {
        // A frame record takes precedence over an image file of the same name. For files the image
        // is loaded to learn its size.
        const auto it = frames_.find(name);
        if (it != frames_.end()) return {double(it->second.w), double(it->second.h)};
        cairo_surface_t* s = tex_.get(name);
        return {double(cairo_image_surface_get_width(s)), double(cairo_image_surface_get_height(s))};
    }
    // Draws an image file or frame: position of its anchor, scales, anchor, rotation (degrees clockwise).
    void sprite(const std::string& name, double x, double y, double sx, double sy, double ax = 0.5, double ay = 0.5,
                double rotDeg = 0, double alpha = 1, double cropW = -1) {
        FrameRecord fr;
        const auto it = frames_.find(name);
        if (it != frames_.end()) {
            fr = it->second;
        } else {
            // A name without a record is taken as an image file and treated as one frame the size
            // of the picture.
            const Size2 s = size(name);
            fr = FrameRecord{"", name, 0, 0, int(s.w), int(s.h)};
        }
        cairo_surface_t* t = tex_.get(fr.image);
        cairo_t* c = cr();
        cairo_save(c);
        cairo_translate(c, x, H - y);
        // Cairo turns clockwise for positive angles when y points down, so the degrees need no
        // change of sign.
        cairo_rotate(c, rotDeg * kPi / 180);
        cairo_scale(c, sx, sy);
        cairo_translate(c, -ax * fr.w, -(1 - ay) * fr.h);
        // The crop is given in unscaled image pixels and cuts from the right. The anchor still
        // uses the full width, so a partly filled bar keeps its left end in place.
        cairo_rectangle(c, 0, 0, cropW >= 0 ? cropW : fr.w, fr.h);
        cairo_clip(c);
        cairo_set_source_surface(c, t, -fr.x, -fr.y);
        cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(c, alpha);
        cairo_restore(c);
    }
    // A part of an image (x, y, w, h in its pixels, y down).
    void spritePart(const std::string& name, double px, double py, double pw, double ph, double x, double y, double s) {
        cairo_surface_t* t = tex_.get(name);
        cairo_t* c = cr();
        cairo_save(c);
        cairo_translate(c, x, H - y);
        cairo_scale(c, s, s);
        // Centres the part on (x, y); the size is in image pixels because the scale is already in
        // force.
        cairo_translate(c, -pw / 2, -ph / 2);
        cairo_rectangle(c, 0, 0, pw, ph);
        cairo_clip(c);
        cairo_set_source_surface(c, t, -px, -py);
        cairo_paint(c);
        cairo_restore(c);
    }
    // A bitmap-font label: returns its shown width; (x, y) is where its anchor goes.
    double fnt(const std::string& font, const std::string& text, double x, double y, double scale, double ax = 0.5,
               double ay = 0.5) {
        // Each font description is parsed once per screen, then reused.
        auto it = fonts_.find(font);
        if (it == fonts_.end()) it = fonts_.emplace(font, readFnt(out_.dir() / font)).first;
        const Fnt& f = it->second;
        // The width has to be known before drawing, because the anchor shifts the start of the
        // text to the left.
        double w = 0;
        for (char32_t cp : decodeUtf8(text)) {
            const auto g = f.chars.find(cp);
            if (g != f.chars.end()) w += g->second.adv;
        }
        const double shownW = w * scale, shownH = f.lineHeight * scale;
        // drawFnt wants the top left corner with y down. For y 100, ay 0.5 and a shown height of
        // 40, the top is 640 - 100 - 20 = 520.
        drawFnt(cr(), f, tex_.get(f.page), text, x - ax * shownW, H - y - (1 - ay) * shownH, scale);
        return shownW;
    }
    // Unscaled line height. Callers divide the height they want by it to get a scale for fnt.
    double fntHeight(const std::string& font) {
        auto it = fonts_.find(font);
        if (it == fonts_.end()) it = fonts_.emplace(font, readFnt(out_.dir() / font)).first;
        return it->second.lineHeight;
    }
    // A TrueType label in the game's typeface (plain fill, as the engine draws it).
    void ttf(const std::string& text, double x, double y, double size, Rgb colour, double ax = 0.5) {
        TextStyle st;
        st.size = size;
        // Equal top and bottom colours make the gradient flat.
        st.top = st.bottom = colour;
        drawText(cr(), text, x, H - y, st, ax);
    }
    // Darkens what has been drawn so far, so it must come after the background and before the
    // dialog.
    void dim(double alpha) {
        cairo_rectangle(cr(), 0, 0, W, H);
        setColor(cr(), Rgb{0, 0, 0}, alpha);
        cairo_fill(cr());
    }
    void save(const std::filesystem::path& p) { writeFileAtomic(p, encodePng(canvas_.toImage())); }

private:
    const Output& out_;
    Textures& tex_;
    Canvas canvas_;
    std::map<std::string, FrameRecord> frames_;
    std::map<std::string, Fnt> fonts_;
};

void snakeAlong(Screen& sc, int skin, double hx, double hy, double headingDeg, double bend, int segments,
                const std::string& name) {
    // With the 1136 x 640 screen this is about 32.5 pixels, and the centres below lie 0.212 of it
    // apart, about 6.9 pixels.
    const double h = 0.016114948 * (Screen::W / Screen::H) * Screen::W;  // segment size
    const double base = h / skinBodyPx(1);
    const SkinTuning t = skinTuning(skin);
    std::vector<std::pair<double, double>> pts;
    // Headings in degrees, counter-clockwise with y up, matching pts index by index.
    std::vector<double> rots;
    double x = hx, y = hy, a = headingDeg;
    for (int i = 0; i < segments; ++i) {
        // The position is stored before the step, so index 0 is exactly the given head position
        // and heading. The path then runs backwards against the heading and turns by bend at each
        // segment.
        pts.emplace_back(x, y);
        rots.push_back(a);
        a -= bend;
        x -= h * 0.212 * std::cos(a * kPi / 180);
        y -= h * 0.212 * std::sin(a * kPi / 180);
    }
    // Tail first, so that segments nearer the head overlap those behind and the head ends up on
    // top.
    for (int i = segments - 1; i >= 0; --i) {
        const int d = skinSegmentDigit(skin, i, segments);
        const auto [px, py] = pts[static_cast<size_t>(i)];
        if (i == 0) {
            // The sign flips because headings count counter-clockwise while sprite turns
            // clockwise.
            sc.sprite(skinFrameName(skin, 1), px, py, base * t.headFactor, base * t.headFactor, t.headAx, t.headAy,
                      -rots[0]);
        } else {
            // Bodies of skins up to 35 stay upright; later skins follow the path.
            sc.sprite(skinFrameName(skin, d), px, py, base * t.bodyFactor, base * t.bodyFactor, 0.5, 0.5,
                      skin > 35 ? -rots[static_cast<size_t>(i)] : 0);
        }
    }
    // The name goes one segment size above the head and is drawn last, over the body.
    sc.ttf(name, hx, hy + h, Screen::H / 35, pal::white);
}

// Draws the screens twice, in Chinese and then in English. Each block builds its own Screen,
// paints from the background up and saves one file. Most places and sizes are fractions of the
// screen or of a parent panel, so they still hold when an image is generated at another
// resolution.
void layoutScreens(const Output& out, const std::filesystem::path& dir) {
    // Shared by all the screens of both languages, so an image used several times is read from
    // disk once.
    Textures tex{out.dir(), {}};
    const double W = Screen::W, H = Screen::H;
    for (int lang = 0; lang < 2; ++lang) {
        const bool zh = lang == 0;
        const std::string en = zh ? "" : "_en";
        // File name in the current language: "loading" gives "loading.png" for Chinese and
        // "loading_en.png" for English.
        auto img = [&](const std::string& base) { return base + en + ".png"; };
        const std::string suffix = zh ? "_zh.png" : "_en.png";

        {  // Loading screen, bar at 60 percent.
            Screen sc(out, tex);
            sc.sprite("ls_bg.png", W / 2, H / 2, 1, 1);
            // The title does not follow the common name pattern, so its English file is spelled
            // out.
            const auto t = sc.size(zh ? "mms_title.png" : "mms_title_en_android.png");
            // Fixes the shown height at 0.36875 * 640 = 236 pixels, whatever the size of the
            // image.
            const double ts = 0.36875 * H / t.h;
            sc.sprite(zh ? "mms_title.png" : "mms_title_en_android.png", W / 2, 0.62473933 * H, ts, ts);
            const auto l = sc.size(img("loading"));
            const double ls = (zh ? 0.14136017 : 0.14685659) * H / l.h;
            const double ly = 0.27716667 * H;
            sc.sprite(img("loading"), W / 2, ly, ls, ls);
            const auto b = sc.size("ldline.png");
            const double bs = 0.043645446 * H / b.h;
            // The bar is placed relative to the shown height of the loading picture, so both move
            // together. Cropping to 0.6 of its width shows 60 percent.
            sc.sprite("ldline.png", W / 2, ly + (zh ? 0.31 : 0.315) * l.h * ls, bs, bs, 0.5, 0.5, 0, 1, b.w * 0.6);
            sc.save(dir / ("layout_loading" + suffix));
        }
        {  // Main menu.
            Screen sc(out, tex);
            sc.sprite("mms_bg.png", W / 2, H / 2, 1, 1);
            sc.sprite(zh ? "mms_title.png" : "mms_title_en_android.png", 0.27112676 * W, 0.56208333 * H, 1, 1);
            // Scale that would make the first mode button 0.3392 * 1136 = 385 pixels wide. The
            // buttons are drawn at 0.938 of it, about 361 pixels, and the icons below use it
            // unreduced.
            const double A = 0.33920188 * W / sc.size(img("infinite_mode")).w;
            sc.sprite(img("infinite_mode"), 0.73532864 * W, 0.79479167 * H, 0.93793103 * A, 0.93793103 * A);
            sc.sprite(img("challenge_mode"), 0.73532864 * W, 0.52760417 * H, 0.93793103 * A, 0.93793103 * A);
            sc.sprite(img("time_mode"), 0.73532864 * W, 0.25885417 * H, 0.93793103 * A, 0.93793103 * A);
            const double sy = 0.10729167 * H;
            sc.sprite("mms_set.png", 0.07394366 * W, sy, A, A);
            sc.sprite("mms_theme.png", 0.1842385 * W, sy, A, A);
            sc.sprite("mms_rank.png", 0.29453334 * W, sy, A, A);
            sc.sprite("mms_help.png", 0.40482818 * W, sy, A, A);
            sc.save(dir / ("layout_menu" + suffix));
        }
        {  // A time-mode match: arena, snakes, food, the score panel, the board, controls, countdown.
            Screen sc(out, tex);
            sc.sprite("gs_bg.png", W / 2, H / 2, W / 1136.0, H / 640.0);
            // Corresponds to about 11.1 pixels for an image as wide as the body of skin 1. Large
            // pieces get twice and fruits three times this scale.
            const double food = 0.0055102039 * (W / H) * W / skinBodyPx(1);
            // The fixed seed makes the scatter repeatable. Kind, size, x and y are drawn in this
            // order, so an added or moved call changes all the food after it.
            Lcg g{4242};
            for (int i = 0; i < 120; ++i) {
                // next stays below 1, so the kind runs from 1 to 70.
                const int kind = 1 + static_cast<int>(g.next() * 70);
                const bool big = g.next() < 0.08;
                const double fx = g.next() * W, fy = g.next() * H;
                sc.sprite(skinFrameName(kind, 2), fx, fy, food * (big ? 2 : 1), food * (big ? 2 : 1));
            }
            for (int i = 0; i < 6; ++i) sc.sprite(fruitNames()[static_cast<size_t>(i)], 200 + i * 90, 420 + (i % 2) * 40, food * 3, food * 3);
            // Painted over the food but under the snakes and the panels.
            sc.sprite("gs_bg_mask.png", W / 2, H / 2, W / 1136.0, H / 640.0);
            snakeAlong(sc, 37, W / 2, H / 2, 20, 2.5, 40, zh ? "游客384192" : "You");
            snakeAlong(sc, 21, 300, 200, 150, -3, 30, zh ? "小明" : "Oliver");
            snakeAlong(sc, 54, 820, 470, -30, 2, 45, zh ? "阿花" : "Mia");
            snakeAlong(sc, 13, 900, 160, 200, 1.5, 25, zh ? "大熊" : "Leo");
            // Score panel.
            const auto ps = sc.size(img("gs_score"));
            // The panel is shown 0.0715 * 640 = 45.8 pixels high, and its width follows from the
            // image.
            const double pscale = 0.071499998 * H / ps.h;
            const double pw = ps.w * pscale, ph = ps.h * pscale;
            const double column = (zh ? 0.43373494 : 0.61682243) * pw;
            // The panel's left edge stands half a column from the screen edge. Its centre lies
            // 1.06 panel heights below the top, which leaves a gap above it.
            const double Px = column / 2, Py = H - 1.06097561 * ph;
            sc.sprite(img("gs_score"), Px, Py, pscale, pscale, 0, 0.5);
            // Scale at which a line of the font is 0.041 * 640 = 26.3 pixels high; English uses a
            // slightly smaller one.
            const double l = 0.041035354 * H / sc.fntHeight("fzcy_length.fnt");
            const double k = zh ? l : 0.84615385 * l;
            const double nx = Px + column;
            // Left-aligned where the caption column ends. The two numbers sit the same distance
            // above and below the middle of the panel.
            sc.fnt("fzcy_length.fnt", "1024", nx, Py + 0.21875 * ph, k, 0, 0.5);
            sc.fnt("fzcy_length.fnt", "3", nx, Py - 0.21875 * ph, k, 0, 0.5);
            // Ranking board.
            const auto rb = sc.size(img("gs_rank"));
            const double F = 0.38972701 * H / rb.h;
            // (Bx, By) is the upper right corner of the board, as the anchor (1, 1) below shows,
            // so entries are placed by subtracting fractions of bw and bh. The narrowing factor
            // has to be part of bw, or the text would drift off the picture.
            const double Bx = 0.99178404 * W, By = 0.98333333 * H, bw = rb.w * F * 0.941176, bh = rb.h * F;
            sc.sprite(img("gs_rank"), Bx, By, F * 0.941176, F, 1, 1);
            const double L = H / 36;
            sc.ttf(zh ? "星星不眨眼" : "Charlotte", Bx - 0.7924 * bw, By - 0.1468 * bh, 0.88888889 * L, hex(0xff483c), 0);
            sc.ttf("6120", Bx - 0.03 * bw, By - 0.1468 * bh, 1.82857144 * L * l, hex(0xe86f2b), 1);
            const char* names[10] = {"Mia", "Leo", "You", "Oliver", "Emma", "Noah", "Ava", "Liam", "Zoe", "Max"};
            const char* namesZh[10] = {"阿花", "大熊", "游客384192", "小明", "糖豆", "星星", "可乐", "布丁", "小鱼", "团子"};
            for (int i = 0; i < 10; ++i) {
                // Row centres as fractions of the board height from its top: 0.245 for the first
                // and 0.930 for the tenth.
                const double r = 0.24511828 + 0.076103867 * i;
                // The third row carries the player's own name and gets its own colour. The name
                // tables must keep it at index 2.
                const Rgb c = i == 2 ? hex(0xa1cc1d) : pal::white;
                sc.ttf(std::to_string(i + 1), Bx - 0.86676565 * bw, By - r * bh, 0.9 * L, c);
                sc.ttf(zh ? namesZh[i] : names[i], Bx - 0.7924 * bw, By - r * bh, 0.88888889 * L, c, 0);
                sc.ttf(std::to_string(900 - i * 70), Bx - 0.03 * bw, By - r * bh, 1.82857144 * L * l, c, 1);
            }
            // Countdown.
            {
                double w = 0;
                // Width of "5:00" as created, from the font.
                Fnt f = readFnt(out.dir() / "fzcy_length.fnt");
                for (char32_t cp : decodeUtf8("5:00")) w += f.chars[cp].adv;
                // The size follows from the width of "5:00", not from the text drawn, so it would
                // not change as the digits do. "5:00" itself would be about 69.7 pixels wide.
                const double cs = 0.85416667 * (0.6 * 0.11971831 * W / w);
                sc.fnt("fzcy_length.fnt", "4:59", 0.5 * W, 0.94635417 * H, cs);
            }
            // Controls (left-handed layout).
            const double D = 0.075464774 * W * (W / H);
            // Sizes the pad by its width. Its centre is that same distance from the left and
            // bottom edges, and the button on the right reuses the scale.
            const double s = D / sc.size("yg2.png").w;
            sc.sprite("yg2.png", D, D, s, s);
            sc.sprite("yg1.png", D + 0.2 * D, D + 0.1 * D, s, s);
            sc.sprite("rush.png", W - D, D, s, s);
            sc.save(dir / ("layout_match" + suffix));
        }
        {  // Game-over dialog (time mode).
            Screen sc(out, tex);
            sc.sprite("gs_bg.png", W / 2, H / 2, 1, 1);
            sc.dim(180.0 / 255);
            const auto bg = sc.size("gs_dialog_bg.png");
            // The dialog is shown 0.71 * 1136 = 807 pixels wide. What follows is offset from its
            // centre (Px, Py) by fractions of the shown size bw x bh.
            const double g = 0.71014321 * W / bg.w, Px = 0.5 * W, Py = 0.48958333 * H, bw = bg.w * g, bh = bg.h * g;
            sc.sprite("gs_dialog_bg.png", Px, Py, g, g);
            sc.sprite(img("gs_go"), Px, Py + 0.45607832 * bh, g, g);
            const double s = 0.8 * g;
            const std::string c1 = zh ? "你的长度:" : "YOUR LENGTH:", c2 = zh ? "击杀数:" : "YOUR KILLS:";
            const std::string c3 = zh ? "最大长度:" : "BEST LENGTH:", c4 = zh ? "最多击杀:" : "BEST KILLS:";
            Fnt wf = readFnt(out.dir() / "fzcy_god_word.fnt");
            double w3 = 0;
            for (char32_t cp : decodeUtf8(c1)) w3 += wf.chars[cp].adv;
            // Half the gap between a caption and its number: 5 percent of the first caption's
            // shown width in Chinese, a quarter of that in English.
            const double d = (zh ? 0.05 : 0.05 * 0.25) * w3 * s;
            const double r1 = 0.23956956, r2 = 0.098684211;
            const double lx = Px - 0.16241969 * bw, rx = Px + 0.20908636 * bw;
            // Captions end at the column position minus d and numbers start at it plus d, so the
            // pairs line up on one axis however long the texts are.
            sc.fnt("fzcy_god_word.fnt", c1, lx - d, Py + r1 * bh, s, 1);
            sc.fnt("fzcy_god_num_blue.fnt", " 2380", lx + d, Py + r1 * bh, s, 0);
            sc.fnt("fzcy_god_word.fnt", c2, rx - d, Py + r1 * bh, s, 1);
            sc.fnt("fzcy_god_num_blue.fnt", " 12", rx + d, Py + r1 * bh, s, 0);
            sc.fnt("fzcy_god_word.fnt", c3, lx - d, Py + r2 * bh, s, 1);
            sc.fnt("fzcy_god_num_red.fnt", " 5120", lx + d, Py + r2 * bh, s, 0);
            sc.fnt("fzcy_god_word.fnt", c4, rx - d, Py + r2 * bh, s, 1);
            sc.fnt("fzcy_god_num_red.fnt", " 31", rx + d, Py + r2 * bh, s, 0);
            // The run of spaces leaves a hole in the sentence. The percentage is drawn into it
            // afterwards, shifted by a fraction of the sentence width that fnt returns.
            const std::string beat = zh ? "打败了            的玩家" : "Defeated            players";
            const double w10 = sc.fnt("fzcy_god_word.fnt", beat, Px, Py - 0.070583646 * bh, s);
            sc.fnt("fzcy_god_num_yellow.fnt", "78.4%", Px + (zh ? -0.001300813 : 0.0346338) * w10, Py - 0.070583646 * bh, s);
            const double bs = 1.25454545 * s;
            sc.sprite(img("gs_resume"), Px + 0.23950772 * bw, Py - 0.29314335 * bh, bs, bs);
            sc.sprite(img("gs_menu"), Px - 0.23950772 * bw, Py - 0.29314335 * bh, bs, bs);
            sc.save(dir / ("layout_gameover" + suffix));
        }
        {  // Revive dialog, before the video (time mode).
            Screen sc(out, tex);
            sc.sprite("gs_bg.png", W / 2, H / 2, 1, 1);
            sc.dim(100.0 / 255);
            const auto bg = sc.size("revive_dialog_bg.png");
            // The dialog is shown 0.64375 * 640 = 412 pixels high, and its parts use the same
            // scale a.
            const double a = 0.64375 * H / bg.h, Px = 0.5 * W, Py = 0.4875 * H, bw = bg.w * a, bh = bg.h * a;
            sc.sprite("revive_dialog_bg.png", Px, Py, a, a);
            sc.sprite(img("revive_length"), Px + (zh ? -0.08665748 : -0.084236173) * bw,
                      Py + (zh ? 0.078298231 : 0.088166652) * bh, 0.54756098 * a, 0.54756098 * a, 0.5, 0);
            // Picture and number are both anchored at their bottom edge, so their different
            // heights do not upset the alignment.
            sc.fnt("fzdh_revive03.fnt", "1024", Px + 0.19031065 * bw, Py + 0.073420182 * bh, 1.02522351 * a, 0.5, 0);
            sc.sprite("set_close.png", Px + 0.47578693 * bw, Py + 0.45609756 * bh, a, a);
            sc.sprite(img("revive_before_watch"), Px, Py - 0.22527119 * bh, a, a);
            sc.save(dir / ("layout_revive" + suffix));
        }
        {  // Revive dialog in challenge mode, and the message after the video (left and right).
            Screen sc(out, tex);
            sc.sprite("gs_bg.png", W / 2, H / 2, 1, 1);
            sc.dim(100.0 / 255);
            const auto bg = sc.size("revive_dialog_bg.png");
            // The factor 0.8 shrinks the dialogs so that two fit side by side.
            const double a = 0.64375 * H / bg.h * 0.8, bw = bg.w * a, bh = bg.h * a;
            // The left dialog shows the question before the video, the right one the message after
            // it.
            for (int k = 0; k < 2; ++k) {
                const double Px = k == 0 ? 0.27 * W : 0.73 * W, Py = 0.4875 * H;
                sc.sprite("revive_dialog_bg.png", Px, Py, a, a);
                if (k == 0) {
                    if (zh) {
                        sc.fnt("fzdh_chal_revive.fnt", "立即复活?", Px, Py + 0.14623572 * bh, 0.64750959 * a);
                    } else {
                        // English needs two lines: the first hangs from its top edge, the second
                        // is centred on its own position.
                        sc.fnt("fzdh_chal_revive.fnt", "CONTINUE BY", Px, Py + 0.23361435 * bh, 0.64750959 * a, 0.5, 1);
                        sc.fnt("fzdh_chal_revive.fnt", "WATCHING A VIDEO ?", Px, Py + 0.058857083 * bh, 0.64750959 * a);
                    }
                    sc.sprite("set_close.png", Px + 0.47578693 * bw, Py + 0.45609756 * bh, a, a);
                    sc.sprite(img("revive_before_watch"), Px, Py - 0.22527119 * bh, a, a);
                } else {
                    if (zh) {
                        sc.fnt("fzdh_revive02.fnt", "你获得1次复活机会", Px, Py + 0.075609756 * bh, 0.48848886 * a);
                    } else {
                        // The two lines are placed half a line height above and below a common
                        // middle, so they touch without overlapping.
                        const double lh = sc.fntHeight("fzdh_revive02.fnt") * 0.48848886 * a;
                        sc.fnt("fzdh_revive02.fnt", "You get a chance to", Px, Py + 0.1095346598 * bh + lh / 2, 0.48848886 * a);
                        sc.fnt("fzdh_revive02.fnt", "continue the game.", Px, Py + 0.1095346598 * bh - lh / 2, 0.48848886 * a);
                    }
                    sc.sprite(img("revive_after_watch"), Px, Py - 0.22527119 * bh, a, a);
                }
            }
            sc.save(dir / ("layout_revive2" + suffix));
        }
        {  // Quit screen.
            Screen sc(out, tex);
            const auto bg = sc.size("ls_bg.png");
            // Scaled to fill the height of the screen; the width follows in proportion.
            sc.sprite("ls_bg.png", W / 2, H / 2, H / bg.h, H / bg.h);
            sc.sprite(img("quit_bg"), W / 2, H / 2, 1, 1);
            // The button is shown 0.0751 * 1136 = 85 pixels wide, and the scale measured on the
            // yes picture is used for both.
            const double s = 0.075117371 * W / sc.size("quit_yes.png").w;
            sc.sprite("quit_yes.png", 0.35460094 * W, 0.39270833 * H, s, s);
            sc.sprite("quit_no.png", 0.65835681 * W, 0.39270833 * H, s, s);
            sc.save(dir / ("layout_quit" + suffix));
        }
        {  // Coin dialog and the rate dialog side by side (the rate dialog at its landscape scale).
            Screen sc(out, tex);
            sc.sprite("mms_bg.png", W / 2, H / 2, 1, 1);
            sc.dim(100.0 / 255);
            const auto bg = sc.size("revive_dialog_bg.png");
            const double a = 0.64272727 * H / bg.h * 0.8, bw = bg.w * a, bh = bg.h * a;
            const double Px = 0.27 * W, Py = 0.5 * H;
            sc.sprite("revive_dialog_bg.png", Px, Py, a, a);
            const double lineH = 2.35427278 * (0.12510288 * bh) * 0.3204578 * a;
            // The two lines sit 0.6 of the text size above and below the same height, so they are
            // 1.2 sizes apart.
            sc.ttf(zh ? "金币不足，" : "Not enough coins,", Px, Py + 0.17777778 * bh + lineH * 0.6, lineH, hex(0xa0d8eb));
            sc.ttf(zh ? "立即获取免费金币？" : " get some for free?", Px, Py + 0.17777778 * bh - lineH * 0.6, lineH, hex(0xa0d8eb));
            sc.sprite(img("coin_dialog_close_btn"), Px + 0.22940294 * bw, Py - 0.26255189 * bh, a, a);
            sc.sprite(img("coin_dialog_get_btn"), Px - 0.22940294 * bw, Py - 0.26255189 * bh, a, a);
            const auto rb = sc.size(img("rate_bg"));
            const double rs = 0.85, Rx = 0.74 * W, Ry = 0.5 * H;
            sc.sprite(img("rate_bg"), Rx, Ry, rs, rs);
            // Positions are given as fractions from the lower left corner of the dialog.
            // Subtracting 0.5 turns them into offsets from its centre: 0.95 becomes 0.45 of the
            // width.
            sc.sprite(img("rate_button"), Rx + (0.5 - 0.5) * rb.w * rs, Ry + (0.15 - 0.5) * rb.h * rs, rs, rs);
            sc.sprite("set_close.png", Rx + (0.95 - 0.5) * rb.w * rs, Ry + (0.95 - 0.5) * rb.h * rs, rs, rs);
            sc.save(dir / ("layout_coin_rate" + suffix));
        }
        {  // Settings panel over the menu.
            Screen sc(out, tex);
            sc.sprite("mms_bg.png", W / 2, H / 2, 1, 1);
            sc.dim(110.0 / 255);
            const auto bg = sc.size("set_bg.png");
            const double c = 0.83228739 * W / bg.w, Px = 0.5 * W, Py = 0.48958333 * H, pw = bg.w * c, ph = bg.h * c;
            sc.sprite("set_bg.png", Px, Py, c, c);
            // Turns fractions of the panel size, measured from its centre with y up, into screen
            // positions. put draws an image there at the panel's own scale.
            auto at = [&](double a, double b) { return std::pair<double, double>{Px + a * pw, Py + b * ph}; };
            auto put = [&](const std::string& n, std::pair<double, double> p) { sc.sprite(n, p.first, p.second, c, c); };
            put("set_sound_on.png", at(-0.23503106, 0.004023747));
            put("set_music_off.png", at(-0.23503106, -0.23972296));
            put("set_hand1.png", at(0.085, 0.17));
            put("set_hand2.png", at(zh ? 0.27 : 0.251, 0.17));
            put("set_close.png", at(0.49, 0.46208443));
            auto [hx, hy] = at(0.068, 0.3);
            sc.fnt("fzcuyuan.fnt", zh ? "操作习惯" : "OPERATION HABIT", hx, hy, c, 0, 0.5);
            auto [lx, ly] = at(0.16, 0.17);
            sc.fnt("fzcuyuan.fnt", zh ? "左" : "LEFT", lx, ly, c);
            auto [rx, ry] = at(0.345, 0.17);
            // The shown width of the last word is kept, because the picture below is centred
            // between the left edge of the first hand button and the right end of this word.
            const double rw = sc.fnt("fzcuyuan.fnt", zh ? "右" : "RIGHT", rx, ry, c);
            const double leftEdge = at(0.085, 0).first - sc.size("set_hand1.png").w * c / 2;
            sc.sprite("ct1.png", (leftEdge + rx + rw / 2) / 2, Py - 0.13 * ph, c, c);
            // Name plate, a child of the panel at panel coordinates.
            const double ox = Px - pw / 2, oy = Py - ph / 2;
            if (zh) {
                const auto np = sc.size("set_name_bg.png");
                // Coordinates inside the panel count from its lower left corner in unscaled panel
                // pixels, so they are multiplied by c before being added to that corner.
                const double x0 = ox + 0.08 * bg.w * c, y0 = oy + 0.75 * bg.h * c;
                sc.sprite("set_name_bg.png", x0, y0, c, c, 0, 0.5);
                sc.ttf("游客384192", x0 + 0.5 * np.w * c + 8, y0 - np.h * c / 2 - 6 + 30, std::trunc(W / 46), pal::white, 0);
            } else {
                const auto np = sc.size("set_name_bg2.png");
                const double x0 = ox + 0.1 * bg.w * c, y0 = oy + 0.7 * bg.h * c;
                sc.sprite("set_name_bg2.png", x0, y0, 1.2 * c, 1.2 * c, 0, 0.5);
                // The lower edge lies half a plate below y0, and 1.7 plates are added to it, so
                // this centre is 1.2 plate heights above the first plate's.
                sc.sprite("set_name_bg3.png", x0, y0 - np.h * 1.2 * c / 2 + 1.7 * np.h * 1.2 * c, 1.2 * c, 1.2 * c, 0, 0.5);
                sc.ttf("You", x0 + 0.1 * np.w * 1.2 * c + 8, y0 - np.h * 1.2 * c / 2 - 12 * 1.2 * c + 30, std::trunc(W / 46),
                       pal::white, 0);
            }
            sc.save(dir / ("layout_settings" + suffix));
        }
        {  // Stage select, page 0 with level 7 the newest.
            Screen sc(out, tex);
            sc.sprite("mms_bg.png", W / 2, H / 2, 1, 1);
            // The back button is shown 0.1346 * 640 = 86 pixels high. The page dots and the arrow
            // share this scale and keep their relative sizes.
            const double f = 0.13458333 * H / sc.size("skin_back.png").h;
            sc.sprite("skin_back.png", 0.90434272 * W, 0.89583333 * H, f, f);
            // Twelve page marks; the first is full because page 0 is shown.
            for (int i = 1; i <= 12; ++i) sc.sprite(i == 1 ? "ss_full.png" : "ss_empty.png", W * (0.10991197 + 0.06 * i), 0.12 * H, f, f);
            sc.sprite("ss_right.png", 0.96522887 * W, 0.5125 * H, f, f);
            const auto now = sc.size("ss_now.png");
            const double o = 0.1453125 * H / now.h, bw = now.w * o, bh = now.h * o;
            const double numH = sc.fntHeight("fzcy_stage.fnt");
            for (int r = 0; r < 3; ++r) {
                for (int col = 0; col < 6; ++col) {
                    // Numbers run along the rows from 1 to 18.
                    const int n = r * 6 + col + 1;
                    const double x = 0.11338028 * W + col * 0.13556338 * W + 0.5 * bw;
                    // Row 0 must be at the top while y grows upward, hence 2 - r.
                    const double y = (2 - r) * 0.2171875 * H + 0.168625 * H + 0.5 * bh + 0.0171875 * H;
                    // Levels before 7 are passed, 7 is the current one and the rest are locked.
                    const char* frame = n < 7 ? "ss_passed.png" : (n == 7 ? "ss_now.png" : "ss_lock.png");
                    sc.sprite(frame, x, y, o, o);
                    // Locked levels show the lock picture without a number.
                    if (n > 7) continue;
                    char num[8];
                    std::snprintf(num, sizeof num, "%02d", n);
                    const double ns = 0.070486111 * H / numH;
                    if (n == 7) {
                        sc.fnt("fzcy_stage.fnt", num, x - bw / 2 + 0.5 * bw, y - bh / 2 + 0.42623656 * bh, ns);
                        // The caption above the number uses the same font at 0.4545 of the
                        // number's scale.
                        sc.fnt("fzcy_stage.fnt", zh ? "新关卡" : "new", x, y - bh / 2 + 0.72731183 * bh, ns * 0.45454545);
                    } else {
                        sc.fnt("fzcy_stage.fnt", num, x, y - bh / 2 + 0.52301075 * bh, ns);
                    }
                }
            }
            sc.save(dir / ("layout_stages" + suffix));
        }
        {  // Skin screen: the panel, the coin bar and the first row of cells.
            Screen sc(out, tex);
            sc.sprite("mms_bg.png", W / 2, H / 2, 1, 1);
            sc.dim(180.0 / 255);
            const auto pn = sc.size("skin_bg.png");
            // The panel is stretched in width only, so Bw includes k but Bh is the plain image
            // height. A vertical scale in the sprite call below would have to go into Bh too.
            const double k = 0.95070423 * W / pn.w, Px = W / 2, Py = 0.49166667 * H, Bw = pn.w * k, Bh = pn.h;
            sc.sprite("skin_bg.png", Px, Py, k, 1);
            sc.sprite("skin_back.png", Px + 0.45945758 * Bw, Py + 0.45371202 * Bh, k, k);
            sc.ttf(zh ? "商 城" : "Shop", Px - 0.45329994 * Bw, Py + 0.44000461 * Bh, 0.03553941 * Bw, hex(0xc9faf9));
            const double barX = Px - 0.27333069 * Bw, barY = Py + 0.44000461 * Bh;
            // Cuts a 220 x 41 piece out of the larger image and centres it on the coin bar.
            sc.spritePart("pro_bg.png", 75, 0, 220, 41, barX, barY, k);
            sc.ttf("1350", Px - 0.26662188 * Bw, barY, W / 41.2239285, pal::white);
            // Subtracting 110 and 20.5, half of the 220 x 41 piece, goes from the bar's centre to
            // its lower left corner, from which the button is placed.
            sc.sprite("skin_add.png", barX - 110 * k + 0.17931034 * Bw, barY - 20.5 * k + 0.014162562 * Bw, k, k);
            // The list: first row.
            const double listX = Px - 0.48152709 * Bw, listY = Py - 0.42396313 * Bh;
            const double listH = 0.76958525 * Bh, rowH = Bh * 0.58102741 * W / 1136;
            // With y up, the first row ends at the top of the list, so its lower edge is one row
            // height below that.
            const double rowBottom = listY + listH - rowH;
            // Cell centres as fractions of the panel width, measured from the left edge of the
            // list.
            const double X[5] = {0.08990148, 0.28447368, 0.47904588, 0.67361808, 0.86819028};
            const int skins[5] = {1, 2, 37, 41, 26};
            for (int j = 0; j < 5; ++j) {
                const int skin = skins[j];
                const auto cs = sc.size("skin_list_bg1.png");
                const double cscale = 0.1713615 * W / cs.w;
                const double cx = listX + Bw * X[j], cy = rowBottom + 0.035416667 * H + Bh * 0.27105405 * W / 1136;
                // Shows three states: the second cell is the chosen skin, the first and third are
                // owned, and the last two are for sale.
                const bool owned = j < 3, chosen = j == 1;
                sc.sprite(chosen ? "skin_list_bg2.png" : owned ? "skin_list_bg1.png" : "skin_list_bg3.png", cx, cy, cscale, cscale);
                // Turns fractions of the cell, counted from its lower left corner, into screen
                // positions; (0.5, 0.5) is the centre.
                auto at = [&](double fx, double fy) {
                    return std::pair<double, double>{cx + (fx - 0.5) * cs.w * cscale, cy + (fy - 0.5) * cs.h * cscale};
                };
                auto [ix, iy] = at(0.5, 0.59767442);
                sc.sprite("skin_list_bg.png", ix, iy, cscale, cscale);
                const SkinName nm = skinName(skin);
                auto [nx, ny] = at(0.5, 0.8836451);
                sc.ttf(zh ? nm.zh : nm.en, nx, ny, 1.3 * 0.10725751 * cs.w * cscale, pal::white);
                const SkinTuning t = skinTuning(skin);
                // The preview snake climbs the cell in steps of 0.04 of its height. The tenth
                // piece is the head, drawn last so that it lies on top.
                for (int i = 1; i <= 10; ++i) {
                    // Takes the digits of the ten foremost segments of a 50 segment snake: i = 1
                    // is segment 9 and i = 10 is segment 0.
                    int d = skinSegmentDigit(skin, 10 - i, 50);
                    // For skin 37 the preview sets digit 3 for the pieces between the lowest one
                    // and the head.
                    if (i >= 2 && i <= 9 && skin == 37) d = 3;
                    auto [sx, sy] = at(0.5, 0.32933991 + 0.04 * (i - 1));
                    const double extra = skin > 38 ? 1.3125 : 1.0;
                    if (i == 10) {
                        // Body pieces are drawn without bodyFactor, so the head gets the ratio of
                        // the two factors and keeps its proportion to the body. The turn of -90
                        // degrees points it upward.
                        sc.sprite(skinFrameName(skin, 1), sx, sy, cscale * extra * (t.headFactor / t.bodyFactor),
                                  cscale * extra * (t.headFactor / t.bodyFactor), t.headAx, t.headAy, -90);
                    } else {
                        sc.sprite(skinFrameName(skin, d), sx, sy, cscale * extra, cscale * extra, 0.5, 0.5, skin > 35 ? -90 : 0);
                    }
                }
                auto [bx, by] = at(0.5, 0.10791637);
                // Owned skins show a state label in the current language; the others show the buy
                // button with the price on it.
                if (owned) {
                    sc.sprite(chosen ? img("skin_apr") : img("skin_own"), bx, by, cscale, cscale);
                } else {
                    sc.sprite("skin_buy.png", bx, by, cscale, cscale);
                    auto [px, py] = at(0.55931972, 0.10791637);
                    sc.ttf("300", px, py, 30 * cscale, pal::white);
                }
            }
            sc.save(dir / ("layout_skins" + suffix));
        }
    }
}

}  // namespace

// Entry point for all the sheets. It creates the folder when needed, and an existing one is no
// error. The files are written one after another, so an exception leaves the sheets finished
// before it in place.
void writeContactSheets(const Output& out, const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create " + dir + ": " + ec.message());
    skinsSheet(out, std::filesystem::path(dir) / "skins.png");
    assetsSheet(out, std::filesystem::path(dir) / "assets.png");
    layoutScreens(out, std::filesystem::path(dir));
}

}  // namespace assetgen
