/*
 * Packs a set of named images into one sheet and writes it out as a PNG with a plist that tells
 * where each frame lies. The frames are sorted, tried on sheets of growing width, and copied into
 * the smallest one that holds them. The positions found by the packing feed the pixels, the plist
 * and the records handed to the output, so the three agree. A repeated name or a set too large for
 * the biggest sheet throws before anything is written.
 */
#include "Atlas.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr int kPad = 2;  // transparent gap around every frame, so filtering never picks up a neighbour

struct Placement {
    int x = 0, y = 0;
};

// Shelf packing into a fixed width; returns the used height, or -1 when a frame is wider than the sheet.
int shelfPack(const std::vector<Frame>& frames, int width, std::vector<Placement>& out) {
    // Frames go left to right, and a new shelf starts below the tallest frame of the last. With
    // width 32, three 10 x 10 frames land at (2,2), (14,2) and (2,14), and the used height is 26.
    out.assign(frames.size(), {});
    int x = kPad, y = kPad, shelf = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const int w = frames[i].image.width, h = frames[i].image.height;
        // Ensures that a frame moved to a new shelf fits there. After -1 the placements are
        // incomplete and must not be used.
        if (w + 2 * kPad > width) return -1;
        if (x + w + kPad > width) {
            x = kPad;
            y += shelf + kPad;
            shelf = 0;
        }
        out[i] = {x, y};
        x += w + kPad;
        shelf = std::max(shelf, h);
    }
    return y + shelf + kPad;
}

// Gives the smallest power of two not below v, so 26 becomes 32 and 32 stays 32.
int nextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

std::string rectStr(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," + std::to_string(h) +
           "}}";
}

}  // namespace

std::string xmlEscape(const std::string& s) {
    // A single pass over the input, so the ampersand of an entity just written is not escaped
    // again.
    std::string o;
    for (char c : s) {
        switch (c) {
            case '&': o += "&amp;"; break;
            case '<': o += "&lt;"; break;
            case '>': o += "&gt;"; break;
            case '"': o += "&quot;"; break;
            default: o += c;
        }
    }
    return o;
}

void writeAtlas(Output& out, const std::string& base, std::vector<Frame> frames) {
    // Tall frames first keeps frames of like height on one shelf and wastes less space. The name
    // breaks ties, so the same set gives the same sheet whatever order it came in.
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) {
        if (a.image.height != b.image.height) return a.image.height > b.image.height;
        return a.name < b.name;
    });
    for (size_t i = 1; i < frames.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            // The records are keyed by name, so a second frame of the same name would silently
            // replace the first.
            if (frames[i].name == frames[j].name) throw std::runtime_error(base + ": frame repeats: " + frames[i].name);
        }
    }
    // Smallest power-of-two sheet that holds everything.
    int bestW = 0, bestH = 0;
    std::vector<Placement> best, tryPl;
    for (int w = 32; w <= 4096; w <<= 1) {
        const int used = shelfPack(frames, w, tryPl);
        if (used < 0) continue;
        const int h = nextPow2(used);
        // Too tall at this width, but a wider sheet may still hold the frames.
        if (h > 4096) continue;
        const long area = static_cast<long>(w) * h, bestArea = static_cast<long>(bestW) * bestH;
        // On equal area the squarer sheet wins: 128 x 128 replaces 64 x 256. If the longer sides
        // match as well, the narrower one found earlier stays.
        if (bestW == 0 || area < bestArea || (area == bestArea && std::max(w, h) < std::max(bestW, bestH))) {
            bestW = w;
            bestH = h;
            best = tryPl;
        }
    }
    if (bestW == 0) throw std::runtime_error(base + ": frames do not fit in a 4096 x 4096 sheet");

    Image sheet;
    sheet.width = bestW;
    sheet.height = bestH;
    // Zero bytes are fully transparent pixels, which is what the gaps between frames keep.
    sheet.rgba.assign(rgbaBytes(bestW, bestH), 0);
    std::map<std::string, FrameRecord> records;
    const std::string png = base + ".png", plist = base + ".plist";
    for (size_t i = 0; i < frames.size(); ++i) {
        const Image& im = frames[i].image;
        // Copied row by row, because a row of the sheet is wider than a row of the frame.
        for (int y = 0; y < im.height; ++y) {
            std::memcpy(&sheet.rgba[rgbaOffset(best[i].x, best[i].y + y, bestW)],
                        &im.rgba[rgbaOffset(0, y, im.width)], rgbaBytes(im.width, 1));
        }
        records[frames[i].name] = FrameRecord{plist, png, best[i].x, best[i].y, im.width, im.height};
    }

    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      << "<plist version=\"1.0\">\n"
      << "    <dict>\n"
      << "        <key>frames</key>\n"
      << "        <dict>\n";
    // The map iterates in name order, so the plist is sorted by name and not by position. Frames
    // are neither trimmed nor rotated, hence the zero offset and a source size equal to the
    // frame's own.
    for (const auto& [name, r] : records) {
        x << "            <key>" << xmlEscape(name) << "</key>\n"
          << "            <dict>\n"
          << "                <key>frame</key>\n"
          << "                <string>" << rectStr(r.x, r.y, r.w, r.h) << "</string>\n"
          << "                <key>offset</key>\n"
          << "                <string>{0,0}</string>\n"
          << "                <key>rotated</key>\n"
          << "                <false/>\n"
          << "                <key>sourceColorRect</key>\n"
          << "                <string>" << rectStr(0, 0, r.w, r.h) << "</string>\n"
          << "                <key>sourceSize</key>\n"
          << "                <string>{" << r.w << "," << r.h << "}</string>\n"
          << "            </dict>\n";
    }
    x << "        </dict>\n"
      << "        <key>metadata</key>\n"
      << "        <dict>\n"
      << "            <key>format</key>\n"
      << "            <integer>2</integer>\n"
      << "            <key>realTextureFileName</key>\n"
      << "            <string>" << png << "</string>\n"
      << "            <key>size</key>\n"
      << "            <string>{" << bestW << "," << bestH << "}</string>\n"
      << "            <key>textureFileName</key>\n"
      << "            <string>" << png << "</string>\n"
      << "        </dict>\n"
      << "    </dict>\n"
      << "</plist>\n";
    out.png(png, sheet);
    out.asset(plist, x.str());
    out.frames(records);
}

std::string stringArrayPlist(const std::vector<std::string>& items) {
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      << "<plist version=\"1.0\">\n"
      << "    <array>\n";
    for (const auto& s : items) x << "        <string>" << xmlEscape(s) << "</string>\n";
    x << "    </array>\n"
      << "</plist>\n";
    return x.str();
}

}  // namespace assetgen
