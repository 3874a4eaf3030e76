#include "arena/ArenaArt.h"

#include <cstdio>

#include "data/GameDataManager.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"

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
