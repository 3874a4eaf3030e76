#include "engine/render/Image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

// The decoder and encoder are compiled into this file only, with internal linkage, so that other
// programs linking the engine can bring their own copy without clashing symbols.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
// PNG only: every image of the game is one, and the decoder's JPEG reader does not stand up to
// malformed files (a Huffman table of more than 256 codes writes past its array).
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#include <stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace eng {

static_assert(Image::kMaxDimension == STBI_MAX_DIMENSIONS, "keep the decoder's limit in step");

bool Image::initWithImageFile(const std::string& file) {
    std::string path = FileUtils::fullPathForFilename(file);
    if (path.empty()) {
        log("image file not found: %s", file.c_str());
        return false;
    }
    std::optional<std::string> bytes = FileUtils::getDataFromFile(file);  // logs its own failure
    if (!bytes) return false;
    return initWithImageData(*bytes, file);
}

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

bool isPng(std::string_view bytes) {
    return bytes.substr(0, kPngSignature.size()) == kPngSignature;
}

uint32_t bigEndian32(std::string_view bytes, size_t at) {
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// The size a PNG's IHDR gives, read here so that a refusal can say what is wrong with it (the
// decoder's own words for a PNG it refuses are "unknown image type").
bool pngHeaderSize(std::string_view bytes, uint32_t& w, uint32_t& h) {
    if (!isPng(bytes) || bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return false;
    w = bigEndian32(bytes, 16);
    h = bigEndian32(bytes, 20);
    return true;
}

bool sizeAllowed(uint64_t w, uint64_t h, const std::string& nameForLogs) {
    if (w == 0 || h == 0) {
        log("cannot decode image %s: empty image (%llu x %llu pixels)", nameForLogs.c_str(),
            static_cast<unsigned long long>(w), static_cast<unsigned long long>(h));
        return false;
    }
    if (w > Image::kMaxDimension || h > Image::kMaxDimension || w * h > Image::kMaxPixels) {
        log("cannot decode image %s: %llu x %llu pixels is too large", nameForLogs.c_str(),
            static_cast<unsigned long long>(w), static_cast<unsigned long long>(h));
        return false;
    }
    return true;
}

// The checks every decode starts with; false, logged, when the bytes cannot be an image.
bool decodable(std::string_view bytes, const std::string& nameForLogs) {
    if (bytes.empty()) {
        log("cannot decode image %s: the file is empty", nameForLogs.c_str());
        return false;
    }
    if (bytes.substr(0, 3) == std::string_view("\xff\xd8\xff", 3)) {
        log("cannot decode image %s: it is a JPEG file, and images are read as PNG only",
            nameForLogs.c_str());
        return false;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        log("cannot decode image %s: the file is too large", nameForLogs.c_str());
        return false;
    }
    return true;
}
}  // namespace

bool Image::readImageFileSize(const std::string& file, int& widthPx, int& heightPx) {
    widthPx = heightPx = 0;
    if (FileUtils::fullPathForFilename(file).empty()) {
        log("image file not found: %s", file.c_str());
        return false;
    }
    std::optional<std::string> bytes = FileUtils::getDataFromFile(file);  // logs its own failure
    if (!bytes) return false;
    return readImageSize(*bytes, file, widthPx, heightPx);
}

bool Image::readImageSize(std::string_view bytes, const std::string& nameForLogs, int& widthPx,
                          int& heightPx) {
    widthPx = heightPx = 0;
    if (!decodable(bytes, nameForLogs)) return false;
    if (uint32_t pngW = 0, pngH = 0;
        pngHeaderSize(bytes, pngW, pngH) && !sizeAllowed(pngW, pngH, nameForLogs))
        return false;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                               &w, &h, &channels)) {
        const char* why = stbi_failure_reason();
        log("cannot decode image %s: %s", nameForLogs.c_str(), why ? why : "unknown format");
        return false;
    }
    if (!sizeAllowed(static_cast<uint64_t>(std::max(w, 0)), static_cast<uint64_t>(std::max(h, 0)),
                     nameForLogs))
        return false;
    widthPx = w;
    heightPx = h;
    return true;
}

namespace {

// ---- PNG chunks ----
// The decoder is handed PNG bytes only after a walk over their chunks (length, type, data, CRC):
// zero-length IDAT chunks are left out, as the decoder would copy the first of them into a buffer it
// has not made yet (they hold no data, so no pixel changes), and a body that cannot hold the pixels
// its header promises, or that ends inside an IDAT chunk, is refused before the decoder allocates
// for it.

struct PngChunks {
    std::vector<size_t> emptyIdat;  // offsets of the zero-length IDAT chunks
    uint64_t idatBytes = 0;         // data bytes in all IDAT chunks
    bool idatCutOff = false;        // an IDAT chunk says it is longer than the rest of the file
};

// Walks the chunks up to IEND, or to the first one the file cuts off (the decoder says what is wrong
// with that; nothing stands behind it to leave out).
PngChunks walkPngChunks(std::string_view bytes) {
    PngChunks out;
    uint64_t pos = kPngSignature.size();
    while (pos + 8 <= bytes.size()) {
        const size_t at = static_cast<size_t>(pos);
        const uint32_t length = bigEndian32(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        const uint64_t end = pos + 12 + length;
        if (type == "IDAT") {
            if (length == 0 && end <= bytes.size()) out.emptyIdat.push_back(at);
            if (pos + 8 + length > bytes.size()) out.idatCutOff = true;
            out.idatBytes += length;
        }
        if (type == "IEND" || end > bytes.size()) break;
        pos = end;
    }
    return out;
}

// Bits per pixel of a PNG colour type and bit depth, 0 for a colour type the format does not have.
uint64_t pngBitsPerPixel(uint8_t colourType, uint8_t bitDepth) {
    // Samples per pixel of grey (0), RGB (2), palette (3), grey + alpha (4), RGBA (6).
    constexpr uint8_t kSamples[7] = {1, 0, 3, 1, 2, 0, 4};
    return colourType < 7 ? uint64_t{kSamples[colourType]} * bitDepth : 0;
}

// A deflate stream cannot grow more than 1032-fold: its densest code spends two bits on a run of 258
// bytes.
constexpr uint64_t kMaxInflation = 1032;

// The bytes to decode: `bytes` as they are, or the PNG without its empty IDAT chunks in `scratch`.
// Empty, logged, when the PNG's data is too short for its w x h pixels.
std::optional<std::string_view> bytesForDecoder(std::string_view bytes, int w, int h,
                                                const std::string& nameForLogs, std::string& scratch) {
    if (!isPng(bytes) || bytes.size() < 33) return bytes;
    const PngChunks chunks = walkPngChunks(bytes);
    // The decoder would take a buffer of the length the chunk gives before it finds the data missing.
    if (chunks.idatCutOff) {
        log("cannot decode image %s: the file ends inside its pixel data (IDAT)", nameForLogs.c_str());
        return std::nullopt;
    }
    const uint64_t bits = pngBitsPerPixel(static_cast<uint8_t>(bytes[25]), static_cast<uint8_t>(bytes[24]));
    const uint64_t leastInflated = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * bits / 8;
    if (chunks.idatBytes * kMaxInflation < leastInflated) {
        log("cannot decode image %s: its %llu bytes of PNG data cannot hold %d x %d pixels",
            nameForLogs.c_str(), static_cast<unsigned long long>(chunks.idatBytes), w, h);
        return std::nullopt;
    }
    if (chunks.emptyIdat.empty()) return bytes;
    scratch.clear();
    scratch.reserve(bytes.size() - 12 * chunks.emptyIdat.size());
    size_t from = 0;
    for (size_t at : chunks.emptyIdat) {
        scratch.append(bytes.substr(from, at - from));
        from = at + 12;
    }
    scratch.append(bytes.substr(from));
    return std::string_view(scratch);
}

}  // namespace

bool Image::initWithImageData(std::string_view bytes, const std::string& nameForLogs) {
    width_ = height_ = 0;
    pixels_.clear();
    // The header first: its size decides whether the pixels may be decoded at all.
    int headerW = 0, headerH = 0;
    if (!readImageSize(bytes, nameForLogs, headerW, headerH)) return false;
    std::string scratch;
    std::optional<std::string_view> input = bytesForDecoder(bytes, headerW, headerH, nameForLogs, scratch);
    if (!input) return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(input->data()),
                                          static_cast<int>(input->size()), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        log("cannot decode image %s: %s", nameForLogs.c_str(), why ? why : "unknown format");
        return false;
    }
    if (w != headerW || h != headerH) {
        stbi_image_free(data);
        log("cannot decode image %s: its header says %d x %d pixels, its data %d x %d", nameForLogs.c_str(),
            headerW, headerH, w, h);
        return false;
    }
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    pixels_.assign(data, data + n);
    stbi_image_free(data);
    width_ = w;
    height_ = h;
    return true;
}

std::vector<uint8_t> Image::takeData() {
    width_ = height_ = 0;
    return std::move(pixels_);
}

namespace {
void appendToString(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

std::string encodePng(int width, int height, const uint8_t* rgba, bool flipY) {
    if (width <= 0 || height <= 0 || !rgba) return {};
    // The encoder counts its buffers in int.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 + static_cast<uint64_t>(height) >
        static_cast<uint64_t>(INT32_MAX)) {
        return {};
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    const uint8_t* pixels = rgba;
    std::vector<uint8_t> flipped;
    if (flipY) {
        flipped.resize(stride * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            std::memcpy(flipped.data() + static_cast<size_t>(y) * stride,
                        rgba + static_cast<size_t>(height - 1 - y) * stride, stride);
        }
        pixels = flipped.data();
    }
    std::string encoded;
    if (!stbi_write_png_to_func(appendToString, &encoded, width, height, 4, pixels,
                                static_cast<int>(stride))) {
        return {};
    }
    return encoded;
}

bool savePng(const std::string& path, int width, int height, const uint8_t* rgba, bool flipY) {
    if (width <= 0 || height <= 0 || !rgba) {
        log("cannot write %s: no pixels (%d x %d)", path.c_str(), width, height);
        return false;
    }
    const std::string encoded = encodePng(width, height, rgba, flipY);
    if (encoded.empty()) {
        log("cannot write %s: PNG encoding failed", path.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
    out.close();
    if (!out) {
        log("cannot write %s: the file could not be written", path.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
