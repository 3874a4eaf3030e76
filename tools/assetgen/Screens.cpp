/*
 * Draws the backgrounds, dialogs, buttons and small interface pictures of the game with cairo.
 * Each drawing function hands a lambda to make, which supplies a canvas and returns the finished
 * Image. The shapes come from the building blocks in Draw.h, with fitText squeezing words into
 * fixed boxes. screenImages returns a list of named jobs that draw nothing until they are called,
 * while the three frame functions at the end draw at once. Many coordinates are agreed with the
 * game, which places its own text and controls over these pictures, so sizes and positions cannot
 * be changed here alone.
 */
#include "Screens.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Draw.h"
#include "Font.h"
#include "Skins.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Picks one of each pair of texts, and in a few pictures the size of the box as well.
enum class Lang { Zh, En };

// fn runs to completion before this returns, so lambdas passed in may capture the caller's locals
// by reference. They must not keep the context, because the canvas is destroyed on return.
Image make(int w, int h, const std::function<void(cairo_t*)>& fn) {
    Canvas c(w, h);
    fn(c.cr());
    return c.toImage();
}

// A small repeatable number source. The same seed gives the same sequence, so a background comes
// out with the same layout on every run and on every platform.
struct Lcg {
    uint32_t s;
    double next() {
        // Unsigned arithmetic wraps modulo 2^32, which is the modulus this generator relies on.
        s = s * 1664525u + 1013904223u;
        // The low eight bits are dropped, as they repeat with short periods in such a generator.
        // The remaining 24 bits divided by 2^24 give a value from 0 up to but never reaching 1.
        return (s >> 8) / 16777216.0;
    }
};

const char* tr(Lang l, const char* zh, const char* en) { return l == Lang::Zh ? zh : en; }

// Text fitted into a box, centred.
void fitText(cairo_t* cr, const std::string& text, double cx, double cy, double maxW, double maxH, TextStyle st) {
    // The ratio of fitted to requested size is applied to the strokes, shadow and faux bold too,
    // so small text keeps the proportions of its style. A style of size 80 that fits at 60 gives
    // 0.75, and an outline of 12 becomes 9. The requested size is a ceiling: text that already
    // fits is not enlarged. st is a copy, so the caller's style stays as it was.
    const double k = fitTextSize(cr, text, st, maxW, maxH) / st.size;
    st.size *= k;
    st.outlineWidth *= k;
    st.outerWidth *= k;
    st.shadowDy *= k;
    st.bold *= k;
    drawText(cr, text, cx, cy, st);
}

// ------------------------------------------------------------------ decorative pieces

// A snake of shaded discs along a list of points (tail first), head at the last point.
void paradeSnake(cairo_t* cr, const std::vector<std::pair<double, double>>& pts, double r, Rgb base, Rgb edge,
                 Rgb stripe, bool stripes) {
    // Needs at least two points, because the face takes its direction from the last two. Discs are
    // painted from tail to head, so each one overlaps the one before and the head lies on top.
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto [x, y] = pts[i];
        const bool headSeg = i + 1 == pts.size();
        // The body widens over its first seven discs and then stays level. With r = 20 the radius
        // is 15 at the tail, 17.5 at index 3, 20 from index 6 on, and 23.6 for the head.
        const double rr = headSeg ? r * 1.18 : r * (0.75 + 0.25 * std::min(1.0, static_cast<double>(i) / 6));
        circlePath(cr, x, y, rr);
        setColor(cr, edge);
        cairo_set_line_width(cr, r * 0.16);
        // The outline is stroked first and the fill then covers its inner half, leaving a rim of
        // 0.08 r around each disc.
        cairo_stroke_preserve(cr);
        // Integer division groups the discs in threes: 0 to 2 take the base colour, 3 to 5 the
        // stripe, 6 to 8 the base again.
        const Rgb c = (stripes && (i / 3) % 2) ? stripe : base;
        fillRadial(cr, x, y, rr, lighten(c, 0.45), c, false, -rr * 0.35, -rr * 0.4);
    }
    // Face on the head, looking along the last step.
    const auto [hx, hy] = pts.back();
    const auto [px, py] = pts[pts.size() - 2];
    const double a = std::atan2(hy - py, hx - px);
    // Inside this save and restore the head's centre is the origin and +x points the way the snake
    // is going, so eyes and mouth are placed without regard to the heading.
    cairo_save(cr);
    cairo_translate(cr, hx, hy);
    cairo_rotate(cr, a);
    for (int s : {-1, 1}) {
        circlePath(cr, r * 0.4, s * r * 0.48, r * 0.34);
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, r * 0.08);
        cairo_stroke_preserve(cr);
        setColor(cr, pal::white);
        cairo_fill(cr);
        // The pupil sits further forward than the white (0.52 r against 0.4 r), which makes the
        // snake look where it is going.
        circlePath(cr, r * 0.52, s * r * 0.48, r * 0.2);
        setColor(cr, pal::ink);
        cairo_fill(cr);
        circlePath(cr, r * 0.45, s * r * 0.48 - r * 0.08, r * 0.08);
        setColor(cr, pal::white);
        cairo_fill(cr);
    }
    // cairo_arc draws a line from the current point when there is one, so the mouth must start on
    // an empty path.
    cairo_new_path(cr);
    cairo_arc(cr, r * 0.6, 0, r * 0.3, -0.3 * kPi, 0.3 * kPi);
    setColor(cr, pal::ink);
    cairo_set_line_width(cr, r * 0.09);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Samples n points along the line from (x0, y0) to (x1, y1) and pushes each sideways by a sine.
// The ends must differ and n must be at least 2, or a division by zero spoils the points. The
// curve returns to the line at the end only when waves is a multiple of 0.5; with 1.3 the last
// point lies off it.
std::vector<std::pair<double, double>> wavePath(double x0, double y0, double x1, double y1, double amp, double waves,
                                                int n) {
    std::vector<std::pair<double, double>> pts;
    const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    // The line's direction turned by a quarter and scaled to length 1, so amp is a distance in
    // pixels whatever the slope of the line.
    const double nx = -dy / len, ny = dx / len;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        const double w = amp * std::sin(t * waves * 2 * kPi);
        pts.emplace_back(x0 + dx * t + nx * w, y0 + dy * t + ny * w);
    }
    return pts;
}

// Cheerful backdrop: a vertical gradient, soft light rays, bokeh, confetti and scattered pellets.
void carnivalBackground(cairo_t* cr, double w, double h, Rgb top, Rgb bottom, uint32_t seed, double busy = 1.0) {
    // Paints from back to front: gradient, rays, pale discs, then confetti. The pale discs and the
    // confetti draw from one number sequence, so adding or removing a call to next() shifts
    // everything that follows it in the picture.
    cairo_rectangle(cr, 0, 0, w, h);
    fillV(cr, 0, h, top, bottom);
    // Rays from the upper middle.
    cairo_save(cr);
    // The rays meet above the top edge, at y = -96 for a height of 640, so their common point is
    // out of sight.
    cairo_translate(cr, w * 0.5, -h * 0.15);
    for (int i = 0; i < 14; ++i) {
        // Fourteen steps share 0.8 pi, and each ray covers half a step, so rays and gaps are
        // equally wide. The fan starts at 0.1 pi and points downwards, since y grows down the
        // canvas.
        const double a0 = kPi * (0.1 + 0.8 * i / 14.0), a1 = a0 + kPi * 0.8 / 28;
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, std::cos(a0) * w * 1.5, std::sin(a0) * w * 1.5);
        cairo_line_to(cr, std::cos(a1) * w * 1.5, std::sin(a1) * w * 1.5);
        cairo_close_path(cr);
    }
    setColor(cr, pal::white, 0.06);
    // All rays are one path with one fill, so the faint white does not build up where they come
    // together near the origin.
    cairo_fill(cr);
    cairo_restore(cr);
    Lcg g{seed};
    // Bokeh.
    for (int i = 0; i < static_cast<int>(26 * busy); ++i) {
        // Declarators in one statement are evaluated from left to right, so x, y and r take their
        // numbers in a fixed order. As arguments of a single call they would not.
        const double x = g.next() * w, y = g.next() * h, r = 12 + 50 * g.next();
        circlePath(cr, x, y, r);
        setColor(cr, pal::white, 0.04 + 0.05 * g.next());
        cairo_fill(cr);
    }
    // Confetti and pellets.
    const Rgb colours[6] = {pal::sun, pal::berry, pal::grass, pal::sky, pal::grape, pal::orange};
    for (int i = 0; i < static_cast<int>(70 * busy); ++i) {
        const double x = g.next() * w, y = g.next() * h;
        // next() stays below 1, so the index runs from 0 to 5.
        const Rgb c = colours[static_cast<int>(g.next() * 6) % 6];
        if (g.next() < 0.5) {
            const double r = 3 + 5 * g.next();
            circlePath(cr, x, y, r);
            fillRadial(cr, x, y, r, lighten(c, 0.6), c, false, -r * 0.3, -r * 0.3);
        } else {
            cairo_save(cr);
            cairo_translate(cr, x, y);
            // Half a turn covers every look of the strip, because it is the same after a rotation
            // by 180 degrees.
            cairo_rotate(cr, g.next() * kPi);
            roundRectPath(cr, -6, -2.5, 12, 5, 2);
            setColor(cr, c, 0.85);
            cairo_fill(cr);
            cairo_restore(cr);
        }
    }
}

// The arena floor: soft hexagons on deep teal. The tile repeats seamlessly in both directions.
void hexFloor(cairo_t* cr, double w, double h) {
    // Flat base and whole cells at the edges: tiles meet without a seam.
    cairo_rectangle(cr, 0, 0, w, h);
    // A single flat colour under the cells, so the gaps between them match at opposite edges where
    // a vertical gradient would show a step.
    setColor(cr, hex(0x1b4862));
    cairo_fill(cr);
    // The row count has to be even. Odd rows are shifted by half a cell, and with 10 rows the row
    // after the last is unshifted like row 0, so copies laid below one another continue the
    // pattern.
    const int cols = 16, rows = 10;
    const double cw = w / cols, rh = h / rows;
    // The dark outlines of all cells are laid down first and the faces second. In a single pass
    // the wide stroke of a later cell would run over the face of its neighbour.
    for (int pass = 0; pass < 2; ++pass) {
        // Starting at -1 and running through rows draws the cells that straddle the borders, and
        // cairo cuts off what lies outside.
        for (int r = -1; r <= rows; ++r) {
            for (int c = -1; c <= cols; ++c) {
                // r % 2 is -1 for row -1, which still counts as true, so that row is shifted just
                // like row 9.
                const double cx = (c + (r % 2 ? 0.5 : 0.0)) * cw, cy = r * rh;
                std::vector<double> pts;
                // Slightly smaller than a gapless fit, which would need 0.5 of the cell width and
                // two thirds of the row height. The difference leaves the dark seams.
                const double rx = cw * 0.47, ry = rh * 0.64;
                for (int k = 0; k < 6; ++k) {
                    const double a = kPi / 6 + k * kPi / 3;
                    // Dividing by cos(30 degrees) puts the four side corners at exactly rx from
                    // the middle. The corners at 90 and 270 degrees form the top and bottom
                    // points.
                    pts.push_back(cx + rx * std::cos(a) / std::cos(kPi / 6));
                    pts.push_back(cy + ry * std::sin(a));
                }
                polygonPath(cr, pts);
                if (pass == 0) {
                    setColor(cr, hex(0x0f2c40), 0.9);
                    cairo_set_line_width(cr, 5);
                    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                    cairo_stroke(cr);
                } else {
                    cairo_pattern_t* p = vGradient(cy - ry, cy + ry, hex(0x2a6a86), hex(0x215a75));
                    cairo_set_source(cr, p);
                    cairo_fill_preserve(cr);
                    // The context holds its own reference to the pattern, so ours can go while the
                    // path is still in use.
                    cairo_pattern_destroy(p);
                    setColor(cr, hex(0x3f86a0), 0.45);
                    cairo_set_line_width(cr, 1.5);
                    cairo_stroke(cr);
                    // A small highlight dot on each cell.
                    circlePath(cr, cx - rx * 0.35, cy - ry * 0.35, 3);
                    setColor(cr, pal::white, 0.06);
                    cairo_fill(cr);
                }
            }
        }
    }
}

// ------------------------------------------------------------------ buttons

Image textButton(int w, int h, const ButtonColors& c, const std::string& text, double textSize,
                 const std::function<void(cairo_t*, double, double, double)>& icon = nullptr) {
    // Without an icon the text is centred on the whole width. With one, the icon takes the left
    // end and the text is fitted into what remains. The face leaves 2 px free above and 4 px
    // below.
    return make(w, h, [&](cairo_t* cr) {
        glossyButton(cr, 2, 2, w - 4, h - 6, (h - 6) * 0.45, c);
        const double inner = h - 6;
        double tx = w / 2.0, maxW = w - inner * 0.6;
        if (icon) {
            // Icon at the left end, the text centred in the rest.
            const double is = std::min(inner * 0.62, w * 0.2);
            icon(cr, 6 + inner * 0.2 + is / 2, h / 2.0 - 2, is);
            // Continuing the 400 x 150 example: left is 126.32 and right is 356.8, so the text is
            // centred at 241.56 and may be 230.48 wide.
            const double left = 6 + inner * 0.2 + is + inner * 0.08, right = w - inner * 0.3;
            tx = (left + right) / 2;
            maxW = right - left;
        }
        fitText(cr, text, tx, h / 2.0 - 3, maxW, inner * 0.62, buttonStyle(textSize));
    });
}

Image roundIconButton(int size, const ButtonColors& c, const std::function<void(cairo_t*, double, double, double)>& icon) {
    // The face is centred 1 px above the middle and the icon 3 px above it. At size 110 the radius
    // is 52 and the icon is 61.6 high, centred at (55, 52).
    return make(size, size, [&](cairo_t* cr) {
        roundButton(cr, size / 2.0, size / 2.0 - 1, size / 2.0 - 3, c);
        icon(cr, size / 2.0, size / 2.0 - 3, size * 0.56);
    });
}

// A ribbon banner carrying a title.
Image ribbon(int w, int h, const std::string& text, Rgb c1, Rgb c2) {
    return make(w, h, [&](cairo_t* cr) {
        // The band spans y0 to y1 and leaves out a tail's width at each end. For 440 x 110 that is
        // 19.8 to 94.6 and 44 px.
        const double y0 = h * 0.18, y1 = h * 0.86, tail = w * 0.1;
        // Folded tails.
        for (int s : {-1, 1}) {
            // xe is the outer end of a tail and xi the inner one. xi reaches 1.3 tail widths in,
            // past the start of the band, so the band painted later hides the join.
            const double xe = s < 0 ? 4 : w - 4, xi = s < 0 ? tail * 1.3 : w - tail * 1.3;
            // The fifth point lies 35 percent of the way from the outer end to the inner one,
            // which cuts the notch into the tail.
            polygonPath(cr, {xe, y0 + h * 0.12, xi, y0 + h * 0.12, xi, y1 + h * 0.1, xe, y1 + h * 0.1,
                             xe + (xi - xe) * 0.35, (y0 + y1) / 2 + h * 0.11});
            setColor(cr, pal::ink);
            cairo_set_line_width(cr, 5);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
            setColor(cr, darken(c2, 0.25));
            cairo_fill(cr);
        }
        roundRectPath(cr, tail, y0, w - 2 * tail, y1 - y0, 14);
        softShadow(cr, 5, 4, 0.35);
        // Shadow, outline and fill share the band's path, so each step has to leave it in place
        // for the next.
        strokeWith(cr, pal::ink, 6, true);
        fillV(cr, y0, y1, c1, c2, true);
        // Drops the band's path, which the fill has kept, so that the highlight does not fill the
        // whole band again.
        cairo_new_path(cr);
        roundRectPath(cr, tail + 8, y0 + 6, w - 2 * tail - 16, (y1 - y0) * 0.42, 10);
        setColor(cr, pal::white, 0.22);
        cairo_fill(cr);
        for (double x : {tail + 16.0, w - tail - 16.0}) iconStar(cr, x, (y0 + y1) / 2, h * 0.12);
        TextStyle st = titleStyle(h * 0.46);
        // The stars stand 16 px inside the band's ends, and the text gives up 0.6 of the height to
        // stay between them: 286 px wide on a 440 x 110 ribbon.
        fitText(cr, text, w / 2.0, (y0 + y1) / 2 - 2, w - 2 * tail - h * 0.6, (y1 - y0) * 1.05, st);
    });
}

// ------------------------------------------------------------------ screens

Image titleImage(Lang lang) {
    // The snake and stars go down first so that the words lie over them. Both languages share the
    // canvas size and the decoration; only the words and their boxes differ.
    return make(520, 300, [&](cairo_t* cr) {
        // A snake curling under the words.
        auto pts = wavePath(40, 250, 470, 230, 16, 1.5, 26);
        paradeSnake(cr, pts, 17, hex(0x7ed321), hex(0x2a6a10), hex(0xffd23f), true);
        iconStar(cr, 470, 52, 20, pal::sun);
        iconStar(cr, 44, 70, 14, hex(0xff8ac8));
        iconStar(cr, 500, 160, 11, hex(0x8ae0ff));
        if (lang == Lang::Zh) {
            TextStyle st = titleStyle(92);
            fitText(cr, "蛇蛇", 260, 78, 480, 120, st);
            TextStyle st2 = titleStyle(86);
            // Only the fill colours change for the second word, so it keeps the outline and rim of
            // the first.
            st2.top = hex(0xffe0f0);
            st2.bottom = hex(0xff4f9a);
            fitText(cr, "嘉年华", 260, 178, 480, 110, st2);
        } else {
            TextStyle st = titleStyle(96);
            fitText(cr, "COIL", 260, 78, 420, 120, st);
            TextStyle st2 = titleStyle(80);
            st2.top = hex(0xffe0f0);
            st2.bottom = hex(0xff4f9a);
            fitText(cr, "CARNIVAL", 260, 172, 480, 104, st2);
        }
    });
}

Image loadingImage(Lang lang) {
    return make(720, 160, [&](cairo_t* cr) {
        // The trough the loading bar fills; its middle sits 0.31 (English 0.315) of the height above centre.
        const double cy = 80 - (lang == Lang::Zh ? 0.31 : 0.315) * 160;
        const double tw = lang == Lang::Zh ? 692 : 664, th = 56;
        roundRectPath(cr, 360 - tw / 2, cy - th / 2, tw, th, th / 2);
        softShadow(cr, 3, 3, 0.3);
        strokeWith(cr, pal::ink, 6, true);
        fillV(cr, cy - th / 2, cy + th / 2, hex(0x10143a), hex(0x2a3170));
        cairo_new_path(cr);
        // The rim follows the trough 5 px further in, and the corner radius shrinks by the same 5
        // so that both outlines stay parallel.
        roundRectPath(cr, 360 - tw / 2 + 5, cy - th / 2 + 5, tw - 10, th - 10, th / 2 - 5);
        strokeWith(cr, pal::rim, 2, false, 0.5);
        TextStyle st = labelStyle(70, pal::white);
        st.outlineWidth = 12;
        st.shadowDy = 3;
        fitText(cr, tr(lang, "加载中...", "LOADING..."), 360, 120, 600, 78, st);
    });
}

Image loadingBar() {
    return make(600, 44, [&](cairo_t* cr) {
        roundRectPath(cr, 1, 1, 598, 42, 21);
        fillV(cr, 0, 44, hex(0xb8f86a), hex(0x3fbf1a), true);
        // The saved state is what removes the clip later: a cairo clip can only be narrowed, never
        // widened, until it is restored.
        cairo_save(cr);
        // Clipping to the pill uses up its path, so the stripes below start on an empty one and
        // are cut at the round ends.
        cairo_clip(cr);
        // Stripes are 18 wide at a pitch of 36 and lean 26 to the right on their way up. The loop
        // begins left of the image and ends beyond it, so the pattern reaches both ends.
        for (double x = -40; x < 640; x += 36) {
            polygonPath(cr, {x, 44, x + 18, 44, x + 44, 0, x + 26, 0});
        }
        setColor(cr, pal::white, 0.22);
        cairo_fill(cr);
        roundRectPath(cr, 10, 5, 580, 13, 7);
        setColor(cr, pal::white, 0.45);
        cairo_fill(cr);
        cairo_restore(cr);
    });
}

// The slot a 600 x 44 loading bar fills, with a rim of 8 around it (the bonus screen's progress).
Image barTrack() {
    // The size follows from the bar: 600 + 2 * 8 = 616 wide and 44 + 2 * 8 = 60 high. A change to
    // loadingBar's size has to be repeated here.
    return make(616, 60, [&](cairo_t* cr) {
        roundRectPath(cr, 3, 3, 610, 54, 27);
        strokeWith(cr, pal::ink, 4, true);
        setColor(cr, hex(0x0d1238), 0.9);
        cairo_fill_preserve(cr);
        // The fill keeps the slot's path, and without this the rim stroke would trace the slot's
        // edge as well.
        cairo_new_path(cr);
        roundRectPath(cr, 6, 6, 604, 48, 24);
        strokeWith(cr, pal::rim, 2, false, 0.6);
    });
}

Image modeButton(Lang lang, int mode) {
    // mode indexes these tables directly, so it must be 0, 1 or 2. The icon lambda below tests the
    // same numbers.
    const ButtonColors colours[3] = {buttons::blue, buttons::purple, buttons::orange};
    const char* zh[3] = {"限时模式", "无尽模式", "闯关模式"};
    const char* en[3] = {"TIME ATTACK", "ENDLESS", "CHALLENGE"};
    return textButton(400, 150, colours[mode], tr(lang, zh[mode], en[mode]), 56,
                      [mode](cairo_t* cr, double cx, double cy, double s) {
                          // A pale disc behind the icon sets it off from the button colour. The
                          // icons are scaled to stay inside the disc's diameter s.
                          circlePath(cr, cx, cy, s * 0.5);
                          setColor(cr, pal::white, 0.25);
                          cairo_fill(cr);
                          if (mode == 0) iconClock(cr, cx, cy, s * 0.85);
                          if (mode == 1) iconInfinity(cr, cx, cy, s * 0.9, pal::white);
                          if (mode == 2) iconFlag(cr, cx, cy, s * 0.85);
                      });
}

Image helpTips(Lang lang) {
    return make(1136, 640, [&](cairo_t* cr) {
        // The title sits in the band above the four cards, and the closing hint in the strip
        // between the lower cards, which end at y = 500, and the panel's bottom edge at 600.
        panel(cr, 70, 40, 996, 560, 40, 8);
        TextStyle t = titleStyle(58);
        fitText(cr, tr(lang, "玩法说明", "HOW TO PLAY"), 568, 92, 600, 80, t);
        struct Tip {
            const char* zh;
            const char* en;
        };
        // The line breaks are part of the texts: drawTextLines splits at them and nothing wraps on
        // its own.
        const Tip tips[4] = {
            {"拖动摇杆，\n控制蛇的方向", "Drag the joystick\nto steer your snake"},
            {"按住加速键冲刺，\n会消耗一点长度", "Hold BOOST to dash;\nit costs some length"},
            {"吃掉彩色能量豆，\n越吃越长越大", "Eat glowing pellets\nto grow long and big"},
            {"蛇头撞到别的蛇\n或边界就会出局", "Bump your head into\na snake or the edge\nand you are out"},
        };
        for (int i = 0; i < 4; ++i) {
            // i % 2 is the column and i / 2 the row. Tip 3 therefore lands at x = 580, y = 330,
            // with its picture centred at (666, 415).
            const double x = 110 + (i % 2) * 470, y = 140 + (i / 2) * 190;
            inset(cr, x, y, 446, 170, 24);
            const double ix = x + 86, iy = y + 85;
            circlePath(cr, ix, iy, 62);
            fillRadial(cr, ix, iy, 62, hex(0x4a5ab0), hex(0x2a327a));
            // The case numbers follow the order of the tips table, so moving a text means moving
            // its picture too.
            switch (i) {
                case 0: {
                    circlePath(cr, ix, iy, 46);
                    strokeWith(cr, pal::white, 6, true, 0.8);
                    setColor(cr, pal::white, 0.18);
                    cairo_fill(cr);
                    // The knob is drawn off the centre of its ring, up and to the right, to show a
                    // stick being pushed.
                    circlePath(cr, ix + 16, iy - 12, 20);
                    strokeWith(cr, pal::ink, 4, true);
                    fillRadial(cr, ix + 16, iy - 12, 20, pal::white, hex(0x9ad8ff), false, -6, -6);
                    for (int k = 0; k < 4; ++k) {
                        cairo_save(cr);
                        cairo_translate(cr, ix, iy);
                        // One arrowhead pointing along +x is turned by quarter circles to serve
                        // all four directions.
                        cairo_rotate(cr, k * kPi / 2);
                        polygonPath(cr, {38, 0, 30, -6, 30, 6});
                        setColor(cr, pal::white, 0.9);
                        cairo_fill(cr);
                        cairo_restore(cr);
                    }
                    break;
                }
                case 1:
                    circlePath(cr, ix, iy, 46);
                    fillRadial(cr, ix, iy, 46, hex(0xffc54a), hex(0xf47c1c));
                    circlePath(cr, ix, iy, 46);
                    strokeWith(cr, pal::ink, 5);
                    iconBolt(cr, ix, iy, 60, pal::white);
                    break;
                case 2: {
                    const Rgb cols[5] = {pal::berry, pal::sun, pal::grass, pal::sky, pal::grape};
                    for (int k = 0; k < 5; ++k) {
                        // Five pellets stand 72 degrees apart on a circle of radius 32. Taking
                        // away a quarter turn puts the first one at the top.
                        const double a = k * 2 * kPi / 5 - kPi / 2;
                        const double px = ix + 32 * std::cos(a), py = iy + 32 * std::sin(a);
                        circlePath(cr, px, py, 11);
                        strokeWith(cr, pal::ink, 3, true);
                        fillRadial(cr, px, py, 11, lighten(cols[k], 0.6), cols[k], false, -3, -3);
                    }
                    iconSnake(cr, ix, iy + 2, 40, pal::grass, pal::sun, 0);
                    break;
                }
                default:
                    // The headings of -20 and 160 degrees are exactly opposite, so the two snakes
                    // face each other with the star of the crash between them.
                    iconSnake(cr, ix - 14, iy + 14, 56, pal::berry, pal::white, -20);
                    iconSnake(cr, ix + 18, iy - 18, 56, pal::sky, pal::white, 160);
                    iconStar(cr, ix + 4, iy - 2, 14, pal::sun);
                    break;
            }
            TextStyle st = labelStyle(30, pal::white);
            st.outlineWidth = 6;
            const std::string text = tr(lang, tips[i].zh, tips[i].en);
            // Scaled by hand because fitText ends in drawText, which draws a single line. The text
            // box, 270 wide around x + 300, starts 17 px to the right of the picture's disc.
            const double k = fitTextSize(cr, text, st, 270, 140) / st.size;
            st.size *= k;
            st.outlineWidth *= k;
            drawTextLines(cr, text, x + 300, y + 85, st, 1.3);
        }
        TextStyle b = labelStyle(30, pal::sun);
        b.outlineWidth = 6;
        fitText(cr, tr(lang, "让对手撞上你的身体，就能击杀它！", "Make rivals crash into your body to score kills!"), 568,
                548, 900, 50, b);
    });
}

Image quitPanel(Lang lang) {
    return make(620, 380, [&](cairo_t* cr) {
        panel(cr, 0, 0, 620, 380, 36, 8);
        // A little snake crawls along the bottom, between the yes and no buttons the game puts here.
        auto pts = wavePath(228, 344, 392, 340, 5, 1.0, 12);
        paradeSnake(cr, pts, 11, hex(0x3aa2f5), hex(0x14508e), hex(0xb0e0ff), false);
        TextStyle st = titleStyle(60);
        fitText(cr, tr(lang, "要离开嘉年华吗？", "Leave the carnival?"), 310, 84, 560, 84, st);
        TextStyle s2 = labelStyle(34, pal::textCyan);
        s2.outlineWidth = 6;
        fitText(cr, tr(lang, "蛇蛇们会想你的！", "The snakes will miss you!"), 310, 152, 540, 48, s2);
    });
}

Image scorePlate(Lang lang) {
    // One box for the two words and their numbers. The words fill a column on the left (72 px wide in
    // Chinese, 132 in English); the game writes the numbers from the column's end (0.4337 of the width
    // in Chinese, 0.6168 in English) on the words' rows, 14 px above and below the middle, and keeps
    // them inside the border. The rest of the box is left clear for five digits.
    const int column = lang == Lang::Zh ? 72 : 132;
    const int w = lang == Lang::Zh ? 166 : 214;
    constexpr int h = 64;
    // The box's border runs 2 px in from the edge, 2 px wide; the words keep a clear band inside it.
    constexpr double kInset = 2, kBorder = 2, kRowH = 22, kRowOffset = 14;
    // Rows are centred at y = 18 and 46. At 22 px high they cover 7 to 29 and 35 to 57, which
    // leaves 6 px between them.
    const double lengthY = h / 2.0 - kRowOffset, killsY = h / 2.0 + kRowOffset;
    return make(w, h, [&](cairo_t* cr) {
        roundRectPath(cr, kInset, kInset, w - 2 * kInset, h - 2 * kInset, 14);
        setColor(cr, pal::navyDeep, 0.55);
        cairo_fill_preserve(cr);
        strokeWith(cr, pal::rim, kBorder, false, 0.6);
        TextStyle st = labelStyle(24, hex(0xfff2b0));
        st.outlineWidth = 5;
        // Inset, border and 4 px of air come off both sides, so the words may be 56 px wide in
        // Chinese and 116 in English.
        const double maxW = column - 2 * (kInset + kBorder + 4);
        fitText(cr, tr(lang, "长度", "LENGTH"), column / 2.0, lengthY, maxW, kRowH, st);
        // Only the fill is changed for the second word; size and outline carry over from the
        // first.
        st.top = lighten(hex(0xff8a8a), 0.3);
        st.bottom = hex(0xff8a8a);
        fitText(cr, tr(lang, "击杀", "KILLS"), column / 2.0, killsY, maxW, kRowH, st);
    });
}

Image rankBoard(Lang lang) {
    return make(270, 266, [&](cairo_t* cr) {
        // The plate is only partly opaque, so the arena stays visible behind the ranking during a
        // match.
        roundRectPath(cr, 3, 3, 264, 260, 20);
        setColor(cr, pal::navyDeep, 0.62);
        cairo_fill_preserve(cr);
        strokeWith(cr, pal::rim, 3, false, 0.7);
        // Header band with the title.
        roundRectPath(cr, 8, 8, 254, 24, 10);
        setColor(cr, pal::rim, 0.25);
        cairo_fill(cr);
        TextStyle st = labelStyle(18, pal::sun);
        st.outlineWidth = 4;
        fitText(cr, tr(lang, "排行榜", "RANKING"), 135, 20, 200, 22, st);
        // Record holder row: a crown where the place number stands.
        const double rowY = 0.1468 * 266;
        roundRectPath(cr, 8, rowY - 12, 254, 24, 10);
        setColor(cr, hex(0xffd23f), 0.16);
        cairo_fill(cr);
        iconCrown(cr, 0.133 * 270, rowY, 20);
        // Ten rows with alternating tint.
        for (int i = 0; i < 10; ++i) {
            // Rows are 20.24 px apart, with the first centred at y = 65.2 and the tenth at 247.4.
            // The tints are 20 px high, so neighbouring rows do not touch. Even indices are
            // tinted, which makes five bands.
            const double y = (0.24511828 + 0.076103867 * i) * 266;
            if (i % 2 == 0) {
                roundRectPath(cr, 8, y - 10, 254, 20, 8);
                setColor(cr, pal::white, 0.06);
                cairo_fill(cr);
            }
        }
    });
}

Image targetTag(Lang lang) {
    return make(140, 50, [&](cairo_t* cr) {
        roundRectPath(cr, 3, 3, 134, 44, 18);
        // The outline keeps the path for the gradient fill, which covers the inner half of the
        // stroke.
        strokeWith(cr, pal::ink, 4, true);
        fillV(cr, 3, 47, hex(0xffc54a), hex(0xf47c1c));
        TextStyle st = buttonStyle(28);
        fitText(cr, tr(lang, "目标", "GOALS"), 70, 24, 116, 36, st);
    });
}

Image joystickBase() {
    return make(200, 200, [&](cairo_t* cr) {
        const double c = 100;
        circlePath(cr, c, c, 94);
        setColor(cr, pal::ink, 0.35);
        cairo_fill(cr);
        circlePath(cr, c, c, 90);
        // The gradient runs between radius 30 and 90. Within 30 cairo extends the first stop, so
        // the middle stays evenly faint at 0.08 and the glass look brightens only towards the rim.
        cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 30, c, c, 90);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.08);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.3);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        // The fill has already used the pattern and the context keeps a reference of its own, so
        // releasing ours here ends this function's ownership.
        cairo_pattern_destroy(p);
        circlePath(cr, c, c, 88);
        strokeWith(cr, pal::white, 4, false, 0.8);
        circlePath(cr, c, c, 56);
        strokeWith(cr, pal::white, 2, false, 0.35);
        for (int k = 0; k < 4; ++k) {
            cairo_save(cr);
            cairo_translate(cr, c, c);
            cairo_rotate(cr, k * kPi / 2);
            // An arrowhead with its tip 80 px from the centre, inside the outer ring of radius 88.
            // The origin has been moved to the centre, so each rotation swings it round the ring.
            polygonPath(cr, {80, 0, 66, -11, 66, 11});
            setColor(cr, pal::white, 0.85);
            cairo_fill(cr);
            cairo_restore(cr);
        }
    });
}

Image joystickBall() {
    return make(90, 90, [&](cairo_t* cr) {
        // A dark disc of the same size, 3 px lower than the ball, which covers all but its lower
        // edge and leaves a shadow.
        circlePath(cr, 45, 47, 40);
        setColor(cr, pal::ink, 0.35);
        cairo_fill(cr);
        circlePath(cr, 45, 44, 40);
        strokeWith(cr, pal::ink, 4, true, 0.8);
        fillRadial(cr, 45, 44, 40, hex(0xffffff), hex(0x7fd0ff), false, -12, -14);
        circlePath(cr, 45, 44, 26);
        strokeWith(cr, hex(0x2f7fe8), 3, false, 0.5);
        circlePath(cr, 33, 30, 9);
        setColor(cr, pal::white, 0.8);
        cairo_fill(cr);
    });
}

Image rushButton() {
    return make(150, 150, [&](cairo_t* cr) {
        const double c = 75;
        circlePath(cr, c, c + 3, 68);
        setColor(cr, pal::ink, 0.35);
        cairo_fill(cr);
        circlePath(cr, c, c, 68);
        strokeWith(cr, pal::ink, 5, true, 0.9);
        // The inner circle is shifted up and to the left of the outer one, which moves the bright
        // spot of the gradient off the centre and makes the face look domed.
        cairo_pattern_t* p = cairo_pattern_create_radial(c - 20, c - 25, 5, c, c, 68);
        cairo_pattern_add_color_stop_rgba(p, 0, 1.0, 0.9, 0.5, 0.95);
        // The face is slightly see-through at its edge, with an alpha of 0.85, since the button
        // lies over the arena.
        cairo_pattern_add_color_stop_rgba(p, 1, 0.96, 0.42, 0.1, 0.85);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        circlePath(cr, c, c, 58);
        strokeWith(cr, pal::white, 3, false, 0.5);
        // Double chevron plus a bolt: speed.
        for (int k = 0; k < 2; ++k) {
            const double x = c - 30 + k * 22;
            // Three points that are left open, so the stroke forms an arrow tip without a back
            // edge. The second tip stands 22 px to the right of the first.
            cairo_move_to(cr, x - 8, c - 24);
            cairo_line_to(cr, x + 10, c);
            cairo_line_to(cr, x - 8, c + 24);
            // The same path is stroked twice. The dark line is 14 wide and the white one 7, which
            // leaves 3.5 px of dark edge on either side.
            strokeWith(cr, pal::ink, 14, true, 0.9);
            strokeWith(cr, pal::white, 7);
        }
        iconBolt(cr, c + 28, c, 56, hex(0xfff06a));
        cairo_save(cr);
        cairo_translate(cr, c - 24, c - 40);
        // A unit circle under this scale becomes an ellipse of 22 by 9. The path keeps its shape
        // after the restore, so the fill that follows works in normal coordinates.
        cairo_scale(cr, 22, 9);
        circlePath(cr, 0, 0, 1);
        cairo_restore(cr);
        setColor(cr, pal::white, 0.45);
        cairo_fill(cr);
    });
}

Image dialogBackground(int w, int h, double radius) {
    // The panel fills the canvas to its edges, so w and h are also the dialog's size in the sheet
    // of paths the caller asks for.
    return make(w, h, [&](cairo_t* cr) { panel(cr, 0, 0, w, h, radius, 9); });
}

Image reviveLengthCaption(Lang lang) {
    // Shown at 0.55 of its size with its bottom on the baseline of the length number beside it.
    return make(300, 90, [&](cairo_t* cr) {
        // The box of 290 x 84 leaves a margin of about 5 px, so the 12 px outline style is fitted
        // without touching the canvas edge sideways.
        TextStyle st = labelStyle(72, hex(0xfff2b0));
        st.outlineWidth = 12;
        st.shadowDy = 3;
        fitText(cr, tr(lang, "当前长度", "LENGTH"), 150, 48, 290, 84, st);
    });
}

Image videoButton(Lang lang, bool after) {
    // after selects three things together: the wording, the button colour and the icon. Both
    // versions have the same size, so the game can swap one for the other in place.
    const std::string text = after ? tr(lang, "立即复活", "REVIVE NOW") : tr(lang, "看视频复活", "WATCH & REVIVE");
    return textButton(340, 100, after ? buttons::green : buttons::orange, text, 40,
                      [after](cairo_t* cr, double cx, double cy, double s) {
                          if (after) {
                              iconSnake(cr, cx, cy, s * 0.95, pal::grass, pal::sun, -15);
                              return;
                          }
                          // A rounded screen 0.84 s wide and 0.6 s high. Everything is given as a
                          // share of s, so the picture follows the icon size that textButton works
                          // out.
                          roundRectPath(cr, cx - s * 0.42, cy - s * 0.3, s * 0.84, s * 0.6, s * 0.14);
                          strokeWith(cr, pal::ink, s * 0.08, true);
                          setColor(cr, pal::white);
                          cairo_fill(cr);
                          iconPlay(cr, cx + s * 0.03, cy, s * 0.42, hex(0xf47c1c));
                      });
}

Image closeButton() {
    return roundIconButton(84, buttons::red, [](cairo_t* cr, double cx, double cy, double s) { iconCross(cr, cx, cy, s); });
}

Image rateBackground(Lang lang) {
    return make(600, 400, [&](cairo_t* cr) {
        panel(cr, 0, 0, 600, 400, 40, 9);
        for (int i = 0; i < 5; ++i) {
            // The five stars form an arch at x = 144, 222, 300, 378 and 456. i % 4 == 0 picks out
            // the two end stars, which sit at y = 112; their neighbours are at 106, and the larger
            // middle star is at 94.
            const double x = 300 + (i - 2) * 78, y = 106 - (i == 2 ? 12 : (i % 4 == 0 ? -6 : 0));
            iconStar(cr, x, y, i == 2 ? 38 : 32, pal::sun);
        }
        TextStyle st = titleStyle(40);
        fitText(cr, tr(lang, "喜欢蛇蛇嘉年华吗？", "Enjoying Coil Carnival?"), 300, 192, 520, 60, st);
        TextStyle s2 = labelStyle(30, pal::textCyan);
        s2.outlineWidth = 5;
        fitText(cr, tr(lang, "给我们一个五星好评吧！", "Please rate us five stars!"), 300, 252, 520, 44, s2);
    });
}

Image settingsPanel() {
    return make(946, 560, [&](cairo_t* cr) {
        panel(cr, 0, 0, 946, 560, 44, 9);
        // A header strip with a gear, and a divider between the two columns.
        roundRectPath(cr, 300, 14, 346, 40, 20);
        setColor(cr, pal::rim, 0.22);
        cairo_fill(cr);
        iconGear(cr, 473, 34, 34, hex(0xdff6ff));
        // The right column's card behind the hand choice.
        inset(cr, 512, 80, 404, 440, 30, 0.25);
    });
}

// One picture for each combination of the two flags. The words ON and OFF are the same in both
// languages, so there are no separate English versions.
Image toggle(bool music, bool on) {
    return make(300, 92, [&](cairo_t* cr) {
        roundRectPath(cr, 3, 3, 294, 86, 43);
        setColor(cr, pal::navyDeep, 0.6);
        cairo_fill_preserve(cr);
        strokeWith(cr, pal::rim, 3, false, 0.6);
        circlePath(cr, 48, 46, 34);
        fillRadial(cr, 48, 46, 34, on ? hex(0x9ad8ff) : hex(0xb8bcc8), on ? hex(0x2f7fe8) : hex(0x6a6f80));
        // The gradient fill has used up the circle, so it is built again for the outline, which
        // here goes on top of the fill.
        circlePath(cr, 48, 46, 34);
        strokeWith(cr, pal::ink, 4);
        if (music) {
            iconNote(cr, 48, 46, 44, on);
        } else {
            iconSpeaker(cr, 50, 46, 44, on);
        }
        // The switch itself.
        const double sx = 122, sy = 22, sw = 158, sh = 48;
        roundRectPath(cr, sx, sy, sw, sh, sh / 2);
        strokeWith(cr, pal::ink, 5, true);
        if (on) {
            fillV(cr, sy, sy + sh, hex(0x9be84a), hex(0x42b324));
        } else {
            fillV(cr, sy, sy + sh, hex(0x8c94a8), hex(0x5a6070));
        }
        TextStyle st = buttonStyle(24);
        // The word goes in the middle of the part the knob leaves free. When on, the knob covers
        // 229 to 283 and the word sits at 176; when off, the knob covers 119 to 173 and the word
        // sits at 226.
        drawText(cr, on ? "ON" : "OFF", on ? sx + 54 : sx + sw - 54, sy + sh / 2, st);
        const double kx = on ? sx + sw - sh / 2 : sx + sh / 2;
        // Painted last and 3 px larger than the end of the pill, so the knob stands out over its
        // edge.
        circlePath(cr, kx, sy + sh / 2, sh / 2 + 3);
        strokeWith(cr, pal::ink, 4, true);
        fillRadial(cr, kx, sy + sh / 2, sh / 2 + 3, pal::white, hex(0xd8e0ec), false, -6, -6);
    });
}

Image handRadio(bool chosen) {
    return make(52, 52, [&](cairo_t* cr) {
        circlePath(cr, 26, 26, 22);
        strokeWith(cr, pal::ink, 5, true);
        fillRadial(cr, 26, 26, 22, pal::white, hex(0xcfd8e8), false, -5, -6);
        // The ring is the same in both states, and the chosen one only adds a green dot and a tick
        // on top. Swapping the two images therefore does not move the button.
        if (chosen) {
            circlePath(cr, 26, 26, 14);
            fillRadial(cr, 26, 26, 14, hex(0xc8ff8a), hex(0x42b324), false, -4, -4);
            iconCheck(cr, 26, 27, 22);
        }
    });
}

Image layoutPicture(bool left) {
    return make(300, 170, [&](cairo_t* cr) {
        // A phone on its side with the joystick and the boost button where the choice puts them.
        roundRectPath(cr, 8, 8, 284, 154, 26);
        strokeWith(cr, pal::ink, 6, true);
        fillV(cr, 8, 162, hex(0xf2f4fa), hex(0xc8d0e0));
        roundRectPath(cr, 26, 22, 248, 126, 12);
        // Limits the floor to the phone's screen. The restore after hexFloor lifts the limit again
        // before the frame and controls are drawn.
        cairo_save(cr);
        cairo_clip_preserve(cr);
        // The screen's outline was kept by the clip call. Left in place, it would be joined to the
        // rectangle that hexFloor fills first.
        cairo_new_path(cr);
        // hexFloor always uses 16 by 10 cells, so on this small canvas the cells shrink to 18.75
        // by 17 px.
        hexFloor(cr, 300, 170);
        cairo_restore(cr);
        // Stroked after the clip is gone, so the full width of the frame shows and the cut edge of
        // the floor is covered.
        roundRectPath(cr, 26, 22, 248, 126, 12);
        strokeWith(cr, pal::ink, 3);
        auto pts = wavePath(100, 70, 190, 62, 6, 1.0, 9);
        paradeSnake(cr, pts, 7, pal::grass, hex(0x2a6a10), pal::sun, false);
        // 66 and 234 lie equally far from the middle at 150, so the two pictures mirror each
        // other. The joystick goes to the side named by left and the boost button opposite.
        const double jx = left ? 66 : 234, bx = left ? 234 : 66;
        circlePath(cr, jx, 112, 26);
        setColor(cr, pal::white, 0.35);
        cairo_fill_preserve(cr);
        strokeWith(cr, pal::white, 3, false, 0.9);
        circlePath(cr, jx + 6, 108, 11);
        fillRadial(cr, jx + 6, 108, 11, pal::white, hex(0x7fd0ff));
        circlePath(cr, bx, 112, 20);
        strokeWith(cr, pal::ink, 3, true);
        fillRadial(cr, bx, 112, 20, hex(0xffe08a), hex(0xf47c1c));
        iconBolt(cr, bx, 112, 24, pal::white);
        // Home button of the phone.
        circlePath(cr, left ? 284 : 16, 85, 5);
        setColor(cr, pal::ink, 0.5);
        cairo_fill(cr);
    });
}

Image namePlate(Lang lang, int kind) {
    // kind 0: Chinese plate with caption and field; 1: English field; 2: English caption.
    if (kind == 2) {
        return make(220, 40, [&](cairo_t* cr) {
            TextStyle st = labelStyle(30, hex(0xfff2b0));
            st.outlineWidth = 6;
            // Aligned to the left with ax = 0 and drawn at full size, unlike the captions that go
            // through fitText.
            drawText(cr, "NICKNAME", 4, 20, st, 0.0);
        });
    }
    // The name field starts at the middle of the Chinese plate and near the left end of the English
    // one; the plates keep to the left half of the settings panel.
    const int w = kind == 0 ? 430 : 290, h = kind == 0 ? 56 : 50;
    return make(w, h, [&](cairo_t* cr) {
        // On the 430 px plate the field starts at 205, which leaves 189 px for the caption after
        // the 16 px margin. The plate without a caption starts its field 3 px from the edge.
        const double fx = kind == 0 ? w * 0.5 - 10 : 3;
        if (kind == 0) {
            TextStyle st = labelStyle(40, hex(0xfff2b0));
            st.outlineWidth = 8;
            fitText(cr, tr(lang, "昵称：", "NAME:"), fx / 2, h / 2.0, fx - 16, h - 4, st);
        }
        // The width is written so that the field ends 3 px before the right edge for either value
        // of fx, and half its height as radius makes round ends.
        roundRectPath(cr, fx, 3, w - fx - 3, h - 6, (h - 6) / 2.0);
        strokeWith(cr, pal::ink, 4, true);
        setColor(cr, hex(0x0d1238), 0.85);
        cairo_fill_preserve(cr);
        cairo_new_path(cr);
        roundRectPath(cr, fx + 3, 6, w - fx - 9, h - 12, (h - 12) / 2.0);
        strokeWith(cr, pal::rim, 2, false, 0.7);
        // A pencil at the right end.
        const double px = w - 26, py = h / 2.0;
        cairo_save(cr);
        cairo_translate(cr, px, py);
        // A negative angle turns anticlockwise on the screen, as y grows downwards, so the
        // pencil's tip points up and to the right.
        cairo_rotate(cr, -kPi / 4);
        roundRectPath(cr, -12, -4, 20, 8, 2);
        setColor(cr, pal::sun);
        cairo_fill(cr);
        // The tip starts at x = 8, exactly where the body ends, so the two parts join without a
        // gap.
        polygonPath(cr, {8, -4, 14, 0, 8, 4});
        setColor(cr, hex(0xffe0b0));
        cairo_fill(cr);
        cairo_restore(cr);
    });
}

Image backButton() {
    return roundIconButton(86, buttons::blue, [](cairo_t* cr, double cx, double cy, double s) { iconBack(cr, cx, cy, s); });
}

Image pageDot(bool full) {
    // Full and empty dots share outline and size, so changing the page only changes the filling.
    return make(14, 14, [&](cairo_t* cr) {
        circlePath(cr, 7, 7, 5.6);
        strokeWith(cr, pal::ink, 2, true, 0.8);
        if (full) {
            fillRadial(cr, 7, 7, 5.6, hex(0xfff6a8), hex(0xffa21f), false, -1.5, -1.5);
        } else {
            setColor(cr, pal::white, 0.45);
            cairo_fill(cr);
        }
    });
}

Image pageArrow(bool left) {
    return make(64, 100, [&](cairo_t* cr) {
        // The sign mirrors every horizontal offset about x = 32. The tip is at x = 10 for the left
        // arrow and 54 for the right one, while the heights stay the same.
        const double d = left ? -1 : 1;
        polygonPath(cr, {32 + d * 22, 50, 32 - d * 18, 12, 32 - d * 18, 88});
        softShadow(cr, 3, 3, 0.35);
        strokeWith(cr, pal::ink, 8, true);
        fillV(cr, 12, 88, hex(0xfff6a8), hex(0xffa21f), true);
        // The triangle was kept through shadow, outline and fill. It has to go before the
        // highlight's path is built.
        cairo_new_path(cr);
        polygonPath(cr, {32 - d * 12, 24, 32 - d * 12, 44, 32 + d * 6, 42});
        setColor(cr, pal::white, 0.6);
        cairo_fill(cr);
    });
}

Image levelButton(int type) {
    // 0 locked, 1 passed, 2 the newest level.
    return make(128, 100, [&](cairo_t* cr) {
        // Any type other than 0 and 1 gets the gold face, but the halo is tied to exactly 2.
        const ButtonColors c = type == 0 ? buttons::grey : (type == 1 ? buttons::blue : buttons::gold);
        if (type == 2) {
            // The halo's path lies 2 px inside the canvas and its stroke is 4 wide, so it reaches
            // the edge without being cut. The button is painted over it afterwards.
            roundRectPath(cr, 2, 2, 124, 96, 26);
            setColor(cr, hex(0xfff6a8), 0.6);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
        glossyButton(cr, 6, 6, 116, 88, 24, c);
        if (type == 0) {
            iconLock(cr, 64, 46, 52);
        } else if (type == 1) {
            // Three stars at x = 44, 64 and 84, the middle one 3 px higher. The newest level gets
            // no symbol, and the number's place stays clear in both cases.
            for (int i = 0; i < 3; ++i) iconStar(cr, 44 + i * 20, 78 - (i == 1 ? 3 : 0), 8, pal::sun);
        }
    });
}

Image skinPanel() {
    return make(1080, 600, [&](cairo_t* cr) {
        panel(cr, 0, 0, 1080, 600, 40, 9);
        // Header strip for the title, the coin counter and the back button.
        roundRectPath(cr, 16, 14, 1048, 58, 26);
        setColor(cr, pal::rim, 0.16);
        cairo_fill(cr);
        // The list's well.
        inset(cr, 40, 80, 1000, 480, 26, 0.2);
    });
}

Image coinBar() {
    // Only the part x 75..295 is shown by the game; the left end holds a spare coin stack.
    return make(300, 41, [&](cairo_t* cr) {
        // Each coin is 6 px further right and 8 px higher than the one before and overlaps it, so
        // the stack leans to the right.
        for (int i = 0; i < 3; ++i) iconCoin(cr, 30 + i * 6, 30 - i * 8, 11);
        roundRectPath(cr, 78, 3, 214, 35, 17);
        strokeWith(cr, pal::ink, 4, true);
        setColor(cr, hex(0x0d1238), 0.9);
        cairo_fill_preserve(cr);
        // The slot's path survives its fill. Dropping it keeps the thin rim from being stroked
        // along the outer edge too.
        cairo_new_path(cr);
        roundRectPath(cr, 81, 6, 208, 29, 14);
        strokeWith(cr, pal::rim, 2, false, 0.6);
        iconCoin(cr, 98, 20.5, 15);
    });
}

Image plusButton() {
    return roundIconButton(44, buttons::green, [](cairo_t* cr, double cx, double cy, double s) { iconPlus(cr, cx, cy, s); });
}

Image buyButton() {
    return make(240, 84, [&](cairo_t* cr) {
        glossyButton(cr, 2, 2, 236, 78, 34, buttons::green);
        // Coin on the left; the game writes the price right of the middle.
        iconCoin(cr, 62, 38, 22);
    });
}

Image cellFrame(int kind) {
    // 1 owned, 2 owned and chosen, 3 not owned. Three cells and the inner panel fit one 1024-wide row
    // of the sheet.
    const int w = 256, h = 418;
    return make(w, h, [&](cairo_t* cr) {
        // Each kind has its own pair of gradient colours: gold when chosen, blue when only owned,
        // grey otherwise.
        const Rgb top = kind == 2 ? hex(0xfff0a0) : (kind == 1 ? hex(0x8adcff) : hex(0x9aa4c0));
        const Rgb bot = kind == 2 ? hex(0xffa21f) : (kind == 1 ? hex(0x2f7fe8) : hex(0x565d80));
        // Only the chosen cell has the pale ring. The frame itself has the same geometry for all
        // kinds, so a cell does not jump when its state changes.
        if (kind == 2) {
            roundRectPath(cr, 2, 2, w - 4, h - 4, 34);
            setColor(cr, hex(0xfff6a8), 0.7);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
        roundRectPath(cr, 8, 8, w - 16, h - 16, 30);
        softShadow(cr, 4, 3, 0.35);
        strokeWith(cr, pal::ink, 6, true);
        fillV(cr, 8, h - 8, top, bot);
        roundRectPath(cr, 18, 14, w - 36, 56, 22);
        setColor(cr, pal::white, 0.2);
        cairo_fill(cr);
        if (kind == 2) {
            iconStar(cr, 34, 34, 13, pal::white);
            iconStar(cr, w - 34, 34, 13, pal::white);
        }
    });
}

Image cellInner() {
    // Holds the skin's name near its top and the ten-segment preview below it.
    const int w = 228, h = 282;
    return make(w, h, [&](cairo_t* cr) {
        roundRectPath(cr, 3, 3, w - 6, h - 6, 24);
        setColor(cr, hex(0x0d1238), 0.72);
        cairo_fill_preserve(cr);
        strokeWith(cr, pal::ink, 4);
        roundRectPath(cr, 7, 7, w - 14, h - 14, 20);
        strokeWith(cr, pal::white, 2, false, 0.25);
        // A light floor under the preview snake.
        const double cx = w / 2.0, cy = 178;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The unit circle becomes an ellipse 144 wide and 184 high around (114, 178), which
        // reaches from y = 86 to 270.
        cairo_scale(cr, 72, 92);
        circlePath(cr, 0, 0, 1);
        cairo_restore(cr);
        // Set up after the restore, so this glow is round and not stretched. It fades from radius
        // 10 to nothing at 92, and the narrower ellipse cuts it off at the sides.
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 10, cx, cy, 92);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.45, 0.8, 1.0, 0.25);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.45, 0.8, 1.0, 0.0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    });
}

Image badge(Lang lang, bool chosen) {
    return make(200, 56, [&](cairo_t* cr) {
        roundRectPath(cr, 3, 3, 194, 50, 25);
        strokeWith(cr, pal::ink, 4, true);
        if (chosen) {
            fillV(cr, 3, 53, hex(0xffe066), hex(0xff8a1f));
        } else {
            fillV(cr, 3, 53, hex(0x9be84a), hex(0x42b324));
        }
        cairo_new_path(cr);
        // A light strip over the upper part of the pill for gloss, painted before the icon and the
        // text so that it does not wash them out.
        roundRectPath(cr, 10, 7, 180, 18, 9);
        setColor(cr, pal::white, 0.3);
        cairo_fill(cr);
        TextStyle st = buttonStyle(28);
        if (chosen) {
            iconStar(cr, 28, 28, 12, pal::white);
        } else {
            iconCheck(cr, 28, 29, 26);
        }
        // The text is centred at 108 and at most 140 wide, so it stays between 38 and 178 and
        // leaves the left end to the icon at x = 28.
        fitText(cr, chosen ? tr(lang, "出战中", "IN USE") : tr(lang, "已拥有", "OWNED"), 108, 27, 140, 40, st);
    });
}

Image pricePlate() {
    return make(200, 56, [&](cairo_t* cr) {
        // Same size and outline as badge, so the game can show either of them in the same spot of
        // a cell.
        roundRectPath(cr, 3, 3, 194, 50, 25);
        strokeWith(cr, pal::ink, 4, true);
        setColor(cr, hex(0x0d1238), 0.85);
        cairo_fill_preserve(cr);
        cairo_new_path(cr);
        roundRectPath(cr, 6, 6, 188, 44, 22);
        strokeWith(cr, hex(0xffd23f), 2, false, 0.8);
        iconCoin(cr, 34, 28, 17);
    });
}

// ------------------------------------------------------------------ fruits

void leaf(cairo_t* cr, double x, double y, double len, double angDeg) {
    // Draws a leaf with its stem at (x, y) and its tip len away in the direction angDeg. Positive
    // angles turn clockwise on the screen, so the negative ones used by most callers here point
    // the leaf upwards.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angDeg * kPi / 180);
    cairo_move_to(cr, 0, 0);
    // Two curves run from stem to tip and back. The first bulges to one side by up to 0.4 len in
    // its control points and the second mirrors most of that on the other side.
    cairo_curve_to(cr, len * 0.3, -len * 0.4, len * 0.8, -len * 0.35, len, 0);
    cairo_curve_to(cr, len * 0.8, len * 0.35, len * 0.3, len * 0.4, 0, 0);
    strokeWith(cr, hex(0x1e5a10), 2.5, true);
    // Filled before the restore, so the gradient lies across the leaf and turns with it.
    fillV(cr, -len * 0.4, len * 0.4, hex(0x9be84a), hex(0x3fae2a));
    cairo_restore(cr);
}

Image fruitImage(int i) {
    // The fruits share a recipe: a dark outline is stroked with the path kept, a gradient fill
    // covers its inner half, and shine, stalk and leaf follow on top.
    return make(48, 48, [&](cairo_t* cr) {
        const Rgb ink = pal::ink;
        // Adds an elliptical highlight with radii rx and ry. The scale is undone before filling,
        // while the path keeps its stretched shape.
        auto shine = [&](double x, double y, double rx, double ry) {
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, rx, ry);
            circlePath(cr, 0, 0, 1);
            cairo_restore(cr);
            setColor(cr, pal::white, 0.6);
            cairo_fill(cr);
        };
        // The numbers follow the order of fruitNames. The strawberry is the default, so it answers
        // to 5 and to every index without a case of its own.
        switch (i) {
            case 0: {  // apple
                cairo_move_to(cr, 24, 13);
                // The outline starts at the dent on top and runs clockwise. Its points mirror each
                // other about x = 24, so a change on one side needs its twin on the other.
                cairo_curve_to(cr, 34, 6, 45, 14, 42, 27);
                cairo_curve_to(cr, 40, 38, 33, 45, 27, 43);
                cairo_curve_to(cr, 25, 42, 23, 42, 21, 43);
                cairo_curve_to(cr, 15, 45, 8, 38, 6, 27);
                cairo_curve_to(cr, 3, 14, 14, 6, 24, 13);
                cairo_close_path(cr);
                strokeWith(cr, ink, 3, true);
                fillRadial(cr, 20, 22, 24, hex(0xff8a7a), hex(0xd81e2a));
                shine(15, 20, 4, 6);
                cairo_move_to(cr, 24, 14);
                cairo_curve_to(cr, 24, 9, 25, 6, 27, 4);
                strokeWith(cr, hex(0x5a3010), 3);
                leaf(cr, 26, 8, 13, -20);
                break;
            }
            case 1: {  // banana
                cairo_move_to(cr, 8, 12);
                // The first curve is the outer edge and the third the inner one; the short second
                // curve rounds off the end between them.
                cairo_curve_to(cr, 8, 32, 22, 42, 42, 36);
                cairo_curve_to(cr, 44, 34, 43, 31, 40, 31);
                cairo_curve_to(cr, 26, 33, 16, 26, 14, 12);
                cairo_close_path(cr);
                strokeWith(cr, ink, 3, true);
                fillV(cr, 10, 40, hex(0xfff27a), hex(0xf5c000));
                cairo_move_to(cr, 11, 14);
                cairo_curve_to(cr, 12, 28, 22, 36, 38, 34);
                strokeWith(cr, hex(0xfffbd0), 2, false, 0.8);
                cairo_move_to(cr, 8, 12);
                cairo_line_to(cr, 9, 6);
                cairo_line_to(cr, 14, 7);
                cairo_line_to(cr, 14, 12);
                strokeWith(cr, ink, 2.5, true);
                setColor(cr, hex(0x6a4a10));
                cairo_fill(cr);
                break;
            }
            case 2: {  // grapes
                const double pts[9][2] = {{16, 16}, {25, 15}, {34, 16}, {20, 24}, {29, 24}, {38, 23},
                                          {24, 32}, {33, 31}, {28, 39}};
                for (const auto& p : pts) {
                    // Every grape is shifted by (-2, 2) from the table, so move the whole bunch
                    // here and not in the table.
                    circlePath(cr, p[0] - 2, p[1] + 2, 6.5);
                    strokeWith(cr, ink, 3, true);
                    fillRadial(cr, p[0] - 2, p[1] + 2, 6.5, hex(0xd8a0ff), hex(0x7a2fd0), false, -2, -2);
                }
                // A second loop, because in the first one a later grape would cover the highlight
                // of an earlier neighbour.
                for (const auto& p : pts) shine(p[0] - 4, p[1], 1.6, 2);
                cairo_move_to(cr, 24, 12);
                cairo_line_to(cr, 26, 4);
                strokeWith(cr, hex(0x5a3010), 3);
                leaf(cr, 26, 7, 12, -10);
                break;
            }
            case 3: {  // orange
                circlePath(cr, 24, 26, 17);
                strokeWith(cr, ink, 3, true);
                fillRadial(cr, 24, 26, 17, hex(0xffd08a), hex(0xf57c10), false, -6, -6);
                for (int k = 0; k < 10; ++k) {
                    // The angle advances by different steps for x and y (0.7 and 1.3), which
                    // scatters the ten pores without a table or random numbers.
                    circlePath(cr, 24 + 10 * std::cos(k * 0.7), 28 + 9 * std::sin(k * 1.3), 0.9);
                }
                setColor(cr, hex(0xd86000), 0.6);
                cairo_fill(cr);
                shine(17, 20, 4, 5);
                leaf(cr, 24, 10, 12, -30);
                circlePath(cr, 24, 10, 2);
                setColor(cr, hex(0x3a6a10));
                cairo_fill(cr);
                break;
            }
            case 4: {  // pear
                cairo_move_to(cr, 24, 8);
                // Like the apple, the outline mirrors itself about x = 24; here the start and end
                // point is the top of the neck.
                cairo_curve_to(cr, 30, 8, 31, 18, 34, 23);
                cairo_curve_to(cr, 41, 31, 38, 44, 24, 44);
                cairo_curve_to(cr, 10, 44, 7, 31, 14, 23);
                cairo_curve_to(cr, 17, 18, 18, 8, 24, 8);
                cairo_close_path(cr);
                strokeWith(cr, ink, 3, true);
                fillRadial(cr, 20, 26, 24, hex(0xeaff8a), hex(0x9ac81a), false, -4, -4);
                shine(18, 28, 3.5, 6);
                cairo_move_to(cr, 24, 9);
                cairo_line_to(cr, 25, 3);
                strokeWith(cr, hex(0x5a3010), 3);
                leaf(cr, 25, 5, 11, 10);
                break;
            }
            default: {  // strawberry
                cairo_move_to(cr, 24, 44);
                cairo_curve_to(cr, 12, 36, 6, 24, 9, 16);
                cairo_curve_to(cr, 12, 10, 20, 12, 24, 13);
                cairo_curve_to(cr, 28, 12, 36, 10, 39, 16);
                cairo_curve_to(cr, 42, 24, 36, 36, 24, 44);
                cairo_close_path(cr);
                strokeWith(cr, ink, 3, true);
                fillRadial(cr, 20, 22, 26, hex(0xff8a8a), hex(0xe01830), false, -4, -4);
                for (int k = 0; k < 12; ++k) {
                    // Twelve seeds in three rows of four, with the middle row shifted by 3. Seed 5
                    // is column 1 of row 1 and lands at (24, 27).
                    const double x = 14 + (k % 4) * 7 + (k / 4 % 2) * 3, y = 20 + (k / 4) * 7;
                    cairo_save(cr);
                    cairo_translate(cr, x, y);
                    cairo_scale(cr, 1, 1.5);
                    circlePath(cr, 0, 0, 1.1);
                    cairo_restore(cr);
                }
                setColor(cr, hex(0xfff2a0));
                // All seeds were collected in one path, so a single fill paints them. It must run
                // before the green crown builds its own path.
                cairo_fill(cr);
                polygonPath(cr, {12, 13, 18, 8, 24, 12, 30, 8, 36, 13, 30, 16, 24, 15, 18, 16});
                strokeWith(cr, hex(0x1e5a10), 2, true);
                setColor(cr, hex(0x4fc03a));
                cairo_fill(cr);
                break;
            }
        }
    });
}

}  // namespace

// The position of a name is the index drawFruit expects for it, so both lists have to change
// together.
std::vector<std::string> fruitNames() {
    return {"apple.png", "banana.png", "grape.png", "orange.png", "pear.png", "strawberry.png"};
}

Image drawFruit(int index) { return fruitImage(index); }

// Builds the list of images without drawing one. Each job carries its file name and a function
// that makes the picture, so the caller decides when and where the work is done.
std::vector<ImageJob> screenImages() {
    std::vector<ImageJob> jobs;
    // f arrives by value and is moved into the job, so the list owns everything needed to run it
    // later.
    auto add = [&](const std::string& name, std::function<Image()> f) { jobs.push_back({name, std::move(f)}); };
    // Both languages of a text image: "<base>.png" and "<base>_en.png".
    auto both = [&](const std::string& base, std::function<Image(Lang)> f) {
        // f is copied into each closure. It is a parameter of both and is gone by the time the job
        // runs, so a reference would dangle. The base "loading" gives loading.png and
        // loading_en.png.
        add(base + ".png", [f] { return f(Lang::Zh); });
        add(base + "_en.png", [f] { return f(Lang::En); });
    };

    // Backgrounds.
    add("ls_bg.png", [] {
        return make(1136, 640, [](cairo_t* cr) {
            // The numbers 11, 23 and 37 in the backgrounds are seeds. Different seeds give each
            // screen its own scatter of discs and confetti.
            carnivalBackground(cr, 1136, 640, hex(0x36c0f0), hex(0x3a5ad8), 11);
            // The tail starts outside the canvas at x = -30, so the snake seems to crawl in from
            // the left. The second one comes in from the right at x = 1170 with its head facing
            // left.
            auto a = wavePath(-30, 560, 420, 600, 22, 1.3, 34);
            paradeSnake(cr, a, 20, hex(0xff8a2a), hex(0x8a3a00), hex(0xffd23f), true);
            auto b = wavePath(1170, 80, 760, 40, 18, 1.1, 28);
            paradeSnake(cr, b, 17, hex(0x9457f0), hex(0x4a2090), hex(0xff8ac8), true);
        });
    });
    add("mms_bg.png", [] {
        return make(1136, 640, [](cairo_t* cr) {
            carnivalBackground(cr, 1136, 640, hex(0x49d0f5), hex(0x4a62e0), 23);
            auto a = wavePath(1180, 628, 720, 612, 10, 1.2, 30);
            paradeSnake(cr, a, 15, hex(0x56d444), hex(0x1d7a1c), hex(0xffd028), true);
            auto b = wavePath(-30, 40, 300, 20, 12, 1.2, 20);
            paradeSnake(cr, b, 14, hex(0xff6fb5), hex(0xa02a68), hex(0xffffff), true);
        });
    });
    add("help_bg.png", [] {
        // The lower density of 0.6 leaves 15 pale discs and 42 confetti pieces behind the help
        // text, instead of 26 and 70.
        return make(1136, 640, [](cairo_t* cr) { carnivalBackground(cr, 1136, 640, hex(0x5ad8c8), hex(0x3a8ae0), 37, 0.6); });
    });
    add("gs_bg.png", [] { return make(1136, 640, [](cairo_t* cr) { hexFloor(cr, 1136, 640); }); });
    add("gs_bg_mask.png", [] {
        // Same size as the floor tile: the arena scales both by the same factors, so the vignette
        // covers exactly the visible screen around the player's head.
        return make(1136, 640, [](cairo_t* cr) {
            cairo_save(cr);
            // Squeezes the height so that the circles below, laid out in a 1136 x 1136 square,
            // become ellipses in the proportions of the screen. The centre (568, 568) lands at y =
            // 320, the middle of the image.
            cairo_scale(cr, 1.0, 640.0 / 1136.0);
            // Clear out to 240 px sideways and 135 px up or down, then darker towards 660. The
            // corners lie 803 units out, where cairo carries on with the last stop, so they keep
            // the full 0.55.
            cairo_pattern_t* p = cairo_pattern_create_radial(568, 568, 240, 568, 568, 660);
            cairo_pattern_add_color_stop_rgba(p, 0, 0.04, 0.08, 0.16, 0.0);
            cairo_pattern_add_color_stop_rgba(p, 0.55, 0.04, 0.08, 0.16, 0.18);
            cairo_pattern_add_color_stop_rgba(p, 1, 0.04, 0.08, 0.16, 0.55);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
            cairo_restore(cr);
        });
    });

    // Title and loading.
    add("mms_title.png", [] { return titleImage(Lang::Zh); });
    // The Android name gets the same drawing as the plain English title below it.
    add("mms_title_en_android.png", [] { return titleImage(Lang::En); });
    add("mms_title_en.png", [] { return titleImage(Lang::En); });
    both("loading", loadingImage);
    add("ldline.png", loadingBar);

    // Main menu.
    both("time_mode", [](Lang l) { return modeButton(l, 0); });
    both("infinite_mode", [](Lang l) { return modeButton(l, 1); });
    both("challenge_mode", [](Lang l) { return modeButton(l, 2); });
    add("mms_set.png", [] {
        return roundIconButton(110, buttons::blue, [](cairo_t* cr, double cx, double cy, double s) { iconGear(cr, cx, cy, s); });
    });
    add("mms_theme.png", [] {
        // The lambda shifts and enlarges the snake a little, since the size handed over by
        // roundIconButton is the same for every icon.
        return roundIconButton(110, buttons::purple, [](cairo_t* cr, double cx, double cy, double s) {
            iconSnake(cr, cx, cy + s * 0.05, s * 1.1, pal::grass, pal::sun, -10);
        });
    });
    add("mms_rank.png", [] {
        return roundIconButton(110, buttons::orange, [](cairo_t* cr, double cx, double cy, double s) { iconTrophy(cr, cx, cy, s); });
    });
    add("mms_help.png", [] {
        return roundIconButton(110, buttons::green, [](cairo_t* cr, double cx, double cy, double s) { iconQuestion(cr, cx, cy, s); });
    });

    // Help and quit.
    both("help_tips", helpTips);
    add("set_close.png", closeButton);
    both("quit_bg", quitPanel);
    add("quit_yes.png", [] {
        return roundIconButton(96, buttons::green, [](cairo_t* cr, double cx, double cy, double s) { iconCheck(cr, cx, cy, s); });
    });
    add("quit_no.png", [] {
        return roundIconButton(96, buttons::orange, [](cairo_t* cr, double cx, double cy, double s) { iconCross(cr, cx, cy, s); });
    });

    // Match overlays.
    both("gs_score", scorePlate);
    both("gs_rank", rankBoard);
    both("gs_target", targetTag);
    add("yg2.png", joystickBase);
    add("yg1.png", joystickBall);
    add("rush.png", rushButton);

    // End-of-match dialogs.
    add("gs_dialog_bg.png", [] { return dialogBackground(806, 500, 48); });
    // Ribbon titles share one size, 440 x 110, and only the colour tells the outcomes apart: red,
    // blue and green.
    both("gs_go", [](Lang l) { return ribbon(440, 110, tr(l, "游戏结束", "GAME OVER"), hex(0xff8a7a), hex(0xe8384a)); });
    both("gs_to", [](Lang l) { return ribbon(440, 110, tr(l, "时间到！", "TIME'S UP!"), hex(0x8adcff), hex(0x2f7fe8)); });
    both("gs_cd_title", [](Lang l) { return ribbon(440, 110, tr(l, "闯关成功", "STAGE CLEAR!"), hex(0x9be84a), hex(0x42b324)); });
    // The five end-of-match buttons have equal sizes, so the dialogs can line them up in any
    // combination.
    both("gs_resume", [](Lang l) { return textButton(230, 86, buttons::green, tr(l, "再来一局", "PLAY AGAIN"), 36); });
    both("gs_menu", [](Lang l) { return textButton(230, 86, buttons::orange, tr(l, "主菜单", "MENU"), 36); });
    both("gs_cd_retry", [](Lang l) { return textButton(230, 86, buttons::blue, tr(l, "重玩", "RETRY"), 36); });
    both("gs_cd_menu", [](Lang l) { return textButton(230, 86, buttons::orange, tr(l, "选关", "LEVELS"), 36); });
    both("gs_cd_next", [](Lang l) { return textButton(230, 86, buttons::green, tr(l, "下一关", "NEXT"), 36); });

    // Revive, coin and rate dialogs.
    add("revive_dialog_bg.png", [] { return dialogBackground(520, 412, 40); });
    both("revive_length", reviveLengthCaption);
    both("revive_before_watch", [](Lang l) { return videoButton(l, false); });
    both("revive_after_watch", [](Lang l) { return videoButton(l, true); });
    both("coin_dialog_close_btn", [](Lang l) { return textButton(200, 80, buttons::grey, tr(l, "以后再说", "NO THANKS"), 32); });
    both("coin_dialog_get_btn", [](Lang l) {
        return textButton(200, 80, buttons::green, tr(l, "免费领取", "GET FREE"), 32,
                          [](cairo_t* cr, double cx, double cy, double s) { iconCoin(cr, cx, cy, s * 0.42); });
    });
    // The desktop's bonus screen (the rewarded video's stand-in).
    both("bonus_title", [](Lang l) { return ribbon(440, 110, tr(l, "奖励时间", "BONUS TIME"), hex(0xffe07a), hex(0xf0a020)); });
    both("bonus_skip", [](Lang l) { return textButton(200, 80, buttons::grey, tr(l, "跳过", "SKIP"), 32); });
    add("bonus_bar_bg.png", barTrack);
    both("rate_bg", rateBackground);
    both("rate_button", [](Lang l) { return textButton(240, 84, buttons::orange, tr(l, "去评分", "RATE NOW"), 36); });

    // Settings.
    add("set_bg.png", settingsPanel);
    add("set_sound_on.png", [] { return toggle(false, true); });
    add("set_sound_off.png", [] { return toggle(false, false); });
    add("set_music_on.png", [] { return toggle(true, true); });
    add("set_music_off.png", [] { return toggle(true, false); });
    add("set_hand1.png", [] { return handRadio(true); });
    add("set_hand2.png", [] { return handRadio(false); });
    add("ct1.png", [] { return layoutPicture(true); });
    add("ct2.png", [] { return layoutPicture(false); });
    // The Chinese settings use a single plate with its caption inside. English splits this into a
    // field and a separate caption image.
    add("set_name_bg.png", [] { return namePlate(Lang::Zh, 0); });
    add("set_name_bg2.png", [] { return namePlate(Lang::En, 1); });
    add("set_name_bg3.png", [] { return namePlate(Lang::En, 2); });

    // Stage select.
    add("skin_back.png", backButton);
    add("ss_empty.png", [] { return pageDot(false); });
    add("ss_full.png", [] { return pageDot(true); });
    add("ss_left.png", [] { return pageArrow(true); });
    add("ss_right.png", [] { return pageArrow(false); });

    // Skin screen.
    add("skin_bg.png", skinPanel);
    add("pro_bg.png", coinBar);
    add("skin_add.png", plusButton);
    add("skin_buy_btn.png", buyButton);
    return jobs;
}

// Unlike screenImages, these frame lists draw their pictures during the call and return them ready
// to be packed into a sheet.
std::vector<Frame> challengeFrames() {
    return {
        {"ss_lock.png", levelButton(0)},
        {"ss_passed.png", levelButton(1)},
        {"ss_now.png", levelButton(2)},
        {"snake_head.png", drawKillIcon()},
    };
}

// The three cell frames are passed as kinds 1, 2 and 3, matching the digit in their names. Badges
// exist in both languages, while the price plate has no words and is shared.
std::vector<Frame> skinSceneFrames() {
    return {
        {"skin_list_bg.png", cellInner()},
        {"skin_list_bg1.png", cellFrame(1)},
        {"skin_list_bg2.png", cellFrame(2)},
        {"skin_list_bg3.png", cellFrame(3)},
        {"skin_apr.png", badge(Lang::Zh, true)},
        {"skin_apr_en.png", badge(Lang::En, true)},
        {"skin_own.png", badge(Lang::Zh, false)},
        {"skin_own_en.png", badge(Lang::En, false)},
        {"skin_buy.png", pricePlate()},
    };
}

// The shop reuses the plus, buy and back buttons that screenImages lists under other names, so a
// change to one of those functions shows in both places.
std::vector<Frame> shopLayerFrames() {
    return {
        {"shop_coin.png", make(48, 48, [](cairo_t* cr) { iconCoin(cr, 24, 24, 20); })},
        {"shop_add.png", plusButton()},
        {"shop_buy_btn.png", buyButton()},
        {"shop_back.png", backButton()},
    };
}

}  // namespace assetgen
