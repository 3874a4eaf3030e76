// Fuzzes the image readers on arbitrary bytes: the header read the texture cache does at load and the
// full decode of first use. Must never crash or touch memory it should not, and:
//  - a refusal logs exactly one line and an acceptance none;
//  - an accepted header is within the size limits, and a decoded image has the size its header gave,
//    with width * height * 4 bytes of pixels;
//  - a texture made as the cache makes it always holds pixels of its size (clear when the body does
//    not decode);
//  - an empty IDAT chunk put before a PNG's first one changes nothing: the same verdict, the same
//    pixels;
//  - decoded pixels encoded again decode back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace {

using fuzz::check;
using fuzz::expectLines;

uint32_t bigEndian32(std::string_view b, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

// The PNG with a zero-length IDAT chunk (CRC included) put before its first IDAT; empty when the
// bytes are no PNG or their chunk list reaches no IDAT.
std::string withEmptyIdatFirst(std::string_view bytes) {
    static const std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.substr(0, 8) != kSignature) return {};
    uint64_t pos = 8;
    while (pos + 8 <= bytes.size()) {
        const size_t at = static_cast<size_t>(pos);
        if (bytes.substr(at + 4, 4) == "IDAT") {
            std::string out(bytes.substr(0, at));
            out.append("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12);
            out.append(bytes.substr(at));
            return out;
        }
        if (bytes.substr(at + 4, 4) == "IEND") return {};
        pos += 12 + uint64_t{bigEndian32(bytes, at)};
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::countLogLines();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    int headerW = -1, headerH = -1;
    const bool headerRead = eng::Image::readImageSize(bytes, "fuzz.img", headerW, headerH);
    expectLines(headerRead ? 0 : 1);
    if (headerRead) {
        check(headerW > 0 && headerH > 0 && headerW <= eng::Image::kMaxDimension &&
              headerH <= eng::Image::kMaxDimension && int64_t{headerW} * headerH <= eng::Image::kMaxPixels);
    } else {
        check(headerW == 0 && headerH == 0);
    }

    eng::Image image;
    const bool decoded = image.initWithImageData(bytes, "fuzz.img");
    expectLines(decoded ? 0 : 1);
    if (decoded) {
        check(headerRead && image.getWidth() == headerW && image.getHeight() == headerH);
        check(image.getData().size() == static_cast<size_t>(headerW) * static_cast<size_t>(headerH) * 4);
    } else {
        check(image.getWidth() == 0 && image.getHeight() == 0 && image.getData().empty());
    }

    // As the texture cache does: the size from the header now, the pixels when first read.
    if (headerRead) {
        eng::RefPtr<eng::Texture> texture = eng::Texture::createDeferred(
            headerW, headerH,
            [bytes] {
                eng::Image again;
                return again.initWithImageData(bytes, "fuzz.img") ? again.takeData() : std::vector<uint8_t>{};
            },
            "fuzz.img");
        check(texture != nullptr);
        const std::vector<uint8_t>& pixels = texture->getPixels();
        expectLines(decoded ? 0 : 2);  // the decoder's line, then the texture's "reads as clear"
        if (decoded) {
            check(pixels == image.getData());
        } else {
            check(pixels.size() == static_cast<size_t>(headerW) * static_cast<size_t>(headerH) * 4);
            for (uint8_t b : pixels) check(b == 0);
        }
    }

    const std::string padded = withEmptyIdatFirst(bytes);
    if (!padded.empty()) {
        eng::Image same;
        const bool sameDecoded = same.initWithImageData(padded, "fuzz.img");
        expectLines(sameDecoded ? 0 : 1);
        check(sameDecoded == decoded);
        check(same.getData() == image.getData());
    }

    if (decoded && int64_t{headerW} * headerH <= 64 * 1024) {
        const std::string encoded = eng::encodePng(headerW, headerH, image.getData().data(), false);
        check(!encoded.empty());
        eng::Image back;
        check(back.initWithImageData(encoded, "fuzz.img.png"));
        check(back.getWidth() == headerW && back.getHeight() == headerH);
        check(back.getData() == image.getData());
        expectLines(0);
    }
    return 0;
}
