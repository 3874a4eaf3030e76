#pragma once
// The game's one visual style: palette, rounded shapes with soft gradients and outlines, glossy
// buttons, dark dialog panels, icons and outlined text.
#include <cairo.h>

#include <string>
#include <vector>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

/// 0xRRGGBB to a colour.
constexpr Rgb hex(unsigned v) {
    return Rgb{((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighten(Rgb c, double t);  // towards white
Rgb darken(Rgb c, double t);   // towards black
void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);

/// The palette every screen shares.
namespace pal {
inline constexpr Rgb ink = hex(0x1b1f4b);       // outlines and text strokes
inline constexpr Rgb navy = hex(0x26307a);      // panel fill, top
inline constexpr Rgb navyDeep = hex(0x171c52);  // panel fill, bottom
inline constexpr Rgb rim = hex(0x6fdcff);       // panel rim
inline constexpr Rgb cream = hex(0xfff4d6);
inline constexpr Rgb sun = hex(0xffd23f);
inline constexpr Rgb orange = hex(0xff9a2e);
inline constexpr Rgb grass = hex(0x7ed321);
inline constexpr Rgb leaf = hex(0x3fae2a);
inline constexpr Rgb sky = hex(0x3ec5f5);
inline constexpr Rgb ocean = hex(0x2f6fe0);
inline constexpr Rgb berry = hex(0xff4f6d);
inline constexpr Rgb grape = hex(0x9b5cf6);
inline constexpr Rgb white = hex(0xffffff);
inline constexpr Rgb coin = hex(0xffc629);
inline constexpr Rgb textCyan = hex(0xa0d8eb);  // body text on panels (160, 216, 235)
}  // namespace pal

/// A two-tone button colour set (light top, dark bottom, edge).
struct ButtonColors {
    Rgb top, bottom, edge;
};
namespace buttons {
inline constexpr ButtonColors green{hex(0x9be84a), hex(0x42b324), hex(0x23761a)};
inline constexpr ButtonColors orange{hex(0xffc54a), hex(0xf47c1c), hex(0xa84a10)};
inline constexpr ButtonColors blue{hex(0x6fd0ff), hex(0x2f7fe8), hex(0x1b4aa8)};
inline constexpr ButtonColors red{hex(0xff8a7a), hex(0xe8384a), hex(0x9c1f2e)};
inline constexpr ButtonColors purple{hex(0xc89bff), hex(0x8a4fe6), hex(0x5a2ea8)};
inline constexpr ButtonColors grey{hex(0xd6dbe6), hex(0x8c94a8), hex(0x565d70)};
inline constexpr ButtonColors gold{hex(0xfff08a), hex(0xffb319), hex(0xb06f0a)};
}  // namespace buttons

// ---- paths ----
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
void circlePath(cairo_t* cr, double cx, double cy, double r);
void starPath(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double rotDeg = -90);
void polygonPath(cairo_t* cr, const std::vector<double>& xy);

// ---- fills ----
cairo_pattern_t* vGradient(double y0, double y1, Rgb top, Rgb bottom, double alphaTop = 1, double alphaBottom = 1);
void fillV(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, bool preserve = false);
void fillRadial(cairo_t* cr, double cx, double cy, double r, Rgb inner, Rgb outer, bool preserve = false,
                double fx = 0, double fy = 0);
void strokeWith(cairo_t* cr, Rgb c, double width, bool preserve = false, double alpha = 1);

/// A soft drop shadow of the current path (blurred by stacking widened strokes).
void softShadow(cairo_t* cr, double dy, double spread, double alpha);

// ---- building blocks ----
/// Dark dialog panel with a bright rim, used by every dialog and board.
void panel(cairo_t* cr, double x, double y, double w, double h, double r, double rimWidth = 6);
/// Light inset (a recessed area inside a panel).
void inset(cairo_t* cr, double x, double y, double w, double h, double r, double alpha = 0.35);
/// Glossy pill or rounded button face.
void glossyButton(cairo_t* cr, double x, double y, double w, double h, double r, const ButtonColors& c);
/// Round glossy button face.
void roundButton(cairo_t* cr, double cx, double cy, double rad, const ButtonColors& c);

// ---- icons, drawn centred at (cx, cy) with size s (roughly the icon's height) ----
void iconCoin(cairo_t* cr, double cx, double cy, double r);
void iconStar(cairo_t* cr, double cx, double cy, double r, Rgb fill = pal::sun);
void iconCheck(cairo_t* cr, double cx, double cy, double s, Rgb c = pal::white);
void iconCross(cairo_t* cr, double cx, double cy, double s, Rgb c = pal::white);
void iconPlus(cairo_t* cr, double cx, double cy, double s, Rgb c = pal::white);
void iconArrow(cairo_t* cr, double cx, double cy, double s, bool left, Rgb c = pal::white);
void iconBack(cairo_t* cr, double cx, double cy, double s, Rgb c = pal::white);
void iconGear(cairo_t* cr, double cx, double cy, double s, Rgb c = pal::white);
void iconTrophy(cairo_t* cr, double cx, double cy, double s);
void iconQuestion(cairo_t* cr, double cx, double cy, double s, Rgb c = pal::white);
void iconLock(cairo_t* cr, double cx, double cy, double s);
void iconCrown(cairo_t* cr, double cx, double cy, double s);
void iconSpeaker(cairo_t* cr, double cx, double cy, double s, bool on, Rgb c = pal::white);
void iconNote(cairo_t* cr, double cx, double cy, double s, bool on, Rgb c = pal::white);
void iconBolt(cairo_t* cr, double cx, double cy, double s, Rgb c = pal::sun);
void iconPlay(cairo_t* cr, double cx, double cy, double s, Rgb c = pal::white);
void iconClock(cairo_t* cr, double cx, double cy, double s);
void iconInfinity(cairo_t* cr, double cx, double cy, double s, Rgb c = pal::white);
void iconFlag(cairo_t* cr, double cx, double cy, double s);
/// A cute little snake (used on buttons, tips and the title).
void iconSnake(cairo_t* cr, double cx, double cy, double s, Rgb body, Rgb belly, double headingDeg = 0);

// ---- text ----
struct TextStyle {
    double size = 32;               // font size in pixels
    Rgb top = pal::white;           // fill gradient, top
    Rgb bottom = pal::white;        // fill gradient, bottom
    Rgb outline = pal::ink;         // first stroke
    double outlineWidth = 0;        // full stroke width (half lies outside the glyph)
    Rgb outer = pal::white;         // second stroke, under the first
    double outerWidth = 0;
    double shadowDy = 0;            // drop shadow offset (0 = none)
    double shadowAlpha = 0.35;
    double bold = 0;                // faux bold: the fill is also stroked this wide
    double spacing = 0;             // extra space between letters, pixels
    bool gloss = false;             // a light band over the upper half
};

struct TextBox {
    double width = 0, height = 0;  // ink size
    double advance = 0;            // pen advance
};

/// Ink size of a one-line text.
TextBox measureText(cairo_t* cr, const std::string& text, const TextStyle& style);
/// The largest font size (at most style.size) at which the text fits in maxW x maxH (strokes included).
double fitTextSize(cairo_t* cr, const std::string& text, TextStyle style, double maxW, double maxH);
/// Draws one line so that its ink box is centred vertically on cy, and its horizontal ink box
/// placed by ax (0 left edge at x, 0.5 centred, 1 right edge at x).
void drawText(cairo_t* cr, const std::string& text, double x, double cy, const TextStyle& style, double ax = 0.5);
/// Lines split on '\n', each centred at x, the block centred at cy, with line pitch = size * pitch.
void drawTextLines(cairo_t* cr, const std::string& text, double x, double cy, const TextStyle& style,
                   double pitch = 1.25, double ax = 0.5);

/// Ready-made styles.
TextStyle titleStyle(double size);                      // yellow-orange, thick ink outline, white rim
TextStyle buttonStyle(double size);                     // white on a button
TextStyle labelStyle(double size, Rgb fill = pal::white);  // plain outlined label

}  // namespace assetgen
