/*
 * Adds the challenge fruit to the arena's view: the core makes and counts the fruit, and this
 * layer mirrors those counts in both directions.
 */
#include "arena/ChallengeWorldLayer.h"

#include "arena/Food.h"
#include "arena/FoodType.h"
#include "arena/Snake.h"

eng::RefPtr<ChallengeWorldLayer> ChallengeWorldLayer::create() {
    return eng::makeInit<ChallengeWorldLayer>();
}

void ChallengeWorldLayer::onEnter() {
    WorldLayer::onEnter();
    // Entering again stops here, so the immediate fruit pass runs once per layer.
    if (fruit_started_) return;
    fruit_started_ = true;
    // The fruit comes at once, then every second with the step.
    core().tops_up_fruit = true;
    add_fruits();
}

void ChallengeWorldLayer::add_fruits() {
    pull_input();
    core().add_fruits();
    sync_view();
}

bool ChallengeWorldLayer::add_a_fruit(int i) {
    // Index 0 becomes kind 71 and index 5 kind 76; others are refused.
    if (i < 0 || i >= kFruitKinds) return false;
    pull_input();
    const bool made = core().add_a_fruit(kFirstFruitKind + i) != nullptr;
    sync_view();
    return made;
}

void ChallengeWorldLayer::sync_counters() {
    WorldLayer::sync_counters();
    fruits_present = core().fruits_present;
    for (size_t i = 0; i < static_cast<size_t>(kFruitKinds); ++i) progress[i] = core().fruits_eaten[i];
}

void ChallengeWorldLayer::push_counters() {
    WorldLayer::push_counters();
    core().fruits_present = fruits_present;
    // Overwrites the core's tally, so fruit eaten since the last sync_counters would be lost.
    for (size_t i = 0; i < static_cast<size_t>(kFruitKinds); ++i) core().fruits_eaten[i] = progress[i];
}
