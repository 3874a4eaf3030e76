/*
 * Formats the run's figures as five lines of text and keeps them in a label inside a translucent
 * box. The first successful show() builds both nodes; later calls replace the text, then resize
 * and re-place the box. appendTo() draws the pair straight into the caller's list, since they hang
 * under no scene.
 */
#include "app/StatsOverlay.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/render/DrawList.h"
#include "engine/render/Label.h"

namespace app {

namespace {

constexpr const char* kFont = "fzy4jw.ttf";
constexpr float kFontSize = 15.f;  ///< design units: small, still clear on a 1136 x 640 frame
constexpr float kMargin = 6.f;     ///< from the visible area's corner to the box
constexpr float kPadding = 6.f;    ///< from the box's edge to the text
constexpr int kBoxOpacity = 190;   ///< of 255: the game stays visible under it

}  // namespace

std::string StatsOverlay::textFor(const eng::FrameFigures& f) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "fps %.1f   frames %llu\n"
                  "frame ms  p50 %.2f  p95 %.2f  max %.2f\n"
                  "draw calls %.0f   quads %.0f\n"
                  "tick us  p50 %.0f  p99 %.0f  max %.0f\n"
                  "peak RSS %.1f MiB",
                  f.fps, static_cast<unsigned long long>(f.frames), f.frameMsP50, f.frameMsP95, f.frameMsMax,
                  f.drawCallsP50, f.quadsP50, f.tickUsP50, f.tickUsP99, f.tickUsMax, f.peakRssMib);
    return text;
}

StatsOverlay::StatsOverlay() = default;
StatsOverlay::~StatsOverlay() = default;

void StatsOverlay::show(const eng::FrameFigures& figures) {
    if (!box_) {
        auto label = eng::Label::create("", kFont, kFontSize);
        auto box = eng::LayerColor::create(eng::Color4B(0, 0, 0, kBoxOpacity));
        // box_ stays null here, so appendTo() adds nothing and the next show() tries again.
        if (!label || !box) return;  // the engine has logged the missing font
        label->setAnchorPoint(eng::Vec2(0.f, 1.f));
        label->setTextColor(eng::Color4B(235, 255, 235, 255));
        box->addChild(label.get(), 1);
        label_ = label.get();
        box_ = box;
    }
    // The text goes in first because its measured size decides the box: 200 x 80 gives a 212 x 92
    // box, with the label's top-left anchor at (6, 86).
    label_->setString(textFor(figures));
    const eng::Size text = label_->getContentSize();
    const eng::Size box(text.width + 2.f * kPadding, text.height + 2.f * kPadding);
    box_->setContentSize(box);
    label_->setPosition(eng::Vec2(kPadding, box.height - kPadding));
    const eng::Director* d = eng::Director::getInstance();
    const eng::Vec2 o = d->getVisibleOrigin();
    const eng::Size s = d->getVisibleSize();
    // y grows upwards and the box is placed by its bottom-left corner: with origin 0, height 640
    // and a box 92 high, y is 542.
    box_->setPosition(eng::Vec2(o.x + kMargin, o.y + s.height - kMargin - box.height));
}

void StatsOverlay::appendTo(eng::DrawList& list) const {
    if (shown_ && box_) eng::buildDrawList(box_.get(), list);
}

}  // namespace app
