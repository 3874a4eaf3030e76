#pragma once
// Stand-ins for the screens the game state store looks for in the running scene (match layer,
// challenge layer, score layer, revive dialog, skin screen), each recording what it was asked.
#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "match/ScreenHooks.h"

namespace fake {

class MatchLayer : public eng::Layer, public MatchLayerHook {};

class ChallengeLayer : public eng::Layer, public ChallengeLevelHook {
  public:
    int get_lv() const override { return level; }
    int level = 0;
};

class ScoreLayer : public eng::Layer, public RecordBoardHook {
  public:
    void show_record_holder(const std::string& name, const std::string& score) override {
        shown.push_back({name, score});
    }
    struct Shown {
        std::string name, score;
    };
    std::vector<Shown> shown;
};

class ReviveDialog : public eng::Layer, public ReviveHook {
  public:
    void watch_over() override { ++revived; }
    int revived = 0;
};

class SkinScreen : public eng::Layer, public CoinLabelHook {
  public:
    void update_coin(int coins) override { shownCoins.push_back(coins); }
    std::vector<int> shownCoins;
};

/// Makes a T, puts it into parent under tag and returns it (owned by the parent).
template <class T>
T* add(eng::Node* parent, int tag) {
    eng::RefPtr<T> node(new T());
    node->init();
    parent->addChild(node.get(), 0, tag);
    return node.get();
}

/// A bare scene to run.
inline eng::RefPtr<eng::Scene> scene() {
    return eng::Scene::create();
}

}  // namespace fake
