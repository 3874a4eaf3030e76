/*
 * Moves pixels between Cairo surfaces, plain RGBA images and PNG files. Canvas owns a surface and
 * its context for drawing; toImage converts the result to straight alpha and spreads edge colours
 * outward, encodePng turns such an image into PNG bytes, and writeFileAtomic puts them on disk.
 * surfaceFromImage goes the other way, back to premultiplied pixels. Image rows are tightly
 * packed, whereas Cairo rows have their own stride, so the two are addressed differently.
 */
#include "Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <unistd.h>
#include <zlib.h>

namespace assetgen {

Canvas::Canvas(int w, int h) : width_(w), height_(h) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

// The context draws on the surface, so it is released first.
Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

Image Canvas::toImage() const {
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(surface_));  // > 0: a live surface
    Image img;
    img.width = width_;
    img.height = height_;
    img.rgba.resize(rgbaBytes(width_, height_));
    for (int y = 0; y < height_; ++y) {
        // Cairo stores ARGB32 as native-endian 32-bit words with alpha in the top byte. Reading
        // whole words and shifting works for either byte order.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* o = &img.rgba[rgbaOffset(x, y, width_)];
            // Skipping transparent pixels also avoids dividing by an alpha of 0 below.
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            const uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Un-premultiply with rounding.
            o[0] = static_cast<uint8_t>(std::min<uint32_t>(255, (r * 255 + a / 2) / a));
            o[1] = static_cast<uint8_t>(std::min<uint32_t>(255, (g * 255 + a / 2) / a));
            o[2] = static_cast<uint8_t>(std::min<uint32_t>(255, (b * 255 + a / 2) / a));
            o[3] = static_cast<uint8_t>(a);
        }
    }
    // Colour bleed: a few passes spread visible colours into the transparent border around shapes.
    const int w = width_, h = height_;
    // One flag per pixel: 1 when it has a usable colour, either visible from the start or filled
    // by an earlier pass.
    std::vector<uint8_t> filled(rgbaBytes(w, h) / 4);
    for (size_t i = 0; i < filled.size(); ++i) filled[i] = img.rgba[i * 4 + 3] != 0;
    // Each pass reaches one pixel further, so colours spread up to three pixels out. Alpha stays
    // 0, so the picture looks the same.
    for (int pass = 0; pass < 3; ++pass) {
        // New colours are collected first and applied after the scan. Written at once, they would
        // feed later pixels of the same pass and smear to the right and down.
        std::vector<std::pair<size_t, uint32_t>> updates;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = rgbaOffset(x, y, w) / 4;
                if (filled[i]) continue;
                uint32_t sr = 0, sg = 0, sb = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        const size_t j = rgbaOffset(nx, ny, w) / 4;
                        if (!filled[j]) continue;
                        sr += img.rgba[j * 4];
                        sg += img.rgba[j * 4 + 1];
                        sb += img.rgba[j * 4 + 2];
                        ++n;
                    }
                }
                // The average of the coloured neighbours, at most eight, packed as 0xRRGGBB.
                if (n) updates.emplace_back(i, ((sr / n) << 16) | ((sg / n) << 8) | (sb / n));
            }
        }
        // Nothing was added, so further passes would change nothing; this covers fully opaque and
        // fully transparent images.
        if (updates.empty()) break;
        for (const auto& [i, c] : updates) {
            img.rgba[i * 4] = static_cast<uint8_t>(c >> 16);
            img.rgba[i * 4 + 1] = static_cast<uint8_t>(c >> 8);
            img.rgba[i * 4 + 2] = static_cast<uint8_t>(c);
            filled[i] = 1;
        }
    }
    return img;
}

namespace {

// PNG stores its integers with the highest byte first.
void put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 3; i >= 0; --i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The length counts the data alone, but the checksum covers type and data, which is why start is
// taken after the length is written.
void chunk(std::vector<uint8_t>& o, const char* type, const std::vector<uint8_t>& data) {
    put32(o, static_cast<uint32_t>(data.size()));
    const size_t start = o.size();
    o.insert(o.end(), type, type + 4);
    o.insert(o.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, o.data() + start, static_cast<uInt>(o.size() - start));
    put32(o, static_cast<uint32_t>(crc));
}

// The PNG Paeth predictor from the left, upper and upper-left bytes. Ties must resolve in the
// order a, b, c, or decoders restore other values. For 100, 110 and 105, p is 105 and c is chosen.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

std::vector<uint8_t> encodePng(const Image& image) {
    // Each scanline gets the filter with the smallest sum of absolute values (the usual heuristic),
    // then everything goes into one zlib stream.
    const size_t stride = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * static_cast<size_t>(image.height));
    // PNG treats the row above the first one as zeros, hence the cleared prev.
    std::vector<uint8_t> prev(stride, 0), cand(stride), best(stride);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = &image.rgba[static_cast<size_t>(y) * stride];
        long bestSum = -1;
        uint8_t bestType = 0;
        for (uint8_t type = 0; type < 5; ++type) {
            long sum = 0;
            for (size_t i = 0; i < stride; ++i) {
                const int a = i >= 4 ? row[i - 4] : 0, b = prev[i], c = i >= 4 ? prev[i - 4] : 0;
                int pred = 0;
                switch (type) {
                    case 1: pred = a; break;
                    case 2: pred = b; break;
                    case 3: pred = (a + b) / 2; break;
                    case 4: pred = paeth(a, b, c); break;
                    default: break;
                }
                // The difference wraps modulo 256, and a decoder undoes it by adding the
                // prediction back with the same wrap.
                const auto v = static_cast<uint8_t>(row[i] - pred);
                cand[i] = v;
                // Bytes count by their distance from 0 as signed values: 250 stands for -6 and
                // adds 6.
                sum += v < 128 ? v : 256 - v;
            }
            // On a tie the lower filter number stays, which keeps the output repeatable. After the
            // swap cand holds old bytes, but the next filter overwrites all of them.
            if (bestSum < 0 || sum < bestSum) {
                bestSum = sum;
                bestType = type;
                best.swap(cand);
            }
        }
        raw.push_back(bestType);
        raw.insert(raw.end(), best.begin(), best.end());
        // Predictions use the original bytes of the row above, so the unfiltered row is kept.
        std::copy(row, row + stride, prev.begin());
    }
    // compressBound is the worst case; compress2 then stores the real length in zlen, and the
    // buffer is cut to it.
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        throw std::runtime_error("PNG encoding failed");
    }
    z.resize(zlen);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(image.width));
    put32(ihdr, static_cast<uint32_t>(image.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filtering, no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

// Premultiplies with rounding: 200 at alpha 128 becomes 100. The caller owns the returned surface
// and must destroy it.
cairo_surface_t* surfaceFromImage(const Image& image) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(s));  // > 0: a live surface
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.rgba[rgbaOffset(x, y, image.width)];
            const uint32_t a = p[3];
            const uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Tells Cairo that the pixels were changed behind its back.
    cairo_surface_mark_dirty(s);
    return s;
}

void writeFileAtomic(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // The temporary name is unique to this process, so that two runs into one folder cannot clobber
    // each other's half-written files (the last rename wins; both write the same bytes).
    const std::filesystem::path tmp = path.string() + ".part-" + std::to_string(::getpid());
    {
        // The inner block closes the file before the rename, so buffered bytes are written out
        // first. The temporary file sits beside the target, which keeps the rename within one
        // folder.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) throw std::runtime_error("cannot write " + tmp.string());
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!f) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) throw std::runtime_error("cannot rename " + tmp.string() + " to " + path.string() + ": " + ec.message());
}

void writeFileAtomic(const std::filesystem::path& path, const std::string& text) {
    writeFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace assetgen
