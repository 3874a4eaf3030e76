#include "arena/ArenaArt.h"

#include <cstdio>

#include "data/GameDataManager.h"
#include "engine/core/Director.h"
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
    for (int c = 1; c <= arena::kSkins; ++c) {
        if (GameDataManager::own_snake(c)) p.owned_skins.push_back(c);
    }
    return p;
}

bool StoreArt::frame(const std::string& name, eng::Size& size) {
    eng::SpriteFrame* f = GameDataManager::getInstance()->get_frame(name);
    if (!f) return false;
    size = f->getOriginalSize();
    return true;
}

bool StoreArt::skin_atlas(int skin) {
    char atlas[32];
    std::snprintf(atlas, sizeof atlas, "s%d.png", skin);
    return eng::TextureCache::getInstance()->addImage(atlas) != nullptr;
}

std::string StoreNames::snake_name(bool is_player) {
    GameDataManager* data = GameDataManager::getInstance();
    return is_player ? data->get_player_name() : data->get_a_name();
}
