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
#include "Skins.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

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
    std::filesystem::path dir;
    std::map<std::string, SurfacePtr> cache;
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
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rot);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -ax * f.w, -(1 - ay) * f.h);
    cairo_rectangle(cr, 0, 0, f.w, f.h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, tex, -f.x, -f.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void label(cairo_t* cr, const std::string& text, double x, double y, double size, double maxW, Rgb c = pal::white) {
    TextStyle st = labelStyle(size, c);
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

void skinsSheet(const Output& out, const std::filesystem::path& file) {
    const auto frames = out.frameRecords();
    Textures tex{out.dir(), {}};
    const int cols = 7, rows = 10, cw = 300, ch = 236;
    Canvas c(cols * cw, rows * ch + 60);
    cairo_t* cr = c.cr();
    background(cr, c.width(), c.height());
    label(cr, "Skins 1-70: short snake (head + 3 segments), arena look, every body frame", c.width() / 2.0, 30, 26, 1800);
    const double shown = 40;  // shown body width, pixels
    for (int s = 1; s <= kSkinCount; ++s) {
        const int col = (s - 1) % cols, row = (s - 1) / cols;
        const double x0 = col * cw, y0 = 60 + row * ch;
        roundRectPath(cr, x0 + 6, y0 + 6, cw - 12, ch - 12, 16);
        setColor(cr, hex(0x2e6a86));
        cairo_fill(cr);
        const SkinName n = skinName(s);
        label(cr, std::to_string(s) + "  " + n.zh + "  " + n.en, x0 + cw / 2.0, y0 + 24, 20, cw - 30);
        const SkinTuning t = skinTuning(s);
        const double base = shown / skinBodyPx(1);
        const std::string sheetPng = "s" + std::to_string(s) + ".png";
        cairo_surface_t* texture = tex.get(sheetPng);
        auto frame = [&](int digit) -> const FrameRecord& {
            const auto it = frames.find(skinFrameName(s, digit));
            if (it == frames.end()) throw std::runtime_error("contact sheet: missing frame " + skinFrameName(s, digit));
            return it->second;
        };
        // 1. A short snake heading right: head and three segments, spread so that each shows.
        for (int i = 3; i >= 0; --i) {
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
        std::vector<std::pair<double, double>> pts;
        {
            double px = x0 + cw - 40, py = y0 + 148;
            const double step = shown * 0.21;
            for (int i = 0; i < count; ++i) {
                pts.emplace_back(px, py);
                const double heading = 0.55 * std::sin(i * 0.16);
                px -= step * std::cos(heading);
                py -= step * std::sin(heading);
            }
        }
        for (int i = count - 1; i >= 0; --i) {
            const auto [x, y] = pts[static_cast<size_t>(i)];
            const auto [nx, ny] = pts[static_cast<size_t>(i > 0 ? i - 1 : 0)];
            const auto [bx, by] = pts[static_cast<size_t>(i + 1 < count ? i + 1 : i)];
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
        for (size_t k = 1; k < digits.size(); ++k) {
            drawFrame(cr, texture, frame(digits[k]), fx, y0 + 208, base * t.bodyFactor * 0.8, 0);
            fx += 34;
        }
        drawFrame(cr, texture, frame(2), x0 + cw - 60, y0 + 208, shown / skinBodyPx(1) * 0.34 * 2, 0);
        drawFrame(cr, texture, frame(2), x0 + cw - 30, y0 + 208, shown / skinBodyPx(1) * 0.34, 0);
    }
    writeFileAtomic(file, encodePng(c.toImage()));
}

// A minimal reader of the generated text .fnt files, to show each font as the game will draw it.
struct Fnt {
    struct Ch {
        int x, y, w, h, xo, yo, adv;
    };
    int lineHeight = 0;
    std::string page;
    std::map<char32_t, Ch> chars;
};

int field(const std::string& line, const std::string& key) {
    const size_t p = line.find(" " + key + "=");
    if (p == std::string::npos) return 0;
    return std::stoi(line.substr(p + key.size() + 2));
}

Fnt readFnt(const std::filesystem::path& p) {
    std::ifstream f(p);
    if (!f) throw std::runtime_error("contact sheet: cannot read " + p.string());
    Fnt fnt;
    for (std::string line; std::getline(f, line);) {
        if (line.rfind("common ", 0) == 0) fnt.lineHeight = field(line, "lineHeight");
        if (line.rfind("page ", 0) == 0) {
            const size_t a = line.find("file=\"");
            fnt.page = line.substr(a + 6, line.find('"', a + 6) - a - 6);
        }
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
    double pen = 0;
    for (char32_t cp : decodeUtf8(text)) {
        const auto it = fnt.chars.find(cp);
        if (it == fnt.chars.end()) throw std::runtime_error("contact sheet: a generated font lacks a glyph of: " + text);
        const auto& g = it->second;
        if (g.w > 0) {
            cairo_save(cr);
            cairo_translate(cr, x + pen * scale, y);
            cairo_scale(cr, scale, scale);
            cairo_rectangle(cr, g.xo, g.yo, g.w, g.h);
            cairo_clip(cr);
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
        if ((name[0] == 's' || name[0] == 'f') && std::isdigit(static_cast<unsigned char>(name[1]))) continue;
        if (name == "challenge.png" || name == "skin_scene.png" || name == "shop_layer.png") continue;
        items.emplace_back(name, name);
    }
    for (const auto& [frame, rec] : out.frameRecords()) {
        if (rec.atlas[0] == 's' && std::isdigit(static_cast<unsigned char>(rec.atlas[1]))) continue;
        items.emplace_back(frame + " (" + rec.atlas + ")", "frame:" + frame);
    }
    const auto styles = bitmapFontStyles();
    const int cols = 8, cw = 250, ch = 200;
    const int rows = static_cast<int>((items.size() + cols - 1) / cols);
    const int fontRows = static_cast<int>(styles.size());
    const int fontH = 110;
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
        roundRectPath(cr, x0 + 5, y0 + 5, cw - 10, ch - 40, 10);
        cairo_clip(cr);
        for (int yy = 0; yy < ch; yy += 16) {
            for (int xx = 0; xx < cw; xx += 16) {
                cairo_rectangle(cr, x0 + xx, y0 + yy, 16, 16);
                setColor(cr, ((xx + yy) / 16) % 2 ? hex(0x3a6a7a) : hex(0x305a6a));
                cairo_fill(cr);
            }
        }
        cairo_restore(cr);
        const std::string& src = items[i].second;
        double w, h;
        cairo_surface_t* s;
        FrameRecord fr;
        if (src.rfind("frame:", 0) == 0) {
            fr = frames.at(src.substr(6));
            s = tex.get(fr.image);
            w = fr.w;
            h = fr.h;
        } else {
            s = tex.get(src);
            w = cairo_image_surface_get_width(s);
            h = cairo_image_surface_get_height(s);
            fr = FrameRecord{"", src, 0, 0, static_cast<int>(w), static_cast<int>(h)};
        }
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
        const double scale = 64.0 / fnt.lineHeight;
        std::string zh = "0123456789 :/%. ";
        for (const auto& t : bitmapFontTexts()) zh += t;
        double x = 270;
        x += drawFnt(cr, fnt, page, zh, x, y, scale * 0.8);
        drawFnt(cr, fnt, page, "  YOUR LENGTH: 1234  Defeated 99.9% players  CONTINUE BY", 270, y + 52, scale * 0.8);
        (void)x;
        y += fontH;
    }
    writeFileAtomic(file, encodePng(c.toImage()));
}

}  // namespace

void writeContactSheets(const Output& out, const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create " + dir + ": " + ec.message());
    skinsSheet(out, std::filesystem::path(dir) / "skins.png");
    assetsSheet(out, std::filesystem::path(dir) / "assets.png");
}

}  // namespace assetgen
