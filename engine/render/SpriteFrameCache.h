#pragma once
// Named sprite frames, filled from sprite sheets: (list file, image) pairs. One per process.
// A lookup of an unknown name returns null without logging; callers that treat a missing frame as a
// fault log it themselves, with their own wording.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteSheet.h"

namespace eng {

class SpriteFrameCache {
  public:
    /// The process-wide cache (created on first use).
    static SpriteFrameCache* getInstance();
    /// Drops the cache and its frames (frames still used by sprites stay alive with them).
    static void destroyInstance();

    /// Adds the frames of a list file; the image is the one its metadata names (beside the list
    /// file), else the list file's name with ".png". A file added before is not read again. False,
    /// with one log line naming the file, when the list or the image is missing or malformed, or the
    /// image named is not a plain name beside the list (an absolute path, a ".." part).
    bool addSpriteFramesWithFile(const std::string& plist);
    /// Same, with the image file given (looked up through FileUtils as it is).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& imageFile);
    /// Same, with the atlas texture given.
    bool addSpriteFramesWithFile(const std::string& plist, Texture* texture);
    /// Adds the frames of a parsed sheet over a texture. Frames that reach outside the texture are
    /// skipped with one log line naming nameForLogs; returns false when any was skipped.
    bool addSpriteFramesFromSheet(const SpriteSheet& sheet, Texture* texture, const std::string& nameForLogs);
    /// Adds or replaces one frame under a name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    /// The frame of a name, or null (silently) when no sheet defined it.
    [[nodiscard]] SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    /// True when the list file's frames were added (and not removed since).
    [[nodiscard]] bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    /// Number of names known (aliases count).
    [[nodiscard]] size_t getSpriteFrameCount() const { return frames_.size(); }

    /// Forgets every frame and every loaded file.
    void removeSpriteFrames();
    /// Forgets the frames that a list file added.
    void removeSpriteFramesFromFile(const std::string& plist);
    /// Forgets the frames that use a texture.
    void removeSpriteFramesFromTexture(const Texture* texture);
    /// Forgets one name.
    void removeSpriteFrameByName(const std::string& name);
    /// Forgets frames that no sprite holds any more.
    void removeUnusedSpriteFrames();

  private:
    SpriteFrameCache() = default;
    [[nodiscard]] std::string fileKey(const std::string& plist) const;
    bool loadSheet(const std::string& plist, const std::string* imageFile, Texture* texture);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::vector<std::string>> namesByFile_;  // list file -> names it added
};

}  // namespace eng
