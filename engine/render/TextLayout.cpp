#include "engine/render/TextLayout.h"

namespace eng::text {

size_t decodeUtf8(std::string_view s, std::u32string& out) {
    size_t dropped = 0;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        size_t len = 0;
        char32_t cp = 0, min = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2, cp = b0 & 0x1F, min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3, cp = b0 & 0x0F, min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4, cp = b0 & 0x07, min = 0x10000;
        } else {
            ++dropped;  // a continuation byte out of place, or a lead byte no valid form uses
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k < len && i + k < n; ++k) {
            auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) break;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (k < len) {  // cut short: drop what was read, go on at the byte that broke it
            dropped += k;
            i += k;
            continue;
        }
        i += len;
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            dropped += len;
            continue;
        }
        out.push_back(cp);
    }
    return dropped;
}

std::string encodeUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

bool isBreakableAlone(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) ||  // CJK radicals, punctuation, kana, ideographs
           (cp >= 0xAC00 && cp <= 0xD7AF) ||  // hangul syllables
           (cp >= 0xF900 && cp <= 0xFAFF) ||  // compatibility ideographs
           (cp >= 0xFF00 && cp <= 0xFFEF) ||  // full-width forms
           (cp >= 0x20000 && cp <= 0x3FFFF);  // further ideographs
}

namespace {

bool isBlank(char32_t cp) {
    return cp == U' ' || cp == 0x3000;
}

// Builds lines one paragraph at a time.
class LineBuilder {
  public:
    LineBuilder(const AdvanceFn& advance, const KerningFn& kerning, float maxWidth)
        : advance_(advance), kerning_(kerning), wrap_(maxWidth > 0.f), maxWidth_(maxWidth + 1e-3f) {}

    void paragraph(const std::u32string& chars) {
        lines_.emplace_back();
        advances_.clear();
        continuation_ = false;
        // Pieces that wrap as a whole: a word, one blank, or one CJK character.
        size_t i = 0;
        while (i < chars.size()) {
            size_t end = i + 1;
            if (!isBlank(chars[i]) && !isBreakableAlone(chars[i])) {
                while (end < chars.size() && !isBlank(chars[end]) && !isBreakableAlone(chars[end])) ++end;
            }
            piece(std::u32string_view(chars).substr(i, end - i));
            i = end;
        }
        if (wrap_) trimTrailingBlanks(lines_.back());
    }

    std::vector<Line> take() { return std::move(lines_); }

  private:
    void piece(std::u32string_view chars) {
        std::vector<PlacedGlyph> glyphs;  // x holds the advance until placed
        for (char32_t cp : chars) {
            if (std::optional<float> a = advance_(cp)) glyphs.push_back({cp, *a});
        }
        if (glyphs.empty()) return;
        if (wrap_ && isBlank(glyphs[0].cp)) {
            if (lines_.back().glyphs.empty() && continuation_) return;  // no blank starts a wrapped line
        } else if (wrap_ && hasNonBlank(lines_.back()) &&
                   lines_.back().width + widthAfter(glyphs) > maxWidth_) {
            newLine();  // a line of blanks only keeps them and has the word cut below instead
        }
        for (const PlacedGlyph& g : glyphs) {
            Line& line = lines_.back();
            float kern = line.glyphs.empty() ? 0.f : kerning_(line.glyphs.back().cp, g.cp);
            if (wrap_ && !isBlank(g.cp) && !line.glyphs.empty() && line.width + kern + g.x > maxWidth_) {
                newLine();  // a word longer than a line: cut it here
                kern = 0.f;
            }
            place(g.cp, kern, g.x);
        }
    }

    void place(char32_t cp, float kern, float advance) {
        Line& line = lines_.back();
        line.glyphs.push_back({cp, line.width + kern});
        advances_.push_back(advance);
        line.width += kern + advance;
    }

    static bool hasNonBlank(const Line& line) {
        for (const PlacedGlyph& g : line.glyphs) {
            if (!isBlank(g.cp)) return true;
        }
        return false;
    }

    // Width of a piece placed after the current line's last glyph.
    float widthAfter(const std::vector<PlacedGlyph>& glyphs) const {
        float w = kerning_(lines_.back().glyphs.back().cp, glyphs[0].cp);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            if (i > 0) w += kerning_(glyphs[i - 1].cp, glyphs[i].cp);
            w += glyphs[i].x;
        }
        return w;
    }

    void newLine() {
        trimTrailingBlanks(lines_.back());
        lines_.emplace_back();
        advances_.clear();
        continuation_ = true;
    }

    void trimTrailingBlanks(Line& line) {
        while (!line.glyphs.empty() && isBlank(line.glyphs.back().cp)) {
            line.glyphs.pop_back();
            advances_.pop_back();
            line.width = line.glyphs.empty() ? 0.f : line.glyphs.back().x + advances_.back();
        }
    }

    const AdvanceFn& advance_;
    const KerningFn& kerning_;
    bool wrap_;
    float maxWidth_;
    bool continuation_ = false;    // the current line began at a wrap
    std::vector<float> advances_;  // advances of the current line's glyphs
    std::vector<Line> lines_;
};

}  // namespace

std::vector<Line> breakLines(const std::u32string& text, const AdvanceFn& advance, const KerningFn& kerning,
                             float maxWidth) {
    LineBuilder builder(advance, kerning, maxWidth);
    if (text.empty()) return {};
    std::u32string para;
    for (char32_t cp : text) {
        if (cp == U'\n') {
            builder.paragraph(para);
            para.clear();
        } else if (cp >= 0x20 && cp != 0x7F) {
            para.push_back(cp);
        }
    }
    builder.paragraph(para);
    return builder.take();
}

}  // namespace eng::text
