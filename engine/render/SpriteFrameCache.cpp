/*
 * Turns list files into named frames and keeps them until they are removed. The overloads that
 * take a list file meet in loadSheet, which parses the list, settles on an image, hands both to
 * addSpriteFramesFromSheet and then records the names under the file's key. Two maps share the
 * work: one finds a frame by name, the other remembers which names a file brought, which serves
 * both the check for a repeated load and removal by file. Frames are reference counted, so
 * removing a name only gives up the cache's own hold.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Plist.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

// Returns a reference to the pointer itself, so destroyInstance can set it back to null and a
// later getInstance builds a fresh cache.
SpriteFrameCache*& instanceSlot() {
    static SpriteFrameCache* instance = nullptr;
    return instance;
}

// "sheets/a.plist" + "a.png" -> "sheets/a.png": an atlas image sits beside its list file (the name a
// list gives is checked to be a plain one first).
std::string besideListFile(const std::string& plist, const std::string& image) {
    size_t slash = plist.find_last_of('/');
    if (slash == std::string::npos) return image;
    return plist.substr(0, slash + 1) + image;
}

std::string withPngExtension(const std::string& plist) {
    size_t slash = plist.find_last_of('/');
    size_t dot = plist.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/hero" becomes "a.b/hero.png", while
    // "a.b/hero.plist" has its ending replaced.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    SpriteFrameCache*& slot = instanceSlot();
    if (!slot) slot = new SpriteFrameCache();
    return slot;
}

void SpriteFrameCache::destroyInstance() {
    SpriteFrameCache*& slot = instanceSlot();
    delete slot;
    slot = nullptr;
}

// Spellings that resolve to the same full path share one key. A name that resolves to nothing is
// its own key.
std::string SpriteFrameCache::fileKey(const std::string& plist) const {
    std::string path = FileUtils::fullPathForFilename(plist);
    return path.empty() ? plist : path;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return loadSheet(plist, nullptr, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& imageFile) {
    return loadSheet(plist, &imageFile, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture* texture) {
    if (!texture) {
        log("sprite sheet %s: no texture given", plist.c_str());
        return false;
    }
    return loadSheet(plist, nullptr, texture);
}

bool SpriteFrameCache::loadSheet(const std::string& plist, const std::string* imageFile, Texture* texture) {
    std::string key = fileKey(plist);
    // A repeated load ends here, before the image or texture argument is looked at, so passing a
    // different one has no effect.
    if (namesByFile_.count(key)) return true;
    std::optional<PlistValue> root = Plist::parseFile(plist);  // logs a missing or malformed file
    if (!root) return false;
    std::optional<SpriteSheet> sheet = SpriteSheet::fromPlist(*root, plist);  // logs a malformed sheet
    if (!sheet) return false;
    // Only a name taken from the list itself is tested; an image or texture chosen by the caller
    // goes ahead as given.
    if (!texture && !imageFile && !sheet->textureFileName.empty() &&
        !FileUtils::isContainedAssetName(sheet->textureFileName)) {
        // Cuts the name to 60 characters and masks control characters, so a line break in it
        // cannot split the log line.
        std::string shown = sheet->textureFileName.substr(0, 60);
        for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        }
        log("sprite sheet %s: its image \"%s\" is not a file beside it", plist.c_str(), shown.c_str());
        return false;
    }
    if (!texture) {
        std::string image = imageFile                         ? *imageFile
                            : !sheet->textureFileName.empty() ? besideListFile(plist, sheet->textureFileName)
                                                              : withPngExtension(plist);
        texture = TextureCache::getInstance()->addImage(image);  // logs a missing or broken image
        if (!texture) return false;
    }
    bool allFit = addSpriteFramesFromSheet(*sheet, texture, plist);
    // Creates the entry even for a sheet without frames; the entry itself marks the file as
    // loaded.
    std::vector<std::string>& names = namesByFile_[key];
    for (const SpriteSheet::Frame& f : sheet->frames) {
        if (!frames_.count(f.name)) continue;  // skipped as out of bounds
        names.push_back(f.name);
        // Aliases are recorded too, otherwise removal by file would leave them behind.
        names.insert(names.end(), f.aliases.begin(), f.aliases.end());
    }
    return allFit;
}

bool SpriteFrameCache::addSpriteFramesFromSheet(const SpriteSheet& sheet, Texture* texture,
                                                const std::string& nameForLogs) {
    if (!texture) {
        log("sprite sheet %s: no texture", nameForLogs.c_str());
        return false;
    }
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    size_t skipped = 0;
    const SpriteSheet::Frame* firstSkipped = nullptr;
    for (const SpriteSheet::Frame& f : sheet.frames) {
        // A rotated frame covers its upright height across and its upright width down.
        float spanX = f.rotated ? f.rect.size.height : f.rect.size.width;
        float spanY = f.rotated ? f.rect.size.width : f.rect.size.height;
        // Ending exactly on the edge is allowed. In a 128-pixel-wide image, a 20x50 frame at x 96
        // ends at 116 when upright and fits, but rotated it spans 50 across, ends at 146 and is
        // skipped.
        if (f.rect.origin.x + spanX > texW || f.rect.origin.y + spanY > texH) {
            if (!firstSkipped) firstSkipped = &f;
            ++skipped;
            continue;
        }
        RefPtr<SpriteFrame> frame =
            SpriteFrame::createWithTexture(texture, f.rect, f.rotated, f.offset, f.originalSize);
        frames_[f.name] = frame;
        // Aliases share one frame object, so a change made through one name shows under the
        // others.
        for (const std::string& alias : f.aliases) frames_[alias] = frame;
    }
    if (skipped) {
        log("sprite sheet %s: %zu frame(s) reach outside the %dx%d image (first \"%s\"); skipped",
            nameForLogs.c_str(), skipped, texture->getPixelsWide(), texture->getPixelsHigh(),
            firstSkipped->name.c_str());
        return false;
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // The removal loops below dereference stored frames without a check, so a null must not get
    // in.
    if (!frame) return;
    frames_[name].reset(frame);
}

// Uses find, since indexing would add an empty entry for an unknown name. The cache keeps its hold
// on the frame; a caller that needs it past a removal must hold it too.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return namesByFile_.count(fileKey(plist)) != 0;
}

// Both maps go together: with the file records left in place, loadSheet would return early and not
// bring the frames back.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    namesByFile_.clear();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = namesByFile_.find(fileKey(plist));
    if (it == namesByFile_.end()) return;
    // A name that was already removed is harmless here. The record is erased last because this
    // loop is still reading its list.
    for (const std::string& name : it->second) frames_.erase(name);
    namesByFile_.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(const Texture* texture) {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // erase hands back the next entry, so the loop moves on without touching the erased one.
        it = it->second->getTexture() == texture ? frames_.erase(it) : std::next(it);
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // A frame under several names (aliases) is held once per name.
    std::unordered_map<const SpriteFrame*, uint32_t> holdsByCache;
    for (const auto& [name, frame] : frames_) ++holdsByCache[frame.get()];
    for (auto it = frames_.begin(); it != frames_.end();) {
        uint32_t& holds = holdsByCache[it->second.get()];
        // Equal counts mean that only the cache holds the frame. Under a name and two aliases it
        // has 3 holds: with 3 references it goes, with a sprite as a fourth it stays. Each erase
        // lowers both numbers by one, so the remaining names still compare equal.
        if (it->second->getReferenceCount() == holds) {
            --holds;
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng
