/*
 * Draws the pictures of every snake skin with Cairo and supplies the data that goes with them:
 * names, frame lists, scale factors and the choice of frame for each segment. skinFrames takes the
 * digits from skinFrameDigits and calls drawSkinFrame for each; digit 1 goes to drawHead on a
 * canvas sized by headGeom, other digits go to one of four body painters chosen by skin range. The
 * painters add paths in unit space and paint them back to front, and most painting helpers consume
 * the current Cairo path, so the order of calls decides what is visible. The sizes and anchors
 * used while drawing must agree with the factors that skinTuning reports. The one shared mutable
 * state is the name list, which loadSkinNames must fill before skinName can answer.
 */
#include "Skins.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "Draw.h"

// Skin art. Every frame is drawn in "unit" space: the origin is the segment's centre, +x is the
// direction of travel, and one unit is the segment's radius. Neighbouring segments in the arena lie
// about 0.42 units apart and each covers the one behind it, so what a player sees of a body segment is
// mostly the crescent between 0.56 and 1.0 units behind its centre: the colours and marks that tell a
// skin apart are put there. Bodies of skins 1 to 35 never turn (only the head does), so their marks
// are round or scattered; skins 36 to 70 turn every segment and may be directional.

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Names come from assets/skin_names.txt (loadSkinNames); the texts live there so that the skin list
// of the game and these pictures share them.
std::vector<std::pair<std::string, std::string>> g_names;

// ------------------------------------------------------------------ geometry of frames

// Body frame side in pixels. Skins above 38 are drawn 1.3125 times larger by the game (53 and 55 then
// 0.7778 of that), so their images are made smaller by the same factor: every snake shows the same
// width in the arena and in the skin list.
int bodyPx(int skin) {
    // Worked sizes: 47 * 1.3125 * 0.7778 is about 48.0 and 37 * 1.3125 is about 48.6, so after
    // scaling both land next to the unscaled 48. The test for 53 and 55 has to come first, because
    // both are also above 38 and would otherwise get 37.
    if (skin == 53 || skin == 55) return 47;
    if (skin > 38) return 37;
    return 48;
}

// Head size relative to the body, as the game scales it (head factor over body factor).
double headFactor(int skin) {
    // These values are the ratio headFactor / bodyFactor of skinTuning, so the two tables must
    // change together. For skin 53 skinTuning gives 0.75 * big * small for the head and big *
    // small for the body, which leaves the 0.75 listed here.
    switch (skin) {
        case 21: case 22: case 23: case 24: case 25: case 28: case 30: case 32: case 35: return 0.85;
        case 31: case 33: case 34: case 53: case 55: return 0.75;
        case 39: case 40: return 1.48318736;
        case 54: return 1.13513514;
        default: return 1.0;
    }
}

// Result of headGeom: how large the head image is, where the drawing origin sits in it and how far
// one unit reaches. drawSkinFrame translates to (cx, cy) and then scales by unit before drawHead
// runs.
struct HeadGeom {
    int w = 0, h = 0;     // frame size, pixels
    double cx = 0, cy = 0;  // the point that follows the path (the anchor), pixels from top-left
    double unit = 0;      // pixels per unit
};

// Works backwards from the width a head should have on screen to the pixels its image needs, then
// overrides the anchor and size for heads that are off-centre or have parts reaching far out. The
// anchors must match headAx and headAy in skinTuning, or the head would sit beside the path it
// follows.
HeadGeom headGeom(int skin) {
    // Shown head width about 1.2 body widths (the alien's big head 1.6, the shark's 1.45).
    double shown = 1.2;
    if (skin == 39) shown = 1.6;
    if (skin == 40) shown = 1.45;
    // Dividing by headFactor cancels the scaling applied later, so heads with different factors
    // show at the same width. Skin 1 gives 1.2 * 48 / 1.0 = 57.6, rounded to 58 pixels; skin 21
    // gives 57.6 / 0.85 = 67.8, rounded to 68; skin 39 gives 1.6 * 37 / 1.48318736 = 39.9, rounded
    // to 40.
    const double px = shown * bodyPx(skin) / headFactor(skin);
    HeadGeom g;
    const int s = static_cast<int>(std::lround(px));
    g.w = g.h = s;
    g.cx = g.cy = s / 2.0;
    // The factor 0.88 leaves room around the unit circle: half the image is 1 / 0.88, about 1.136
    // units. Ears, horns and antennae drawn beyond radius 1 have to stay within that distance from
    // the centre, or the image border cuts them off.
    g.unit = s / 2.0 * 0.88;
    // Converts an anchor given as fractions of the image, with ay counted upwards from the bottom
    // edge, to Cairo pixels counted down from the top. It reads g.w and g.h, so a case that
    // changes the frame size must do so before calling it.
    auto anchor = [&](double ax, double ay) {
        g.cx = ax * g.w;
        g.cy = (1 - ay) * g.h;
    };
    switch (skin) {
        case 11: case 12: case 13: case 14: case 17: case 18: case 45: case 55:
            // With ay = 0.52 the origin moves slightly above the middle: for a 58 pixel head cy =
            // 0.48 * 58 = 27.84 instead of 29. The unit s * 0.44 equals the default s / 2 * 0.88,
            // so the scale of the head stays the same and it merely shifts.
            anchor(0.5, 0.52);
            g.unit = s * 0.44;
            break;
        case 46:
            anchor(0.5, 0.48);
            g.unit = s * 0.44;
            break;
        case 26: {  // a big beak reaches forward and down from the head
            // r is the distance in pixels from the anchor to the left and top borders, and the
            // frame is sized so that the anchor fractions give that distance. Height is 25 /
            // 0.34127, rounded to 73, and width 25 / 0.225, rounded to 111, which puts the anchor
            // about 25 pixels from both borders and leaves the rest to the beak.
            const double r = 25;
            g.h = static_cast<int>(std::lround(r / (1 - 0.65873015)));
            g.w = static_cast<int>(std::lround(r / 0.225));
            anchor(0.225, 0.65873015);
            g.unit = r * 0.95;
            break;
        }
        case 36: {  // the dragon's pearl floats beside the head
            // The same construction as for skin 26, vertically: 29 / 0.26583 rounds to a height of
            // 109, so the anchor lies about 29 pixels below the top with some 80 pixels free
            // beneath it. The pearl centre at y = 2.0 units is 2.0 * 27.55 = 55 pixels down and
            // fits with its glow.
            const double r = 29;
            g.h = static_cast<int>(std::lround(r / (1 - 0.73417723)));
            g.w = 64;
            anchor(0.5, 0.73417723);
            g.unit = r * 0.95;
            break;
        }
        case 40:
            // A wide, low frame for the long snout, replacing the square computed above. The
            // anchor is at 0.45 * 40 = 18 pixels, and the snout tip at 1.35 units lies 1.35 * 16 =
            // 21.6 pixels further right, at 39.6 of 40. Lengthening the snout or raising the unit
            // needs a wider frame.
            g.w = 40;
            g.h = 36;
            anchor(0.45, 0.49);
            g.unit = 16;
            break;
        default:
            break;
    }
    return g;
}

// ------------------------------------------------------------------ drawing primitives (unit space)

void disc(cairo_t* cr, double x, double y, double r) { circlePath(cr, x, y, r); }

// Appends a rotated ellipse to the current path without painting it, so several can be collected
// and filled together. Cairo keeps the path outside the saved state, so the restore undoes the
// scaling but not the shape, and a later stroke gets an even line width. Both radii must be
// non-zero, since scaling by zero puts the Cairo context into an error state.
void ellipse(cairo_t* cr, double x, double y, double rx, double ry, double rotDeg = 0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rotDeg * kPi / 180);
    cairo_scale(cr, rx, ry);
    // Starts a separate piece of path; without it cairo_arc would draw a straight line from the
    // last point of whatever is already in the path to the start of this ellipse.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// Fills everything collected in the current path and clears it. Because the shapes go down in one
// fill, overlapping ones do not become denser when a is below 1. To outline a shape as well,
// callers use cairo_stroke_preserve first.
void fill(cairo_t* cr, Rgb c, double a = 1) {
    setColor(cr, c, a);
    cairo_fill(cr);
}

// Paints the current path as a line with round ends and joins, then clears the path. The width is
// in the units in force at this moment, so it grows with the segment. The cap and join settings
// stay on the context afterwards and also affect later direct cairo_stroke calls until a restore.
void stroke(cairo_t* cr, Rgb c, double w, double a = 1) {
    setColor(cr, c, a);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Radial shading of the current path: light at the upper left, the base colour, a darker rim.
void shade(cairo_t* cr, Rgb base, double r = 1.0, double lightness = 0.45) {
    // The gradient is placed around the origin of the current coordinates, not around the path, so
    // a shape elsewhere needs a cairo_translate first, as the dragon's pearl has. Beyond radius r
    // the colour stays at the dark last stop, which lets outlines such as scallops reach a little
    // further out than r.
    cairo_pattern_t* p = cairo_pattern_create_radial(-0.35 * r, -0.4 * r, 0.05 * r, 0, 0, r);
    const Rgb l = lighten(base, lightness), d = darken(base, 0.22);
    cairo_pattern_add_color_stop_rgb(p, 0, l.r, l.g, l.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(p, 1, d.r, d.g, d.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    // The path was preserved by the fill, so it is dropped here; otherwise the next shape would be
    // painted together with this one. Callers can rely on an empty path after shade.
    cairo_new_path(cr);
}

// The glossy highlight on a ball of radius r.
void gloss(cairo_t* cr, double r = 1.0, double alpha = 0.55) {
    // Two translucent white marks at the upper left, matching the light side used by shade; the
    // small one is a fifth weaker. All positions scale with r, so it must be given the radius of
    // the ball beneath. Marks painted after gloss cover it, which is why it comes late in most
    // bodies.
    ellipse(cr, -0.32 * r, -0.42 * r, 0.34 * r, 0.2 * r, -30);
    fill(cr, pal::white, alpha);
    disc(cr, -0.55 * r, -0.12 * r, 0.07 * r);
    fill(cr, pal::white, alpha * 0.8);
}

// A shaded ball of radius r with an edge line: the base of most segments.
void ball(cairo_t* cr, Rgb base, Rgb edge, double r = 0.9, double edgeW = 0.09) {
    // The outline is stroked first and the shaded fill then covers its inner half, so just the
    // outer edgeW / 2 remains: with the defaults a line from 0.9 to 0.945. Painters that add marks
    // call edgeLine at the end to get the full line back on top of them.
    disc(cr, 0, 0, r);
    setColor(cr, edge);
    cairo_set_line_width(cr, edgeW);
    cairo_stroke_preserve(cr);
    shade(cr, base, r);
}

// A filled band between radii r0 < r1.
void band(cairo_t* cr, double r0, double r1, Rgb c, double alpha = 1) {
    // The outer circle runs one way and the inner one the other way, so under Cairo's default
    // winding rule they cancel inside r0 and leave a hole. With r0 = 0 the inner circle vanishes
    // and the band becomes a full disc, which the tiger's centre uses.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, r1, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, 0, 0, r0, 2 * kPi, 0);
    fill(cr, c, alpha);
}

// Spots evenly around a circle of radius rr.
void spotRing(cairo_t* cr, int n, double rr, double spotR, Rgb c, double phaseDeg = 0, double alpha = 1) {
    // Step i is 360 * i / n degrees past the phase: the ladybug's 7 dots start at 10 degrees and
    // follow about 51.4 degrees apart. All spots are collected and filled once. Two calls with
    // equal n, rr and phase put their spots on the same centres, as the octopus suckers need.
    for (int i = 0; i < n; ++i) {
        const double a = (phaseDeg + 360.0 * i / n) * kPi / 180;
        disc(cr, rr * std::cos(a), rr * std::sin(a), spotR);
    }
    fill(cr, c, alpha);
}

// Darkens the rim of a ball for depth (after drawing marks on it).
void rimShade(cairo_t* cr, double r = 0.9, double alpha = 0.35) {
    // The gradient's inner circle is shifted to the upper left, so the shadow is uneven: it starts
    // at about 0.92 r on that side but at about 0.73 r at the lower right. Up to the 0.75 stop it
    // is fully transparent and leaves the middle of the marks untouched.
    cairo_pattern_t* p = cairo_pattern_create_radial(-0.25 * r, -0.3 * r, 0.3 * r, 0, 0, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.75, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, pal::ink.r, pal::ink.g, pal::ink.b, alpha);
    disc(cr, 0, 0, r);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The edge line of a ball, drawn last so it sits on top of marks.
void edgeLine(cairo_t* cr, Rgb edge, double r = 0.9, double w = 0.09) {
    // r and w must repeat the values given to ball for the same segment, otherwise the line lies
    // beside the first outline. With the defaults it covers 0.855 to 0.945 and so hides the ragged
    // ends of marks that run up to the rim.
    disc(cr, 0, 0, r);
    stroke(cr, edge, w);
}

// Concentric bands from the outside in; each entry is (outer radius, colour).
void target(cairo_t* cr, const std::vector<std::pair<double, Rgb>>& bands, Rgb edge) {
    // Each disc is painted over the one before, so the list must go from the largest radius to the
    // smallest; a larger entry placed later would hide the earlier ones. The shading radius stays
    // at 0.9 for all bands, so light and shadow run across them as on one ball.
    for (const auto& [r, c] : bands) {
        disc(cr, 0, 0, r);
        shade(cr, c, 0.9, 0.3);
    }
    rimShade(cr, 0.9, 0.3);
    gloss(cr, 0.9, 0.45);
    edgeLine(cr, edge);
}

// Eyes of a head: two at (x, +-y), radius r, pupils looking forward.
void eyes(cairo_t* cr, double x, double y, double r, Rgb iris = pal::ink, double look = 0.32, bool lashes = false) {
    // The sign s mirrors the eye across the axis of travel. Everything else is a share of r: the
    // outline is 0.28 r wide with its outer half showing, and the pupil of 0.6 r is pushed forward
    // by look. With look = 0.32 it reaches 0.92 r and stays inside the white; above 0.4 it would
    // stick out.
    for (int s : {-1, 1}) {
        const double ey = s * y;
        disc(cr, x, ey, r);
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, r * 0.28);
        cairo_stroke_preserve(cr);
        fill(cr, pal::white);
        disc(cr, x + r * look, ey, r * 0.6);
        fill(cr, iris);
        // A coloured iris gets a dark pupil inside it. For the default ink colour that pupil would
        // be invisible, so it is skipped; the exact comparison works because the default is the
        // very same pal::ink value.
        if (!(iris.r == pal::ink.r && iris.g == pal::ink.g && iris.b == pal::ink.b)) {
            disc(cr, x + r * look * 1.15, ey, r * 0.32);
            fill(cr, pal::ink);
        }
        // The catchlight is moved up and back by the same amount in both eyes and is not mirrored
        // with s, so both eyes seem lit from the same side as the ball.
        disc(cr, x + r * look - r * 0.22, ey - r * 0.24, r * 0.2);
        fill(cr, pal::white);
        if (lashes) {
            for (int k = -1; k <= 1; ++k) {
                // Lashes stand at 62, 90 and 118 degrees for s = 1 and at the negative angles for
                // s = -1, which is the outer side of either eye. They run from the edge of the eye
                // at r to 1.35 r.
                const double a = (s * (90 + k * 28)) * kPi / 180;
                cairo_move_to(cr, x + r * 1.0 * std::cos(a), ey + r * 1.0 * std::sin(a));
                cairo_line_to(cr, x + r * 1.35 * std::cos(a), ey + r * 1.35 * std::sin(a));
            }
            stroke(cr, pal::ink, r * 0.18);
        }
    }
}

// Adds both cheeks to one path and fills them together in translucent pink, flattened to 0.6 of
// their length. x is how far forward they sit, and y the distance from the middle line.
void blush(cairo_t* cr, double x, double y, double r) {
    for (int s : {-1, 1}) ellipse(cr, x, s * y, r, r * 0.6);
    fill(cr, hex(0xff6f91), 0.45);
}

// Standard round head: the ball, then eyes and a smile.
void roundHead(cairo_t* cr, Rgb base, Rgb edge, double r = 0.92) {
    // Draws just the ball with a wider outline and its highlight; the face is added by the caller,
    // through genericFace or its own shapes. The callers finish with edgeLine using the same
    // radius and 0.11 where a clean rim is wanted.
    ball(cr, base, edge, r, 0.11);
    gloss(cr, r, 0.5);
}

// A triangle ear at the back of a head (side s = +1 lower, -1 upper).
void ear(cairo_t* cr, int s, double x, double y, double size, Rgb outer, Rgb inner, Rgb edge, bool round = false) {
    // Ears are drawn before the head in all callers, so the head covers their inner part and they
    // seem to grow from behind it. In both shapes the outline goes down first and the fill hides
    // its inner half, leaving 0.05 visible.
    if (round) {
        disc(cr, x, s * y, size);
        setColor(cr, edge);
        cairo_set_line_width(cr, 0.1);
        cairo_stroke_preserve(cr);
        fill(cr, outer);
        disc(cr, x, s * y, size * 0.55);
        fill(cr, inner);
        return;
    }
    // All y values are multiplied by s, so one call with -1 and one with 1 give a mirrored pair.
    // For the fox, with x = -0.35, y = 0.62 and size 0.42, the tip lies at y = 0.62 + 0.462 =
    // 1.08, inside the 1.136 units that a default head image offers.
    polygonPath(cr, {x - size * 0.7, s * (y - size * 0.3), x + size * 0.6, s * (y - size * 0.1), x - size * 0.2,
                     s * (y + size * 1.1)});
    setColor(cr, edge);
    cairo_set_line_width(cr, 0.1);
    cairo_stroke_preserve(cr);
    fill(cr, outer);
    polygonPath(cr, {x - size * 0.35, s * (y - size * 0.05), x + size * 0.25, s * (y + size * 0.02), x - size * 0.15,
                     s * (y + size * 0.7)});
    fill(cr, inner);
}

// Stripes across a directional body (perpendicular to travel) at the given x positions.
void crossBand(cairo_t* cr, double x0, double x1, Rgb c, double r = 0.9, double alpha = 1) {
    // The clip keeps the rectangle inside the ball, so r must be the radius of the ball
    // underneath. The current path has to be empty on entry, since cairo_clip uses and clears all
    // of it, and the save and restore are needed because a clip can otherwise just shrink.
    cairo_save(cr);
    disc(cr, 0, 0, r);
    cairo_clip(cr);
    cairo_rectangle(cr, x0, -1.2, x1 - x0, 2.4);
    fill(cr, c, alpha);
    cairo_restore(cr);
}

// A soft glow around a ball (lava, galaxy, phoenix).
void glow(cairo_t* cr, Rgb c, double r0, double r1, double alpha) {
    // From the centre to r0 the colour has the full alpha, because the gradient holds its first
    // stop inwards, and it fades to nothing at r1. The callers paint it before the ball, so what
    // remains visible is the part outside the ball's edge.
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, r0, 0, 0, r1);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    disc(cr, 0, 0, r1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Deterministic pseudo-random numbers for scattered marks (fixed per skin and frame).
struct Lcg {
    // The whole state of the generator. A fresh object with the same seed repeats the same
    // sequence, so each picture starts its own generator and does not depend on what was drawn
    // before it.
    uint32_t s;
    double next() {
        // The multiplication wraps modulo 2^32, which is well defined for an unsigned type and is
        // part of the method. The low 8 bits, the least random ones in such a generator, are then
        // dropped, and the other 24 divided by 2^24 give a value from 0 up to but not including 1.
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    }
};

// ------------------------------------------------------------------ colour skins 1 to 10

struct Plain {
    // Colours of one plain skin: base fills the ball, edge outlines it and ring tints the light
    // inner band. headColours reuses base and edge, so a change here recolours head and body
    // together.
    Rgb base, edge, ring;
};

// The default branch is skin 10. Callers have to keep to 1 to 10, because any other number would
// quietly get those colours too.
Plain plainColours(int skin) {
    switch (skin) {
        case 1: return {hex(0xffd028), hex(0xa86a00), hex(0xfff2a0)};
        case 2: return {hex(0xf23a3a), hex(0x8c1020), hex(0xff9a8a)};
        case 3: return {hex(0x56d444), hex(0x1d7a1c), hex(0xc4f7a0)};
        case 4: return {hex(0x3aa2f5), hex(0x14508e), hex(0xb0e0ff)};
        case 5: return {hex(0x27e0d0), hex(0x0b7f78), hex(0xb8fff5)};
        case 6: return {hex(0xa4653a), hex(0x57301a), hex(0xe8b88a)};
        case 7: return {hex(0xff6fb5), hex(0xa02a68), hex(0xffc8e4)};
        case 8: return {hex(0x9457f0), hex(0x4a2090), hex(0xd8c0ff)};
        case 9: return {hex(0xc3c9d4), hex(0x5a6273), hex(0xffffff)};
        default: return {hex(0x1c7f78), hex(0x0a3c3c), hex(0x7fe0c8)};
    }
}

// Shows the usual layering of a round body: ball, marks, rimShade, gloss, edgeLine. The ring from
// 0.6 to 0.7 lies in the crescent that stays visible behind the next segment, so it can still be
// seen in a moving snake.
void plainBody(cairo_t* cr, int skin) {
    const Plain p = plainColours(skin);
    ball(cr, p.base, p.edge);
    // A light inner ring gives each segment a soft, candy-like rim.
    band(cr, 0.6, 0.7, p.ring, 0.45);
    if (skin == 9) {  // brushed metal: fine light rings
        for (double r : {0.3, 0.45, 0.8}) {
            disc(cr, 0, 0, r);
            stroke(cr, pal::white, 0.04, 0.5);
        }
    }
    rimShade(cr);
    gloss(cr, 0.9);
    edgeLine(cr, p.edge);
}

// ------------------------------------------------------------------ countries 11 to 20

void flagStar(cairo_t* cr, double x, double y, double r, Rgb c, double rot = -90) {
    // The inner corners lie at 0.42 of the outer radius. The star is filled at once, so a path
    // still pending from the caller would be filled with it in the star's colour.
    starPath(cr, x, y, r, r * 0.42, 5, rot);
    fill(cr, c);
}

// Draws one petal along the +x axis and repeats it after turning by 72 degrees, starting at -90.
// The save and restore inside the loop stop the turns from adding up. Lengths scale with r but the
// vein keeps its width of 0.05, so it looks heavier in the small flower of the head.
void bauhinia(cairo_t* cr, double r, Rgb c) {
    for (int i = 0; i < 5; ++i) {
        cairo_save(cr);
        cairo_rotate(cr, (i * 72 - 90) * kPi / 180);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, r * 0.3, -r * 0.35, r * 0.95, -r * 0.3, r, 0.05 * r);
        cairo_curve_to(cr, r * 0.7, r * 0.15, r * 0.3, r * 0.2, 0, 0);
        fill(cr, c);
        cairo_move_to(cr, r * 0.15, 0);
        cairo_line_to(cr, r * 0.75, 0.02 * r);
        stroke(cr, hex(0xd9202a), 0.05);
        flagStar(cr, r * 0.7, 0.04 * r, r * 0.08, hex(0xd9202a));
        cairo_restore(cr);
    }
}

// Paints the bodies of skins 11 to 20, with 20 as the default branch. Flags made of plain stripes
// become concentric rings through target, because these segments do not turn and rings look the
// same from every direction of travel.
void countryBody(cairo_t* cr, int skin) {
    const Rgb red = hex(0xe8202a), yellow = hex(0xffd21f), white = hex(0xfafafa), blue = hex(0x1f4fb0);
    const Rgb green = hex(0x129a3a), black = hex(0x222222), sky = hex(0x74c3f0), orange = hex(0xff7a12);
    switch (skin) {
        case 11:  // red, a ring of yellow stars
            ball(cr, red, hex(0x7a0a10));
            // Six stars at 30, 90, 150 degrees and so on. With centres at 0.7 and a radius of 0.17
            // they cover 0.53 to 0.87, almost exactly the crescent that neighbours leave
            // uncovered. The larger star in the middle shows chiefly when a segment is seen whole.
            for (int i = 0; i < 6; ++i) {
                const double a = (i * 60 + 30) * kPi / 180;
                flagStar(cr, 0.7 * std::cos(a), 0.7 * std::sin(a), 0.17, yellow);
            }
            flagStar(cr, 0, 0, 0.34, yellow);
            rimShade(cr);
            gloss(cr, 0.9, 0.45);
            edgeLine(cr, hex(0x7a0a10));
            break;
        case 12:  // sky blue, white, and a golden sun
            target(cr, {{0.9, sky}, {0.72, white}, {0.42, sky}}, hex(0x1f5f90));
            flagStar(cr, 0, 0, 0.3, yellow, -90);
            disc(cr, 0, 0, 0.16);
            fill(cr, hex(0xf0a800));
            break;
        case 13:  // green with a yellow diamond and a blue globe
            ball(cr, green, hex(0x064a1c));
            polygonPath(cr, {0.86, 0, 0, -0.62, -0.86, 0, 0, 0.62});
            fill(cr, yellow);
            disc(cr, 0, 0, 0.36);
            fill(cr, hex(0x1b3f9a));
            // cairo_arc joins its start to an existing current point with a line, so the path is
            // cleared first. The arc belongs to a circle centred below the globe and leaves a
            // curved white band across it.
            cairo_new_path(cr);
            cairo_arc(cr, 0.1, 0.6, 0.62, 1.18 * kPi, 1.62 * kPi);
            stroke(cr, white, 0.07);
            rimShade(cr);
            gloss(cr, 0.9, 0.45);
            edgeLine(cr, hex(0x064a1c));
            break;
        case 14: target(cr, {{0.9, black}, {0.76, red}, {0.62, yellow}}, hex(0x000000)); break;
        case 15:  // green rim, red heart, golden sphere
            target(cr, {{0.9, green}, {0.7, red}}, hex(0x064a1c));
            disc(cr, 0, 0, 0.36);
            stroke(cr, yellow, 0.12);
            cairo_move_to(cr, -0.36, 0);
            cairo_line_to(cr, 0.36, 0);
            stroke(cr, yellow, 0.06);
            disc(cr, 0, 0, 0.16);
            fill(cr, white);
            break;
        case 16: target(cr, {{0.9, red}, {0.72, yellow}}, hex(0x7a0a10)); break;
        case 17: target(cr, {{0.9, white}, {0.76, blue}, {0.62, red}}, hex(0x3a3f60)); break;
        case 18:  // orange rim for the national colour, then red, white, blue
            // The rings run red from 0.9 to 0.78, white to 0.66, blue to 0.36 and orange in the
            // centre. The first three reach into the visible crescent, while the orange core lies
            // inside 0.56 and is mostly covered by the next segment.
            target(cr, {{0.9, red}, {0.78, white}, {0.66, blue}, {0.36, orange}}, hex(0x6a0a10));
            break;
        case 19: target(cr, {{0.9, green}, {0.76, white}, {0.62, red}}, hex(0x064a1c)); break;
        default:  // 20: red with a white bauhinia
            ball(cr, red, hex(0x7a0a10));
            bauhinia(cr, 0.8, white);
            rimShade(cr);
            gloss(cr, 0.9, 0.4);
            edgeLine(cr, hex(0x7a0a10));
            break;
    }
}

// ------------------------------------------------------------------ themed bodies 21 to 35 (no turning)

void spots(cairo_t* cr, uint32_t seed, int n, double rMin, double rMax, double sMin, double sMax, Rgb c) {
    // Divides the circle into n equal sectors and puts one spot into the first half of each, which
    // keeps them scattered but prevents heaps. With n = 4 the centres fall at 0 to 45, 90 to 135,
    // 180 to 225 and 270 to 315 degrees. Distance and size are drawn from the given ranges.
    Lcg g{seed};
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * (i + 0.5 * g.next()) / n;
        const double rr = rMin + (rMax - rMin) * g.next();
        const double s = sMin + (sMax - sMin) * g.next();
        ellipse(cr, rr * std::cos(a), rr * std::sin(a), s, s * (0.75 + 0.25 * g.next()), 360 * g.next());
    }
    fill(cr, c);
}

// Appends a closed wavy outline with n bumps and leaves painting to the caller. Neighbouring bumps
// meet at radius r, and r + bump is where the curve's control points lie, not how far the line
// gets: with n = 10, r = 0.8 and bump = 0.14 the crest is at about 0.88 rather than 0.94.
void scallop(cairo_t* cr, int n, double r, double bump) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        const double am = (a0 + a1) / 2;
        if (i == 0) cairo_move_to(cr, r * std::cos(a0), r * std::sin(a0));
        // The control points stand at 0.2 and 0.8 of the step, since the middle plus 0.3 of the
        // step is 0.8. That symmetry makes the bumps even, and ending at a1, where the next one
        // starts, keeps the outline connected.
        cairo_curve_to(cr, (r + bump) * std::cos(a0 + (a1 - a0) * 0.2), (r + bump) * std::sin(a0 + (a1 - a0) * 0.2),
                       (r + bump) * std::cos(am + (a1 - a0) * 0.3), (r + bump) * std::sin(am + (a1 - a0) * 0.3),
                       r * std::cos(a1), r * std::sin(a1));
    }
    cairo_close_path(cr);
}

// Paints skins 21 to 35, with 35 as the default branch. These segments are never turned, so the
// marks are rings, radial shapes or scattered spots. Most cases end with rimShade, gloss and
// edgeLine in that order; changing it would put shadow on the highlight or marks over the outline.
void themedRoundBody(cairo_t* cr, int skin) {
    switch (skin) {
        case 21: {  // tiger: orange with black wedge stripes
            const Rgb edge = hex(0x6a2c00);
            ball(cr, hex(0xff9420), edge);
            band(cr, 0, 0.42, hex(0xfff0d0), 0.9);
            // Nine wedges, 40 degrees apart, drawn along +x and turned into place. Each is 0.26
            // wide at radius 0.92 and tapers to a point near 0.5, so the broad ends lie in the
            // visible crescent. They overshoot the ball slightly, and the edge line up to 0.945
            // covers that.
            for (int i = 0; i < 9; ++i) {
                cairo_save(cr);
                cairo_rotate(cr, 2 * kPi * i / 9);
                cairo_move_to(cr, 0.92, -0.13);
                cairo_curve_to(cr, 0.75, -0.1, 0.62, -0.02, 0.5, 0.02);
                cairo_curve_to(cr, 0.62, 0.06, 0.75, 0.1, 0.92, 0.13);
                fill(cr, hex(0x221408));
                cairo_restore(cr);
            }
            rimShade(cr);
            gloss(cr, 0.9, 0.45);
            edgeLine(cr, edge);
            break;
        }
        case 22:  // panda: white, a black band, white heart
            // White from 0.9 to 0.78, black from 0.78 to 0.56 and a white centre. The black ring
            // ends where the visible crescent ends, so both colours show in every covered segment.
            target(cr, {{0.9, hex(0xf8f8f8)}, {0.78, hex(0x262626)}, {0.56, hex(0xf4f4f4)}}, hex(0x262626));
            break;
        case 23: {  // frog: lime with darker spots
            const Rgb edge = hex(0x2a6a10);
            ball(cr, hex(0x8fdc3a), edge);
            band(cr, 0.56, 0.7, hex(0x2a8adf));
            spots(cr, 23, 7, 0.76, 0.82, 0.06, 0.09, hex(0xff8a1a));
            disc(cr, 0, 0, 0.4);
            fill(cr, hex(0xe6f7a0), 0.7);
            rimShade(cr);
            gloss(cr, 0.9, 0.45);
            edgeLine(cr, edge);
            break;
        }
        case 24: {  // ghost: pale and a little see-through, with a wavy rim
            // The wavy outline replaces the ball: stroke with the path preserved, then shade,
            // which fills and clears it. There is no edgeLine at the end, because a circle would
            // cut across the waves. The band and the gloss stay inside the smallest radius of the
            // outline.
            scallop(cr, 10, 0.8, 0.14);
            setColor(cr, hex(0x7a6fc0));
            cairo_set_line_width(cr, 0.1);
            cairo_stroke_preserve(cr);
            shade(cr, hex(0xe9e4ff), 0.9, 0.5);
            band(cr, 0.5, 0.62, hex(0xb9b0f0), 0.55);
            gloss(cr, 0.85, 0.6);
            break;
        }
        case 25: {  // ladybug: red with black dots
            const Rgb edge = hex(0x1a0a0a);
            // The wide edge of 0.16 reaches from 0.82 to 0.98, just inside the image, whose border
            // lies at 1 / 0.98 = 1.02 units. The same 0.16 has to be repeated in the closing
            // edgeLine.
            ball(cr, hex(0xea2a2a), edge, 0.9, 0.16);
            spotRing(cr, 7, 0.66, 0.14, hex(0x1a1010), 10);
            disc(cr, 0, 0, 0.2);
            fill(cr, hex(0x1a1010));
            rimShade(cr);
            gloss(cr, 0.9, 0.5);
            edgeLine(cr, edge, 0.9, 0.16);
            break;
        }
        case 26: {  // toucan: glossy black with a yellow ring and blue dots
            const Rgb edge = hex(0x000000);
            ball(cr, hex(0x2a2a38), edge);
            band(cr, 0.62, 0.74, hex(0xffd21f));
            spotRing(cr, 6, 0.84, 0.06, hex(0x4fc8ff));
            rimShade(cr, 0.9, 0.2);
            gloss(cr, 0.9, 0.45);
            edgeLine(cr, edge);
            break;
        }
        case 27:  // penguin: black coat, white belly
            target(cr, {{0.9, hex(0x24283a)}, {0.7, hex(0xffb42a)}, {0.6, hex(0xf6f6f6)}}, hex(0x0a0c18));
            disc(cr, 0, 0, 0.2);
            fill(cr, hex(0xffb42a), 0.8);
            break;
        case 28:  // fox: red-orange with a cream heart and a dark tip ring
            target(cr, {{0.9, hex(0xf0641e)}, {0.7, hex(0xfff0d8)}, {0.46, hex(0xf0641e)}}, hex(0x2a1208));
            band(cr, 0.82, 0.9, hex(0x4a2410));
            break;
        case 29: {  // cow: white with black blotches
            const Rgb edge = hex(0x7a5a40);
            ball(cr, hex(0xfff6e6), edge);
            spots(cr, 29, 4, 0.55, 0.7, 0.22, 0.3, hex(0x2a2420));
            spotRing(cr, 3, 0.78, 0.07, hex(0xffb0b8), 40);
            rimShade(cr, 0.9, 0.3);
            gloss(cr, 0.9, 0.4);
            edgeLine(cr, edge);
            break;
        }
        case 30: {  // pumpkin: deep orange with cream ribs
            const Rgb edge = hex(0x6a2800);
            ball(cr, hex(0xe2500c), edge);
            for (int i = 0; i < 8; ++i) {
                // The turn is undone in each pass, and the rib is stroked before that, while the
                // turned axes still apply. Eight ribs run from 0.2 to 0.88; the green dot added
                // afterwards covers the middle where they come close together.
                cairo_save(cr);
                cairo_rotate(cr, 2 * kPi * i / 8);
                cairo_move_to(cr, 0.2, 0);
                cairo_line_to(cr, 0.88, 0);
                stroke(cr, hex(0xffd24a), 0.11, 0.9);
                cairo_restore(cr);
            }
            disc(cr, 0, 0, 0.16);
            fill(cr, hex(0x4a8a20));
            rimShade(cr);
            gloss(cr, 0.9, 0.4);
            edgeLine(cr, edge);
            break;
        }
        case 31: {  // piggy: pale pink with little mud spots
            const Rgb edge = hex(0xb0506a);
            ball(cr, hex(0xffb8b0), edge);
            band(cr, 0.5, 0.62, hex(0xffe0dc), 0.8);
            spots(cr, 31, 5, 0.72, 0.78, 0.07, 0.1, hex(0xb87a5a));
            rimShade(cr, 0.9, 0.25);
            gloss(cr, 0.9, 0.5);
            edgeLine(cr, edge);
            break;
        }
        case 32: {  // robot: steel with a cyan light ring and bolts
            const Rgb edge = hex(0x2a3344);
            ball(cr, hex(0x8e9cb0), edge);
            // The paler band from 0.61 to 0.67 lies inside the cyan one from 0.58 to 0.7, leaving
            // 0.03 of cyan on both sides, which reads as a lit tube. The 8 bolts start at 22.5
            // degrees, half of their 45 degree spacing, so none sits on an axis.
            band(cr, 0.58, 0.7, hex(0x27e6ff));
            band(cr, 0.61, 0.67, hex(0xd8fcff));
            spotRing(cr, 8, 0.8, 0.045, hex(0x3a4456), 22.5);
            disc(cr, 0, 0, 0.38);
            fill(cr, hex(0x6f7c92));
            rimShade(cr, 0.9, 0.3);
            gloss(cr, 0.9, 0.4);
            edgeLine(cr, edge);
            break;
        }
        case 33: {  // owl: brown with cream feather scallops
            const Rgb edge = hex(0x3a2010);
            ball(cr, hex(0x8a5634), edge);
            // Two rings of short arcs that open towards the centre: 10 at radius 0.72, then 7 at
            // 0.5. Adding 0.5 * ring turns the inner ring by half a step. Each arc spans 1.3
            // radians to both sides of the outward direction, so it bulges to the rim like a
            // feather tip.
            for (int ring = 0; ring < 2; ++ring) {
                const double rr = ring == 0 ? 0.72 : 0.5;
                const int n = ring == 0 ? 10 : 7;
                for (int i = 0; i < n; ++i) {
                    const double a = 2 * kPi * (i + 0.5 * ring) / n;
                    // Without this the arc would be joined to a point left in the path by a
                    // straight line.
                    cairo_new_path(cr);
                    cairo_arc(cr, rr * std::cos(a), rr * std::sin(a), 0.12, a - 1.3, a + 1.3);
                    stroke(cr, hex(0xf4dcb0), 0.07);
                }
            }
            rimShade(cr);
            gloss(cr, 0.9, 0.4);
            edgeLine(cr, edge);
            break;
        }
        case 34: {  // chick: fluffy pale yellow
            // Built like the ghost: twelve bumps from scallop, outlined and then shaded, with no
            // circular edge line. The shading radius 0.9 is close to the real extent, so the
            // darker rim falls on the fluff.
            scallop(cr, 12, 0.8, 0.12);
            setColor(cr, hex(0xc88a00));
            cairo_set_line_width(cr, 0.1);
            cairo_stroke_preserve(cr);
            shade(cr, hex(0xfff07a), 0.9, 0.55);
            band(cr, 0.46, 0.58, hex(0xffc43a), 0.6);
            gloss(cr, 0.85, 0.6);
            break;
        }
        default: {  // 35 octopus: magenta with pale suckers
            const Rgb edge = hex(0x5a1068);
            ball(cr, hex(0xc84fd8), edge);
            spotRing(cr, 9, 0.7, 0.11, hex(0xffd0f0));
            // Same count, radius and phase as the line above, so the small dark dots sit in the
            // middle of the pale ones. Changing one call without the other pulls the suckers
            // apart.
            spotRing(cr, 9, 0.7, 0.05, hex(0xe07ad0));
            rimShade(cr);
            gloss(cr, 0.9, 0.45);
            edgeLine(cr, edge);
            break;
        }
    }
}

// ------------------------------------------------------------------ directional bodies 36 to 70

// Scales along a directional body: arcs opening to the back.
void scales(cairo_t* cr, Rgb c, double alpha, double lw = 0.07) {
    // Three rows of three arcs. The outer rows are moved forward by 0.21, half of the 0.42 column
    // step, which gives the brick pattern of real scales: x is -0.55, -0.13 and 0.29 in the middle
    // row and -0.34, 0.08 and 0.5 in the others. The angles from 90 to 270 degrees give the half
    // facing backwards.
    for (int row = -1; row <= 1; ++row) {
        for (int col = 0; col < 3; ++col) {
            const double x = -0.55 + col * 0.42 + (row != 0 ? 0.21 : 0);
            const double y = row * 0.42;
            cairo_new_path(cr);
            cairo_arc(cr, x, y, 0.22, 0.5 * kPi, 1.5 * kPi);
            stroke(cr, c, lw, alpha);
        }
    }
}

// A spine line along the middle of a directional body.
void spine(cairo_t* cr, Rgb c, double w, double alpha = 1) {
    // Segments follow each other at about 0.42 units while this line is 1.76 long, so the pieces
    // overlap and look like one line along the snake. It runs along x and therefore needs a body
    // that turns with the path.
    cairo_move_to(cr, -0.88, 0);
    cairo_line_to(cr, 0.88, 0);
    stroke(cr, c, w, alpha);
}

// A segment with a tapered point at its back (the last segment of long-tailed skins).
void tailShape(cairo_t* cr, double len) {
    // Appends a closed drop shape for the caller to paint: a round front reaching x = 0.9, sides
    // at 0.86 and a point at x = -len. Unlike most path helpers it clears the path first, so
    // nothing collected earlier survives. The image ends at about 1.02 units, which limits len.
    cairo_new_path(cr);
    cairo_move_to(cr, 0.0, -0.86);
    cairo_curve_to(cr, 0.6, -0.86, 0.9, -0.5, 0.9, 0);
    cairo_curve_to(cr, 0.9, 0.5, 0.6, 0.86, 0.0, 0.86);
    cairo_curve_to(cr, -0.5 * len, 0.6, -0.8 * len, 0.2, -len, 0);
    cairo_curve_to(cr, -0.8 * len, -0.2, -0.5 * len, -0.6, 0.0, -0.86);
    cairo_close_path(cr);
}

// Outlines and fills the current path, for bodies and heads that are not plain discs. As in ball,
// the fill hides the inner half of the line, so w / 2 shows. The path is gone afterwards; a caller
// that wants to clip to the same shape has to build it again.
void shadedPath(cairo_t* cr, Rgb base, Rgb edge, double w = 0.12) {
    setColor(cr, edge);
    cairo_set_line_width(cr, w);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    shade(cr, base, 0.9);
}

// Paints skins 36 to 70, with 70 as the default branch. digit selects the frame, from 2 upwards,
// and must be one that skinFrameDigits lists for the skin; cases with a single body frame ignore
// it. Forward is +x and the game turns the image, so tails and tips point to -x. Tail frames often
// break early, as they replace the ball and its finish.
void directionalBody(cairo_t* cr, int skin, int digit) {
    switch (skin) {
        case 36: {  // azure dragon: 2 neck with golden mane, 3 legs, 4 scaled body
            // The constant red holds the blue of the dragon's body here; it colours the legs and
            // the ball.
            const Rgb red = hex(0x1f62d8), gold = hex(0xffc21a), edge = hex(0x0a1f5a);
            if (digit == 2) {
                // The mane is painted before the ball, which then covers its roots and leaves the
                // tips beyond 0.9 showing. The three tufts per side sit at x = -0.5, -0.08 and
                // 0.34, and the six triangles share one path so that one stroke and one fill
                // finish them.
                for (int s : {-1, 1}) {
                    for (int k = 0; k < 3; ++k) {
                        const double x = -0.5 + k * 0.42;
                        polygonPath(cr, {x - 0.24, s * 0.7, x + 0.14, s * 0.7, x - 0.3, s * 1.0});
                    }
                }
                setColor(cr, hex(0x8a5a00));
                cairo_set_line_width(cr, 0.08);
                cairo_stroke_preserve(cr);
                fill(cr, gold);
            }
            if (digit == 3) {
                for (int s : {-1, 1}) {
                    // An outlined limb made of two strokes along the same line: 0.3 wide in the
                    // edge colour, then 0.18 in the body colour, which leaves 0.06 of outline on
                    // both sides. The line is entered twice because the first stroke clears the
                    // path.
                    cairo_move_to(cr, -0.05, s * 0.6);
                    cairo_line_to(cr, -0.35, s * 1.02);
                    stroke(cr, edge, 0.3);
                    cairo_move_to(cr, -0.05, s * 0.6);
                    cairo_line_to(cr, -0.35, s * 1.02);
                    stroke(cr, red, 0.18);
                    spotRing(cr, 1, 0, 0, gold);
                    for (double dx : {-0.5, -0.32, -0.18}) disc(cr, dx, s * 1.0, 0.07);
                    fill(cr, gold);
                }
            }
            ball(cr, red, edge);
            scales(cr, hex(0x8ad8ff), 0.8);
            cairo_move_to(cr, -0.86, 0);
            cairo_line_to(cr, 0.86, 0);
            stroke(cr, gold, 0.22);
            for (double x : {-0.62, -0.22, 0.18, 0.58}) {
                // The triangles point backwards, with the tip at x - 0.12 and the base at x +
                // 0.12. They lie on the gold stripe of width 0.22, so the orange shows against
                // gold and not against the blue.
                polygonPath(cr, {x - 0.12, 0, x + 0.12, -0.12, x + 0.12, 0.12});
            }
            fill(cr, hex(0xff7a10));
            rimShade(cr);
            gloss(cr, 0.9, 0.4);
            edgeLine(cr, edge);
            break;
        }
        case 37: {  // toy train: 2 coal tender, 3 carriage, 4 caboose
            const Rgb edge = hex(0x1a1f3a);
            Rgb body = hex(0x8a4fe8);
            if (digit == 2) body = hex(0x3a3f50);
            if (digit == 4) body = hex(0xe8383a);
            // Wagons are rounded boxes of 1.76 by 1.6 units instead of balls, so this case skips
            // rimShade and edgeLine, which draw circles. The same rectangle is stroked again at
            // the end to restore the outline over the load, windows and stripe.
            roundRectPath(cr, -0.88, -0.8, 1.76, 1.6, 0.28);
            shadedPath(cr, body, edge);
            gloss(cr, 0.9, 0.35);
            if (digit == 2) {
                // Nine lumps of coal at pseudo-random places, with x from -0.55 to 0.55 and y from
                // -0.5 to 0.5. With a radius of 0.16 they stay within 0.71 by 0.66 and so inside
                // the box without clipping.
                Lcg g{372};
                for (int i = 0; i < 9; ++i) disc(cr, -0.55 + 1.1 * g.next(), -0.5 + 1.0 * g.next(), 0.16);
                fill(cr, hex(0x15151c));
                roundRectPath(cr, -0.88, -0.8, 1.76, 1.6, 0.28);
                stroke(cr, hex(0xffc21a), 0.08);
            } else if (digit == 3) {
                for (double y : {-0.45, 0.45}) {
                    for (double x : {-0.45, 0.05}) {
                        roundRectPath(cr, x - 0.17, y - 0.13, 0.34, 0.26, 0.08);
                    }
                }
                fill(cr, hex(0xfff4b0));
                cairo_move_to(cr, -0.88, 0);
                cairo_line_to(cr, 0.88, 0);
                stroke(cr, hex(0xffffff), 0.14, 0.85);
            } else {
                roundRectPath(cr, -0.45, -0.5, 0.9, 1.0, 0.18);
                // This branch is the caboose, digit 4, with a yellow roof panel and a lamp at the
                // back. skinSegmentDigit gives digit 4 to the last wagon, so the lamp appears at
                // the end of the train.
                fill(cr, hex(0xffd21f));
                disc(cr, -0.7, 0, 0.12);
                fill(cr, hex(0xfff4b0));
            }
            roundRectPath(cr, -0.88, -0.8, 1.76, 1.6, 0.28);
            stroke(cr, edge, 0.12);
            break;
        }
        case 38: {  // bee: 2 yellow, 3 black, both fuzzy
            const Rgb c = digit == 2 ? hex(0xffd21f) : hex(0x2a2420);
            const Rgb edge = hex(0x1a1208);
            // Fourteen shallow bumps give a furry outline in place of a circle. Digits 2 and 3
            // alternate along the snake, so the bee's stripes come from whole segments in
            // different colours and not from marks on one segment.
            scallop(cr, 14, 0.84, 0.07);
            shadedPath(cr, c, edge, 0.1);
            if (digit == 2) {
                for (int s : {-1, 1}) {
                    // The tilt s * 20 changes sign with the side, which mirrors the wings. The
                    // outline is stroked at full strength, then the fill goes over it at 0.75, so
                    // the body colour shines through the wing.
                    ellipse(cr, -0.1, s * 0.7, 0.42, 0.22, s * 20);
                    setColor(cr, hex(0x7aa0c0));
                    cairo_set_line_width(cr, 0.06);
                    cairo_stroke_preserve(cr);
                    fill(cr, hex(0xe8f6ff), 0.75);
                }
            }
            gloss(cr, 0.85, digit == 2 ? 0.5 : 0.25);
            break;
        }
        case 39: {  // alien: lime with glowing spots
            const Rgb edge = hex(0x1e5a10);
            ball(cr, hex(0x9ef23a), edge);
            spots(cr, 39, 4, 0.5, 0.68, 0.1, 0.16, hex(0x3fe0a0));
            for (double y : {-0.5, 0.5}) disc(cr, -0.62, y, 0.1);
            fill(cr, hex(0xeaffc0));
            rimShade(cr);
            gloss(cr, 0.9, 0.45);
            edgeLine(cr, edge);
            break;
        }
        case 40: {  // shark: 2 with fins, 3 body with a dorsal ridge
            const Rgb grey = hex(0x6f8fb0), edge = hex(0x1f3048);
            if (digit == 2) {
                // Fins go down before the ball, so their bases at |y| = 0.55 vanish under it and
                // the swept-back tips at 1.02 stay visible.
                for (int s : {-1, 1}) {
                    polygonPath(cr, {0.3, s * 0.55, -0.45, s * 1.02, -0.2, s * 0.55});
                    setColor(cr, edge);
                    cairo_set_line_width(cr, 0.08);
                    cairo_stroke_preserve(cr);
                    fill(cr, darken(grey, 0.1));
                }
            }
            ball(cr, grey, edge);
            band(cr, 0.62, 0.9, hex(0xe8f0f8), 0.0);
            for (int s : {-1, 1}) {
                // Light flanks: an ellipse centred near the rim at 0.95 with a half height of 0.34
                // reaches inwards to about 0.61, and the clip cuts off what lies outside the ball.
                // The restore inside the loop removes the clip before the other side is drawn.
                cairo_save(cr);
                disc(cr, 0, 0, 0.9);
                cairo_clip(cr);
                ellipse(cr, 0, s * 0.95, 1.0, 0.34);
                fill(cr, hex(0xe6eef6));
                cairo_restore(cr);
            }
            spine(cr, hex(0x3f5a78), 0.18);
            rimShade(cr, 0.9, 0.3);
            gloss(cr, 0.9, 0.4);
            edgeLine(cr, edge);
            break;
        }
        case 41: {  // rainbow: one colour per frame
            static const unsigned cols[7] = {0xff3b3b, 0xff9a1f, 0xffe02a, 0x4fd83a, 0x2ad6e0, 0x3f6fff, 0xa04ff0};
            // Digits 2 to 8 become indices 0 to 6, one colour each, in the order in which
            // skinSegmentDigit hands them out. A digit below 2 must not get here, since the
            // remainder of a negative number is negative and would index before the table.
            const Rgb c = hex(cols[(digit - 2) % 7]);
            ball(cr, c, darken(c, 0.55));
            band(cr, 0.58, 0.68, lighten(c, 0.6), 0.5);
            rimShade(cr, 0.9, 0.25);
            gloss(cr, 0.9, 0.55);
            edgeLine(cr, darken(c, 0.55));
            break;
        }
        case 42: {  // dart frog: 2 a yellow band edged black, 3 electric blue with black spots
            const Rgb edge = hex(0x0a0f2a);
            if (digit == 2) {
                ball(cr, hex(0xffd81f), edge);
                // Black edges at the back and front of the yellow band. The rear one, from -0.9 to
                // -0.62, lies in the part that the segment ahead leaves uncovered; the front one
                // is mostly hidden in a moving snake.
                crossBand(cr, -0.9, -0.62, hex(0x14141c));
                crossBand(cr, 0.62, 0.9, hex(0x14141c));
            } else {
                ball(cr, hex(0x1f8aff), edge);
                spots(cr, 423, 6, 0.45, 0.72, 0.1, 0.14, hex(0x0a0f2a));
            }
            rimShade(cr);
            gloss(cr, 0.9, 0.45);
            edgeLine(cr, edge);
            break;
        }
        case 43: {  // unicorn: white with a pastel mane down the back
            const Rgb edge = hex(0x8a7ab0);
            ball(cr, hex(0xfdfbff), edge);
            const unsigned mane[4] = {0xff8ac8, 0xffd36a, 0x8ae0ff, 0xc29aff};
            // Four wavy strands at y = -0.3, -0.1, 0.1 and 0.3. Their width of 0.2 equals the
            // spacing, so they touch without gaps. They end at the same y they start from, so the
            // strands of neighbouring segments line up.
            for (int i = 0; i < 4; ++i) {
                const double y = -0.3 + i * 0.2;
                cairo_move_to(cr, -0.88, y);
                cairo_curve_to(cr, -0.3, y + 0.08, 0.3, y - 0.08, 0.88, y);
                stroke(cr, hex(mane[i]), 0.2);
            }
            starPath(cr, -0.55, -0.62, 0.14, 0.05, 4, 0);
            starPath(cr, -0.45, 0.66, 0.1, 0.04, 4, 0);
            fill(cr, hex(0xffe46a));
            rimShade(cr, 0.9, 0.2);
            gloss(cr, 0.9, 0.5);
            edgeLine(cr, edge);
            break;
        }
        case 44: {  // zebra: 2 white, 3 black, with a fur stroke
            // The frames swap light and dark, and skinSegmentDigit alternates them, which makes
            // the zebra's stripes. The thin wavy lines are a shade close to the base colour and
            // merely suggest fur.
            const Rgb c = digit == 2 ? hex(0xf6f6f6) : hex(0x1e1e22), edge = hex(0x101014);
            ball(cr, c, edge);
            for (double y : {-0.45, 0.0, 0.45}) {
                cairo_move_to(cr, -0.7, y);
                cairo_curve_to(cr, -0.3, y - 0.12, 0.2, y + 0.12, 0.6, y);
                stroke(cr, digit == 2 ? hex(0xd0d0d6) : hex(0x3a3a44), 0.06);
            }
            rimShade(cr, 0.9, 0.25);
            gloss(cr, 0.9, digit == 2 ? 0.4 : 0.3);
            edgeLine(cr, edge);
            break;
        }
        case 45: {  // clownfish: 2 orange, 3 white band edged black
            const Rgb edge = hex(0x5a1e00);
            ball(cr, hex(0xff7a1a), edge);
            if (digit == 3) {
                // The white band from -0.45 to 0.25 is painted over the black one from -0.55 to
                // 0.35, which leaves black edges of 0.1 on both sides. Painted the other way
                // round, the black would cover the white.
                crossBand(cr, -0.55, 0.35, hex(0x141414));
                crossBand(cr, -0.45, 0.25, hex(0xfafafa));
            }
            rimShade(cr);
            gloss(cr, 0.9, 0.5);
            edgeLine(cr, edge);
            break;
        }
        case 46: {  // dolphin: blue-grey, light sides, dark back line
            const Rgb edge = hex(0x183a70);
            ball(cr, hex(0x5a8fdc), edge);
            for (int s : {-1, 1}) {
                cairo_save(cr);
                disc(cr, 0, 0, 0.9);
                cairo_clip(cr);
                ellipse(cr, -0.1, s * 0.98, 1.0, 0.38);
                fill(cr, hex(0xd8ecff));
                cairo_restore(cr);
            }
            spine(cr, hex(0x2f5aa0), 0.26);
            rimShade(cr, 0.9, 0.25);
            gloss(cr, 0.9, 0.5);
            edgeLine(cr, edge);
            break;
        }
        case 47: {  // candy cane: 2 red, 3 white, hard-candy gloss
            const Rgb c = digit == 2 ? hex(0xe8202e) : hex(0xfcfcfc);
            const Rgb edge = hex(0x7a0a18);
            ball(cr, c, edge);
            cairo_new_path(cr);
            // An arc from 162 to 288 degrees, which with y pointing down is the upper left, where
            // the light of gloss comes from. It acts as a second reflection for the look of hard
            // sugar.
            cairo_arc(cr, 0, 0, 0.62, 0.9 * kPi, 1.6 * kPi);
            stroke(cr, digit == 2 ? hex(0xff8a94) : hex(0xffc0c8), 0.1, 0.8);
            gloss(cr, 0.9, 0.75);
            edgeLine(cr, edge);
            break;
        }
        case 48: {  // dino: 2 green with orange back plates, 3 pointed tail
            const Rgb green = hex(0x4fc03a), edge = hex(0x14501a), plate = hex(0xff9a2a);
            // Digit 3 is the tail, used for the last segment. It is finished by shadedPath alone,
            // because the round rim shadow and edge line would not follow the pointed shape; the
            // plates run along the middle to the back.
            if (digit == 3) {
                tailShape(cr, 1.0);
                shadedPath(cr, green, edge);
                for (double x : {-0.55, -0.1, 0.35}) {
                    polygonPath(cr, {x - 0.15, 0, x + 0.15, -0.15, x + 0.15, 0.15});
                }
                fill(cr, plate);
                break;
            }
            ball(cr, green, edge);
            spots(cr, 48, 5, 0.55, 0.7, 0.06, 0.1, hex(0x2a8a2a));
            for (double x : {-0.62, -0.18, 0.26}) {
                // One row of plates per side, mirrored by the sign of y: bases along |y| = 0.14
                // and tips at 0.42. All six triangles are collected first and get a common outline
                // and fill.
                polygonPath(cr, {x - 0.2, -0.14, x + 0.2, -0.14, x - 0.02, -0.42});
                polygonPath(cr, {x - 0.2, 0.14, x + 0.2, 0.14, x - 0.02, 0.42});
            }
            setColor(cr, hex(0x8a4a00));
            cairo_set_line_width(cr, 0.06);
            cairo_stroke_preserve(cr);
            fill(cr, plate);
            rimShade(cr, 0.9, 0.3);
            gloss(cr, 0.9, 0.4);
            edgeLine(cr, edge);
            break;
        }
        case 49: {  // lion: tawny with a darker back
            const Rgb edge = hex(0x6a3a08);
            ball(cr, hex(0xe8b04a), edge);
            spine(cr, hex(0xc4842a), 0.42, 0.8);
            band(cr, 0.7, 0.9, hex(0xf6d48a), 0.35);
            rimShade(cr);
            gloss(cr, 0.9, 0.4);
            edgeLine(cr, edge);
            break;
        }
        case 50: {  // koi: white with orange-red patches and scales
            const Rgb edge = hex(0x8a2a10);
            ball(cr, hex(0xfff8f0), edge);
            spots(cr, 50, 3, 0.4, 0.6, 0.3, 0.4, hex(0xff5a1f));
            scales(cr, hex(0xd06040), 0.35, 0.05);
            rimShade(cr, 0.9, 0.25);
            gloss(cr, 0.9, 0.55);
            edgeLine(cr, edge);
            break;
        }
        case 51: {  // lava: 2 dark rock with glowing cracks, 3 molten
            // The molten frame: the glow goes under the ball and shows as a halo between the edge
            // and 1.0. It leaves the case early because the dark rock with its cracks is the other
            // frame.
            if (digit == 3) {
                glow(cr, hex(0xff8a00), 0.6, 1.0, 0.8);
                ball(cr, hex(0xffa01a), hex(0x8a1a00));
                disc(cr, 0, 0, 0.55);
                fill(cr, hex(0xffe07a), 0.7);
                gloss(cr, 0.9, 0.5);
                edgeLine(cr, hex(0x8a1a00));
                break;
            }
            ball(cr, hex(0x3a2a2a), hex(0x120808));
            // One main crack through four points and three branches. Every branch starts with a
            // move to a point of the main line, such as (-0.4, 0.05), so they join there, and a
            // single stroke paints the whole net in one width.
            cairo_move_to(cr, -0.85, -0.2);
            cairo_line_to(cr, -0.4, 0.05);
            cairo_line_to(cr, -0.1, -0.3);
            cairo_line_to(cr, 0.35, -0.1);
            cairo_move_to(cr, -0.4, 0.05);
            cairo_line_to(cr, -0.55, 0.55);
            cairo_move_to(cr, -0.1, -0.3);
            cairo_line_to(cr, -0.3, -0.75);
            cairo_move_to(cr, 0.35, -0.1);
            cairo_line_to(cr, 0.6, 0.45);
            stroke(cr, hex(0xff6a00), 0.12);
            gloss(cr, 0.9, 0.25);
            edgeLine(cr, hex(0x120808));
            break;
        }
        case 52: {  // galaxy: 2 bright nebula, 3 deep night, both starry
            const bool bright = digit == 2;
            ball(cr, bright ? hex(0xb04fe0) : hex(0x1f1e5a), hex(0x0a0a2a));
            if (bright) {
                ellipse(cr, -0.2, 0.1, 0.6, 0.35, 30);
                fill(cr, hex(0xff7ad0), 0.6);
            }
            // The seed depends on the digit, 522 for the bright frame and 523 for the dark one, so
            // the two kinds of segment have different stars. The head uses 521.
            Lcg g{static_cast<uint32_t>(520 + digit)};
            for (int i = 0; i < 7; ++i) {
                const double a = 2 * kPi * g.next(), rr = 0.2 + 0.65 * g.next();
                starPath(cr, rr * std::cos(a), rr * std::sin(a), 0.09 + 0.05 * g.next(), 0.03, 4, 0);
            }
            fill(cr, hex(0xfff8d0));
            gloss(cr, 0.9, 0.3);
            edgeLine(cr, hex(0x0a0a2a));
            break;
        }
        case 53: {  // turtle: shell of hexagons
            const Rgb edge = hex(0x2a3a10);
            ball(cr, hex(0x6aa03a), edge);
            // Adds a hexagon of corner radius s, its first corner on the +x side of the centre. It
            // just collects the path, so the seven plates of the shell share the one outline and
            // fill below.
            auto hexagon = [&](double x, double y, double s) {
                std::vector<double> pts;
                for (int k = 0; k < 6; ++k) {
                    pts.push_back(x + s * std::cos(k * kPi / 3));
                    pts.push_back(y + s * std::sin(k * kPi / 3));
                }
                polygonPath(cr, pts);
            };
            hexagon(0, 0, 0.32);
            // The outer six are centred at 30, 90 degrees and so on, opposite the flat sides of
            // the middle plate. From flat side to flat side the gap is 0.58 - 0.866 * (0.32 +
            // 0.26), about 0.08, close to the line width of 0.07, so the outlines nearly fill the
            // seams.
            for (int k = 0; k < 6; ++k) hexagon(0.58 * std::cos(k * kPi / 3 + kPi / 6), 0.58 * std::sin(k * kPi / 3 + kPi / 6), 0.26);
            setColor(cr, hex(0x3a5a18));
            cairo_set_line_width(cr, 0.07);
            cairo_stroke_preserve(cr);
            fill(cr, hex(0xa0c85a), 0.7);
            rimShade(cr, 0.9, 0.3);
            gloss(cr, 0.9, 0.4);
            edgeLine(cr, edge);
            break;
        }
        case 54: {  // peacock: 2 teal feathers, 3 fan tail with eye spots
            const Rgb teal = hex(0x169aa0), edge = hex(0x0a3a48);
            if (digit == 3) {
                // Seven feathers fanned around the backward direction, 0.32 radians or about 18
                // degrees apart. Each is drawn along +x in turned axes, with its eye spot at 0.85.
                // The disc that follows is painted last so that it covers the roots.
                for (int i = -3; i <= 3; ++i) {
                    cairo_save(cr);
                    cairo_rotate(cr, kPi + i * 0.32);
                    ellipse(cr, 0.62, 0, 0.5, 0.2);
                    setColor(cr, hex(0x0a4a30));
                    cairo_set_line_width(cr, 0.06);
                    cairo_stroke_preserve(cr);
                    fill(cr, hex(0x2fbf5a));
                    disc(cr, 0.85, 0, 0.13);
                    fill(cr, hex(0xffd21f));
                    disc(cr, 0.85, 0, 0.08);
                    fill(cr, hex(0x1f3fb0));
                    cairo_restore(cr);
                }
                disc(cr, 0.1, 0, 0.6);
                shadedPath(cr, teal, edge);
                break;
            }
            ball(cr, teal, edge);
            for (int i = 0; i < 3; ++i) {
                const double x = -0.5 + i * 0.38;
                for (int s : {-1, 1}) {
                    ellipse(cr, x, s * 0.42, 0.2, 0.14);
                }
            }
            fill(cr, hex(0x3fd08a), 0.8);
            spotRing(cr, 1, 0, 0, teal);
            for (double y : {-0.42, 0.42}) disc(cr, -0.62, y, 0.07);
            fill(cr, hex(0xffd21f));
            rimShade(cr);
            gloss(cr, 0.9, 0.45);
            edgeLine(cr, edge);
            break;
        }
        case 55: {  // hedgehog: brown spikes
            const Rgb edge = hex(0x2a180c);
            std::vector<double> pts;
            // 32 corners alternating between radius 0.98 and 0.76 make 16 spikes. This outline
            // stands in for the ball, so the finish is limited to the lighter middle, the short
            // bristles and a gloss; a round edge line would cross the spikes.
            for (int k = 0; k < 32; ++k) {
                const double a = 2 * kPi * k / 32;
                const double rr = (k % 2 == 0) ? 0.98 : 0.76;
                pts.push_back(rr * std::cos(a));
                pts.push_back(rr * std::sin(a));
            }
            polygonPath(cr, pts);
            shadedPath(cr, hex(0x8a5a3a), edge, 0.08);
            disc(cr, 0, 0, 0.58);
            fill(cr, hex(0xd8b088));
            for (int k = 0; k < 10; ++k) {
                const double a = 2 * kPi * k / 10 + 0.3;
                cairo_move_to(cr, 0.3 * std::cos(a), 0.3 * std::sin(a));
                cairo_line_to(cr, 0.55 * std::cos(a), 0.55 * std::sin(a));
            }
            stroke(cr, hex(0x6a4020), 0.06);
            gloss(cr, 0.8, 0.3);
            break;
        }
        case 56: {  // red panda: 2 rust fur with dark flanks, 3 a thick ringed tail
            const Rgb fur = hex(0xc8461a), edge = hex(0x3a1208), dark = hex(0x3a1a12);
            if (digit == 3) {
                // A fat tail pointing back, with cream rings.
                cairo_new_path(cr);
                cairo_move_to(cr, 0.6, -0.62);
                cairo_curve_to(cr, -0.2, -0.8, -0.8, -0.6, -1.0, 0.0);
                cairo_curve_to(cr, -0.8, 0.6, -0.2, 0.8, 0.6, 0.62);
                cairo_close_path(cr);
                shadedPath(cr, fur, edge);
                // shadedPath has used up the tail's path, so the same curves are entered again,
                // this time as a clip for the rings. Both copies have to stay identical, or the
                // rings would stop short of the outline or spill over it.
                cairo_save(cr);
                cairo_move_to(cr, 0.6, -0.62);
                cairo_curve_to(cr, -0.2, -0.8, -0.8, -0.6, -1.0, 0.0);
                cairo_curve_to(cr, -0.8, 0.6, -0.2, 0.8, 0.6, 0.62);
                cairo_close_path(cr);
                cairo_clip(cr);
                // Three rings, each 0.18 long, starting at -0.75, -0.3 and 0.15. Their height of 2
                // is more than the tail's, and the clip trims them to its shape.
                for (double x : {-0.75, -0.3, 0.15}) {
                    cairo_rectangle(cr, x, -1, 0.18, 2);
                }
                fill(cr, hex(0xffd8b0));
                cairo_restore(cr);
                break;
            }
            ball(cr, fur, edge);
            // Dark fur along both sides by the clipped ellipse method also used for the shark:
            // from the rim inwards to about 0.64. The clip is set up per side and removed by the
            // restore.
            for (int sgn : {-1, 1}) {
                cairo_save(cr);
                disc(cr, 0, 0, 0.9);
                cairo_clip(cr);
                ellipse(cr, 0, sgn * 0.98, 1.0, 0.34);
                fill(cr, dark);
                cairo_restore(cr);
            }
            rimShade(cr);
            gloss(cr, 0.9, 0.4);
            edgeLine(cr, edge);
            break;
        }
        case 57: {  // mermaid: 2 aqua scales, 3 tail fin
            const Rgb aqua = hex(0x22c8b8), edge = hex(0x0a4a50);
            if (digit == 3) {
                // The fin is painted first and the scaled disc at x = 0.4 after it, so the disc
                // hides the fin's root and the two look joined. The outline is symmetrical about y
                // = 0, with the notch between the lobes at x = -0.6.
                cairo_new_path(cr);
                cairo_move_to(cr, 0.7, -0.5);
                cairo_curve_to(cr, 0.3, -0.3, 0.0, -0.2, -0.3, -0.15);
                cairo_curve_to(cr, -0.6, -0.9, -0.9, -1.0, -1.0, -0.95);
                cairo_curve_to(cr, -0.8, -0.4, -0.75, 0.0, -0.6, 0.0);
                cairo_curve_to(cr, -0.75, 0.0, -0.8, 0.4, -1.0, 0.95);
                cairo_curve_to(cr, -0.9, 1.0, -0.6, 0.9, -0.3, 0.15);
                cairo_curve_to(cr, 0.0, 0.2, 0.3, 0.3, 0.7, 0.5);
                cairo_close_path(cr);
                shadedPath(cr, hex(0xc86ae8), hex(0x4a1a68));
                disc(cr, 0.4, 0, 0.55);
                shadedPath(cr, aqua, edge);
                scales(cr, hex(0xb8fff0), 0.6, 0.05);
                break;
            }
            ball(cr, aqua, edge);
            scales(cr, hex(0xb8fff0), 0.7);
            rimShade(cr);
            gloss(cr, 0.9, 0.5);
            edgeLine(cr, edge);
            break;
        }
        case 58: {  // ninja: black with a red sash across
            const Rgb edge = hex(0x000000);
            ball(cr, hex(0x2a2a36), edge);
            // The sash covers -0.9 to -0.55, almost exactly the crescent that stays visible, so it
            // appears on every segment of a moving snake. The star at x = 0.2 is mostly under the
            // next segment.
            crossBand(cr, -0.9, -0.55, hex(0xe8202a));
            starPath(cr, 0.2, 0, 0.22, 0.08, 4, 45);
            fill(cr, hex(0xb8c0cc));
            rimShade(cr, 0.9, 0.2);
            gloss(cr, 0.9, 0.3);
            edgeLine(cr, edge);
            break;
        }
        case 59: {  // mummy: bandage wraps
            const Rgb edge = hex(0x5a4a2a);
            ball(cr, hex(0xe8dcb8), edge);
            cairo_save(cr);
            disc(cr, 0, 0, 0.9);
            cairo_clip(cr);
            // Seven slanted lines, 0.34 apart, each shifting by 0.7 from top to bottom. They start
            // and end outside the ball at y = -1 and 1; the clip cuts them at 0.9 and the later
            // edge line covers the cut.
            for (int i = -3; i <= 3; ++i) {
                cairo_move_to(cr, -1 + i * 0.34, -1);
                cairo_line_to(cr, -0.3 + i * 0.34, 1);
                stroke(cr, hex(0xb0a078), 0.06);
            }
            cairo_move_to(cr, -0.75, -1);
            cairo_line_to(cr, -0.6, 1);
            stroke(cr, hex(0xfff8e0), 0.16);
            cairo_restore(cr);
            rimShade(cr, 0.9, 0.3);
            gloss(cr, 0.9, 0.3);
            edgeLine(cr, edge);
            break;
        }
        case 60: {  // skeleton: dark body, white spine and ribs
            const Rgb edge = hex(0x0a0a14);
            ball(cr, hex(0x3a3450), edge);
            // The ribs start at |y| = 0.12 and sweep backwards. The vertebrae are painted
            // afterwards and reach to 0.14, so they cover the round starts of the ribs.
            for (int s : {-1, 1}) {
                cairo_move_to(cr, -0.6, s * 0.12);
                cairo_curve_to(cr, -0.7, s * 0.4, -0.8, s * 0.55, -0.95, s * 0.62);
                cairo_move_to(cr, 0.0, s * 0.12);
                cairo_curve_to(cr, -0.1, s * 0.45, -0.2, s * 0.65, -0.4, s * 0.78);
            }
            stroke(cr, hex(0xf0f0e8), 0.11);
            for (double x : {-0.6, 0.0, 0.6}) {
                roundRectPath(cr, x - 0.14, -0.14, 0.28, 0.28, 0.08);
            }
            fill(cr, hex(0xfafaf0));
            rimShade(cr, 0.9, 0.2);
            edgeLine(cr, edge);
            break;
        }
        case 61: {  // imp: 2 red with a dark back, 3 arrow-tipped tail
            const Rgb red = hex(0xe02a3a), edge = hex(0x4a0a10);
            if (digit == 3) {
                polygonPath(cr, {-0.35, 0, -1.0, -0.45, -0.78, 0, -1.0, 0.45});
                shadedPath(cr, hex(0x3a0a14), edge, 0.08);
                // The body disc is painted over the arrow and ends at x = 0.25 - 0.62 = -0.37,
                // which hides the arrow's front point at -0.35. The dark line on top ties the two
                // parts together.
                disc(cr, 0.25, 0, 0.62);
                shadedPath(cr, red, edge);
                cairo_move_to(cr, -0.4, 0);
                cairo_line_to(cr, 0.3, 0);
                stroke(cr, edge, 0.12);
                break;
            }
            ball(cr, red, edge);
            spine(cr, hex(0x5a0a1a), 0.2);
            for (double x : {-0.55, 0.05, 0.6}) {
                polygonPath(cr, {x - 0.12, -0.1, x + 0.12, 0, x - 0.12, 0.1});
            }
            fill(cr, hex(0x2a0a10));
            rimShade(cr);
            gloss(cr, 0.9, 0.45);
            edgeLine(cr, edge);
            break;
        }
        case 62: {  // snowman: snowy white with coal buttons and a scarf stripe
            const Rgb edge = hex(0x5a7aa0);
            ball(cr, hex(0xffffff), edge);
            for (int s : {-1, 1}) {
                cairo_save(cr);
                disc(cr, 0, 0, 0.9);
                cairo_clip(cr);
                ellipse(cr, 0.2, s * 0.95, 1.0, 0.3);
                fill(cr, hex(0xd0e4ff), 0.8);
                cairo_restore(cr);
            }
            disc(cr, -0.72, 0, 0.12);
            disc(cr, 0.1, 0, 0.12);
            fill(cr, hex(0x2a2a30));
            // The scarf is added after the buttons and the flank shadows, so it lies over them. It
            // stays between the rear button at -0.72 and the one at 0.1 and covers neither centre.
            crossBand(cr, -0.55, -0.35, hex(0xe8303a));
            gloss(cr, 0.9, 0.5);
            edgeLine(cr, edge);
            break;
        }
        case 63: {  // pirate: white and red stripes, a gold button
            const Rgb edge = hex(0x1a1f3a);
            ball(cr, hex(0xfafafa), edge);
            crossBand(cr, -0.9, -0.66, hex(0x1f3f8a));
            crossBand(cr, -0.3, -0.06, hex(0x1f3f8a));
            crossBand(cr, 0.3, 0.54, hex(0x1f3f8a));
            disc(cr, 0.45, 0, 0.1);
            fill(cr, hex(0xffc21a));
            rimShade(cr, 0.9, 0.3);
            gloss(cr, 0.9, 0.4);
            edgeLine(cr, edge);
            break;
        }
        case 64: {  // parrot: scarlet with blue and yellow feather tips
            const Rgb edge = hex(0x5a0a10);
            ball(cr, hex(0xf2262e), edge);
            for (int s : {-1, 1}) {
                polygonPath(cr, {-0.2, s * 0.1, -0.92, s * 0.55, -0.6, s * 0.2});
                fill(cr, hex(0x2a6aff));
                polygonPath(cr, {-0.2, s * 0.5, -0.86, s * 0.32, -0.55, s * 0.72});
                fill(cr, hex(0xffd21f));
            }
            rimShade(cr);
            gloss(cr, 0.9, 0.45);
            edgeLine(cr, edge);
            break;
        }
        case 65: {  // jellyfish: glowing see-through pink with frilled trailing edge
            // The glow is painted first and stays visible as a soft halo outside the body. The
            // body uses radius 0.86 and an outline of 0.9 opacity, and shade and gloss are given
            // that same 0.86.
            glow(cr, hex(0xff9af0), 0.5, 1.0, 0.6);
            disc(cr, 0, 0, 0.86);
            setColor(cr, hex(0xb04ac0), 0.9);
            cairo_set_line_width(cr, 0.1);
            cairo_stroke_preserve(cr);
            shade(cr, hex(0xf5a0f0), 0.86, 0.6);
            for (int k = -2; k <= 2; ++k) {
                cairo_move_to(cr, -0.3, k * 0.22);
                cairo_curve_to(cr, -0.5, k * 0.22 + 0.1, -0.65, k * 0.22 - 0.1, -0.85, k * 0.22);
            }
            stroke(cr, hex(0xffffff), 0.06, 0.8);
            spotRing(cr, 6, 0.45, 0.07, hex(0xffffff), 0, 0.8);
            gloss(cr, 0.86, 0.5);
            break;
        }
        case 66: {  // phoenix: fire feathers flicking backwards, in a fiery halo
            const Rgb edge = hex(0x6a1000);
            // The body has a radius of 0.8 instead of 0.9 to leave room for flames and halo. The
            // flames are painted before the ball, which hides their roots at 0.5, and the middle
            // one, k = 0, is yellow while the other four are orange. The closing edgeLine needs
            // the same 0.8.
            glow(cr, hex(0xffb020), 0.7, 1.02, 0.75);
            for (int k = -2; k <= 2; ++k) {
                cairo_save(cr);
                cairo_rotate(cr, kPi + k * 0.35);
                cairo_move_to(cr, 0.5, -0.22);
                cairo_curve_to(cr, 0.8, -0.2, 0.95, -0.05, 1.05, 0);
                cairo_curve_to(cr, 0.95, 0.05, 0.8, 0.2, 0.5, 0.22);
                cairo_close_path(cr);
                fill(cr, k == 0 ? hex(0xffe04a) : hex(0xff8a1a));
                cairo_restore(cr);
            }
            ball(cr, hex(0xff7a12), edge, 0.8);
            disc(cr, 0.05, 0, 0.45);
            fill(cr, hex(0xffb02a), 0.9);
            disc(cr, 0.12, 0, 0.22);
            fill(cr, hex(0xfff0a0), 0.9);
            gloss(cr, 0.8, 0.4);
            edgeLine(cr, edge, 0.8);
            break;
        }
        case 67: {  // crystal: faceted ice-blue gem
            const Rgb edge = hex(0x1a3a8a);
            std::vector<double> pts;
            // The eighth of a turn is split in half at the start, so the gem has flat sides facing
            // front, back, left and right. The facets and the inner octagon below use the same
            // offset of kPi / 8 and therefore share its corner directions.
            for (int k = 0; k < 8; ++k) {
                pts.push_back(0.9 * std::cos(k * kPi / 4 + kPi / 8));
                pts.push_back(0.9 * std::sin(k * kPi / 4 + kPi / 8));
            }
            polygonPath(cr, pts);
            shadedPath(cr, hex(0x6ad8ff), edge, 0.1);
            for (int k = 0; k < 8; ++k) {
                const double a = k * kPi / 4 + kPi / 8;
                // Each facet is a triangle from the centre to two neighbouring corners, and the
                // last one, k = 7, ends at the first corner again. Facets alternate between white
                // at 0.3 and blue at 0.25, so the shaded base shows through and the surface looks
                // cut.
                polygonPath(cr, {0, 0, 0.9 * std::cos(a), 0.9 * std::sin(a), 0.9 * std::cos(a + kPi / 4),
                                 0.9 * std::sin(a + kPi / 4)});
                fill(cr, k % 2 ? hex(0xffffff) : hex(0x2a7ae0), k % 2 ? 0.3 : 0.25);
            }
            std::vector<double> inner;
            for (int k = 0; k < 8; ++k) {
                inner.push_back(0.45 * std::cos(k * kPi / 4 + kPi / 8));
                inner.push_back(0.45 * std::sin(k * kPi / 4 + kPi / 8));
            }
            polygonPath(cr, inner);
            setColor(cr, hex(0xe8faff));
            cairo_set_line_width(cr, 0.06);
            cairo_stroke(cr);
            starPath(cr, -0.4, -0.4, 0.2, 0.05, 4, 0);
            fill(cr, pal::white);
            break;
        }
        case 68: {  // panther: glossy black with violet sheen
            const Rgb edge = hex(0x000000);
            ball(cr, hex(0x26203a), edge);
            spots(cr, 68, 6, 0.55, 0.72, 0.1, 0.13, hex(0x5a3a8a));
            cairo_new_path(cr);
            cairo_arc(cr, 0, 0, 0.65, 1.0 * kPi, 1.45 * kPi);
            stroke(cr, hex(0xc09aff), 0.1, 0.7);
            gloss(cr, 0.9, 0.35);
            edgeLine(cr, edge);
            break;
        }
        case 69: {  // leopard: gold with rosettes
            const Rgb edge = hex(0x6a4008);
            ball(cr, hex(0xeaa040), edge);
            Lcg g{69};
            // Seven rosettes, one per sector as in spots, but with the offset limited to 0.3 of a
            // sector. Each ring stops 0.6 radians short and starts at 0.2, which leaves an opening
            // of 0.8 radians, about 46 degrees, less the round line ends.
            for (int i = 0; i < 7; ++i) {
                const double a = 2 * kPi * (i + 0.3 * g.next()) / 7, rr = 0.4 + 0.3 * g.next();
                const double x = rr * std::cos(a), y = rr * std::sin(a);
                cairo_new_path(cr);
                cairo_arc(cr, x, y, 0.19, 0.2, 2 * kPi - 0.6);
                stroke(cr, hex(0x1a1008), 0.11);
                disc(cr, x, y, 0.09);
                fill(cr, hex(0xb06010));
            }
            rimShade(cr);
            gloss(cr, 0.9, 0.45);
            edgeLine(cr, edge);
            break;
        }
        default: {  // 70 golden king: shiny gold, red jewels
            const Rgb edge = hex(0x6a4000);
            ball(cr, hex(0xffd21a), edge);
            band(cr, 0.56, 0.74, hex(0x7a2ac0));
            // The dots sit at 0.65, the middle of the purple band from 0.56 to 0.74. The red
            // jewels at 0.84 lie between that band and the edge and are counted from 30 degrees,
            // so both rows remain visible in the crescent.
            spotRing(cr, 8, 0.65, 0.06, hex(0xfff0a0), 0);
            spotRing(cr, 6, 0.84, 0.07, hex(0xe8203a), 30);
            disc(cr, 0, 0, 0.22);
            fill(cr, hex(0x2a9aff));
            rimShade(cr, 0.9, 0.3);
            gloss(cr, 0.9, 0.7);
            edgeLine(cr, edge);
            break;
        }
    }
}

// ------------------------------------------------------------------ heads

struct HeadColours {
    // The main fill of a head and its outline. Details such as muzzles, eyes or crowns have their
    // own colours in drawHead.
    Rgb base, edge;
};

// Skins 1 to 10 share their colours with the body through plainColours, the rest are listed here,
// and 70 is the default. A head may differ from its body on purpose: the ladybug's is nearly black
// on a red body, and skin 18 gets an orange one.
HeadColours headColours(int skin) {
    if (skin <= 10) {
        const Plain p = plainColours(skin);
        return {p.base, p.edge};
    }
    switch (skin) {
        case 11: case 16: case 20: return {hex(0xe8202a), hex(0x7a0a10)};
        case 12: return {hex(0x74c3f0), hex(0x1f5f90)};
        case 13: return {hex(0x129a3a), hex(0x064a1c)};
        case 14: return {hex(0x2a2a2a), hex(0x000000)};
        case 15: return {hex(0x129a3a), hex(0x064a1c)};
        case 17: return {hex(0xfafafa), hex(0x3a3f60)};
        case 18: return {hex(0xff7a12), hex(0x6a0a10)};
        case 19: return {hex(0x129a3a), hex(0x064a1c)};
        case 21: return {hex(0xff9420), hex(0x6a2c00)};
        case 22: return {hex(0xfafafa), hex(0x262626)};
        case 23: return {hex(0x8fdc3a), hex(0x2a6a10)};
        case 24: return {hex(0xefeaff), hex(0x7a6fc0)};
        case 25: return {hex(0x1e1a1e), hex(0x000000)};
        case 26: return {hex(0x2a2a38), hex(0x000000)};
        case 27: return {hex(0x24283a), hex(0x0a0c18)};
        case 28: return {hex(0xf0641e), hex(0x5a1e00)};
        case 29: return {hex(0xfbfbfb), hex(0x303030)};
        case 30: return {hex(0xf06a14), hex(0x6a2800)};
        case 31: return {hex(0xffb8b0), hex(0xb0506a)};
        case 32: return {hex(0xa8b4c4), hex(0x2a3344)};
        case 33: return {hex(0x8a5634), hex(0x3a2010)};
        case 34: return {hex(0xfff07a), hex(0xc88a00)};
        case 35: return {hex(0xc84fd8), hex(0x5a1068)};
        case 36: return {hex(0x1f62d8), hex(0x0a1f5a)};
        case 37: return {hex(0x2fb04a), hex(0x0e3a1a)};
        case 38: return {hex(0xffd21f), hex(0x1a1208)};
        case 39: return {hex(0xa8e890), hex(0x1e5a10)};
        case 40: return {hex(0x6f8fb0), hex(0x1f3048)};
        case 41: return {hex(0xfff6ff), hex(0x6a4aa0)};
        case 42: return {hex(0x1f8aff), hex(0x0a0f2a)};
        case 43: return {hex(0xfdfbff), hex(0x8a7ab0)};
        case 44: return {hex(0xf6f6f6), hex(0x101014)};
        case 45: return {hex(0xff7a1a), hex(0x5a1e00)};
        case 46: return {hex(0x5a8fdc), hex(0x183a70)};
        case 47: return {hex(0xfcfcfc), hex(0x7a0a18)};
        case 48: return {hex(0x4fc03a), hex(0x14501a)};
        case 49: return {hex(0xf2c060), hex(0x6a3a08)};
        case 50: return {hex(0xfff8f0), hex(0x8a2a10)};
        case 51: return {hex(0x3a2a2a), hex(0x120808)};
        case 52: return {hex(0x2a2a7a), hex(0x0a0a2a)};
        case 53: return {hex(0x8ac85a), hex(0x2a4a10)};
        case 54: return {hex(0x1f6ae0), hex(0x0a2a6a)};
        case 55: return {hex(0xd8b088), hex(0x4a2a10)};
        case 56: return {hex(0xc8461a), hex(0x3a1208)};
        case 57: return {hex(0xffd8b8), hex(0x8a4a2a)};
        case 58: return {hex(0x2a2a36), hex(0x000000)};
        case 59: return {hex(0xe8dcb8), hex(0x5a4a2a)};
        case 60: return {hex(0xf6f4ea), hex(0x2a2a38)};
        case 61: return {hex(0xe02a3a), hex(0x4a0a10)};
        case 62: return {hex(0xffffff), hex(0x5a7aa0)};
        case 63: return {hex(0xffd0a8), hex(0x6a3a1a)};
        case 64: return {hex(0xf2262e), hex(0x5a0a10)};
        case 65: return {hex(0xf5a0f0), hex(0xb04ac0)};
        case 66: return {hex(0xff5a1a), hex(0x6a1000)};
        case 67: return {hex(0x6ad8ff), hex(0x1a3a8a)};
        case 68: return {hex(0x26203a), hex(0x000000)};
        case 69: return {hex(0xf2c040), hex(0x6a4008)};
        default: return {hex(0xffd21a), hex(0x6a4000)};
    }
}

// Country heads wear their flag's colours as a cap over the back of the head.
void countryCap(cairo_t* cr, int skin, double r) {
    // Every listed skin needs exactly three colours, ordered from the back of the head forwards,
    // because the loop below reads three entries. Other skins return before anything is drawn; 11
    // and 20 decorate their heads in drawHead instead.
    const Rgb red = hex(0xe8202a), yellow = hex(0xffd21f), white = hex(0xfafafa), blue = hex(0x1f4fb0);
    const Rgb green = hex(0x129a3a), black = hex(0x222222), sky = hex(0x74c3f0);
    std::vector<Rgb> bands;
    switch (skin) {
        case 12: bands = {sky, white, sky}; break;
        case 13: bands = {green, yellow, green}; break;
        case 14: bands = {black, red, yellow}; break;
        case 15: bands = {green, red, red}; break;
        case 16: bands = {red, yellow, red}; break;
        case 17: bands = {white, blue, red}; break;
        case 18: bands = {red, white, blue}; break;
        case 19: bands = {green, white, red}; break;
        default: return;
    }
    cairo_save(cr);
    disc(cr, 0, 0, r);
    cairo_clip(cr);
    // Three bands across the back half of the head.
    const double w = r * 0.34;
    // With r = 0.92 a band is 0.3128 wide. The first starts at -0.97, just outside the head, and
    // the third ends at about -0.02, so the front half stays free for the face. The extra 0.01
    // makes neighbours overlap, which avoids hairline gaps where two smoothed edges meet.
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, -r - 0.05 + i * w, -r, w + 0.01, 2 * r);
        fill(cr, bands[static_cast<size_t>(i)]);
    }
    cairo_restore(cr);
}

// Eyes, cheeks and a smile whose places and sizes are all shares of r, so it fits any round head
// centred on the origin. The mouth is an arc of 63 degrees to both sides of the forward direction;
// for r = 0.92 its foremost point is at 0.77 * 0.92 = 0.71.
void genericFace(cairo_t* cr, double r, Rgb mouth = pal::ink) {
    eyes(cr, 0.36 * r, 0.4 * r, 0.25 * r);
    blush(cr, 0.5 * r, 0.62 * r, 0.12 * r);
    cairo_new_path(cr);
    cairo_arc(cr, 0.55 * r, 0, 0.22 * r, -0.35 * kPi, 0.35 * kPi);
    stroke(cr, mouth, 0.06 * r);
}

// Paints one head around the origin, looking towards +x, so noses and beaks have large x and ears,
// crests and hats negative x. Each case works from back to front: parts behind the head, the head
// itself, face details and, for most round heads, edgeLine with the head's own radius. Cases
// return on their own, and what they may draw outside radius 1 depends on the frame from headGeom.
void drawHead(cairo_t* cr, int skin) {
    const HeadColours hc = headColours(skin);
    const double r = 0.92;
    switch (skin) {
        case 11: case 20: {
            roundHead(cr, hc.base, hc.edge, r);
            if (skin == 11) {
                flagStar(cr, -0.38, -0.3, 0.3, hex(0xffd21f), 180);
                for (int i = 0; i < 3; ++i) flagStar(cr, -0.62 + i * 0.26, 0.42, 0.1, hex(0xffd21f));
            } else {
                // bauhinia draws around the origin, so the axes are moved to the back of the head
                // for it and put back before the face is drawn.
                cairo_save(cr);
                cairo_translate(cr, -0.42, 0);
                bauhinia(cr, 0.36, hex(0xfafafa));
                cairo_restore(cr);
            }
            genericFace(cr, r);
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: {
            ball(cr, hc.base, hc.edge, r, 0.11);
            // The cap goes on the plain ball before shadow and gloss, so both run over its stripes
            // and it looks like part of the round head. That is why these heads call ball
            // themselves: roundHead would add its gloss too early.
            countryCap(cr, skin, r);
            rimShade(cr, r, 0.3);
            gloss(cr, r, 0.45);
            if (skin == 12) {
                disc(cr, -0.25, 0, 0.14);
                fill(cr, hex(0xffc21a));
            }
            genericFace(cr, r);
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 21: {  // tiger
            // Both ears first, then the head over their inner parts. A round ear of radius 0.32 at
            // (-0.45, 0.62) reaches about 1.09 units from the centre, just within the 1.136
            // available.
            ear(cr, -1, -0.45, 0.62, 0.32, hc.base, hex(0xffe0c0), hc.edge, true);
            ear(cr, 1, -0.45, 0.62, 0.32, hc.base, hex(0xffe0c0), hc.edge, true);
            roundHead(cr, hc.base, hc.edge, r);
            for (int s : {-1, 1}) {
                cairo_move_to(cr, -0.8, s * 0.15);
                cairo_line_to(cr, -0.4, s * 0.05);
                cairo_move_to(cr, -0.7, s * 0.45);
                cairo_line_to(cr, -0.3, s * 0.3);
            }
            stroke(cr, hex(0x221408), 0.12);
            ellipse(cr, 0.5, 0, 0.36, 0.5);
            fill(cr, hex(0xfff4e0));
            eyes(cr, 0.22, 0.42, 0.22, hex(0x7ac02a));
            disc(cr, 0.78, 0, 0.1);
            fill(cr, hex(0xe84a6a));
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 22: {  // panda
            ear(cr, -1, -0.5, 0.62, 0.3, hex(0x262626), hex(0x3a3a3a), hex(0x000000), true);
            ear(cr, 1, -0.5, 0.62, 0.3, hex(0x262626), hex(0x3a3a3a), hex(0x000000), true);
            roundHead(cr, hc.base, hc.edge, r);
            // The dark patches tilt in opposite directions through s * 30. The eyes drawn on them
            // have a radius of 0.15 against a patch half height of 0.22, so a dark border remains
            // around the white.
            for (int s : {-1, 1}) ellipse(cr, 0.3, s * 0.38, 0.3, 0.22, s * 30);
            fill(cr, hex(0x262626));
            eyes(cr, 0.32, 0.38, 0.15);
            disc(cr, 0.72, 0, 0.12);
            fill(cr, hex(0x262626));
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 23: {  // frog: eyes bulge over the top
            roundHead(cr, hc.base, hc.edge, r);
            cairo_new_path(cr);
            cairo_arc(cr, 0.3, 0, 0.55, -0.4 * kPi, 0.4 * kPi);
            stroke(cr, hex(0x2a6a10), 0.08);
            blush(cr, 0.4, 0.55, 0.12);
            for (int s : {-1, 1}) {
                // The bulges are painted after the head so that they rise above it, with their own
                // outline. They reach |y| = 0.91, and the eyes of radius 0.25 sit inside them
                // slightly further forward.
                disc(cr, 0.05, s * 0.55, 0.36);
                setColor(cr, hc.edge);
                cairo_set_line_width(cr, 0.1);
                cairo_stroke_preserve(cr);
                fill(cr, hc.base);
            }
            eyes(cr, 0.1, 0.55, 0.25);
            return;
        }
        case 24: {  // ghost
            // The head repeats the body's wavy outline in place of roundHead. The eyes are plain
            // dark ovals with a small light, so eyes() is not used here.
            scallop(cr, 10, 0.82, 0.1);
            setColor(cr, hc.edge);
            cairo_set_line_width(cr, 0.1);
            cairo_stroke_preserve(cr);
            shade(cr, hc.base, 0.9, 0.5);
            gloss(cr, 0.85, 0.6);
            for (int s : {-1, 1}) ellipse(cr, 0.3, s * 0.35, 0.16, 0.22);
            fill(cr, hex(0x2a2450));
            for (int s : {-1, 1}) disc(cr, 0.34, s * 0.3, 0.06);
            fill(cr, pal::white);
            ellipse(cr, 0.66, 0, 0.1, 0.13);
            fill(cr, hex(0x2a2450));
            blush(cr, 0.45, 0.6, 0.1);
            return;
        }
        case 25: {  // ladybug head: black with white spots, antennae
            // The antennae come first, so that the head covers where they start. The line and its
            // end dot are finished separately for each side, because stroke and fill each clear
            // the path.
            for (int s : {-1, 1}) {
                cairo_move_to(cr, 0.5, s * 0.3);
                cairo_curve_to(cr, 0.8, s * 0.4, 0.85, s * 0.65, 0.78, s * 0.8);
                stroke(cr, hex(0x000000), 0.08);
                disc(cr, 0.78, s * 0.8, 0.09);
                fill(cr, hex(0x000000));
            }
            roundHead(cr, hc.base, hc.edge, 0.8);
            cairo_save(cr);
            disc(cr, 0, 0, 0.8);
            cairo_clip(cr);
            // An ellipse centred behind the head and clipped to it leaves a curved red area at the
            // back, reaching forward to x = -0.35. The clip radius 0.8 is the radius of this
            // smaller head.
            ellipse(cr, -0.95, 0, 0.6, 0.9);
            fill(cr, hex(0xea2a2a));
            cairo_restore(cr);
            eyes(cr, 0.3, 0.36, 0.22);
            edgeLine(cr, hc.edge, 0.8, 0.11);
            return;
        }
        case 26: {  // toucan: a huge bright beak reaching forward and down
            cairo_new_path(cr);
            // The beak starts at x = 0.45, inside the head, and is painted before it, so the head
            // hides the joint. At 23.75 pixels per unit its tip at 2.55 lies 61 pixels to the
            // right of the anchor, and the lowest point at 1.85 is 44 pixels below it; the frame
            // of 111 by 73 pixels in headGeom is made for that.
            cairo_move_to(cr, 0.45, -0.5);
            cairo_curve_to(cr, 1.5, -0.7, 2.5, -0.2, 2.55, 0.8);
            cairo_curve_to(cr, 2.45, 1.4, 2.1, 1.75, 1.7, 1.85);
            cairo_curve_to(cr, 1.95, 1.1, 1.5, 0.55, 0.55, 0.5);
            cairo_close_path(cr);
            setColor(cr, hex(0x6a2a00));
            cairo_set_line_width(cr, 0.12);
            cairo_stroke_preserve(cr);
            // The colour runs along the beak from x = 0.5 to 2.6: green, yellow at about a third,
            // orange at three quarters and red at the tip. The fill clears the path, so the line
            // dividing the beak can start afresh.
            cairo_pattern_t* p = cairo_pattern_create_linear(0.5, 0, 2.6, 0);
            cairo_pattern_add_color_stop_rgb(p, 0, 0.13, 0.75, 0.3);
            cairo_pattern_add_color_stop_rgb(p, 0.35, 1.0, 0.82, 0.12);
            cairo_pattern_add_color_stop_rgb(p, 0.75, 1.0, 0.5, 0.1);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.9, 0.15, 0.15);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            cairo_move_to(cr, 0.6, 0.05);
            cairo_curve_to(cr, 1.4, -0.05, 2.1, 0.4, 2.4, 1.0);
            stroke(cr, hex(0x6a2a00), 0.08, 0.7);
            roundHead(cr, hc.base, hc.edge, r);
            for (int s : {-1, 1}) ellipse(cr, 0.28, s * 0.4, 0.36, 0.3);
            fill(cr, hex(0xfff6d0));
            eyes(cr, 0.3, 0.38, 0.24, hex(0x3a8aff));
            return;
        }
        case 27: {  // penguin
            roundHead(cr, hc.base, hc.edge, r);
            ellipse(cr, 0.32, 0, 0.52, 0.66);
            fill(cr, hex(0xfafafa));
            eyes(cr, 0.32, 0.32, 0.2);
            polygonPath(cr, {0.62, -0.16, 1.08, 0, 0.62, 0.16});
            setColor(cr, hex(0x8a4a00));
            cairo_set_line_width(cr, 0.06);
            cairo_stroke_preserve(cr);
            fill(cr, hex(0xffa21f));
            blush(cr, 0.45, 0.55, 0.1);
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 28: {  // fox
            ear(cr, -1, -0.35, 0.62, 0.42, hc.base, hex(0x3a1a08), hc.edge);
            ear(cr, 1, -0.35, 0.62, 0.42, hc.base, hex(0x3a1a08), hc.edge);
            roundHead(cr, hc.base, hc.edge, r);
            // Cream cheeks turned by s * 25 so that they mirror each other, with the eyes painted
            // partly over their upper ends. The ears above use the pointed form, since the round
            // flag is left at its default.
            for (int s : {-1, 1}) ellipse(cr, 0.45, s * 0.36, 0.42, 0.3, s * 25);
            fill(cr, hex(0xfff4e0));
            eyes(cr, 0.18, 0.38, 0.2, hex(0x7a4a10));
            disc(cr, 0.8, 0, 0.12);
            fill(cr, hex(0x1a1010));
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 29: {  // cow
            for (int s : {-1, 1}) {
                // The horn's curve is entered twice, for a dark stroke of 0.22 and a light one of
                // 0.12, which gives an outline of 0.05. Both copies must keep the same points.
                cairo_move_to(cr, -0.4, s * 0.7);
                cairo_curve_to(cr, -0.5, s * 0.9, -0.3, s * 1.0, -0.15, s * 0.98);
                stroke(cr, hex(0x6a5030), 0.22);
                cairo_move_to(cr, -0.4, s * 0.7);
                cairo_curve_to(cr, -0.5, s * 0.9, -0.3, s * 1.0, -0.15, s * 0.98);
                stroke(cr, hex(0xf6eed8), 0.12);
            }
            roundHead(cr, hc.base, hc.edge, 0.86);
            ellipse(cr, -0.3, -0.35, 0.36, 0.28, 20);
            fill(cr, hex(0x26262a));
            ellipse(cr, 0.6, 0, 0.3, 0.45);
            setColor(cr, hex(0xc06a7a));
            cairo_set_line_width(cr, 0.06);
            cairo_stroke_preserve(cr);
            fill(cr, hex(0xffb8c4));
            for (int s : {-1, 1}) disc(cr, 0.66, s * 0.18, 0.06);
            fill(cr, hex(0x8a3a4a));
            eyes(cr, 0.18, 0.38, 0.18);
            edgeLine(cr, hc.edge, 0.86, 0.11);
            return;
        }
        case 30: {  // jack-o-lantern
            // The stem runs from -1.05 to -0.75 and the head is painted over its front part, so it
            // appears to come out from behind.
            roundRectPath(cr, -1.05, -0.14, 0.3, 0.28, 0.08);
            setColor(cr, hex(0x1e4a10));
            cairo_set_line_width(cr, 0.08);
            cairo_stroke_preserve(cr);
            fill(cr, hex(0x4a9a2a));
            roundHead(cr, hc.base, hc.edge, r);
            for (int s : {-1, 1}) {
                cairo_new_path(cr);
                cairo_arc(cr, 0, 0, 0.55, s * 0.35 - 0.12, s * 0.35 + 0.12);
                stroke(cr, hex(0xc04a08), 0.06, 0.7);
            }
            for (int s : {-1, 1}) polygonPath(cr, {0.1, s * 0.2, 0.42, s * 0.3, 0.14, s * 0.56});
            fill(cr, hex(0x3a1400));
            // The grin is one polygon with nine corners. Its back edge zigzags between x = 0.5 and
            // 0.7 to form teeth, and the points at 0.78 close it in front. It is mirrored about y
            // = 0 by the order of the list.
            polygonPath(cr, {0.5, -0.42, 0.66, -0.22, 0.55, -0.1, 0.7, 0.0, 0.55, 0.1, 0.66, 0.22, 0.5, 0.42, 0.78,
                             0.1, 0.78, -0.1});
            fill(cr, hex(0x3a1400));
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 31: {  // piggy: big head with a snout
            ear(cr, -1, -0.5, 0.6, 0.32, hc.base, hex(0xff8a9a), hc.edge);
            ear(cr, 1, -0.5, 0.6, 0.32, hc.base, hex(0xff8a9a), hc.edge);
            roundHead(cr, hc.base, hc.edge, r);
            ellipse(cr, 0.62, 0, 0.26, 0.36);
            setColor(cr, hc.edge);
            cairo_set_line_width(cr, 0.06);
            cairo_stroke_preserve(cr);
            fill(cr, hex(0xff98a8));
            for (int s : {-1, 1}) ellipse(cr, 0.62, s * 0.13, 0.06, 0.08);
            fill(cr, hex(0x8a2a40));
            eyes(cr, 0.22, 0.4, 0.18);
            blush(cr, 0.3, 0.62, 0.12);
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 32: {  // robot
            cairo_move_to(cr, -0.4, 0);
            cairo_line_to(cr, -1.0, 0);
            stroke(cr, hex(0x2a3344), 0.12);
            disc(cr, -1.0, 0, 0.1);
            fill(cr, hex(0xff3a5a));
            // A rounded square takes the place of the ball, so no circular edgeLine follows.
            // Antenna, head, dark visor and lit eyes are stacked in that order; the eyes from 0.18
            // to 0.42 fit inside the visor from 0.02 to 0.57.
            roundRectPath(cr, -0.82, -0.82, 1.64, 1.64, 0.38);
            shadedPath(cr, hc.base, hc.edge, 0.11);
            roundRectPath(cr, 0.02, -0.62, 0.55, 1.24, 0.2);
            fill(cr, hex(0x1a2a3a));
            for (int s : {-1, 1}) {
                roundRectPath(cr, 0.18, s * 0.32 - 0.13, 0.24, 0.26, 0.08);
            }
            fill(cr, hex(0x27e6ff));
            for (int s : {-1, 1}) {
                for (double x : {-0.5, -0.1}) disc(cr, x, s * 0.6, 0.06);
            }
            fill(cr, hex(0x3a4456));
            gloss(cr, 0.85, 0.35);
            return;
        }
        case 33: {  // owl: big eyes, tufts, beak
            for (int s : {-1, 1}) polygonPath(cr, {-0.3, s * 0.55, 0.1, s * 0.7, -0.45, s * 1.02});
            setColor(cr, hc.edge);
            cairo_set_line_width(cr, 0.08);
            cairo_stroke_preserve(cr);
            fill(cr, hc.base);
            roundHead(cr, hc.base, hc.edge, r);
            // Each pale disc has a radius equal to its distance from the middle line, 0.36, so the
            // two just touch there and form the owl's face. The pupils use look = 0.2 instead of
            // 0.32, which gives a more direct stare.
            for (int s : {-1, 1}) disc(cr, 0.25, s * 0.36, 0.36);
            fill(cr, hex(0xf4dcb0));
            eyes(cr, 0.28, 0.36, 0.26, hex(0xff9a1a), 0.2);
            polygonPath(cr, {0.55, -0.12, 0.92, 0, 0.55, 0.12});
            fill(cr, hex(0xffa21f));
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 34: {  // chick
            // The tuft is painted before the fluffy outline, so its start at -0.7 disappears under
            // the head. The head uses scallop like the body and gets no round edge line.
            cairo_move_to(cr, -0.7, 0);
            cairo_curve_to(cr, -1.0, -0.2, -1.05, 0.1, -0.9, 0.15);
            stroke(cr, hex(0xffb81f), 0.16);
            scallop(cr, 12, 0.82, 0.1);
            setColor(cr, hc.edge);
            cairo_set_line_width(cr, 0.1);
            cairo_stroke_preserve(cr);
            shade(cr, hc.base, 0.9, 0.55);
            gloss(cr, 0.85, 0.6);
            eyes(cr, 0.25, 0.36, 0.2);
            polygonPath(cr, {0.56, -0.16, 1.0, 0, 0.56, 0.16});
            setColor(cr, hex(0x8a4a00));
            cairo_set_line_width(cr, 0.06);
            cairo_stroke_preserve(cr);
            fill(cr, hex(0xff8a1a));
            blush(cr, 0.35, 0.58, 0.12);
            return;
        }
        case 35: {  // octopus
            roundHead(cr, hc.base, hc.edge, r);
            spotRing(cr, 5, 0.62, 0.1, hex(0xe07ad0), 180);
            eyes(cr, 0.3, 0.38, 0.26);
            cairo_new_path(cr);
            ellipse(cr, 0.7, 0, 0.1, 0.12);
            fill(cr, hex(0x5a1068));
            blush(cr, 0.45, 0.62, 0.12);
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 36: {  // dragon with golden horns, whiskers and a flaming pearl beside it
            const Rgb gold = hex(0xffc21a);
            // The pearl sits below the head in the image (on its right as it travels).
            glow(cr, hex(0xffe08a), 0.2, 0.75, 0.8);
            cairo_save(cr);
            // Moves the origin to the pearl, because glow and shade place their gradients around
            // the origin. At 27.55 pixels per unit the pearl centre is 55 pixels below the anchor
            // and the glow ends 22 pixels further down, at about 106 of the 109 pixel frame.
            cairo_translate(cr, 0.05, 2.0);
            glow(cr, hex(0xff8a1a), 0.2, 0.8, 0.8);
            disc(cr, 0, 0, 0.42);
            setColor(cr, hex(0x8a3a00));
            cairo_set_line_width(cr, 0.08);
            cairo_stroke_preserve(cr);
            shade(cr, hex(0xfff0b0), 0.42, 0.6);
            cairo_restore(cr);
            for (int s : {-1, 1}) {
                // Horns by the two stroke method: 0.22 in dark gold, then 0.12 in bright gold
                // along the same curve. They begin at |y| = 0.55 inside the head, and roundHead
                // below covers those starts.
                cairo_move_to(cr, -0.3, s * 0.55);
                cairo_curve_to(cr, -0.6, s * 0.9, -0.9, s * 0.85, -1.05, s * 0.95);
                stroke(cr, hex(0x8a5a00), 0.22);
                cairo_move_to(cr, -0.3, s * 0.55);
                cairo_curve_to(cr, -0.6, s * 0.9, -0.9, s * 0.85, -1.05, s * 0.95);
                stroke(cr, gold, 0.12);
            }
            // One whisker on the pearl's side, from the head out to y = 1.55. That is close to the
            // upper edge of the pearl at 2.0 - 0.42 = 1.58, so the two seem connected.
            cairo_move_to(cr, 0.6, 0.45);
            cairo_curve_to(cr, 0.7, 0.9, 0.3, 1.2, 0.1, 1.55);
            stroke(cr, gold, 0.08);
            roundHead(cr, hc.base, hc.edge, r);
            scales(cr, hex(0x8ad8ff), 0.5, 0.06);
            eyes(cr, 0.28, 0.38, 0.22, hex(0xffc21a));
            for (int s : {-1, 1}) disc(cr, 0.78, s * 0.16, 0.06);
            fill(cr, hex(0x0a1f5a));
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 37: {  // locomotive with a chimney and a red cowcatcher
            // The cowcatcher goes under the engine body, whose front edge is at -0.9 + 1.68 =
            // 0.78, so what shows is the part from there to 1.02. The cab roof and chimney are
            // painted on top afterwards.
            polygonPath(cr, {0.7, -0.75, 1.02, -0.4, 1.02, 0.4, 0.7, 0.75});
            setColor(cr, hex(0x4a0a0a));
            cairo_set_line_width(cr, 0.08);
            cairo_stroke_preserve(cr);
            fill(cr, hex(0xe8383a));
            roundRectPath(cr, -0.9, -0.85, 1.68, 1.7, 0.3);
            shadedPath(cr, hc.base, hc.edge, 0.11);
            roundRectPath(cr, -0.85, -0.7, 0.55, 1.4, 0.15);
            fill(cr, hex(0xe8383a));
            disc(cr, 0.0, 0, 0.22);
            setColor(cr, hex(0x1a1a1a));
            cairo_set_line_width(cr, 0.08);
            cairo_stroke_preserve(cr);
            fill(cr, hex(0x3a3a40));
            eyes(cr, 0.45, 0.4, 0.2);
            gloss(cr, 0.85, 0.35);
            return;
        }
        case 38: {  // bee
            for (int s : {-1, 1}) {
                cairo_move_to(cr, 0.4, s * 0.35);
                cairo_curve_to(cr, 0.75, s * 0.45, 0.85, s * 0.7, 0.75, s * 0.85);
                stroke(cr, hex(0x1a1208), 0.08);
                disc(cr, 0.75, s * 0.85, 0.1);
                fill(cr, hex(0x1a1208));
            }
            roundHead(cr, hc.base, hc.edge, 0.86);
            // The stripe is clipped to 0.86, the radius of this head; the default 0.9 of crossBand
            // would let it stick out beyond the ball.
            crossBand(cr, -0.86, -0.5, hex(0x2a2420), 0.86);
            eyes(cr, 0.28, 0.36, 0.24);
            blush(cr, 0.42, 0.6, 0.1);
            edgeLine(cr, hc.edge, 0.86, 0.11);
            return;
        }
        case 39: {  // alien: big head, huge eyes, antenna
            // The antenna points backwards and ends in a ball at x = -1.0 with radius 0.12, so it
            // reaches 1.12 units, just within the 1.136 of the image.
            cairo_move_to(cr, -0.6, 0);
            cairo_line_to(cr, -1.0, 0);
            stroke(cr, hc.edge, 0.1);
            disc(cr, -1.0, 0, 0.12);
            fill(cr, hex(0xff4af0));
            roundHead(cr, hc.base, hc.edge, r);
            for (int s : {-1, 1}) ellipse(cr, 0.3, s * 0.36, 0.38, 0.22, s * 35);
            fill(cr, hex(0x101018));
            for (int s : {-1, 1}) disc(cr, 0.36, s * 0.28, 0.07);
            fill(cr, pal::white);
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 40: {  // shark: pointed snout, small eyes, gills
            cairo_new_path(cr);
            // A closed outline, wide at the back and drawn out to a snout at x = 1.35, replaces
            // the round head. The frame set for this skin in headGeom is fitted to that length.
            // Gills, eyes and mouth are added after the fill, and the circular edge line is left
            // out.
            cairo_move_to(cr, -0.9, -0.85);
            cairo_curve_to(cr, 0.2, -1.0, 1.3, -0.5, 1.35, 0.0);
            cairo_curve_to(cr, 1.3, 0.5, 0.2, 1.0, -0.9, 0.85);
            cairo_curve_to(cr, -1.05, 0.4, -1.05, -0.4, -0.9, -0.85);
            cairo_close_path(cr);
            shadedPath(cr, hc.base, hc.edge, 0.11);
            for (int s : {-1, 1}) {
                for (double x : {-0.55, -0.35}) {
                    cairo_move_to(cr, x, s * 0.45);
                    cairo_line_to(cr, x + 0.05, s * 0.75);
                }
            }
            stroke(cr, hex(0x2f4a68), 0.07);
            eyes(cr, 0.45, 0.45, 0.15);
            cairo_new_path(cr);
            cairo_arc(cr, 0.7, 0, 0.3, -0.4 * kPi, 0.4 * kPi);
            stroke(cr, pal::ink, 0.07);
            gloss(cr, 0.85, 0.35);
            return;
        }
        case 41: {  // rainbow: white head with a rainbow cap
            roundHead(cr, hc.base, hc.edge, r);
            static const unsigned cols[7] = {0xff3b3b, 0xff9a1f, 0xffe02a, 0x4fd83a, 0x2ad6e0, 0x3f6fff, 0xa04ff0};
            cairo_save(cr);
            disc(cr, 0, 0, r);
            cairo_clip(cr);
            // Seven strips, 0.12 apart and 0.13 wide, so each overlaps the next by 0.01 and no gap
            // shows. They begin at the back of the head and end at -0.92 + 0.72 + 0.13 = -0.07,
            // leaving the front white for the face.
            for (int i = 0; i < 7; ++i) {
                cairo_rectangle(cr, -r + i * 0.12, -r, 0.13, 2 * r);
                fill(cr, hex(cols[i]));
            }
            cairo_restore(cr);
            // The strips have covered most of the highlight from roundHead, so the gloss is
            // painted again over the cap.
            gloss(cr, r, 0.45);
            eyes(cr, 0.36, 0.38, 0.24, hex(0x8a4af0), 0.32, true);
            blush(cr, 0.5, 0.62, 0.12);
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 42: {  // dart frog: bulging eyes and a wide grin
            roundHead(cr, hc.base, hc.edge, r);
            spots(cr, 421, 5, 0.35, 0.6, 0.1, 0.14, hex(0x0a0f2a));
            crossBand(cr, -0.92, -0.62, hex(0xffd81f), r);
            cairo_new_path(cr);
            cairo_arc(cr, 0.3, 0, 0.55, -0.38 * kPi, 0.38 * kPi);
            stroke(cr, hex(0x0a0f2a), 0.08);
            for (int s : {-1, 1}) {
                disc(cr, 0.1, s * 0.55, 0.32);
                setColor(cr, hc.edge);
                cairo_set_line_width(cr, 0.1);
                cairo_stroke_preserve(cr);
                fill(cr, hc.base);
            }
            eyes(cr, 0.14, 0.55, 0.22);
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 43: {  // unicorn: golden horn, pastel mane
            // The horn's base at x = 0.45 lies inside the head of radius 0.86, which is painted
            // next and leaves the part up to 1.08 visible. The mane and the eyes, by contrast,
            // have to follow the head.
            polygonPath(cr, {0.45, -0.14, 1.08, 0, 0.45, 0.14});
            setColor(cr, hex(0x8a6a00));
            cairo_set_line_width(cr, 0.06);
            cairo_stroke_preserve(cr);
            fill(cr, hex(0xffd84a));
            roundHead(cr, hc.base, hc.edge, 0.86);
            const unsigned mane[3] = {0xff8ac8, 0x8ae0ff, 0xc29aff};
            for (int i = 0; i < 3; ++i) {
                cairo_move_to(cr, -0.86, -0.3 + i * 0.3);
                cairo_curve_to(cr, -0.5, -0.25 + i * 0.3, -0.3, -0.35 + i * 0.3, -0.1, -0.3 + i * 0.3);
                stroke(cr, hex(mane[i]), 0.2);
            }
            eyes(cr, 0.28, 0.4, 0.22, hex(0xc04ad0), 0.32, true);
            blush(cr, 0.4, 0.62, 0.12);
            edgeLine(cr, hc.edge, 0.86, 0.11);
            return;
        }
        case 44: {  // zebra
            roundHead(cr, hc.base, hc.edge, r);
            cairo_save(cr);
            disc(cr, 0, 0, r);
            cairo_clip(cr);
            // Three stripes running over the back half of the head, bending in an S. They start
            // and end beyond the rim, where the clip cuts them; the muzzle and the eyes are
            // painted after the restore.
            for (double x : {-0.7, -0.35, 0.0}) {
                cairo_move_to(cr, x, -1);
                cairo_curve_to(cr, x + 0.2, -0.4, x - 0.2, 0.4, x, 1);
                stroke(cr, hex(0x1e1e22), 0.14);
            }
            cairo_restore(cr);
            ellipse(cr, 0.62, 0, 0.3, 0.42);
            fill(cr, hex(0x3a3a44));
            eyes(cr, 0.22, 0.42, 0.2);
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 45: {  // clownfish
            for (int s : {-1, 1}) polygonPath(cr, {-0.2, s * 0.7, 0.2, s * 0.8, -0.5, s * 1.05});
            fill(cr, hex(0xff7a1a));
            roundHead(cr, hc.base, hc.edge, 0.86);
            // Black first, then the narrower white band, which leaves black edges of 0.07. Both
            // calls pass 0.86 to match the head.
            crossBand(cr, -0.35, 0.0, hex(0x141414), 0.86);
            crossBand(cr, -0.28, -0.07, hex(0xfafafa), 0.86);
            eyes(cr, 0.38, 0.36, 0.2);
            edgeLine(cr, hc.edge, 0.86, 0.11);
            return;
        }
        case 46: {  // dolphin
            cairo_new_path(cr);
            cairo_move_to(cr, -0.9, -0.8);
            cairo_curve_to(cr, 0.0, -1.0, 0.7, -0.6, 0.8, -0.25);
            cairo_line_to(cr, 1.25, -0.12);
            cairo_curve_to(cr, 1.3, 0.0, 1.3, 0.05, 1.25, 0.12);
            cairo_line_to(cr, 0.8, 0.25);
            cairo_curve_to(cr, 0.7, 0.6, 0.0, 1.0, -0.9, 0.8);
            cairo_curve_to(cr, -1.02, 0.4, -1.02, -0.4, -0.9, -0.8);
            cairo_close_path(cr);
            shadedPath(cr, hc.base, hc.edge, 0.11);
            eyes(cr, 0.32, 0.42, 0.18);
            cairo_move_to(cr, 0.82, 0.25);
            cairo_curve_to(cr, 1.0, 0.3, 1.1, 0.25, 1.2, 0.12);
            stroke(cr, pal::ink, 0.06);
            gloss(cr, 0.85, 0.45);
            return;
        }
        case 47: {  // peppermint head
            roundHead(cr, hc.base, hc.edge, r);
            // Six red swirls, 60 degrees apart, each with a narrow start in the centre and a wide
            // end at 0.88. The save and restore undo each turn, and the gloss afterwards is needed
            // because the swirls cover the first one.
            for (int i = 0; i < 6; ++i) {
                cairo_save(cr);
                cairo_rotate(cr, i * kPi / 3);
                cairo_move_to(cr, 0, 0);
                cairo_curve_to(cr, 0.3, -0.1, 0.6, -0.35, 0.88, -0.3);
                cairo_line_to(cr, 0.88, 0.2);
                cairo_curve_to(cr, 0.55, 0.1, 0.3, 0.1, 0, 0);
                fill(cr, hex(0xe8202e));
                cairo_restore(cr);
            }
            gloss(cr, r, 0.7);
            eyes(cr, 0.35, 0.38, 0.22);
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 48: {  // dino
            roundHead(cr, hc.base, hc.edge, r);
            polygonPath(cr, {-0.75, -0.2, -0.35, -0.2, -0.55, -0.5});
            polygonPath(cr, {-0.75, 0.2, -0.35, 0.2, -0.55, 0.5});
            fill(cr, hex(0xff9a2a));
            eyes(cr, 0.2, 0.42, 0.22);
            cairo_new_path(cr);
            cairo_arc(cr, 0.4, 0, 0.45, -0.3 * kPi, 0.3 * kPi);
            stroke(cr, pal::ink, 0.07);
            // Two small white triangles on the line of the mouth, mirrored by s. They are filled
            // after the smile is stroked, so the teeth lie over the line.
            for (int s : {-1, 1}) {
                polygonPath(cr, {0.72, s * 0.12, 0.8, s * 0.2, 0.7, s * 0.26});
            }
            fill(cr, pal::white);
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 49: {  // lion with a big mane
            std::vector<double> pts;
            // 24 corners alternating between 1.05 and 0.85 give 12 points, moved back by 0.05, so
            // the mane reaches 1.10 units behind the centre. The face is a smaller ball of 0.68 on
            // top, which leaves a wide ring of mane around it.
            for (int k = 0; k < 24; ++k) {
                const double a = 2 * kPi * k / 24;
                const double rr = (k % 2 == 0) ? 1.05 : 0.85;
                pts.push_back(rr * std::cos(a) - 0.05);
                pts.push_back(rr * std::sin(a));
            }
            polygonPath(cr, pts);
            shadedPath(cr, hex(0xc0641a), hex(0x5a2a08), 0.08);
            roundHead(cr, hc.base, hc.edge, 0.68);
            for (int s : {-1, 1}) disc(cr, -0.3, s * 0.55, 0.15);
            fill(cr, hc.base);
            ellipse(cr, 0.4, 0, 0.22, 0.3);
            fill(cr, hex(0xfff0d0));
            disc(cr, 0.56, 0, 0.09);
            fill(cr, hex(0x5a2a08));
            eyes(cr, 0.12, 0.3, 0.15);
            return;
        }
        case 50: {  // koi with whiskers and a red crown
            for (int s : {-1, 1}) {
                cairo_move_to(cr, 0.7, s * 0.25);
                cairo_curve_to(cr, 0.95, s * 0.35, 1.0, s * 0.6, 0.9, s * 0.8);
                stroke(cr, hex(0xd04020), 0.07);
            }
            roundHead(cr, hc.base, hc.edge, 0.88);
            ellipse(cr, -0.2, 0, 0.5, 0.4);
            fill(cr, hex(0xff4a1a));
            eyes(cr, 0.35, 0.42, 0.18);
            edgeLine(cr, hc.edge, 0.88, 0.11);
            return;
        }
        case 51: {  // lava: rock head with glowing eyes and cracks
            glow(cr, hex(0xff6a00), 0.6, 1.0, 0.6);
            roundHead(cr, hc.base, hc.edge, 0.88);
            cairo_move_to(cr, -0.8, 0.1);
            cairo_line_to(cr, -0.4, -0.1);
            cairo_line_to(cr, -0.1, 0.25);
            cairo_move_to(cr, -0.4, -0.1);
            cairo_line_to(cr, -0.5, -0.55);
            stroke(cr, hex(0xff6a00), 0.1);
            // The eyes are tilted ovals with a negative angle on the s = 1 side, so their front
            // ends lean towards the middle and look angry. eyes() is not used, as its white and
            // ink would not glow.
            for (int s : {-1, 1}) ellipse(cr, 0.35, s * 0.35, 0.2, 0.13, -s * 15);
            fill(cr, hex(0xffd21f));
            for (int s : {-1, 1}) disc(cr, 0.42, s * 0.35, 0.07);
            fill(cr, hex(0xff4a00));
            return;
        }
        case 52: {  // galaxy
            roundHead(cr, hc.base, hc.edge, r);
            ellipse(cr, -0.3, 0.2, 0.5, 0.3, 30);
            fill(cr, hex(0xb04fe0), 0.6);
            Lcg g{521};
            for (int i = 0; i < 6; ++i) {
                const double a = 2 * kPi * g.next(), rr = 0.3 + 0.5 * g.next();
                // The whole star field is moved back by 0.2, which keeps most of the stars away
                // from the eyes at x = 0.35. The stars are collected and filled in one go after
                // the loop.
                starPath(cr, rr * std::cos(a) - 0.2, rr * std::sin(a), 0.08, 0.03, 4, 0);
            }
            fill(cr, hex(0xfff8d0));
            eyes(cr, 0.35, 0.38, 0.22, hex(0x6a4aff));
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 53: {  // turtle: small head
            roundHead(cr, hc.base, hc.edge, 0.82);
            eyes(cr, 0.3, 0.36, 0.2);
            cairo_new_path(cr);
            cairo_arc(cr, 0.45, 0, 0.25, -0.3 * kPi, 0.3 * kPi);
            stroke(cr, pal::ink, 0.06);
            blush(cr, 0.35, 0.58, 0.1);
            edgeLine(cr, hc.edge, 0.82, 0.11);
            return;
        }
        case 54: {  // peacock: blue head, crest
            // Three crest feathers spreading from (-0.5, 0) to y = -0.4, 0 and 0.4 at x = -1.0.
            // The head of radius 0.85 is painted later and hides their common root.
            for (int k = -1; k <= 1; ++k) {
                cairo_move_to(cr, -0.5, 0);
                cairo_line_to(cr, -1.0, k * 0.4);
                stroke(cr, hex(0x0a2a6a), 0.06);
                disc(cr, -1.0, k * 0.4, 0.1);
                fill(cr, hex(0x2fd0a0));
            }
            roundHead(cr, hc.base, hc.edge, 0.85);
            for (int s : {-1, 1}) ellipse(cr, 0.3, s * 0.38, 0.28, 0.18, s * 20);
            fill(cr, pal::white);
            eyes(cr, 0.32, 0.38, 0.16);
            polygonPath(cr, {0.65, -0.12, 1.0, 0, 0.65, 0.12});
            fill(cr, hex(0x6a6a70));
            edgeLine(cr, hc.edge, 0.85, 0.11);
            return;
        }
        case 55: {  // hedgehog: small face with a pointy nose
            cairo_new_path(cr);
            cairo_move_to(cr, -0.7, -0.7);
            cairo_curve_to(cr, 0.2, -0.8, 0.8, -0.3, 1.05, 0);
            cairo_curve_to(cr, 0.8, 0.3, 0.2, 0.8, -0.7, 0.7);
            cairo_curve_to(cr, -0.9, 0.3, -0.9, -0.3, -0.7, -0.7);
            cairo_close_path(cr);
            shadedPath(cr, hc.base, hc.edge, 0.1);
            std::vector<double> pts;
            // Eleven corners over the rear half circle, from 90 to 270 degrees, alternating
            // between 1.0 and 0.7, give six spikes with the outermost two at the ends. Everything
            // is moved back by 0.25, and the fill closes the shape with a straight line, which
            // forms the border towards the face.
            for (int k = 0; k < 11; ++k) {
                const double a = kPi * 0.5 + kPi * k / 10;
                const double rr = (k % 2 == 0) ? 1.0 : 0.7;
                pts.push_back(rr * std::cos(a) - 0.25);
                pts.push_back(rr * std::sin(a));
            }
            polygonPath(cr, pts);
            fill(cr, hex(0x6a4020));
            eyes(cr, 0.3, 0.32, 0.16);
            disc(cr, 1.0, 0, 0.12);
            fill(cr, hex(0x1a1010));
            blush(cr, 0.45, 0.45, 0.1);
            return;
        }
        case 56: {  // red panda: white-tipped ears, white cheeks, tear marks
            ear(cr, -1, -0.4, 0.62, 0.32, hc.base, hex(0xfff4e8), hc.edge, true);
            ear(cr, 1, -0.4, 0.62, 0.32, hc.base, hex(0xfff4e8), hc.edge, true);
            roundHead(cr, hc.base, hc.edge, r);
            for (int s : {-1, 1}) ellipse(cr, 0.42, s * 0.36, 0.34, 0.26, s * 20);
            fill(cr, hex(0xfff4e8));
            // The tear marks are stroked before the eyes, so the eyes cover the upper ends of the
            // lines.
            for (int s : {-1, 1}) {
                cairo_move_to(cr, 0.3, s * 0.5);
                cairo_line_to(cr, 0.55, s * 0.62);
            }
            stroke(cr, hex(0x7a2a10), 0.1);
            eyes(cr, 0.24, 0.36, 0.19);
            disc(cr, 0.78, 0, 0.1);
            fill(cr, hex(0x1a0a08));
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 57: {  // mermaid: face framed by long red hair, a starfish clip
            cairo_new_path(cr);
            cairo_move_to(cr, 0.2, -0.9);
            cairo_curve_to(cr, -0.6, -1.0, -1.1, -0.6, -1.05, 0.0);
            cairo_curve_to(cr, -1.1, 0.6, -0.6, 1.0, 0.2, 0.9);
            cairo_curve_to(cr, -0.2, 0.6, -0.3, -0.6, 0.2, -0.9);
            cairo_close_path(cr);
            shadedPath(cr, hex(0xb04ad8), hex(0x4a1a68), 0.1);
            disc(cr, 0.12, 0, 0.72);
            shadedPath(cr, hc.base, hc.edge, 0.1);
            // shadedPath has cleared the face disc, so the same disc is entered again as a clip.
            // The hair ellipse inside it reaches forward to x = -0.05 and makes a fringe that ends
            // exactly at the outline of the face.
            cairo_save(cr);
            disc(cr, 0.12, 0, 0.72);
            cairo_clip(cr);
            ellipse(cr, -0.55, 0, 0.5, 0.9);
            fill(cr, hex(0xb04ad8));
            cairo_restore(cr);
            eyes(cr, 0.35, 0.3, 0.16, hex(0x1fa0c0), 0.32, true);
            blush(cr, 0.45, 0.45, 0.08);
            starPath(cr, -0.45, -0.55, 0.2, 0.08, 5);
            fill(cr, hex(0xff9ac0));
            return;
        }
        case 58: {  // ninja: black hood, eye slit, red headband tails
            // The loose ends of the headband are drawn first and start at x = -0.7, under the
            // head. The band itself, at -0.7 to -0.45, is added after the head and meets them
            // there.
            for (int s : {-1, 1}) {
                cairo_move_to(cr, -0.7, s * 0.1);
                cairo_curve_to(cr, -0.9, s * 0.3, -1.0, s * 0.2, -1.05, s * 0.45);
                stroke(cr, hex(0xe8202a), 0.14);
            }
            roundHead(cr, hc.base, hc.edge, 0.86);
            crossBand(cr, -0.7, -0.45, hex(0xe8202a), 0.86);
            roundRectPath(cr, 0.12, -0.58, 0.42, 1.16, 0.2);
            fill(cr, hex(0xffd8b8));
            eyes(cr, 0.33, 0.3, 0.15);
            for (int s : {-1, 1}) {
                cairo_move_to(cr, 0.2, s * 0.12);
                cairo_line_to(cr, 0.45, s * 0.2);
            }
            stroke(cr, pal::ink, 0.06);
            edgeLine(cr, hc.edge, 0.86, 0.11);
            return;
        }
        case 59: {  // mummy: wraps and one glowing eye
            roundHead(cr, hc.base, hc.edge, r);
            cairo_save(cr);
            disc(cr, 0, 0, r);
            cairo_clip(cr);
            // The same slanted wraps as on the body, with a slightly different spacing, 0.32, and
            // a shift of 0.8 from top to bottom, clipped to the head's radius.
            for (int i = -3; i <= 3; ++i) {
                cairo_move_to(cr, -1 + i * 0.32, -1);
                cairo_line_to(cr, -0.2 + i * 0.32, 1);
                stroke(cr, hex(0xb0a078), 0.06);
            }
            cairo_restore(cr);
            disc(cr, 0.35, -0.35, 0.2);
            fill(cr, hex(0x2a2418));
            disc(cr, 0.4, -0.35, 0.11);
            fill(cr, hex(0x7aff6a));
            cairo_move_to(cr, 0.2, 0.15);
            cairo_line_to(cr, 0.55, 0.55);
            stroke(cr, hex(0x8a7a50), 0.1);
            eyes(cr, 0.35, 0.35, 0.0001);
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 60: {  // skull
            roundHead(cr, hc.base, hc.edge, 0.88);
            // Hollow sockets with small lights in place of eyes(). The lights are set a little
            // forward and inwards, at (0.3, 0.32) against socket centres at (0.25, 0.36).
            for (int s : {-1, 1}) ellipse(cr, 0.25, s * 0.36, 0.22, 0.2);
            fill(cr, hex(0x1a1a28));
            for (int s : {-1, 1}) disc(cr, 0.3, s * 0.32, 0.07);
            fill(cr, hex(0xff4a8a));
            polygonPath(cr, {0.5, -0.08, 0.62, 0, 0.5, 0.08});
            fill(cr, hex(0x1a1a28));
            for (double y : {-0.24, -0.08, 0.08, 0.24}) {
                cairo_move_to(cr, 0.7, y);
                cairo_line_to(cr, 0.84, y);
            }
            stroke(cr, hex(0x6a6a78), 0.06);
            return;
        }
        case 61: {  // imp: horns
            for (int s : {-1, 1}) {
                cairo_new_path(cr);
                // Each horn is a closed shape with its own outline and is finished within the
                // loop. Its base at |y| = 0.45 to 0.55 lies inside the 0.86 head painted
                // afterwards, so the horns seem to grow from behind.
                cairo_move_to(cr, -0.1, s * 0.55);
                cairo_curve_to(cr, -0.2, s * 0.9, -0.5, s * 1.0, -0.75, s * 0.95);
                cairo_curve_to(cr, -0.5, s * 0.8, -0.4, s * 0.6, -0.45, s * 0.45);
                cairo_close_path(cr);
                setColor(cr, hex(0x1a0a0a));
                cairo_set_line_width(cr, 0.08);
                cairo_stroke_preserve(cr);
                fill(cr, hex(0xf0e8d8));
            }
            roundHead(cr, hc.base, hc.edge, 0.86);
            for (int s : {-1, 1}) {
                cairo_move_to(cr, 0.1, s * 0.15);
                cairo_line_to(cr, 0.35, s * 0.55);
            }
            stroke(cr, hex(0x4a0a10), 0.09);
            eyes(cr, 0.36, 0.36, 0.18, hex(0xffd21f));
            cairo_new_path(cr);
            cairo_arc(cr, 0.5, 0, 0.25, -0.35 * kPi, 0.35 * kPi);
            stroke(cr, pal::ink, 0.06);
            edgeLine(cr, hc.edge, 0.86, 0.11);
            return;
        }
        case 62: {  // snowman: carrot nose, top hat, scarf
            roundHead(cr, hc.base, hc.edge, 0.86);
            // The hat lies over the back of the head: the crown from -0.9 to -0.4, the wider brim
            // from -0.45 to -0.3 and the red ribbon between them. It has to come after roundHead,
            // unlike ears and horns, because it is worn on top.
            roundRectPath(cr, -0.9, -0.55, 0.5, 1.1, 0.1);
            fill(cr, hex(0x1e1e26));
            roundRectPath(cr, -0.45, -0.75, 0.15, 1.5, 0.05);
            fill(cr, hex(0x1e1e26));
            cairo_rectangle(cr, -0.5, -0.55, 0.08, 1.1);
            fill(cr, hex(0xe8303a));
            polygonPath(cr, {0.5, -0.1, 1.1, 0, 0.5, 0.1});
            fill(cr, hex(0xff8a1a));
            for (int s : {-1, 1}) disc(cr, 0.22, s * 0.32, 0.1);
            fill(cr, hex(0x1e1e26));
            blush(cr, 0.4, 0.55, 0.1);
            return;
        }
        case 63: {  // pirate: bandana, eye patch, gold earring
            roundHead(cr, hc.base, hc.edge, 0.86);
            cairo_save(cr);
            disc(cr, 0, 0, 0.86);
            cairo_clip(cr);
            // The bandana is a rectangle from x = -1 to -0.1 cut to the head by the clip. Its
            // white dots are drawn before the restore, so those near the rim are cut as well.
            cairo_rectangle(cr, -1, -1, 0.9, 2);
            fill(cr, hex(0xd8202a));
            spotRing(cr, 5, 0.55, 0.06, pal::white, 90);
            cairo_restore(cr);
            cairo_move_to(cr, -0.1, -0.86);
            cairo_line_to(cr, 0.45, 0.1);
            stroke(cr, pal::ink, 0.06);
            disc(cr, 0.4, -0.33, 0.2);
            fill(cr, pal::ink);
            eyes(cr, 0.35, 0.33, 0.18);
            // eyes() draws a pair and cannot leave one out, so the patch is painted after it to
            // cover the eye on the negative y side. At radius 0.22 it is a little larger than the
            // eye's 0.18.
            disc(cr, 0.4, -0.33, 0.22);
            fill(cr, pal::ink);
            disc(cr, -0.2, 0.86, 0.12);
            stroke(cr, hex(0xffc21a), 0.06);
            edgeLine(cr, hc.edge, 0.86, 0.11);
            return;
        }
        case 64: {  // parrot: hooked beak
            roundHead(cr, hc.base, hc.edge, 0.86);
            for (int s : {-1, 1}) ellipse(cr, 0.3, s * 0.35, 0.28, 0.2);
            fill(cr, pal::white);
            eyes(cr, 0.3, 0.35, 0.14, hex(0xffd21f));
            cairo_new_path(cr);
            // The beak is not symmetrical: its tip bends towards positive y, which gives the hook.
            // It is added after the head and has its own grey outline.
            cairo_move_to(cr, 0.55, -0.3);
            cairo_curve_to(cr, 1.0, -0.3, 1.2, 0.0, 1.05, 0.3);
            cairo_curve_to(cr, 0.95, 0.15, 0.8, 0.2, 0.55, 0.3);
            cairo_close_path(cr);
            setColor(cr, hex(0x3a3a3a));
            cairo_set_line_width(cr, 0.07);
            cairo_stroke_preserve(cr);
            fill(cr, hex(0xffd87a));
            edgeLine(cr, hc.edge, 0.86, 0.11);
            return;
        }
        case 65: {  // jellyfish bell with a shy face
            // Halo, wavy bell, then face, as on the body. The outline has an opacity of 0.9, and
            // the shading uses 0.9 so that it covers the bumps of an outline built from 0.82 and
            // 0.1.
            glow(cr, hex(0xff9af0), 0.5, 1.05, 0.7);
            scallop(cr, 9, 0.82, 0.1);
            setColor(cr, hc.edge, 0.9);
            cairo_set_line_width(cr, 0.1);
            cairo_stroke_preserve(cr);
            shade(cr, hc.base, 0.9, 0.6);
            gloss(cr, 0.85, 0.5);
            eyes(cr, 0.3, 0.32, 0.2);
            blush(cr, 0.42, 0.55, 0.12);
            return;
        }
        case 66: {  // phoenix: fiery crest
            for (int k = -2; k <= 2; ++k) {
                cairo_save(cr);
                cairo_rotate(cr, kPi + k * 0.4);
                cairo_move_to(cr, 0.5, -0.2);
                cairo_curve_to(cr, 0.8, -0.2, 1.0, -0.1, 1.15, 0);
                cairo_curve_to(cr, 1.0, 0.1, 0.8, 0.2, 0.5, 0.2);
                cairo_close_path(cr);
                // k runs from -2 to 2, and k % 2 is -1 or 1 for the odd ones; both count as true,
                // so the colours alternate correctly for negative k too: yellow, orange, yellow,
                // orange, yellow.
                fill(cr, k % 2 ? hex(0xff8a1a) : hex(0xffe04a));
                cairo_restore(cr);
            }
            roundHead(cr, hc.base, hc.edge, 0.8);
            eyes(cr, 0.25, 0.34, 0.2, hex(0xffd21f));
            polygonPath(cr, {0.55, -0.14, 1.0, 0, 0.55, 0.14});
            fill(cr, hex(0xffd21f));
            edgeLine(cr, hc.edge, 0.8, 0.11);
            return;
        }
        case 67: {  // crystal head
            std::vector<double> pts;
            for (int k = 0; k < 8; ++k) {
                pts.push_back(0.92 * std::cos(k * kPi / 4 + kPi / 8));
                pts.push_back(0.92 * std::sin(k * kPi / 4 + kPi / 8));
            }
            polygonPath(cr, pts);
            shadedPath(cr, hc.base, hc.edge, 0.1);
            // Steps by 2, so every other facet is lightened and the ones between keep the shaded
            // base. The corner angles match the outline built above, so the triangles end on its
            // edge.
            for (int k = 0; k < 8; k += 2) {
                const double a = k * kPi / 4 + kPi / 8;
                polygonPath(cr, {0, 0, 0.92 * std::cos(a), 0.92 * std::sin(a), 0.92 * std::cos(a + kPi / 4),
                                 0.92 * std::sin(a + kPi / 4)});
                fill(cr, pal::white, 0.25);
            }
            eyes(cr, 0.32, 0.38, 0.22, hex(0x2a6aff));
            starPath(cr, -0.45, -0.4, 0.2, 0.05, 4, 0);
            fill(cr, pal::white);
            return;
        }
        case 68: {  // panther
            ear(cr, -1, -0.4, 0.62, 0.32, hc.base, hex(0x5a3a8a), hc.edge);
            ear(cr, 1, -0.4, 0.62, 0.32, hc.base, hex(0x5a3a8a), hc.edge);
            roundHead(cr, hc.base, hc.edge, r);
            for (int s : {-1, 1}) ellipse(cr, 0.32, s * 0.36, 0.2, 0.13, -s * 20);
            fill(cr, hex(0x6aff7a));
            // The pupils are narrow ovals, 0.05 by 0.12, set across the green eyes for a cat's
            // look. They are filled separately, because the greens were painted in the fill
            // before.
            for (int s : {-1, 1}) ellipse(cr, 0.34, s * 0.36, 0.05, 0.12);
            fill(cr, hex(0x101010));
            disc(cr, 0.75, 0, 0.09);
            fill(cr, hex(0xc09aff));
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 69: {  // leopard
            ear(cr, -1, -0.4, 0.62, 0.3, hc.base, hex(0xfff0c0), hc.edge, true);
            ear(cr, 1, -0.4, 0.62, 0.3, hc.base, hex(0xfff0c0), hc.edge, true);
            roundHead(cr, hc.base, hc.edge, r);
            // Three open rings at the back of the head, with the same opening of 0.8 radians as
            // the rosettes of the body, kept clear of the eyes and the muzzle.
            for (const auto& [x, y] : std::vector<std::pair<double, double>>{{-0.5, -0.3}, {-0.55, 0.3}, {-0.15, 0.0}}) {
                cairo_new_path(cr);
                cairo_arc(cr, x, y, 0.13, 0.2, 2 * kPi - 0.6);
                stroke(cr, hex(0x2a1a08), 0.07);
            }
            ellipse(cr, 0.55, 0, 0.3, 0.42);
            fill(cr, hex(0xfff6e0));
            eyes(cr, 0.2, 0.4, 0.19, hex(0x5ab02a));
            disc(cr, 0.78, 0, 0.09);
            fill(cr, hex(0x3a1a08));
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
        case 70: {  // golden king: crown
            roundHead(cr, hc.base, hc.edge, 0.86);
            // The crown is worn on the back of the head with its three points at x of about -0.95
            // to -1.0 facing backwards and its base at x = -0.25. It is painted after the head and
            // carries its jewels at x = -0.55.
            polygonPath(cr, {-0.25, -0.55, -0.95, -0.75, -0.75, -0.3, -1.0, 0.0, -0.75, 0.3, -0.95, 0.75, -0.25,
                             0.55});
            setColor(cr, hex(0x6a4000));
            cairo_set_line_width(cr, 0.07);
            cairo_stroke_preserve(cr);
            fill(cr, hex(0xffe04a));
            for (double y : {-0.55, 0.0, 0.55}) disc(cr, -0.55, y, 0.09);
            fill(cr, hex(0xe8203a));
            eyes(cr, 0.3, 0.36, 0.2, hex(0x2a9aff));
            cairo_new_path(cr);
            cairo_arc(cr, 0.5, 0, 0.22, -0.35 * kPi, 0.35 * kPi);
            stroke(cr, pal::ink, 0.06);
            edgeLine(cr, hc.edge, 0.86, 0.11);
            return;
        }
        default: {  // plain colour skins 1 to 10
            roundHead(cr, hc.base, hc.edge, r);
            genericFace(cr, r);
            edgeLine(cr, hc.edge, r, 0.11);
            return;
        }
    }
}

}  // namespace

SkinTuning skinTuning(int skin) {
    // Tells the game how to scale and anchor the images drawn here; fields that a case does not
    // set keep their defaults. The anchors repeat those in headGeom. The head factor divided by
    // the body factor must equal headFactor(skin), and the body factor must suit bodyPx, otherwise
    // a skin shows at the wrong size.
    SkinTuning t;
    const double big = 1.3125, small = 0.77777778;
    switch (skin) {
        case 11: case 12: case 13: case 14: case 17: case 18: t.headAy = 0.52; break;
        case 21: case 22: case 23: case 24: case 25: case 28: case 30: case 32: case 35: t.headFactor = 0.85; break;
        case 26: t.headAx = 0.225; t.headAy = 0.65873015; break;
        case 31: case 33: case 34: t.headFactor = 0.75; break;
        case 36: t.headAy = 0.73417723; break;
        // Both factors include big, so their ratio stays 1.48318736, the value in headFactor.
        // Skins 39 and 40 need their own lines, since the default branch enlarges just the numbers
        // above 40.
        case 39: t.headFactor = 1.48318736 * big; t.bodyFactor = big; break;
        case 40: t.headAx = 0.45; t.headAy = 0.49; t.headFactor = 1.48318736 * big; t.bodyFactor = big; break;
        case 45: t.headAy = 0.52; t.headFactor = big; t.bodyFactor = big; break;
        case 46: t.headAy = 0.48; t.headFactor = big; t.bodyFactor = big; break;
        // small brings these two back down: 1.3125 * 0.77777778 is about 1.02, which fits their
        // body images of 47 pixels where the other large skins have 37.
        case 53: t.headFactor = 0.75 * big * small; t.bodyFactor = big * small; break;
        case 54: t.headFactor = 1.13513514 * big; t.bodyFactor = big; break;
        case 55: t.headAy = 0.52; t.headFactor = 0.75 * big * small; t.bodyFactor = big * small; break;
        default:
            if (skin > 40) {
                t.headFactor = big;
                t.bodyFactor = big;
            }
            break;
    }
    return t;
}

// Makes the body frame size available outside the unnamed namespace, so that callers need not
// repeat the skin ranges.
int skinBodyPx(int skin) { return bodyPx(skin); }

void loadSkinNames(const std::string& path) {
    // Reads the list into a local vector and hands it to g_names once every check has passed. A
    // file that cannot be opened or contains an error throws std::runtime_error and leaves the
    // names loaded earlier as they were.
    std::ifstream f(path);
    if (!f) throw std::runtime_error("cannot read the skin names " + path);
    std::vector<std::pair<std::string, std::string>> names;
    int lineNo = 0;
    for (std::string line; std::getline(f, line);) {
        // Counted before blank and comment lines are skipped, so the number in an error message is
        // the one an editor shows.
        ++lineNo;
        // Removes the carriage return of Windows line endings, which would otherwise end up in the
        // English name and count towards its length. It also lets a line holding nothing else pass
        // as empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Does not return: it throws with the file and line in front of the reason. The checks
        // below rely on that and go on as if the tested condition held.
        auto fail = [&](const std::string& why) {
            throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": " + why);
        };
        // t2 stays npos if there is no first tab, so the next test catches a missing first or
        // second tab alike. It also refuses a third tab, which leaves exactly three fields.
        const size_t t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos || line.find('\t', t2 + 1) != std::string::npos) {
            fail("expected \"<number><tab><Chinese name><tab><English name>\"");
        }
        // The number is compared as text with the next expected one, so a gap, a repeated number,
        // a swapped line or a form like "01" is refused. The position in the vector can then serve
        // as the skin number minus one.
        if (line.substr(0, t1) != std::to_string(names.size() + 1)) fail("skins must be listed in order, 1 to 70");
        std::string zh = line.substr(t1 + 1, t2 - t1 - 1), en = line.substr(t2 + 1);
        if (zh.empty() || en.empty()) fail("a name is empty");
        // The limit counts bytes, not characters. A Chinese character usually takes three bytes in
        // UTF-8, so such a name has room for five.
        if (zh.size() > 15 || en.size() > 15) fail("a name is longer than 15 bytes");
        names.emplace_back(std::move(zh), std::move(en));
    }
    if (names.size() != static_cast<size_t>(kSkinCount)) {
        throw std::runtime_error(path + ": lists " + std::to_string(names.size()) + " skins, expected 70");
    }
    g_names = std::move(names);
}

SkinName skinName(int skin) {
    // Skin numbers start at 1 while the list starts at 0. Until loadSkinNames has succeeded the
    // list is empty, so any number throws std::out_of_range.
    if (skin < 1 || skin > static_cast<int>(g_names.size())) throw std::out_of_range("skin number out of range");
    return {g_names[static_cast<size_t>(skin - 1)].first.c_str(), g_names[static_cast<size_t>(skin - 1)].second.c_str()};
}

std::vector<int> skinFrameDigits(int skin) {
    // Digit 1 is the head and the others are body frames. The list must contain every digit that
    // skinSegmentDigit can return for the skin, or a segment would ask for an image that
    // skinFrames does not make; skin 41, for example, needs 2 to 8 for its seven colours.
    switch (skin) {
        case 36: case 37: return {1, 2, 3, 4};
        case 41: return {1, 2, 3, 4, 5, 6, 7, 8};
        case 38: case 40: case 42: case 44: case 45: case 47: case 48: case 51: case 52: case 54: case 56: case 57:
        case 61:
            return {1, 2, 3};
        default: return {1, 2};
    }
}

std::string skinFrameName(int skin, int digit) {
    char buf[16];
    // The skin has two digits with a leading zero and the frame follows directly: skin 7 with
    // digit 1 gives "071.png", skin 36 with digit 4 gives "364.png". The padding keeps the names
    // unambiguous, since the last digit is then the frame.
    std::snprintf(buf, sizeof buf, "%02d%d.png", skin, digit);
    return buf;
}

int skinSegmentDigit(int skin, int i, int count) {
    // Chooses the image for segment i of a snake with count segments, where 0 is the head and
    // count - 1 the tail end. The switch sets the repeating pattern, and the lines after it
    // correct it for skins whose last segment is special.
    if (i == 0) return 1;
    int f = 2;
    switch (skin) {
        // Both start with 2 and 3 and then use 4. The dragon keeps that, so its legs appear once,
        // on segment 2. For the train the later correction turns 4 back into 3 except on the last
        // wagon: a train of 6 gets 1, 2, 3, 3, 3, 4.
        case 36: case 37: f = i == 1 ? 2 : (i == 2 ? 3 : 4); break;
        case 40: f = i == 1 ? 2 : 3; break;
        case 38: case 44: case 47: f = i % 2 ? 2 : 3; break;
        // Segments 1 to 7 get digits 2 to 8, and segment 8 starts again at 2.
        case 41: f = (i - 1) % 7 + 2; break;
        // A cycle of three with one frame 2 and two frames 3: segments 1 to 6 get 2, 3, 3, 2, 3,
        // 3. The line below has the opposite weight, 2, 2, 3, 2, 2, 3.
        case 42: case 52: f = i % 3 == 1 ? 2 : 3; break;
        case 45: case 51: f = i % 3 == 0 ? 3 : 2; break;
        case 48: case 54: case 56: case 57: case 61: f = 3; break;
        default: break;
    }
    // Tail fix-ups: only the newest segment keeps the tail image.
    if (skin == 37 && count > 3 && i < count - 1 && i >= 3) f = 3;
    // These skins are set to the tail image above, and all segments but the last are changed to
    // the ordinary body here: a snake of 5 gets 1, 2, 2, 2, 3. As the snake grows, the former end
    // turns into body by itself, because the choice depends on count.
    if ((skin == 48 || skin == 54 || skin == 56 || skin == 57 || skin == 61) && count > 2 && i < count - 1) f = 2;
    return f;
}

Image drawSkinFrame(int skin, int digit) {
    // Moves the origin to the anchor and then scales, in this order, so that the anchor is applied
    // in pixels. After that all painters can work in units. Head frames take their size from
    // headGeom, body frames are square.
    if (digit == 1) {
        const HeadGeom g = headGeom(skin);
        Canvas c(g.w, g.h);
        cairo_t* cr = c.cr();
        cairo_translate(cr, g.cx, g.cy);
        cairo_scale(cr, g.unit, g.unit);
        drawHead(cr, skin);
        return c.toImage();
    }
    const int s = bodyPx(skin);
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    cairo_translate(cr, s / 2.0, s / 2.0);
    // One unit is 98 percent of half the frame: 23.52 pixels for a 48 pixel body. This leaves a
    // thin margin of about half a pixel at radius 1, so smoothed edges are not cut off.
    cairo_scale(cr, s / 2.0 * 0.98, s / 2.0 * 0.98);
    // The skin ranges must match those the painters handle, because each painter treats an unknown
    // number as its last skin. Up to 35 the digit plays no part, so the single body frame serves
    // the whole snake.
    if (skin <= 10) {
        plainBody(cr, skin);
    } else if (skin <= 20) {
        countryBody(cr, skin);
    } else if (skin <= 35) {
        themedRoundBody(cr, skin);
    } else {
        directionalBody(cr, skin, digit);
    }
    return c.toImage();
}

std::vector<Frame> skinFrames(int skin) {
    std::vector<Frame> out;
    // One frame per digit in the order of skinFrameDigits, so the head comes first. Name and
    // picture are made from the same pair of numbers and cannot drift apart.
    for (int d : skinFrameDigits(skin)) out.push_back(Frame{skinFrameName(skin, d), drawSkinFrame(skin, d)});
    return out;
}

Image drawKillIcon() {
    // A rival's head with dizzy crossed eyes: "snakes knocked out".
    const int s = 48;
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    cairo_translate(cr, s / 2.0, s / 2.0);
    cairo_scale(cr, s / 2.0 * 0.9, s / 2.0 * 0.9);
    // Heads are drawn looking towards +x; a quarter turn to the left makes this one look up, so it
    // stands upright as an icon. It follows the move to the centre, so the head turns in place.
    cairo_rotate(cr, -kPi / 2);
    roundHead(cr, hex(0x9457f0), hex(0x3a1a80), 0.92);
    // Two crossed lines of half length 0.17 in each direction form an eye. Both crosses are
    // collected and stroked together, after the head, and the open mouth lies in front of them at
    // x = 0.68.
    for (int sgn : {-1, 1}) {
        const double x = 0.3, y = sgn * 0.38, k = 0.17;
        cairo_move_to(cr, x - k, y - k);
        cairo_line_to(cr, x + k, y + k);
        cairo_move_to(cr, x + k, y - k);
        cairo_line_to(cr, x - k, y + k);
    }
    stroke(cr, pal::ink, 0.14);
    ellipse(cr, 0.68, 0, 0.1, 0.16);
    fill(cr, pal::ink);
    edgeLine(cr, hex(0x3a1a80), 0.92, 0.11);
    return c.toImage();
}

}  // namespace assetgen
