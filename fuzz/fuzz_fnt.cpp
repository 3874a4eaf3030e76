// Fuzzes the text .fnt parser on arbitrary bytes, then lays the same bytes out as UTF-8 text in the
// parsed font. Must never crash, and:
//  - a rejected font logs exactly one line and an accepted one none;
//  - an accepted font keeps to the limits: a line height, one to 256 pages each naming a plain file
//    beside the font, glyphs with sizes and places in range, inside the page size when it is given
//    and on a page that exists, kernings in range;
//  - the font written out again as .fnt text reads back as the same font;
//  - every laid-out line has a finite width.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/TextLayout.h"

namespace {

using fuzz::check;
using fuzz::g_logLines;

using Font = eng::BMFontConfiguration;

bool inRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// A value as the tokenizer reads it back: quoted unless it holds a quote (then it has no blank).
std::string quoted(const std::string& v) {
    return v.find('"') == std::string::npos ? "\"" + v + "\"" : v;
}

std::string write(const Font& font) {
    std::string out = "info face=" + quoted(font.getFaceName()) + " size=12\n";
    out += "common lineHeight=" + std::to_string(font.getLineHeight()) +
           " base=" + std::to_string(font.getBase()) + " scaleW=" + std::to_string(font.getScaleW()) +
           " scaleH=" + std::to_string(font.getScaleH()) +
           " pages=" + std::to_string(font.getPageFiles().size()) + "\n";
    for (size_t i = 0; i < font.getPageFiles().size(); ++i) {
        out += "page id=" + std::to_string(i) + " file=" + quoted(font.getPageFiles()[i]) + "\n";
    }
    out += "chars count=" + std::to_string(font.getGlyphCount()) + "\n";
    for (const auto& [cp, g] : font.getGlyphs()) {
        out += "char id=" + std::to_string(cp) + " x=" + std::to_string(g.x) + " y=" + std::to_string(g.y) +
               " width=" + std::to_string(g.width) + " height=" + std::to_string(g.height) +
               " xoffset=" + std::to_string(g.xOffset) + " yoffset=" + std::to_string(g.yOffset) +
               " xadvance=" + std::to_string(g.xAdvance) + " page=" + std::to_string(g.page) + "\n";
    }
    out += "kernings count=" + std::to_string(font.getKernings().size()) + "\n";
    for (const auto& [pair, amount] : font.getKernings()) {
        out += "kerning first=" + std::to_string(pair >> 32) +
               " second=" + std::to_string(pair & 0xffffffffu) + " amount=" + std::to_string(amount) + "\n";
    }
    return out;
}

bool sameGlyph(const Font::Glyph& a, const Font::Glyph& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.xOffset == b.xOffset &&
           a.yOffset == b.yOffset && a.xAdvance == b.xAdvance && a.page == b.page;
}

void checkLimits(const Font& font) {
    const int kMax = Font::kMaxCoordinate;
    check(inRange(font.getLineHeight(), 1, kMax) && inRange(font.getBase(), -kMax, kMax));
    check(inRange(font.getScaleW(), 0, kMax) && inRange(font.getScaleH(), 0, kMax));
    const size_t pages = font.getPageFiles().size();
    check(pages >= 1 && pages <= 256);
    for (const std::string& file : font.getPageFiles()) check(eng::FileUtils::isContainedAssetName(file));
    for (const auto& [cp, g] : font.getGlyphs()) {
        check(cp <= 0x10FFFF && font.getGlyph(cp) == &g);
        check(inRange(g.x, 0, kMax) && inRange(g.y, 0, kMax) && inRange(g.width, 0, kMax) &&
              inRange(g.height, 0, kMax));
        check(inRange(g.xOffset, -kMax, kMax) && inRange(g.yOffset, -kMax, kMax) &&
              inRange(g.xAdvance, -kMax, kMax));
        check(g.page >= 0 && static_cast<size_t>(g.page) < pages);
        check(font.getScaleW() == 0 || g.x + g.width <= font.getScaleW());
        check(font.getScaleH() == 0 || g.y + g.height <= font.getScaleH());
    }
    for (const auto& [pair, amount] : font.getKernings()) {
        check(inRange(amount, -kMax, kMax));
        check(font.getKerning(static_cast<char32_t>(pair >> 32), static_cast<char32_t>(pair & 0xffffffffu)) ==
              amount);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::countLogLines();
    std::string_view text(reinterpret_cast<const char*>(data), size);

    eng::RefPtr<Font> font = Font::parse(text, "fuzz.fnt");
    check(g_logLines == (font ? 0 : 1));
    if (!font) return 0;
    checkLimits(*font);

    eng::RefPtr<Font> again = Font::parse(write(*font), "fuzz.fnt (written)");
    check(g_logLines == 0 && again);
    check(again->getFaceName() == font->getFaceName() && again->getLineHeight() == font->getLineHeight() &&
          again->getBase() == font->getBase() && again->getScaleW() == font->getScaleW() &&
          again->getScaleH() == font->getScaleH() && again->getPageFiles() == font->getPageFiles());
    check(again->getGlyphCount() == font->getGlyphCount() && again->getKernings() == font->getKernings());
    for (const auto& [cp, g] : font->getGlyphs()) {
        const Font::Glyph* other = again->getGlyph(cp);
        check(other && sameGlyph(*other, g));
    }

    std::u32string chars;
    eng::text::decodeUtf8(text.substr(0, 512), chars);
    const float maxWidth = static_cast<float>(size % 97);
    std::vector<eng::text::Line> lines = eng::text::breakLines(
        chars,
        [&](char32_t cp) -> std::optional<float> {
            const Font::Glyph* g = font->getGlyph(cp);
            if (!g) return std::nullopt;
            return static_cast<float>(g->xAdvance);
        },
        [&](char32_t a, char32_t b) { return static_cast<float>(font->getKerning(a, b)); }, maxWidth);
    for (const eng::text::Line& line : lines) check(std::isfinite(line.width));
    return 0;
}
