#pragma once
// Bitmap fonts: styled glyphs drawn from the typeface, packed into one page, described by a text
// ".fnt" file (info, common, page, chars, char and kernings lines).
#include <string>
#include <vector>

#include "Draw.h"
#include "Output.h"

namespace assetgen {

struct BitmapFontStyle {
    std::string name;  // file name without ".fnt"; the page is "<name>.png"
    double size;       // em in pixels
    Rgb top, bottom;   // fill gradient over the em box
    Rgb outline;
    double outlineWidth;
    Rgb outer;
    double outerWidth;
    double shadowDy;
    double bold;
    double latinWidth = 1.0;  // horizontal scale of non-CJK glyphs (a condensed look for long captions)
};

/// The ten bitmap fonts of the game, each styled for its role.
std::vector<BitmapFontStyle> bitmapFontStyles();

/// Every code point each font holds: printable ASCII and every Chinese character that any
/// bitmap-font text of the game uses.
std::vector<char32_t> bitmapFontGlyphs();

/// The Chinese texts drawn with bitmap fonts (the source of the glyph set above).
const std::vector<std::string>& bitmapFontTexts();

/// Writes "<name>.fnt" (asset) and "<name>.png" (its page).
void writeBitmapFont(Output& out, const BitmapFontStyle& style);

/// Renders a sample line with a generated font (for the contact sheet): returns an image.
Image bitmapFontSample(const BitmapFontStyle& style, const std::string& text, double size);

}  // namespace assetgen
