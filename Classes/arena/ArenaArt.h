#pragma once
// What the arena's core learns from the game's store and the director: a match's parameters, the
// sprite frames loaded at start-up, the skins' atlases and the name tables.
#include <string>

#include "arena/ArenaCore.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"

/// A match's parameters as the director and the store give them now: the visible size, the size
/// units, the mode, the skin chosen for battle and the skins owned.
[[nodiscard]] arena::ArenaParams store_params();

/// The texture cache's texture of an atlas image (as TextureCache::addImage gives it), with the file's
/// path looked up once a run: a match start asks for some ninety atlases, and each lookup of a name
/// walks the search folders on disk. Null, logged by the cache, when the image cannot be loaded.
[[nodiscard]] eng::Texture* atlas_texture(const std::string& file);

/// The frame of a skin's image arena::skin_image(skin, digit), and of a food arena::food_frame(kind,
/// digit), through GameDataManager::frame_by_key (the name made and looked up once a load). Null,
/// logged, when the frame is missing.
[[nodiscard]] eng::SpriteFrame* skin_frame(int skin, int digit);
[[nodiscard]] eng::SpriteFrame* food_image_frame(int kind, int digit);

/// The store's images, as the arena's core asks for them.
class StoreArt : public arena::ArtFacts {
  public:
    bool frame(const std::string& name, eng::Size& size) override;
    bool skin_atlas(int skin) override;
};

/// Names from the store: the player's own, or the next rival name.
class StoreNames : public arena::ArenaListener {
  public:
    std::string snake_name(bool is_player) override;
};
