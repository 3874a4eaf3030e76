// Fuzzes the property-list parser and the sprite-sheet reader on arbitrary bytes. Must never crash,
// and:
//  - a rejected input logs exactly one line and an accepted one none;
//  - a parsed value written out and read again is equal to it (types, texts, numbers, key order);
//    no dict holds a key twice; nesting stays within Plist::kMaxDepth;
//  - numbers read through their text come back as the same number;
//  - a sheet's frames, written out again as a format-3 list, read back as the same frames;
//  - every frame the cache takes from a sheet lies inside the atlas, and each one it skips is counted
//    in one log line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "FuzzCheck.h"
#include "PlistText.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/render/Plist.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/Texture.h"

namespace {

using fuzz::check;
using fuzz::expectLines;

constexpr int kAtlasW = 64, kAtlasH = 32;

eng::Texture* atlas() {
    static eng::RefPtr<eng::Texture> t = eng::Texture::createWithPixels(
        kAtlasW, kAtlasH, std::vector<uint8_t>(kAtlasW * kAtlasH * 4, 0), "fuzz atlas");
    return t.get();
}

// Depth of containers (a leaf is 0), checking on the way that no dict repeats a key and that text
// conversions of numbers read back.
int checkTree(const eng::PlistValue& v) {
    using T = eng::PlistValue::Type;
    if (v.type() == T::Integer) {
        check(eng::PlistValue::makeString(v.asString()).toInteger() == v.toInteger());
        check(v.toReal() && *v.toReal() == static_cast<double>(*v.toInteger()));
    }
    if (v.type() == T::Real) {
        std::optional<double> back = eng::PlistValue::makeString(v.asString()).toReal();
        check(back && fuzz_plist::sameReal(*back, *v.toReal()));
    }
    if (v.type() != T::Array && v.type() != T::Dict) {
        check(v.size() == 0);
        return 0;
    }
    if (v.type() == T::Dict) {
        std::unordered_set<std::string> keys;
        for (size_t i = 0; i < v.size(); ++i) {
            check(keys.insert(v.keyAt(i)).second);
            check(v.find(v.keyAt(i)) == &v.at(i));
        }
    }
    int deepest = 0;
    for (size_t i = 0; i < v.size(); ++i) deepest = std::max(deepest, checkTree(v.at(i)));
    return deepest + 1;
}

std::string number(float f) {
    char buf[64];
    auto res = eng::doubleToChars(buf, buf + sizeof buf, static_cast<double>(f));
    return std::string(buf, res.ptr);
}

std::string pair(float a, float b) {
    return "{" + number(a) + "," + number(b) + "}";
}

void appendKeyString(std::string& out, const char* key, const std::string& value) {
    out += std::string("<key>") + key + "</key><string>";
    fuzz_plist::appendEscaped(out, value);
    out += "</string>";
}

// The sheet as a format-3 list file.
std::string writeSheet(const eng::SpriteSheet& sheet) {
    std::string out = "<plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (const eng::SpriteSheet::Frame& f : sheet.frames) {
        out += "<key>";
        fuzz_plist::appendEscaped(out, f.name);
        out += "</key><dict>";
        appendKeyString(out, "textureRect",
                        "{" + pair(f.rect.origin.x, f.rect.origin.y) + "," +
                            pair(f.rect.size.width, f.rect.size.height) + "}");
        appendKeyString(out, "spriteOffset", pair(f.offset.x, f.offset.y));
        appendKeyString(out, "spriteSourceSize", pair(f.originalSize.width, f.originalSize.height));
        out += std::string("<key>textureRotated</key>") + (f.rotated ? "<true/>" : "<false/>");
        out += "<key>aliases</key><array>";
        for (const std::string& a : f.aliases) {
            out += "<string>";
            fuzz_plist::appendEscaped(out, a);
            out += "</string>";
        }
        out += "</array></dict>";
    }
    return out +
           "</dict><key>metadata</key><dict><key>format</key><integer>3</integer></dict></dict></plist>";
}

bool sameFrame(const eng::SpriteSheet::Frame& a, const eng::SpriteSheet::Frame& b) {
    return a.name == b.name && a.rect.origin.x == b.rect.origin.x && a.rect.origin.y == b.rect.origin.y &&
           a.rect.size.width == b.rect.size.width && a.rect.size.height == b.rect.size.height &&
           a.rotated == b.rotated && a.offset.x == b.offset.x && a.offset.y == b.offset.y &&
           a.originalSize.width == b.originalSize.width && a.originalSize.height == b.originalSize.height &&
           a.aliases == b.aliases;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::countLogLines();
    std::string_view text(reinterpret_cast<const char*>(data), size);

    std::optional<eng::PlistValue> root = eng::Plist::parseString(text, "fuzz.plist");
    expectLines(root ? 0 : 1);
    if (!root) return 0;
    check(checkTree(*root) <= eng::Plist::kMaxDepth);

    const std::string written = fuzz_plist::write(*root);
    std::optional<eng::PlistValue> again = eng::Plist::parseString(written, "fuzz.plist (written)");
    expectLines(0);
    check(again && fuzz_plist::equal(*root, *again));

    std::optional<eng::SpriteSheet> sheet = eng::SpriteSheet::fromPlist(*root, "fuzz.plist");
    expectLines(sheet ? 0 : 1);
    if (!sheet) return 0;
    for (const eng::SpriteSheet::Frame& f : sheet->frames) {
        check(!f.name.empty() && f.rect.origin.x >= 0 && f.rect.origin.y >= 0 && f.rect.size.width >= 0 &&
              f.rect.size.height >= 0 && f.originalSize.width >= 0 && f.originalSize.height >= 0);
    }

    std::optional<eng::SpriteSheet> reread =
        eng::SpriteSheet::parse(writeSheet(*sheet), "fuzz.plist (format 3)");
    expectLines(0);
    check(reread && reread->frames.size() == sheet->frames.size());
    for (size_t i = 0; i < sheet->frames.size(); ++i) check(sameFrame(sheet->frames[i], reread->frames[i]));

    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    cache->removeSpriteFrames();
    bool allFit = cache->addSpriteFramesFromSheet(*sheet, atlas(), "fuzz.plist");
    expectLines(allFit ? 0 : 1);
    size_t kept = 0;
    for (const eng::SpriteSheet::Frame& f : sheet->frames) {
        float spanX = f.rotated ? f.rect.size.height : f.rect.size.width;
        float spanY = f.rotated ? f.rect.size.width : f.rect.size.height;
        bool fits = f.rect.origin.x + spanX <= kAtlasW && f.rect.origin.y + spanY <= kAtlasH;
        kept += fits ? 1 : 0;
        eng::SpriteFrame* frame = cache->getSpriteFrameByName(f.name);
        if (!frame) {
            check(!fits);
            continue;
        }
        const eng::Rect& r = frame->getRect();
        spanX = frame->isRotated() ? r.size.height : r.size.width;
        spanY = frame->isRotated() ? r.size.width : r.size.height;
        check(r.origin.x >= 0 && r.origin.y >= 0 && r.origin.x + spanX <= kAtlasW &&
              r.origin.y + spanY <= kAtlasH);
    }
    check(allFit == (kept == sheet->frames.size()));
    cache->removeSpriteFrames();
    return 0;
}
