#pragma once
// The one typeface every text of the game is drawn with (WenQuanYi Micro Hei, Latin and CJK), opened
// once per drawing thread, and the text drawing helpers built on it.
#include <cairo.h>

#include <string>
#include <vector>

namespace assetgen {

/// The Debian package that ships the typeface; named in every error about it.
inline constexpr const char* kFontPackage = "fonts-wqy-microhei";

/// Sets the font file used by every thread. Call before any drawing.
void setFontPath(const std::string& path);
const std::string& fontPath();

/// Opens the font file once to check it is a usable CJK font. Throws std::runtime_error naming the
/// package to install when the file is missing or unreadable or lacks Chinese glyphs.
void checkFont();

/// Selects the typeface on a context (hinting off, so that layouts do not depend on the size grid).
void useFont(cairo_t* cr, double sizePx);

/// True when the typeface has a glyph for the code point.
bool fontHasGlyph(char32_t cp);

/// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
std::vector<char32_t> decodeUtf8(const std::string& s);
std::string encodeUtf8(char32_t cp);

}  // namespace assetgen
