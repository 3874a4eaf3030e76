/*
 * Draws the shapes, panels, buttons, icons and styled text of the image tools with cairo. The path
 * helpers append an outline to the context's current path, and fillV, fillRadial and strokeWith
 * then paint it, keeping it for another pass when preserve is set. The icons build on this by
 * laying a wide ink stroke first and covering its inner half with colour. Text goes through
 * textPath, which measureText, drawText and drawTextLines share, so measuring and drawing use the
 * same outlines. Cairo does not save the current path with cairo_save, so leftover outlines must
 * be cleared explicitly or they join the next shape.
 */
#include "Draw.h"

#include <algorithm>
#include <cmath>

#include "Font.h"

namespace assetgen {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Cairo's y axis points down by default, so growing angles turn clockwise on screen: -90 is up, 0
// is right and 90 is down.
double rad(double deg) { return deg * kPi / 180.0; }
}  // namespace

// Linear blend per channel: t = 0 gives a and t = 1 gives b. t is not clamped, so values outside
// 0..1 extrapolate past the two colours.
Rgb mix(Rgb a, Rgb b, double t) { return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb lighten(Rgb c, double t) { return mix(c, Rgb{1, 1, 1}, t); }
Rgb darken(Rgb c, double t) { return mix(c, Rgb{0, 0, 0}, t); }
void setColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Appends four corner arcs clockwise from the top right; cairo_arc joins each one to the previous
// end with a straight line, which forms the sides.
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side so that opposite corners cannot overlap: a 100 x
    // 40 box asked for r = 30 gets 20 and becomes a pill.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, rad(-90), 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, rad(90));
    cairo_arc(cr, x + r, y + h - r, r, rad(90), rad(180));
    cairo_arc(cr, x + r, y + r, r, rad(180), rad(270));
    cairo_close_path(cr);
}

void circlePath(cairo_t* cr, double cx, double cy, double r) {
    // Dropping the current point stops cairo_arc from drawing a line from the previous shape, so
    // many circles can be collected in one path.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_close_path(cr);
}

// Walks 2 * points vertices, alternating between the outer radius ro and the inner radius ri. With
// 5 points the step is 36 degrees, and the first outer tip lies at rotDeg.
void starPath(cairo_t* cr, double cx, double cy, double ro, double ri, int points, double rotDeg) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        const double a = rad(rotDeg) + i * kPi / points;
        const double r = (i % 2 == 0) ? ro : ri;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
}

void polygonPath(cairo_t* cr, const std::vector<double>& xy) {
    cairo_new_sub_path(cr);
    // xy holds flat x, y pairs. The i + 1 test ignores an unpaired last value and also keeps an
    // empty vector from being read.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        if (i == 0) {
            cairo_move_to(cr, xy[i], xy[i + 1]);
        } else {
            cairo_line_to(cr, xy[i], xy[i + 1]);
        }
    }
    cairo_close_path(cr);
}

// The caller owns the returned pattern and must destroy it. Cairo pads a gradient by default, so
// anything above y0 or below y1 takes the nearest end colour.
cairo_pattern_t* vGradient(double y0, double y1, Rgb top, Rgb bottom, double at, double ab) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, at);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, ab);
    return p;
}

void fillV(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, bool preserve) {
    cairo_pattern_t* p = vGradient(y0, y1, top, bottom);
    cairo_set_source(cr, p);
    if (preserve) {
        cairo_fill_preserve(cr);
    } else {
        cairo_fill(cr);
    }
    // The context holds its own reference to its source, so the local one can be released here;
    // without this each fill would leak a pattern.
    cairo_pattern_destroy(p);
}

void fillRadial(cairo_t* cr, double cx, double cy, double r, Rgb inner, Rgb outer, bool preserve, double fx,
                double fy) {
    // The gradient starts at a point shifted by fx, fy while its outer circle stays centred on cx,
    // cy. This pushes the highlight off centre, as on a lit ball.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx + fx, cy + fy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(p, 0, inner.r, inner.g, inner.b);
    cairo_pattern_add_color_stop_rgb(p, 1, outer.r, outer.g, outer.b);
    cairo_set_source(cr, p);
    if (preserve) {
        cairo_fill_preserve(cr);
    } else {
        cairo_fill(cr);
    }
    cairo_pattern_destroy(p);
}

// Strokes the current path with round joins and caps. These settings stay on the context, so later
// direct cairo_stroke calls in the icons inherit them.
void strokeWith(cairo_t* cr, Rgb c, double width, bool preserve, double alpha) {
    setColor(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Preserving the path lets a caller put a narrower stroke or a fill on the same outline. Of an
    // ink stroke, half the width then remains visible outside a filled shape.
    if (preserve) {
        cairo_stroke_preserve(cr);
    } else {
        cairo_stroke(cr);
    }
}

// Paints a blurred shadow of the current path and leaves that path in place, so the caller can
// still fill it or must clear it before building another.
void softShadow(cairo_t* cr, double dy, double spread, double alpha) {
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_save(cr);
    cairo_new_path(cr);
    // The copied path is in user coordinates, so appending it after the translation moves it down
    // by dy.
    cairo_translate(cr, 0, dy);
    cairo_append_path(cr, path);
    const int steps = 6;
    // Fakes a blur with stacked faint strokes, from spread beyond the edge down to a sixth of it.
    // The overlap makes the shadow densest at the outline: with alpha 0.45 each layer has 0.075,
    // and seven layers together give about 0.42.
    for (int i = steps; i >= 1; --i) {
        setColor(cr, pal::ink, alpha / steps);
        cairo_set_line_width(cr, spread * 2 * i / steps);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, pal::ink, alpha / steps);
    cairo_fill(cr);
    cairo_restore(cr);
    // The path still holds the shifted copy, because cairo_restore does not bring back the old
    // one. It is rebuilt here under the original transform.
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

// Paints a framed panel as nested rounded rectangles, each covering the middle of the one before.
// The shadow runs past the given box, so the surface needs a margin: with rimWidth 20 it reaches
// 24 below the box and 8 past each side.
void panel(cairo_t* cr, double x, double y, double w, double h, double r, double rimWidth) {
    const double o = rimWidth;
    roundRectPath(cr, x + o / 2, y + o / 2, w - o, h - o, r);
    softShadow(cr, o * 0.8, o * 0.9, 0.45);
    cairo_new_path(cr);
    // Outer ink edge, then the bright rim, then the deep fill.
    roundRectPath(cr, x + o / 2, y + o / 2, w - o, h - o, r);
    setColor(cr, pal::ink);
    cairo_fill(cr);
    // The insets ri and fi set the visible bands. With rimWidth 20, ri is 7 and fi is 18, so 7
    // units of ink and 11 of rim show around the fill. The radius shrinks by the same inset to
    // keep the corners concentric.
    const double ri = o * 0.35;
    roundRectPath(cr, x + o / 2 + ri, y + o / 2 + ri, w - o - 2 * ri, h - o - 2 * ri, r - ri);
    fillV(cr, y, y + h, lighten(pal::rim, 0.35), darken(pal::rim, 0.25));
    const double fi = ri + o * 0.55;
    roundRectPath(cr, x + o / 2 + fi, y + o / 2 + fi, w - o - 2 * fi, h - o - 2 * fi, r - fi);
    fillV(cr, y, y + h, pal::navy, pal::navyDeep);
    // A soft light band at the top of the fill.
    cairo_save(cr);
    roundRectPath(cr, x + o / 2 + fi, y + o / 2 + fi, w - o - 2 * fi, h - o - 2 * fi, r - fi);
    // cairo_clip also consumes the path, so the dots below start from an empty one. The clip keeps
    // both the light band and the dots off the rim until cairo_restore.
    cairo_clip(cr);
    // The band covers 35% of the height but stops at 160 units: a panel 600 high would give 210
    // and gets 160. Below it the gradient is fully transparent, so painting the whole clip is
    // harmless.
    cairo_pattern_t* p = vGradient(y, y + std::min(h * 0.35, 160.0), pal::white, pal::white, 0.14, 0.0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    // Faint polka dots for texture.
    setColor(cr, pal::white, 0.035);
    const double step = 34;
    for (double yy = y + 20; yy < y + h; yy += step) {
        const int row = static_cast<int>((yy - y) / step);
        // Odd rows start half a step further right, 17 units, which staggers the dots.
        for (double xx = x + 20 + (row % 2) * step / 2; xx < x + w; xx += step) {
            circlePath(cr, xx, yy, 5);
        }
    }
    // The dots are gathered in one path and filled once, under the clip that trims those at the
    // edges.
    cairo_fill(cr);
    cairo_restore(cr);
}

// Draws a recessed area: a dark translucent fill under a thin rim line. The fill's opacity is
// alpha + 0.25, so alpha 0.3 paints at 0.55.
void inset(cairo_t* cr, double x, double y, double w, double h, double r, double alpha) {
    roundRectPath(cr, x, y, w, h, r);
    setColor(cr, pal::navyDeep, alpha + 0.25);
    cairo_fill_preserve(cr);
    strokeWith(cr, pal::rim, 2, false, 0.35);
}

// Stacks shadow, ink, edge colour, face and gloss. The face is d shorter than the edge layer
// beneath it, and that uncovered strip is the lower lip. For h = 100, e is 6 and d is 9.
void glossyButton(cairo_t* cr, double x, double y, double w, double h, double r, const ButtonColors& c) {
    // The minimums take over for buttons lower than about 33 units, where the proportional edge
    // and lip would become too thin to see.
    const double e = std::max(2.0, h * 0.06);  // ink edge
    const double d = std::max(3.0, h * 0.09);  // 3D depth
    roundRectPath(cr, x + e, y + e, w - 2 * e, h - 2 * e, r);
    softShadow(cr, d * 0.6, e * 1.2, 0.35);
    cairo_new_path(cr);
    // Grown by half the ink edge on each side compared with the coloured layers, with the radius
    // grown to match, so the ink border has an even width round the corners.
    roundRectPath(cr, x + e / 2, y + e / 2, w - e, h - e, r + e / 2);
    setColor(cr, pal::ink);
    cairo_fill(cr);
    // Depth: a darker lower lip.
    roundRectPath(cr, x + e, y + e, w - 2 * e, h - 2 * e, r);
    setColor(cr, c.edge);
    cairo_fill(cr);
    roundRectPath(cr, x + e, y + e, w - 2 * e, h - 2 * e - d, r);
    fillV(cr, y + e, y + h - e - d, c.top, c.bottom);
    // Gloss on the upper half.
    cairo_save(cr);
    // The gloss is inset from the face and covers 48% of its height, fading from 0.55 to 0.08
    // opacity. For h = 100 the face is 79 high and the gloss about 38.
    roundRectPath(cr, x + e + h * 0.06, y + e + h * 0.05, w - 2 * e - h * 0.12, (h - 2 * e - d) * 0.48,
                  std::max(1.0, r - h * 0.06));
    cairo_pattern_t* p = vGradient(y + e, y + e + (h - 2 * e - d) * 0.5, pal::white, pal::white, 0.55, 0.08);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    // Two sparkles in the top-left corner.
    setColor(cr, pal::white, 0.9);
    circlePath(cr, x + e + std::min(r, h * 0.42) * 0.75 + 2, y + e + h * 0.2, std::max(1.5, h * 0.045));
    cairo_fill(cr);
}

// Passes the full radius and lets roundRectPath limit it for the inset layers. The face loses the
// lip's depth from its height, so it comes out slightly wider than tall.
void roundButton(cairo_t* cr, double cx, double cy, double rr, const ButtonColors& c) {
    glossyButton(cr, cx - rr, cy - rr, 2 * rr, 2 * rr, rr, c);
}

// Builds the coin from the back: a brown disc 8% lower as its thickness, an ink disc, the lit face
// at 0.9 r so that ink shows as a border, then the ring and star.
void iconCoin(cairo_t* cr, double cx, double cy, double r) {
    circlePath(cr, cx, cy + r * 0.08, r);
    setColor(cr, hex(0xb36b00));
    cairo_fill(cr);
    circlePath(cr, cx, cy, r);
    setColor(cr, pal::ink);
    cairo_fill(cr);
    circlePath(cr, cx, cy, r * 0.9);
    fillRadial(cr, cx, cy, r * 0.9, hex(0xfff3a0), hex(0xf0a010), false, -r * 0.3, -r * 0.35);
    circlePath(cr, cx, cy, r * 0.62);
    strokeWith(cr, hex(0xc77a00), std::max(1.0, r * 0.1));
    starPath(cr, cx, cy, r * 0.42, r * 0.18, 5);
    setColor(cr, hex(0xd88a00));
    cairo_fill(cr);
    setColor(cr, pal::white, 0.7);
    // The arc from 200 to 250 degrees lies at the upper left, on the same side as the face's
    // shifted highlight.
    cairo_arc(cr, cx, cy, r * 0.78, rad(200), rad(250));
    cairo_set_line_width(cr, std::max(1.0, r * 0.12));
    cairo_stroke(cr);
}

// The ink stroke is centred on the star's outline and the fill hides its inner half. For r = 50
// the stroke is 11 wide and 5.5 stays visible outside.
void iconStar(cairo_t* cr, double cx, double cy, double r, Rgb fill) {
    starPath(cr, cx, cy, r, r * 0.48, 5);
    strokeWith(cr, pal::ink, std::max(2.0, r * 0.22), true);
    fillV(cr, cy - r, cy + r, lighten(fill, 0.45), darken(fill, 0.1));
    starPath(cr, cx - r * 0.08, cy - r * 0.1, r * 0.42, r * 0.2, 5);
    setColor(cr, pal::white, 0.45);
    cairo_fill(cr);
}

// Strokes the same open line twice; the width difference is the border. With s = 100 that is 30 of
// ink under 17 of colour, so 6.5 on each side. The path must be empty on entry, since the first
// move only adds to it.
void iconCheck(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    cairo_move_to(cr, cx - s * 0.38, cy + s * 0.02);
    cairo_line_to(cr, cx - s * 0.1, cy + s * 0.3);
    cairo_line_to(cr, cx + s * 0.4, cy - s * 0.28);
    strokeWith(cr, pal::ink, s * 0.3, true);
    strokeWith(cr, c, s * 0.17);
}

void iconCross(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    const double k = s * 0.3;
    cairo_move_to(cr, cx - k, cy - k);
    cairo_line_to(cr, cx + k, cy + k);
    // Both bars share one path, so all the ink goes down before any colour. Stroking them one
    // after the other would leave an ink line across the first bar.
    cairo_move_to(cr, cx + k, cy - k);
    cairo_line_to(cr, cx - k, cy + k);
    strokeWith(cr, pal::ink, s * 0.3, true);
    strokeWith(cr, c, s * 0.17);
}

void iconPlus(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    const double k = s * 0.32;
    cairo_move_to(cr, cx - k, cy);
    cairo_line_to(cr, cx + k, cy);
    cairo_move_to(cr, cx, cy - k);
    cairo_line_to(cr, cx, cy + k);
    strokeWith(cr, pal::ink, s * 0.32, true);
    strokeWith(cr, c, s * 0.18);
}

void iconArrow(cairo_t* cr, double cx, double cy, double s, bool left, Rgb c) {
    // d mirrors the x offsets: the tip lies 0.32 s to the left or right of the centre, and the
    // flat side 0.22 s on the opposite side.
    const double d = left ? -1 : 1;
    polygonPath(cr, {cx + d * s * 0.32, cy, cx - d * s * 0.22, cy - s * 0.42, cx - d * s * 0.22, cy + s * 0.42});
    strokeWith(cr, pal::ink, s * 0.16, true);
    fillV(cr, cy - s * 0.4, cy + s * 0.4, lighten(c, 0.2), darken(c, 0.12));
}

void iconBack(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    // A curved arrow turning back to the left.
    cairo_new_path(cr);
    // The arc's top is at cy - 0.2 s, because 0.08 - 0.28 = -0.2. The straight shaft and the tip
    // of the arrowhead use that same height, so moving one means moving all three.
    cairo_arc(cr, cx + s * 0.05, cy + s * 0.08, s * 0.28, rad(-90), rad(100));
    cairo_move_to(cr, cx + s * 0.05, cy - s * 0.2);
    cairo_line_to(cr, cx - s * 0.2, cy - s * 0.2);
    strokeWith(cr, pal::ink, s * 0.3, true);
    strokeWith(cr, c, s * 0.16);
    // The head comes after the shaft so that its ink and fill cover the shaft's rounded end.
    polygonPath(cr, {cx - s * 0.42, cy - s * 0.2, cx - s * 0.12, cy - s * 0.44, cx - s * 0.12, cy + s * 0.04});
    strokeWith(cr, pal::ink, s * 0.12, true);
    setColor(cr, c);
    cairo_fill(cr);
}

void iconGear(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    const int teeth = 8;
    const double ro = s * 0.46, ri = s * 0.34;
    cairo_new_sub_path(cr);
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = 2 * kPi * i / (teeth * 4);
        // Each tooth takes four vertices, two on the outer radius and two on the inner. With 8
        // teeth there are 32 steps of 11.25 degrees, so a tooth starts every 45 degrees.
        const double r = (i % 4 == 0 || i % 4 == 1) ? ro : ri;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
    strokeWith(cr, pal::ink, s * 0.12, true);
    fillV(cr, cy - ro, cy + ro, c, darken(c, 0.18));
    // The hub is painted in ink over the gear rather than cut out, so the background does not show
    // through.
    circlePath(cr, cx, cy, s * 0.15);
    setColor(cr, pal::ink);
    cairo_fill(cr);
}

void iconTrophy(cairo_t* cr, double cx, double cy, double s) {
    const Rgb g1 = hex(0xffe066), g2 = hex(0xf0a000);
    // Handles.
    cairo_new_path(cr);
    cairo_arc(cr, cx - s * 0.3, cy - s * 0.16, s * 0.14, rad(90), rad(270));
    cairo_new_sub_path(cr);
    // The negative direction sweeps from 90 to -90 through 0 and gives the right half of the
    // circle. Plain cairo_arc would go on to 270 and draw the left half.
    cairo_arc_negative(cr, cx + s * 0.3, cy - s * 0.16, s * 0.14, rad(90), rad(-90));
    strokeWith(cr, pal::ink, s * 0.16, true);
    strokeWith(cr, g2, s * 0.08);
    // Cup.
    cairo_move_to(cr, cx - s * 0.32, cy - s * 0.38);
    cairo_line_to(cr, cx + s * 0.32, cy - s * 0.38);
    cairo_curve_to(cr, cx + s * 0.32, cy + s * 0.02, cx + s * 0.15, cy + s * 0.12, cx + s * 0.06, cy + s * 0.14);
    cairo_line_to(cr, cx + s * 0.06, cy + s * 0.26);
    cairo_line_to(cr, cx + s * 0.22, cy + s * 0.3);
    cairo_line_to(cr, cx + s * 0.22, cy + s * 0.42);
    cairo_line_to(cr, cx - s * 0.22, cy + s * 0.42);
    cairo_line_to(cr, cx - s * 0.22, cy + s * 0.3);
    cairo_line_to(cr, cx - s * 0.06, cy + s * 0.26);
    cairo_line_to(cr, cx - s * 0.06, cy + s * 0.14);
    cairo_curve_to(cr, cx - s * 0.15, cy + s * 0.12, cx - s * 0.32, cy + s * 0.02, cx - s * 0.32, cy - s * 0.38);
    cairo_close_path(cr);
    strokeWith(cr, pal::ink, s * 0.09, true);
    fillV(cr, cy - s * 0.4, cy + s * 0.42, g1, g2);
    starPath(cr, cx, cy - s * 0.14, s * 0.14, s * 0.06, 5);
    setColor(cr, pal::white, 0.85);
    cairo_fill(cr);
}

void iconQuestion(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    cairo_new_path(cr);
    // Sweeps 220 degrees from the left over the top to the lower right, where the curve carries on
    // to the stem without a break.
    cairo_arc(cr, cx, cy - s * 0.16, s * 0.2, rad(200), rad(400));
    cairo_curve_to(cr, cx + s * 0.12, cy + s * 0.0, cx, cy + s * 0.02, cx, cy + s * 0.14);
    strokeWith(cr, pal::ink, s * 0.28, true);
    strokeWith(cr, c, s * 0.15);
    circlePath(cr, cx, cy + s * 0.34, s * 0.09);
    strokeWith(cr, pal::ink, s * 0.09, true);
    setColor(cr, c);
    cairo_fill(cr);
}

void iconLock(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy - s * 0.12, s * 0.2, rad(180), rad(360));
    cairo_line_to(cr, cx + s * 0.2, cy + s * 0.02);
    cairo_move_to(cr, cx - s * 0.2, cy + s * 0.02);
    cairo_line_to(cr, cx - s * 0.2, cy - s * 0.12);
    strokeWith(cr, pal::ink, s * 0.2, true);
    strokeWith(cr, hex(0xc9cfdc), s * 0.1);
    // The body starts at cy - 0.04 s, above the ends of the shackle's legs at cy + 0.02 s, so it
    // must be drawn later to hide them.
    roundRectPath(cr, cx - s * 0.32, cy - s * 0.04, s * 0.64, s * 0.46, s * 0.1);
    strokeWith(cr, pal::ink, s * 0.09, true);
    fillV(cr, cy - s * 0.04, cy + s * 0.42, hex(0xffd65a), hex(0xe09a10));
    circlePath(cr, cx, cy + s * 0.14, s * 0.07);
    cairo_move_to(cr, cx, cy + s * 0.14);
    cairo_line_to(cr, cx, cy + s * 0.28);
    // One stroke makes the whole keyhole: the circle becomes a ring, and the round cap of the slot
    // line, 0.035 s in radius, fills its open middle.
    strokeWith(cr, pal::ink, s * 0.07);
}

void iconCrown(cairo_t* cr, double cx, double cy, double s) {
    polygonPath(cr, {cx - s * 0.45, cy + s * 0.3, cx - s * 0.5, cy - s * 0.22, cx - s * 0.22, cy + s * 0.02,
                     cx, cy - s * 0.36, cx + s * 0.22, cy + s * 0.02, cx + s * 0.5, cy - s * 0.22,
                     cx + s * 0.45, cy + s * 0.3});
    strokeWith(cr, pal::ink, s * 0.12, true);
    fillV(cr, cy - s * 0.36, cy + s * 0.3, hex(0xfff08a), hex(0xf5a300));
    circlePath(cr, cx, cy + s * 0.12, s * 0.08);
    setColor(cr, pal::berry);
    cairo_fill(cr);
    for (double dx : {-0.5, 0.0, 0.5}) {
        // The heights 0.36 and 0.22 repeat those of the crown's three tips in the polygon above;
        // change both together or the beads come off the points.
        circlePath(cr, cx + dx * s, cy - (dx == 0.0 ? 0.36 : 0.22) * s, s * 0.07);
    }
    setColor(cr, hex(0xfff6c0));
    cairo_fill(cr);
}

void iconSpeaker(cairo_t* cr, double cx, double cy, double s, bool on, Rgb c) {
    polygonPath(cr, {cx - s * 0.42, cy - s * 0.14, cx - s * 0.22, cy - s * 0.14, cx, cy - s * 0.36, cx,
                     cy + s * 0.36, cx - s * 0.22, cy + s * 0.14, cx - s * 0.42, cy + s * 0.14});
    strokeWith(cr, pal::ink, s * 0.12, true);
    setColor(cr, c);
    cairo_fill(cr);
    if (on) {
        for (int i = 1; i <= 2; ++i) {
            cairo_new_path(cr);
            // The two sound waves have radii of 0.28 s and 0.42 s. The outer wave's ink starts at
            // 0.345 s, just past the inner wave's colour, which ends at 0.315 s, so it does not
            // paint over it.
            cairo_arc(cr, cx + s * 0.02, cy, s * (0.14 + 0.14 * i), rad(-45), rad(45));
            strokeWith(cr, pal::ink, s * 0.15, true);
            strokeWith(cr, c, s * 0.07);
        }
    } else {
        iconCross(cr, cx + s * 0.26, cy, s * 0.5, hex(0xff6b6b));
    }
}

void iconNote(cairo_t* cr, double cx, double cy, double s, bool on, Rgb c) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.12, cy + s * 0.26);
    cairo_line_to(cr, cx - s * 0.12, cy - s * 0.34);
    cairo_line_to(cr, cx + s * 0.3, cy - s * 0.42);
    cairo_line_to(cr, cx + s * 0.3, cy + s * 0.16);
    strokeWith(cr, pal::ink, s * 0.17, true);
    strokeWith(cr, c, s * 0.08);
    for (double x : {-0.22, 0.2}) {
        cairo_save(cr);
        cairo_translate(cr, cx + x * s, cy + (x < 0 ? 0.28 : 0.18) * s);
        cairo_scale(cr, 1.3, 1.0);
        circlePath(cr, 0, 0, s * 0.11);
        // The scale is undone before stroking: the path keeps its stretched oval shape, while the
        // pen stays round and the ink border even.
        cairo_restore(cr);
        strokeWith(cr, pal::ink, s * 0.09, true);
        setColor(cr, c);
        cairo_fill(cr);
    }
    if (!on) iconCross(cr, cx + s * 0.3, cy + s * 0.3, s * 0.45, hex(0xff6b6b));
}

void iconBolt(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    polygonPath(cr, {cx + s * 0.08, cy - s * 0.5, cx - s * 0.3, cy + s * 0.06, cx - s * 0.02, cy + s * 0.06,
                     cx - s * 0.1, cy + s * 0.5, cx + s * 0.3, cy - s * 0.08, cx + s * 0.02, cy - s * 0.08});
    strokeWith(cr, pal::ink, s * 0.1, true);
    fillV(cr, cy - s * 0.5, cy + s * 0.5, lighten(c, 0.5), c);
}

void iconPlay(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    polygonPath(cr, {cx - s * 0.26, cy - s * 0.34, cx + s * 0.36, cy, cx - s * 0.26, cy + s * 0.34});
    strokeWith(cr, pal::ink, s * 0.12, true);
    setColor(cr, c);
    cairo_fill(cr);
}

void iconClock(cairo_t* cr, double cx, double cy, double s) {
    circlePath(cr, cx, cy, s * 0.42);
    strokeWith(cr, pal::ink, s * 0.12, true);
    fillRadial(cr, cx, cy, s * 0.42, pal::white, hex(0xd8f0ff), false, -s * 0.1, -s * 0.1);
    cairo_move_to(cr, cx, cy - s * 0.26);
    cairo_line_to(cr, cx, cy);
    cairo_line_to(cr, cx + s * 0.18, cy + s * 0.1);
    strokeWith(cr, pal::ink, s * 0.08);
    circlePath(cr, cx, cy, s * 0.05);
    setColor(cr, pal::berry);
    cairo_fill(cr);
}

void iconInfinity(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy);
    // Four curves leave and return to the centre as one path, so the ink is laid in a single
    // stroke and no border cuts across the crossing.
    cairo_curve_to(cr, cx + s * 0.15, cy - s * 0.28, cx + s * 0.48, cy - s * 0.28, cx + s * 0.48, cy);
    cairo_curve_to(cr, cx + s * 0.48, cy + s * 0.28, cx + s * 0.15, cy + s * 0.28, cx, cy);
    cairo_curve_to(cr, cx - s * 0.15, cy - s * 0.28, cx - s * 0.48, cy - s * 0.28, cx - s * 0.48, cy);
    cairo_curve_to(cr, cx - s * 0.48, cy + s * 0.28, cx - s * 0.15, cy + s * 0.28, cx, cy);
    strokeWith(cr, pal::ink, s * 0.24, true);
    strokeWith(cr, c, s * 0.12);
}

void iconFlag(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx - s * 0.3, cy + s * 0.45);
    cairo_line_to(cr, cx - s * 0.3, cy - s * 0.45);
    strokeWith(cr, pal::ink, s * 0.14, true);
    strokeWith(cr, hex(0xe8e8f0), s * 0.07);
    cairo_move_to(cr, cx - s * 0.28, cy - s * 0.42);
    cairo_curve_to(cr, cx, cy - s * 0.52, cx + s * 0.1, cy - s * 0.3, cx + s * 0.4, cy - s * 0.38);
    cairo_line_to(cr, cx + s * 0.4, cy - s * 0.02);
    cairo_curve_to(cr, cx + s * 0.1, cy + s * 0.06, cx, cy - s * 0.16, cx - s * 0.28, cy - s * 0.06);
    cairo_close_path(cr);
    strokeWith(cr, pal::ink, s * 0.09, true);
    fillV(cr, cy - s * 0.45, cy, hex(0xff7a6b), hex(0xe0304a));
}

// Draws in local coordinates about cx, cy, with the body first and the head over its right end. A
// positive headingDeg turns the figure clockwise on screen.
void iconSnake(cairo_t* cr, double cx, double cy, double s, Rgb body, Rgb belly, double headingDeg) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rad(headingDeg));
    // An S-shaped body, head at the right.
    cairo_new_path(cr);
    cairo_move_to(cr, -s * 0.45, s * 0.12);
    cairo_curve_to(cr, -s * 0.3, -s * 0.3, -s * 0.05, -s * 0.3, 0, 0);
    cairo_curve_to(cr, s * 0.05, s * 0.3, s * 0.28, s * 0.3, s * 0.34, -s * 0.02);
    strokeWith(cr, pal::ink, s * 0.3, true);
    strokeWith(cr, body, s * 0.2, true);
    setColor(cr, belly, 0.6);
    cairo_set_line_width(cr, s * 0.06);
    // Round caps lengthen each 0.02 s dash by the line width of 0.06 s, so the belly shows marks
    // 0.08 s long with gaps of 0.02 s between them.
    cairo_set_dash(cr, std::vector<double>{s * 0.02, s * 0.08}.data(), 2, 0);
    cairo_stroke(cr);
    // Back to solid lines, as the head's outline below is stroked before cairo_restore and would
    // be dashed otherwise.
    cairo_set_dash(cr, nullptr, 0, 0);
    // Head.
    circlePath(cr, s * 0.36, -s * 0.05, s * 0.17);
    strokeWith(cr, pal::ink, s * 0.08, true);
    fillRadial(cr, s * 0.36, -s * 0.05, s * 0.17, lighten(body, 0.4), body, false, -s * 0.05, -s * 0.05);
    // The eyes sit 0.06 s above and below the head's centre at -0.05 s, with the pupils moved
    // towards the front.
    for (double dy : {-0.11, 0.01}) {
        circlePath(cr, s * 0.42, dy * s, s * 0.055);
        setColor(cr, pal::white);
        cairo_fill(cr);
        circlePath(cr, s * 0.44, dy * s, s * 0.028);
        setColor(cr, pal::ink);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// ---------------------------------------------------------------- text

namespace {

// Appends the text's outline to the current path with the pen at (x, baseline); returns the advance.
double textPath(cairo_t* cr, const std::string& text, double x, double baseline, double spacing) {
    // The caller must have selected the font and size already. Without extra spacing the whole
    // string goes to cairo at once; otherwise it is placed one code point at a time.
    if (spacing == 0) {
        cairo_move_to(cr, x, baseline);
        cairo_text_path(cr, text.c_str());
        cairo_text_extents_t e;
        cairo_text_extents(cr, text.c_str(), &e);
        return e.x_advance;
    }
    double pen = x;
    const auto cps = decodeUtf8(text);
    for (size_t i = 0; i < cps.size(); ++i) {
        const std::string one = encodeUtf8(cps[i]);
        cairo_move_to(cr, pen, baseline);
        cairo_text_path(cr, one.c_str());
        cairo_text_extents_t e;
        cairo_text_extents(cr, one.c_str(), &e);
        // Spacing goes between characters and not after the last: three characters of advance 10
        // with spacing 2 return 34.
        pen += e.x_advance + (i + 1 < cps.size() ? spacing : 0);
    }
    return pen - x;
}

// Strokes are centred on the glyph outline, so half their width lies outside it. For
// titleStyle(100) the widest stroke is 32 and bold is 3, giving 16 + 1.5 = 17.5.
double strokeMargin(const TextStyle& s) { return std::max(s.outlineWidth, s.outerWidth) / 2 + s.bold / 2; }

}  // namespace

// Measures the ink and widens it by the strokes and shadow, which path extents leave out. A path
// pending on the context is discarded. Text without ink still reports the margins, while advance
// holds the pen movement alone.
TextBox measureText(cairo_t* cr, const std::string& text, const TextStyle& style) {
    cairo_save(cr);
    useFont(cr, style.size);
    cairo_new_path(cr);
    const double adv = textPath(cr, text, 0, 0, style.spacing);
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    cairo_new_path(cr);
    cairo_restore(cr);
    const double m = strokeMargin(style);
    TextBox b;
    b.width = (x2 > x1 ? x2 - x1 : 0) + 2 * m;
    b.height = (y2 > y1 ? y2 - y1 : 0) + 2 * m + style.shadowDy;
    b.advance = adv;
    return b;
}

// Shrinks a copy of the style until the text fits and returns the size alone, so the caller's
// stroke widths are untouched. A text that fits at once keeps its size; the function does not
// enlarge it.
double fitTextSize(cairo_t* cr, const std::string& text, TextStyle style, double maxW, double maxH) {
    const double base = style.size;
    for (int i = 0; i < 60; ++i) {
        double maxLineW = 0, totalH = 0;
        size_t start = 0;
        int lines = 0;
        while (true) {
            const size_t nl = text.find('\n', start);
            const std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            const TextBox b = measureText(cr, line, style);
            maxLineW = std::max(maxLineW, b.width);
            ++lines;
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        // A single line counts its real height with strokes and shadow. Several lines are
        // estimated at 1.25 times the size each, so three lines at size 40 count as 150.
        totalH = lines == 1 ? measureText(cr, text, style).height : style.size * 1.25 * lines;
        if (maxLineW <= maxW && totalH <= maxH) return style.size;
        const double k = std::min(maxW / std::max(1.0, maxLineW), maxH / std::max(1.0, totalH));
        style.outlineWidth *= std::max(0.9, k);
        style.outerWidth *= std::max(0.9, k);
        // Each round cuts the size by 1% to 10%: the lower limit avoids overshooting and the upper
        // one guarantees progress. Text twice too wide has k = 0.5, yet goes from 100 to 90 and is
        // measured again.
        style.size *= std::max(0.9, std::min(0.99, k));
        // Gives up below a fifth of the starting size, so the returned size may still be too large
        // for the box. At the fastest rate this takes 16 rounds.
        if (style.size < base * 0.2) break;
    }
    return style.size;
}

// Places the text by its ink: ax = 0 puts the left edge of the ink at x, 0.5 its middle and 1 its
// right edge, while cy is the vertical centre of ink and shadow together.
void drawText(cairo_t* cr, const std::string& text, double x, double cy, const TextStyle& s, double ax) {
    cairo_save(cr);
    useFont(cr, s.size);
    cairo_new_path(cr);
    textPath(cr, text, 0, 0, s.spacing);
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    cairo_new_path(cr);
    // Empty or blank text has no ink width, so there is nothing to anchor or paint.
    if (x2 <= x1) {
        cairo_restore(cr);
        return;
    }
    // Subtracting x1 removes the gap before the first glyph's ink. With ink from 4 to 104, x = 200
    // and ax = 0.5, left is 146 and the ink covers 150 to 250.
    const double left = x - ax * (x2 - x1) - x1;
    // With ink from -30 to 10, a shadow of 4 and cy = 100, the baseline is 108: the ink covers 78
    // to 118 and the shadow ends at 122, which centres the pair on 100.
    const double baseline = cy - (y1 + y2) / 2 - s.shadowDy / 2;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    auto path = [&](double dx, double dy) {
        cairo_new_path(cr);
        textPath(cr, text, left + dx, baseline + dy, s.spacing);
    };
    // The shadow uses the widest stroke so that it matches the silhouette of the finished text.
    const double w = std::max({s.outerWidth, s.outlineWidth, s.bold});
    if (s.shadowDy > 0) {
        path(0, s.shadowDy);
        setColor(cr, pal::ink, s.shadowAlpha);
        cairo_set_line_width(cr, w);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    }
    // The wider stroke must come first, since each later layer covers its middle. In
    // titleStyle(100) the outer stroke reaches 16 beyond the glyph and the outline 10, which
    // leaves a band of 6 in the outer colour.
    if (s.outerWidth > 0) {
        path(0, 0);
        setColor(cr, s.outer);
        cairo_set_line_width(cr, s.outerWidth);
        cairo_stroke(cr);
    }
    if (s.outlineWidth > 0) {
        path(0, 0);
        setColor(cr, s.outline);
        cairo_set_line_width(cr, s.outlineWidth);
        cairo_stroke(cr);
    }
    // The gradient spans this string's own ink, so short and tall texts alike run through the full
    // range from top to bottom colour.
    cairo_pattern_t* grad = vGradient(baseline + y1, baseline + y2, s.top, s.bottom);
    path(0, 0);
    cairo_set_source(cr, grad);
    // Stroking with the same gradient thickens the glyphs without a visible seam.
    if (s.bold > 0) {
        cairo_set_line_width(cr, s.bold);
        cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
    cairo_pattern_destroy(grad);
    if (s.gloss) {
        cairo_save(cr);
        path(0, 0);
        cairo_clip(cr);
        cairo_pattern_t* g = vGradient(baseline + y1, baseline + (y1 + y2) / 2, pal::white, pal::white, 0.55, 0.05);
        cairo_set_source(cr, g);
        // The rectangle ends at the middle of the ink, and the glyph clip cuts it to the letters.
        // The inner save and restore remove that clip afterwards.
        cairo_rectangle(cr, left + x1 - w, baseline + y1 - w, x2 - x1 + 2 * w, (y2 - y1) / 2 + w);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

// Draws the lines around cy at a distance of size * pitch. A trailing newline yields one more
// empty line, which takes up a slot and so moves the visible text up by half a step.
void drawTextLines(cairo_t* cr, const std::string& text, double x, double cy, const TextStyle& style, double pitch,
                   double ax) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    const double step = style.size * pitch;
    // With size 40, pitch 1.25, three lines and cy = 200, the step is 50 and the slots lie at 150,
    // 200 and 250.
    const double first = cy - step * (static_cast<double>(lines.size()) - 1) / 2;
    // Lines are placed on a common baseline grid so that ascenders and descenders do not shift them.
    cairo_save(cr);
    useFont(cr, style.size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_restore(cr);
    for (size_t i = 0; i < lines.size(); ++i) {
        // An empty line draws nothing, but its index still counts, so the gap remains.
        if (lines[i].empty()) continue;
        // Centre each line on its slot by the em box rather than its ink.
        TextStyle one = style;
        cairo_save(cr);
        useFont(cr, style.size);
        cairo_new_path(cr);
        double x1, y1, x2, y2;
        textPath(cr, lines[i], 0, 0, style.spacing);
        cairo_path_extents(cr, &x1, &y1, &x2, &y2);
        cairo_new_path(cr);
        cairo_restore(cr);
        const double slot = first + step * static_cast<double>(i);
        const double emCentre = -style.size * 0.36;  // the middle of a CJK em above the baseline
        const double inkCentre = (y1 + y2) / 2;
        // drawText centres on the ink, so the line's own ink centre is added here and cancels out
        // there. The baseline ends up at slot + 0.36 * size, less half the shadow, whatever the
        // letters: 14.4 below the slot at size 40 without a shadow.
        drawText(cr, lines[i], x, slot + (inkCentre - emCentre), one, ax);
    }
}

// Every width and offset is a fraction of size, so the look stays the same at any scale.
// outerWidth has to stay above outlineWidth, or the white band disappears under the ink.
TextStyle titleStyle(double size) {
    TextStyle s;
    s.size = size;
    s.top = hex(0xfff6a8);
    s.bottom = hex(0xffa21f);
    s.outline = pal::ink;
    s.outlineWidth = size * 0.2;
    s.outer = pal::white;
    s.outerWidth = size * 0.32;
    s.shadowDy = size * 0.08;
    s.bold = size * 0.03;
    s.gloss = true;
    return s;
}

TextStyle buttonStyle(double size) {
    TextStyle s;
    s.size = size;
    s.top = pal::white;
    s.bottom = hex(0xeaf2ff);
    s.outline = pal::ink;
    s.outlineWidth = size * 0.18;
    s.shadowDy = size * 0.06;
    s.bold = size * 0.03;
    return s;
}

// The given fill is the bottom colour and the top is 20% lighter, so one colour is enough to get a
// shaded label.
TextStyle labelStyle(double size, Rgb fill) {
    TextStyle s;
    s.size = size;
    s.top = lighten(fill, 0.2);
    s.bottom = fill;
    s.outline = pal::ink;
    s.outlineWidth = size * 0.16;
    s.bold = size * 0.02;
    return s;
}

}  // namespace assetgen
