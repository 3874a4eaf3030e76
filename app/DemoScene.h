#pragma once
// The engine demo the program runs until the game's own screens exist: a field of moving, turning,
// tinted sprites (from the skin atlases when the assets are there, plain colour squares when not), a
// title in a TTF and a bitmap font, and a menu whose buttons add or remove sprites and count their
// presses in a status line. The back key ends the run.
#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

namespace eng {
class Label;
class LabelBMFont;
}  // namespace eng

namespace app {

class DemoLayer : public eng::Layer {
  public:
    /// Tags that scripts and tree dumps look for.
    enum Tag {
        kTagField = 10,
        kTagMenu = 20,
        kTagMore = 21,
        kTagFewer = 22,
        kTagQuit = 23,
        kTagStatus = 30,
        kTagTitle = 31,
        kTagCaption = 32,
        kTagName = 40
    };
    static constexpr int kStartSprites = 300;
    static constexpr int kStep = 100;

    static eng::RefPtr<DemoLayer> create(int sprites = kStartSprites);
    bool init() override { return initWithSprites(kStartSprites); }
    bool initWithSprites(int sprites);
    void update(float dtSeconds) override;
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;
    [[nodiscard]] const char* getDescription() const override { return "DemoLayer"; }

    [[nodiscard]] int spriteCount() const { return static_cast<int>(movers_.size()); }
    [[nodiscard]] int presses() const { return presses_; }
    /// Whether the skin atlases were found (else the field holds colour squares).
    [[nodiscard]] bool hasAtlases() const { return atlases_; }

    // What the buttons do.
    void more();
    void fewer();
    void quit();

  private:
    struct Mover {
        eng::Node* node = nullptr;
        eng::Vec2 velocity;  ///< design units per second
        float spinDegreesPerSecond = 0.f;
    };
    void addMovers(int n);
    void pressed(const std::string& what);
    void showStatus(const std::string& last);
    void updateCount();
    eng::RefPtr<eng::Node> makeSprite(int index);
    eng::RefPtr<eng::Node> makeButton(const std::string& text, int tag, void (DemoLayer::*action)());

    std::vector<Mover> movers_;
    eng::Node* field_ = nullptr;
    eng::Node* status_ = nullptr;
    eng::Label* statusLabel_ = nullptr;
    eng::LabelBMFont* count_ = nullptr;
    int presses_ = 0;
    bool atlases_ = false;
};

/// A scene holding one DemoLayer.
[[nodiscard]] eng::RefPtr<eng::Scene> createDemoScene(int sprites = DemoLayer::kStartSprites);

}  // namespace app
