/*
 * Forwards scenes, ticks, touches and the back key to the one shared Director, which the
 * constructor makes anew and the destructor destroys, so only one harness may be alive at a time.
 */
#include "engine/platform/headless/HeadlessHarness.h"

#include "engine/core/Scene.h"

namespace eng {

HeadlessHarness::HeadlessHarness(float frameWidthPx, float frameHeightPx) {
    // Drops whatever director an earlier run left, so no scene or ended state carries over into
    // this one.
    Director::destroyInstance();
    Director::getInstance()->setFrameSize(frameWidthPx, frameHeightPx);
}

HeadlessHarness::~HeadlessHarness() {
    Director::destroyInstance();
}

void HeadlessHarness::runScene(Scene* scene) {
    if (director()->getRunningScene()) {
        director()->replaceScene(scene);
    } else {
        director()->runWithScene(scene);
    }
    runTicks(1);
}

int HeadlessHarness::runTicks(int n) {
    int done = 0;
    // The ended check comes before each tick, so an ended director gives 0, which runUntil takes
    // as its sign to stop waiting. A zero or negative n also runs nothing.
    for (; done < n && !director()->isEnded(); ++done) director()->tick();
    return done;
}

void HeadlessHarness::touchBegan(int id, Vec2 p) {
    director()->getTouchDispatcher()->touchBegan(id, p);
}
void HeadlessHarness::touchMoved(int id, Vec2 p) {
    director()->getTouchDispatcher()->touchMoved(id, p);
}
void HeadlessHarness::touchEnded(int id, Vec2 p) {
    director()->getTouchDispatcher()->touchEnded(id, p);
}
void HeadlessHarness::touchCancelled(int id, Vec2 p) {
    director()->getTouchDispatcher()->touchCancelled(id, p);
}

void HeadlessHarness::tap(Vec2 p, int id) {
    touchBegan(id, p);
    touchEnded(id, p);
}

void HeadlessHarness::touchBeganPx(int id, Vec2 px) {
    touchBegan(id, director()->convertFrameToDesign(px));
}
void HeadlessHarness::touchEndedPx(int id, Vec2 px) {
    touchEnded(id, director()->convertFrameToDesign(px));
}

void HeadlessHarness::backKey() {
    director()->backKey();
}

}  // namespace eng
