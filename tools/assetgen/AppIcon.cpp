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

void tile(cairo_t* cr) {
    roundRectPath(cr, 8, 8, 240, 240, 52);
    // Lit a little above the middle, dark towards the corners.
    cairo_pattern_t* p = cairo_pattern_create_radial(128, 104, 0, 128, 104, 168);
    stop(p, 0, 0x2b3a6b);
    stop(p, 1, 0x121830);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void body(cairo_t* cr) {
    // Tail at the lower left, an S up through the middle, ending at the head on the right. The two
    // smooth joins take their first control point mirrored from the one before.
    cairo_move_to(cr, 56, 188);
    cairo_curve_to(cr, 56, 132, 120, 150, 128, 112);
    cairo_curve_to(cr, 136, 74, 96, 60, 150, 58);
    cairo_curve_to(cr, 204, 56, 210, 90, 196, 128);
    // Light green at the top left of the curve's box, deeper green at its bottom right; the box is
    // the curve's own, so the gradient runs along its diagonal whatever its shape.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 1, 1);
    stop(p, 0, 0x7ee08a);
    stop(p, 1, 0x2fa36b);
    cairo_matrix_t toBox;
    cairo_matrix_init(&toBox, 1 / (x1 - x0), 0, 0, 1 / (y1 - y0), -x0 / (x1 - x0), -y0 / (y1 - y0));
    cairo_pattern_set_matrix(p, &toBox);
    cairo_set_source(cr, p);
    cairo_set_line_width(cr, 34);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
}

void disc(cairo_t* cr, double cx, double cy, double r, unsigned rgb) {
    circlePath(cr, cx, cy, r);
    setColor(cr, hex(rgb));
    cairo_fill(cr);
}

}  // namespace

Image drawAppIcon(int size) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    cairo_scale(cr, size / kUnits, size / kUnits);
    tile(cr);
    body(cr);
    disc(cr, 196, 128, 27, 0x8ef09a);  // head
    disc(cr, 188, 119, 7, 0xffffff);   // eyes, looking a little down and to the right
    disc(cr, 206, 123, 7, 0xffffff);
    disc(cr, 190, 120, 3.5, 0x10202a);
    disc(cr, 208, 124, 3.5, 0x10202a);
    disc(cr, 70, 80, 10, 0xffb347);  // food
    disc(cr, 186, 200, 8, 0xff6f91);
    return c.toImage();
}

}  // namespace assetgen
