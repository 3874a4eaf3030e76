#include "arena/ArenaArt.h"

#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"

arena::ArenaParams store_params() {
    GameDataManager* data = GameDataManager::getInstance();
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    arena::ArenaParams p;
    p.width = vs.width;
    p.height = vs.height;
    p.h = data->get_snake_node_height();
    p.force = data->get_force();
    p.node_scale = data->get_snake_node_scale();
    p.food_scale = data->get_food_scale();
    p.food_height = data->get_food_height();
    p.mode = data->get_game_mode();
    p.chosen_skin = data->get_the_one_in_battle();
    p.owned_skins = data->owned_skins();
    return p;
}

bool StoreArt::frame(const std::string& name, eng::Size& size) {
    eng::SpriteFrame* f = GameDataManager::getInstance()->get_frame(name);
    if (!f) return false;
    size = f->getOriginalSize();
    return true;
}

eng::Texture* atlas_texture(const std::string& file) {
    // File name -> its full path, for the search folders they were found in.
    static std::unordered_map<std::string, std::string> paths;
    static std::vector<std::string> pathsFolders;
    if (pathsFolders != eng::FileUtils::getSearchPaths()) {
        paths.clear();
        pathsFolders = eng::FileUtils::getSearchPaths();
    }
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    if (auto it = paths.find(file); it != paths.end()) {
        // Cached under its full path; a cache emptied since loads it again.
        if (eng::Texture* texture = cache->getTextureForKey(it->second)) return texture;
    }
    eng::Texture* texture = cache->addImage(file);
    if (texture) paths[file] = eng::FileUtils::fullPathForFilename(file);
    return texture;
}

namespace {

// A frame key of a kind of name (1 skin image, 2 food frame) and its two numbers, or 0 when they do
// not fit in it (the frame is then looked up by name every time).
uint32_t frame_key(uint32_t what, int a, int b) {
    if (a < 0 || a > 0xfff || b < 0 || b > 0xfff) return 0;
    return what << 24 | static_cast<uint32_t>(a) << 12 | static_cast<uint32_t>(b);
}

}  // namespace

eng::SpriteFrame* skin_frame(int skin, int digit) {
    GameDataManager* data = GameDataManager::getInstance();
    const uint32_t key = frame_key(1, skin, digit);
    if (key == 0) return data->get_frame(arena::skin_image(skin, digit));
    return data->frame_by_key(key, [skin, digit] { return arena::skin_image(skin, digit); });
}

eng::SpriteFrame* food_image_frame(int kind, int digit) {
    GameDataManager* data = GameDataManager::getInstance();
    const uint32_t key = frame_key(2, kind, digit);
    if (key == 0) return data->get_frame(arena::food_frame(kind, digit));
    return data->frame_by_key(key, [kind, digit] { return arena::food_frame(kind, digit); });
}

bool StoreArt::skin_atlas(int skin) {
    char atlas[32];
    std::snprintf(atlas, sizeof atlas, "s%d.png", skin);
    return atlas_texture(atlas) != nullptr;
}

std::string StoreNames::snake_name(bool is_player) {
    GameDataManager* data = GameDataManager::getInstance();
    return is_player ? data->get_player_name() : data->get_a_name();
}
