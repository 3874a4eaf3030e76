// Fuzzes the text .fnt parser on arbitrary bytes, then lays the same bytes out as UTF-8 text in the
// parsed font. Must never crash; a rejected font logs exactly one line and an accepted one none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/TextLayout.h"

namespace {
int g_logLines = 0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::setLogSink([](const std::string&) { ++g_logLines; });
        return true;
    }();
    (void)quiet;
    g_logLines = 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    eng::RefPtr<eng::BMFontConfiguration> font = eng::BMFontConfiguration::parse(text, "fuzz.fnt");
    if (g_logLines != (font ? 0 : 1)) std::abort();
    if (!font) return 0;
    if (font->getLineHeight() <= 0 || font->getPageFiles().empty()) std::abort();

    std::u32string chars;
    eng::text::decodeUtf8(text.substr(0, 512), chars);
    const float maxWidth = static_cast<float>(size % 97);
    std::vector<eng::text::Line> lines = eng::text::breakLines(
        chars,
        [&](char32_t cp) -> std::optional<float> {
            const eng::BMFontConfiguration::Glyph* g = font->getGlyph(cp);
            if (!g) return std::nullopt;
            return static_cast<float>(g->xAdvance);
        },
        [&](char32_t a, char32_t b) { return static_cast<float>(font->getKerning(a, b)); }, maxWidth);
    for (const eng::text::Line& line : lines) {
        if (!std::isfinite(line.width)) std::abort();
    }
    return 0;
}
