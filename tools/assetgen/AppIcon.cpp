#include "AppIcon.h"

#include "Draw.h"

namespace assetgen {

namespace {

// Everything below is in the units of app/quorla.svg: a 256 x 256 square, y down. Keep the two in
// step when the picture changes.
constexpr double kUnits = 256;

void stop(cairo_pattern_t* p, double offset, unsigned rgb) {
    const Rgb c = hex(rgb);
    cairo_pattern_add_color_stop_rgb(p, offset, c.r, c.g, c.b);
}

// The loading screen's sky, lighter at the top.
void tile(cairo_t* cr) {
    roundRectPath(cr, 8, 8, 240, 240, 52);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 8, 0, 248);
    stop(p, 0, 0x36c0f0);
    stop(p, 1, 0x3a5ad8);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void star(cairo_t* cr) {
    constexpr double kPoints[][2] = {{218, 23},    {222.1, 32.3}, {232.3, 33.4}, {224.7, 40.2}, {226.8, 50.1},
                                     {218, 45},    {209.2, 50.1}, {211.3, 40.2}, {203.7, 33.4}, {213.9, 32.3}};
    for (const auto& pt : kPoints) cairo_line_to(cr, pt[0], pt[1]);
    cairo_close_path(cr);
    setColor(cr, hex(0xffd23f));
    cairo_fill_preserve(cr);
    setColor(cr, pal::ink);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// The title's two words, in its colours, as wide as the drawing's.
void words(cairo_t* cr) {
    struct Word {
        const char* text;
        double cy, width, height;
        unsigned top, bottom;
        double outline;
    };
    const Word lines[] = {{"COIL", 84, 158, 52, 0xfff6a8, 0xffa21f, 8}, {"CARNIVAL", 140, 206, 34, 0xffe0f0, 0xff4f9a, 6}};
    for (const Word& w : lines) {
        TextStyle st;
        st.size = 80;
        st.top = hex(w.top);
        st.bottom = hex(w.bottom);
        st.outline = pal::ink;
        st.outlineWidth = w.outline;
        st.bold = 1.5;
        st.size = fitTextSize(cr, w.text, st, w.width, w.height);
        drawText(cr, w.text, 128, w.cy, st);
    }
}

void disc(cairo_t* cr, double cx, double cy, double r, unsigned rgb) {
    circlePath(cr, cx, cy, r);
    setColor(cr, hex(rgb));
    cairo_fill(cr);
}

// A parade snake under the words, striped green and yellow two beads at a time, looking right.
void snake(cairo_t* cr) {
    constexpr double kBeads[][2] = {{40, 200},  {58, 205},  {76, 206},  {94, 203}, {112, 197},
                                    {130, 194}, {148, 195}, {166, 200}, {184, 204}};
    int i = 0;
    for (const auto& b : kBeads) {
        circlePath(cr, b[0], b[1], 12);
        setColor(cr, hex((i++ / 2) % 2 ? 0xffd23fu : 0x7ed321u));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0x2a6a10));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    circlePath(cr, 206, 198, 17);
    setColor(cr, hex(0x7ed321));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x2a6a10));
    cairo_stroke(cr);
    disc(cr, 212, 190, 5.5, 0xffffff);
    disc(cr, 212, 206, 5.5, 0xffffff);
    disc(cr, 214, 190, 3, 0x1b1f4b);
    disc(cr, 214, 206, 3, 0x1b1f4b);
}

}  // namespace

Image drawAppIcon(int size) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    cairo_scale(cr, size / kUnits, size / kUnits);
    tile(cr);
    star(cr);
    words(cr);
    snake(cr);
    return c.toImage();
}

}  // namespace assetgen
