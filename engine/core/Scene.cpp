/*
 * Sizes plain scenes to the window and runs transitions between two scenes. A transition enters
 * the incoming scene at its start, while a timer adds up elapsed time and reports progress. Once
 * the duration is reached it asks the director to finish, and its onExit exits the outgoing scene
 * if that is still running and tells the incoming one that the transition is over. Touches stay
 * disabled from onEnter to onExit.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"

namespace eng {

RefPtr<Scene> Scene::create() {
    return makeInit<Scene>();
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// ---- TransitionScene ----

bool TransitionScene::initTransition(float durationSeconds, Scene* in) {
    if (!in || !Scene::init()) return false;
    in_.reset(in);
    duration_ = std::max(0.f, durationSeconds);
    return true;
}

float TransitionScene::getProgress() const {
    // A zero duration counts as done, which also avoids dividing by zero.
    if (duration_ <= 0.f) return 1.f;
    return static_cast<float>(std::min(1.0, elapsed_ / duration_));
}

Scene* TransitionScene::getSceneToDraw() const {
    return in_.get();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    Director* d = Director::getInstance();
    d->getTouchDispatcher()->setEnabled(false);
    elapsed_ = 0.0;
    finished_ = false;
    if (out_) out_->onExitTransitionDidStart();
    in_->onEnter();
    onProgress(0.f);
    schedule(
        [this](float dt) {
            // The flag keeps the director from being asked twice if the timer fires again before
            // this scene exits.
            if (finished_) return;
            elapsed_ += dt;
            onProgress(getProgress());
            if (elapsed_ + 1e-6 >= duration_) {
                finished_ = true;
                Director::getInstance()->finishTransition(in_.get());
            }
        },
        "__transition", 0.f);
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (out_) {
        if (out_->isRunning()) out_->onExit();
        if (cleanupOut_) out_->cleanup();
    }
    if (Director* d = Director::existing()) d->getTouchDispatcher()->setEnabled(true);
    in_->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    out_ = nullptr;
}

// ---- TransitionFade ----

RefPtr<TransitionFade> TransitionFade::create(float durationSeconds, Scene* in) {
    RefPtr<TransitionFade> t(new TransitionFade());
    if (!t->initTransition(durationSeconds, in)) return nullptr;
    Director* d = Director::getInstance();
    RefPtr<LayerColor> veil = LayerColor::create(Color4B{0, 0, 0, 0});
    veil->setContentSize(d->getVisibleSize());
    veil->setPosition(d->getVisibleOrigin());
    t->veil_ = veil.get();
    t->addChild(veil, 1 << 30);
    return t;
}

void TransitionFade::onProgress(float t) {
    if (veil_) veil_->setOpacity(getVeilOpacity());
}

uint8_t TransitionFade::getVeilOpacity() const {
    // Dark at the half-way point, clear at both ends.
    float t = getProgress();
    float k = t < 0.5f ? t * 2.f : (1.f - t) * 2.f;
    // At progress 0.25, k is 0.5 and 127.5 + 0.5 gives 128; the added 0.5 rounds to nearest
    // instead of truncating.
    return static_cast<uint8_t>(std::clamp(k * 255.f + 0.5f, 0.f, 255.f));
}

// The scenes swap at progress 0.5, when the veil is fully opaque, so the cut is hidden. Without an
// outgoing scene the incoming one is drawn from the start.
Scene* TransitionFade::getSceneToDraw() const {
    if (getProgress() < 0.5f && out_) return out_.get();
    return in_.get();
}

}  // namespace eng
