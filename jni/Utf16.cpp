/*
 * Converts text between UTF-8 and UTF-16 one character at a time, substituting U+FFFD for
 * malformed input instead of failing. utf8ToUtf16 lets decodeOne judge each sequence and steps by
 * the length it returns; utf16ToUtf8 pairs surrogates itself and leaves the byte encoding to
 * eng::text::encodeUtf8. Neither direction keeps state between calls.
 */
#include "Utf16.h"

#include <cstdint>

#include "engine/render/TextLayout.h"

namespace qjni {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Length of the well-formed sequence starting at s[i] and its code point, or 0 when the bytes there
// do not form one (the ranges of the Unicode standard's table of well-formed UTF-8).
size_t decodeOne(std::string_view s, size_t i, char32_t& cp) {
    // The cast matters where char is signed: a lead byte such as 0xE4 would otherwise be negative
    // and pass the ASCII test.
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len = 0;
    uint8_t lo = 0x80;
    uint8_t hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong below U+0800
        if (b0 == 0xED) hi = 0x9F;  // U+D800..U+DFFF are not characters
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong below U+10000
        if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return 0;  // continuation byte, C0/C1 (overlong ASCII) or F5..FF
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const uint8_t b = byte(i + k);
        // Only the second byte has the narrowed range: E0 80 80 fails here at k = 1 because lo is
        // A0.
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    return len;
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8, size_t* badBytes) {
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes.
    out.reserve(utf8.size());
    size_t bad = 0;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t len = decodeOne(utf8, i, cp);
        if (len == 0) {
            out.push_back(kReplacement);
            ++bad;
            // Skipping one byte only keeps what follows: E4 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    if (badBytes) *badBytes = bad;
    return out;
}

namespace {

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::string utf16ToUtf8(std::u16string_view utf16, size_t* badUnits) {
    std::string out;
    out.reserve(utf16.size() * 3);
    size_t bad = 0;
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (isHighSurrogate(u) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1])) {
            out += eng::text::encodeUtf8(
                0x10000 + ((static_cast<char32_t>(u - 0xD800) << 10) | (utf16[i + 1] - 0xDC00)));
            // The low half was consumed with its high half; without this step it would be counted
            // as unpaired.
            ++i;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            out += eng::text::encodeUtf8(kReplacement);
            ++bad;
        } else {
            out += eng::text::encodeUtf8(u);
        }
    }
    if (badUnits) *badUnits = bad;
    return out;
}

}  // namespace qjni
