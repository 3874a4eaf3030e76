/*
 * Turns one face of a TrueType collection into a standalone font held in memory. The face's table
 * directory is copied to the front, each table is appended behind it, and the directory is patched
 * to the new offsets. The big-endian readers throw when they would pass the end of the buffer,
 * while put32 relies on its caller for a valid offset.
 */
#include "FontFile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Font.h"

namespace assetgen {

namespace {

uint32_t be32(const std::vector<uint8_t>& b, size_t o) {
    if (o + 4 > b.size()) throw std::runtime_error("font file is truncated");
    return (uint32_t(b[o]) << 24) | (uint32_t(b[o + 1]) << 16) | (uint32_t(b[o + 2]) << 8) | b[o + 3];
}
uint16_t be16(const std::vector<uint8_t>& b, size_t o) {
    if (o + 2 > b.size()) throw std::runtime_error("font file is truncated");
    return static_cast<uint16_t>((b[o] << 8) | b[o + 1]);
}
void put32(std::vector<uint8_t>& b, size_t o, uint32_t v) {
    b[o] = static_cast<uint8_t>(v >> 24);
    b[o + 1] = static_cast<uint8_t>(v >> 16);
    b[o + 2] = static_cast<uint8_t>(v >> 8);
    b[o + 3] = static_cast<uint8_t>(v);
}

// Sums the range as big-endian 32-bit words, wrapping on overflow. A short last word is filled
// with zeros: 5 bytes make two words, the second being the last byte followed by three zeros.
uint32_t checksum(const std::vector<uint8_t>& b, size_t off, size_t len) {
    uint32_t sum = 0;
    for (size_t i = 0; i < (len + 3) / 4; ++i) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const size_t p = off + i * 4 + k;
            v = (v << 8) | (p < off + len ? b[p] : 0);
        }
        sum += v;
    }
    return sum;
}

}  // namespace

std::vector<uint8_t> extractFace(const std::string& path, int index) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read the font '" + path + "'; install the Debian package " + kFontPackage);
    const std::vector<uint8_t> src((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (src.size() < 12) throw std::runtime_error("the font '" + path + "' is not a font; install the Debian package " + kFontPackage);
    if (!(src[0] == 't' && src[1] == 't' && src[2] == 'c' && src[3] == 'f')) return src;  // already a single font

    const uint32_t numFonts = be32(src, 8);
    if (index < 0 || static_cast<uint32_t>(index) >= numFonts) throw std::runtime_error("font collection has no face " + std::to_string(index));
    // Offsets in a collection count from the start of the whole file, both for this directory and
    // for the tables it lists.
    const size_t dir = be32(src, 12 + 4 * static_cast<size_t>(index));
    const uint16_t numTables = be16(src, dir + 4);

    // New file: the offset table and table records, then each table, 4-byte aligned.
    const size_t headerLen = 12 + 16 * static_cast<size_t>(numTables);
    std::vector<uint8_t> out(src.begin() + static_cast<long>(dir), src.begin() + static_cast<long>(dir + headerLen));
    size_t headOffset = 0;
    for (uint16_t t = 0; t < numTables; ++t) {
        // A record is 16 bytes: tag, checksum, offset, length. Only the offset is rewritten, as
        // the table bytes are copied unchanged.
        const size_t rec = 12 + 16 * static_cast<size_t>(t);
        const uint32_t off = be32(out, rec + 8), len = be32(out, rec + 12);
        if (static_cast<size_t>(off) + len > src.size()) throw std::runtime_error("font table out of range in " + path);
        while (out.size() % 4) out.push_back(0);
        const size_t newOff = out.size();
        out.insert(out.end(), src.begin() + off, src.begin() + off + len);
        put32(out, rec + 8, static_cast<uint32_t>(newOff));
        // Zero can stand for "no head table" because the directory takes up at least the first 12
        // bytes.
        if (out[rec] == 'h' && out[rec + 1] == 'e' && out[rec + 2] == 'a' && out[rec + 3] == 'd') headOffset = newOff;
    }
    while (out.size() % 4) out.push_back(0);
    if (headOffset) {
        // Whole-font checksum adjustment, as the format asks.
        put32(out, headOffset + 8, 0);
        const uint32_t sum = checksum(out, 0, out.size());
        // The field was zeroed before summing, so adding this difference makes the whole font sum
        // to the constant, modulo 2^32.
        put32(out, headOffset + 8, 0xB1B0AFBAu - sum);
    }
    return out;
}

}  // namespace assetgen
