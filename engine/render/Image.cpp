#include "engine/render/Image.h"

#include <cstring>
#include <fstream>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

// The decoder and encoder are compiled into this file only, with internal linkage, so that other
// programs linking the engine can bring their own copy without clashing symbols.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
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
// The checks every decode starts with; false, logged, when the bytes cannot be an image.
bool decodable(std::string_view bytes, const std::string& nameForLogs) {
    if (bytes.empty()) {
        log("cannot decode image %s: the file is empty", nameForLogs.c_str());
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
    if (!bytes || !decodable(*bytes, file)) return false;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                               static_cast<int>(bytes->size()), &w, &h, &channels)) {
        const char* why = stbi_failure_reason();
        log("cannot decode image %s: %s", file.c_str(), why ? why : "unknown format");
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension) {
        log("cannot decode image %s: %s", file.c_str(), w <= 0 || h <= 0 ? "empty image" : "too large");
        return false;
    }
    widthPx = w;
    heightPx = h;
    return true;
}

bool Image::initWithImageData(std::string_view bytes, const std::string& nameForLogs) {
    width_ = height_ = 0;
    pixels_.clear();
    if (!decodable(bytes, nameForLogs)) return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        log("cannot decode image %s: %s", nameForLogs.c_str(), why ? why : "unknown format");
        return false;
    }
    if (w <= 0 || h <= 0) {
        stbi_image_free(data);
        log("cannot decode image %s: empty image", nameForLogs.c_str());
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

bool savePng(const std::string& path, int width, int height, const uint8_t* rgba, bool flipY) {
    if (width <= 0 || height <= 0 || !rgba) {
        log("cannot write %s: no pixels (%d x %d)", path.c_str(), width, height);
        return false;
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
