#include "arena/ChallengeWorldLayer.h"

#include "arena/Food.h"
#include "arena/FoodType.h"
#include "arena/Snake.h"

namespace {
constexpr const char* kFruitTimer = "add_fruits";
constexpr float kFruitSeconds = 1.f;
}  // namespace

eng::RefPtr<ChallengeWorldLayer> ChallengeWorldLayer::create() {
    return eng::makeInit<ChallengeWorldLayer>();
}

void ChallengeWorldLayer::onEnter() {
    WorldLayer::onEnter();
    if (fruit_started_) return;
    fruit_started_ = true;
    add_fruits();
    schedule([this](float) { add_fruits(); }, kFruitTimer, kFruitSeconds);
}

void ChallengeWorldLayer::add_fruits() {
    for (int i = 0; i < kFruitKinds; ++i) {
        int& present = fruits_present[static_cast<size_t>(i)];
        if (present >= kRefill) continue;
        const int n = present == 0 ? kRefill : kTopUp;
        for (int k = 0; k < n; ++k) {
            if (add_a_fruit(i)) present += 1;
        }
    }
}

bool ChallengeWorldLayer::add_a_fruit(int i) {
    if (i < 0 || i >= kFruitKinds) return false;
    auto* group = food_layer->getChildByTag<FoodType>(kFirstFruitKind + i + FoodType::kTagOffset);
    return group && group->create_a_fruit();
}

void ChallengeWorldLayer::eat_fruit(Snake* snake, int kind) {
    const int i = kind - kFirstFruitKind;
    if (i >= 0 && i < kFruitKinds) {
        fruits_present[static_cast<size_t>(i)] -= 1;
        if (snake && snake->getTag() == Snake::kPlayerTag) progress[static_cast<size_t>(i)] += 1;
    }
    WorldLayer::eat_fruit(snake, kind);
}
