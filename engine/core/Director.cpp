/*
 * Keeps the stack of scenes and advances it one tick at a time. Scene requests only join the queue
 * pending_; tick() drains that queue first and then runs the scheduler, whose hook advances the
 * actions, so a request made from a timer takes effect on the following tick. The top of stack_ is
 * the running scene, and a transition occupies that place until it hands over to its incoming
 * scene. Separately, the frame and design sizes are turned into one scale and one visible
 * rectangle, recomputed whenever either size is set.
 */
#include "engine/core/Director.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/FontAtlas.h"

namespace eng {

namespace {
Director* g_director = nullptr;
}

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

Director* Director::existing() {
    return g_director;
}

void Director::destroyInstance() {
    if (!g_director) return;
    // The scenes exit while existing() still returns this director, so a layer's onExit() can
    // unregister from the dispatchers.
    g_director->purge();
    // Nodes still alive elsewhere must not reach into a half-destroyed director.
    Director* d = g_director;
    delete d;
    g_director = nullptr;
}

Director::Director()
    : touch_(std::make_unique<TouchDispatcher>()), input_(std::make_unique<InputDispatcher>()) {
    // Actions advance inside the scheduler's tick, with the dt it passes, so tick() does not call
    // them itself.
    scheduler_.setPreTimerHook([this](float dt) { actions_.update(dt); });
    updateVisibleArea();
}

// stack_ and pending_ are declared before the scheduler, the actions and the dispatchers, so
// implicit destruction would release the scenes last. Clearing them here lets the scenes go while
// those members still exist.
Director::~Director() {
    stack_.clear();
    pending_.clear();
    actions_.removeAll();
    scheduler_.unscheduleAll();
}

void Director::setFrameSize(float widthPx, float heightPx) {
    // A 0x0 frame would make scale_ zero and the divisions by it meaningless, so the previous size
    // stays in force.
    if (widthPx <= 0.f || heightPx <= 0.f) {
        log("Director: ignored frame size %.0fx%.0f", widthPx, heightPx);
        return;
    }
    frame_ = Size(widthPx, heightPx);
    updateVisibleArea();
}

void Director::setDesignResolutionSize(float w, float h) {
    // Both values are divisors in updateVisibleArea().
    if (w <= 0.f || h <= 0.f) return;
    design_ = Size(w, h);
    updateVisibleArea();
}

void Director::updateVisibleArea() {
    // Fill the frame keeping the aspect ratio; crop what does not fit.
    const Size before = visibleSize_;
    // The larger ratio fills the frame. For a 2048x1536 frame and the 1136x640 design the ratios
    // are 1.80 and 2.4, so scale_ is 2.4, the visible size 853.3x640 and the origin (141.3, 0):
    // the sides are cropped equally.
    scale_ = std::max(frame_.width / design_.width, frame_.height / design_.height);
    visibleSize_ = Size(frame_.width / scale_, frame_.height / scale_);
    visibleOrigin_ =
        Vec2((design_.width - visibleSize_.width) * 0.5f, (design_.height - visibleSize_.height) * 0.5f);
    // Screens size their text by the visible size: a new shape brings new font sizes, and the glyph
    // atlases of the old ones that nobody holds any more go (all but the few most recently used).
    if (visibleSize_ != before) FontAtlas::dropUnused();
}

// With a 2048x1536 frame and the default design, pixel (0, 0) gives (141.3, 640), the top-left
// corner of the visible part.
Vec2 Director::convertFrameToDesign(Vec2 pixel) const {
    return {visibleOrigin_.x + pixel.x / scale_, visibleOrigin_.y + (frame_.height - pixel.y) / scale_};
}

// The queue entry holds a reference, so the caller may drop its own before the next tick.
void Director::runWithScene(Scene* scene) {
    pending_.push_back({PendingKind::Run, RefPtr<Scene>(scene)});
}
void Director::replaceScene(Scene* scene) {
    pending_.push_back({PendingKind::Replace, RefPtr<Scene>(scene)});
}
void Director::pushScene(Scene* scene) {
    pending_.push_back({PendingKind::Push, RefPtr<Scene>(scene)});
}
void Director::popScene(float fadeSeconds) {
    pending_.push_back({PendingKind::Pop, nullptr, fadeSeconds});
}
void Director::end() {
    pending_.push_back({PendingKind::End, nullptr});
}

Scene* Director::getRunningScene() const {
    return stack_.empty() ? nullptr : stack_.back().get();
}

// On an empty stack the cast of null yields null, so the answer is false.
bool Director::isTransitioning() const {
    return dynamic_cast<TransitionScene*>(getRunningScene()) != nullptr;
}

void Director::enterScene(Scene* s) {
    if (auto* t = dynamic_cast<TransitionScene*>(s)) {
        t->onEnter();  // the transition enters its incoming scene itself
        return;
    }
    // No transition will report its end to a plain scene, so both calls come at once.
    s->onEnter();
    s->onEnterTransitionDidFinish();
}

void Director::exitScene(Scene* s, bool cleanup) {
    if (!s) return;
    // A scene lower in the stack has already exited when it was covered; it skips the exit calls
    // but can still be cleaned up.
    if (s->isRunning()) {
        s->onExitTransitionDidStart();
        s->onExit();
    }
    if (cleanup) s->cleanup();
}

void Director::finishTransition(Scene* inScene) {
    // Applied at the start of the next tick, like every scene change.
    Pending p{PendingKind::Replace, RefPtr<Scene>(inScene)};
    p.fadeSeconds = -1.f;  // marks "the transition hands over to its incoming scene"
    pending_.push_back(std::move(p));
}

void Director::applyPendingScene() {
    while (!pending_.empty()) {
        // The entry leaves the queue before it is handled, because entering or exiting a scene may
        // queue more. Such additions are handled by this same loop.
        Pending p = std::move(pending_.front());
        pending_.erase(pending_.begin());
        // Requests queued behind the end are discarded, so no scene enters after the purge.
        if (ended_) continue;
        Scene* running = getRunningScene();
        switch (p.kind) {
            case PendingKind::Run:
            case PendingKind::Replace: {
                if (!p.scene) break;
                if (p.fadeSeconds < 0.f) {
                    // Hand-over from a finished transition: the incoming scene is already on stage.
                    auto* t = dynamic_cast<TransitionScene*>(running);
                    // If an earlier request has already put a plain scene in the transition's
                    // place, the hand-over is stale and is dropped.
                    if (!t) break;
                    // Replacing the top entry may release the last reference to the transition,
                    // which still has to exit and clean up.
                    RefPtr<TransitionScene> keep(t);
                    stack_.back() = p.scene;
                    t->onExit();
                    t->cleanup();
                    break;
                }
                if (auto* t = dynamic_cast<TransitionScene*>(p.scene.get())) {
                    if (auto* old = dynamic_cast<TransitionScene*>(running)) {
                        // A transition over a transition: finish the old one at once.
                        RefPtr<TransitionScene> keep(old);
                        stack_.back().reset(old->getInScene());
                        old->onExit();
                        old->cleanup();
                        running = getRunningScene();
                    }
                    // On the very first scene running is null, so there is no outgoing scene.
                    t->setOutScene(running, true);
                    if (stack_.empty()) {
                        stack_.push_back(p.scene);
                    } else {
                        stack_.back() = p.scene;
                    }
                    enterScene(t);
                    break;
                }
                // Held here because the stack entry is overwritten before the old scene exits; by
                // then getRunningScene() already returns the new one.
                RefPtr<Scene> old(running);
                if (stack_.empty()) {
                    stack_.push_back(p.scene);
                } else {
                    stack_.back() = p.scene;
                }
                exitScene(old.get(), true);
                enterScene(p.scene.get());
                break;
            }
            case PendingKind::Push: {
                if (!p.scene) break;
                if (auto* t = dynamic_cast<TransitionScene*>(p.scene.get())) {
                    // The scene below stays on the stack; the transition will not clean it up.
                    t->setOutScene(running, false);
                    stack_.push_back(p.scene);
                    enterScene(t);
                    break;
                }
                // Without cleanup the covered scene can enter again when the one above it is
                // popped.
                if (running) exitScene(running, false);
                stack_.push_back(p.scene);
                enterScene(p.scene.get());
                break;
            }
            case PendingKind::Pop: {
                if (stack_.size() < 2) {
                    log("Director: popScene with nothing below; ending");
                    purge();
                    ended_ = true;
                    break;
                }
                RefPtr<Scene> top = stack_.back();
                stack_.pop_back();
                RefPtr<Scene> below = stack_.back();
                if (p.fadeSeconds > 0.f) {
                    RefPtr<TransitionFade> t = TransitionFade::create(p.fadeSeconds, below.get());
                    t->setOutScene(top.get(), true);
                    // The fade takes the place of the scene below, which is not entered here: the
                    // transition does that. The hand-over later puts that scene back in the same
                    // slot, so the stack size stays right.
                    stack_.back() = t;
                    enterScene(t.get());
                } else {
                    exitScene(top.get(), true);
                    enterScene(below.get());
                }
                break;
            }
            case PendingKind::End:
                purge();
                ended_ = true;
                break;
            case PendingKind::None:
                break;
        }
    }
}

// The stack is moved out first, so getRunningScene() returns null to code that runs during these
// exits.
void Director::purge() {
    // Exit every scene from the top down, then clean them up.
    std::vector<RefPtr<Scene>> stack = std::move(stack_);
    stack_.clear();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) exitScene(it->get(), true);
    touch_->removeAllDelegates();
}

void Director::tick() {
    applyPendingScene();
    if (ended_) return;
    scheduler_.tick(static_cast<float>(kTickSeconds));
}

void Director::backKey() {
    if (isTransitioning() || ended_) return;
    input_->backKey();
}

}  // namespace eng
