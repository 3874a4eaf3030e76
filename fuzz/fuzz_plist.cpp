// Fuzzes the property-list parser and the sprite-sheet reader on arbitrary bytes. Must never crash;
// a rejected input logs exactly one line and an accepted one none, and every frame the cache takes
// from a sheet lies inside the atlas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/render/Plist.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/Texture.h"

namespace {

int g_logLines = 0;

void expectLines(int expected) {
    if (g_logLines != expected) std::abort();
    g_logLines = 0;
}

eng::Texture* atlas() {
    static eng::RefPtr<eng::Texture> t =
        eng::Texture::createWithPixels(64, 32, std::vector<uint8_t>(64 * 32 * 4, 0), "fuzz atlas");
    return t.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::setLogSink([](const std::string&) { ++g_logLines; });
        return true;
    }();
    (void)quiet;
    g_logLines = 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    std::optional<eng::PlistValue> root = eng::Plist::parseString(text, "fuzz.plist");
    expectLines(root ? 0 : 1);
    if (!root) return 0;
    (void)root->asString();
    (void)root->toInteger();
    (void)root->toReal();

    std::optional<eng::SpriteSheet> sheet = eng::SpriteSheet::fromPlist(*root, "fuzz.plist");
    expectLines(sheet ? 0 : 1);
    if (!sheet) return 0;

    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    cache->removeSpriteFrames();
    bool allFit = cache->addSpriteFramesFromSheet(*sheet, atlas(), "fuzz.plist");
    expectLines(allFit ? 0 : 1);
    for (const eng::SpriteSheet::Frame& f : sheet->frames) {
        eng::SpriteFrame* frame = cache->getSpriteFrameByName(f.name);
        if (!frame) continue;
        const eng::Rect& r = frame->getRect();
        float spanX = frame->isRotated() ? r.size.height : r.size.width;
        float spanY = frame->isRotated() ? r.size.width : r.size.height;
        if (r.origin.x < 0 || r.origin.y < 0 || r.origin.x + spanX > 64.f || r.origin.y + spanY > 32.f)
            std::abort();
    }
    cache->removeSpriteFrames();
    return 0;
}
