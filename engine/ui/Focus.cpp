/*
 * Moves a focus between on-screen controls from keys, d-pad and stick, and marks the focused one
 * with a glow. Controls join one shared manager, made on first use and owned by the input
 * dispatcher. A direction, Tab or press first runs refresh(), which gathers the controls that can
 * be reached and replaces a focus that no longer holds; setFocused() then tells the old and the
 * new control and places the glow. While the focus is shown, a scheduled tick repeats held
 * directions and runs refresh() again; pointer movement or a touch hides it. The manager keeps
 * plain pointers to controls, so a control has to leave before it is gone, while node references
 * keep its node alive through callbacks.
 */
#include "engine/ui/Focus.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextInput.h"

namespace eng {

namespace {

// Not an owner: the constructor sets it and the destructor clears it, so a control that outlives
// the manager sees null instead of a dead pointer.
FocusManager* g_focus = nullptr;
// True only while pressUp() runs a control's focusReleased(), so code reached from there can tell
// a key or pad press from a touch through isPressing().
bool g_pressing = false;

constexpr const char* kTickKey = "focus";
/// Ticks during which a control placed by code (or scrolling in) keeps the focus while it is still
/// outside the screen or its list's window.
constexpr int kGraceTicks = 40;
/// Rows of the reading order are this many design units high.
constexpr float kReadingRowUnits = 16.f;
/// Points on each rounded corner of the glow.
constexpr int kCornerSteps = 8;
/// Held-input ids: keys are their KeyCode, the d-pad 100 + button, the stick 200 + direction.
constexpr int kPadId = 100;
constexpr int kStickIdBase = 200;

// The glow, as bands along the outline: from an offset (design units, outwards positive) and colour
// to another. A bright line on the control's edge, pale inside and gold outside, a gold halo fading
// to orange outwards, and a short fade inwards that softens the line's inner side.
struct Band {
    float from;
    Color4B fromColor;
    float to;
    Color4B toColor;
};
// The first and third bands start at the same offset with the same colour, so no seam shows where
// they meet. outline() limits the negative offsets on small or sharp-cornered controls.
constexpr Band kBands[] = {
    {-2.f, {255, 246, 190, 255}, 3.5f, {255, 206, 40, 255}},
    {3.5f, {255, 190, 30, 240}, FocusGlow::kOuterUnits, {255, 140, 0, 0}},
    {-2.f, {255, 246, 190, 255}, -FocusGlow::kInnerUnits, {255, 255, 255, 0}},
};

// The upright box around the node's four transformed corners, so a rotated node gives a larger box
// than itself: a 100 by 100 square turned by 45 degrees gives about 141 by 141.
Rect worldRect(const Node* n) {
    const Affine w = n->getNodeToWorldTransform();
    const Size s = n->getContentSize();
    const Vec2 p[4] = {w.apply({0.f, 0.f}), w.apply({s.width, 0.f}), w.apply({0.f, s.height}),
                       w.apply({s.width, s.height})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

/// True when the two rectangles share some area (touching edges do not count).
bool overlaps(const Rect& a, const Rect& b) {
    // The strict comparison leaves out touching edges: for spans 0 to 10 and 10 to 20 the test is
    // 10 > 10, which fails.
    return std::min(a.getMaxX(), b.getMaxX()) > std::max(a.getMinX(), b.getMinX()) &&
           std::min(a.getMaxY(), b.getMaxY()) > std::max(a.getMinY(), b.getMinY());
}

// A node does not count as its own ancestor, and a null node has none. The ancestor pointer is
// only compared, not followed.
bool isAncestor(const Node* ancestor, const Node* n) {
    for (const Node* p = n ? n->getParent() : nullptr; p; p = p->getParent()) {
        if (p == ancestor) return true;
    }
    return false;
}

/// The node and every ancestor visible, under the running scene.
bool shownIn(const Node* n, const Node* scene) {
    // Ends as the topmost node reached, so a visible branch that is detached, or that hangs under
    // another scene, fails the last comparison.
    const Node* root = nullptr;
    for (const Node* p = n; p; p = p->getParent()) {
        if (!p->isVisible()) return false;
        root = p;
    }
    return root == scene;
}

/// Index path from the root down to a node, by draw order.
std::vector<size_t> drawPath(const Node* n) {
    std::vector<size_t> path;
    for (; n && n->getParent(); n = n->getParent()) {
        const std::vector<Node*>& order = n->getParent()->getChildrenInDrawOrder();
        // The climb collects indices from the node upwards, so the path has to be reversed before
        // two paths can be compared from the root.
        path.push_back(static_cast<size_t>(std::find(order.begin(), order.end(), n) - order.begin()));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

/// True when `a` is drawn over `b`: later in draw order, or inside it.
bool drawnOver(const Node* a, const Node* b) {
    // The first differing index decides: {0, 2} is over {0, 1, 5} because 2 > 1. If one path is
    // the start of the other, the longer one is the descendant and counts as over; equal paths
    // give false.
    const std::vector<size_t> pa = drawPath(a), pb = drawPath(b);
    const size_t n = std::min(pa.size(), pb.size());
    for (size_t i = 0; i < n; ++i) {
        if (pa[i] != pb[i]) return pa[i] > pb[i];
    }
    return pa.size() > pb.size();
}

Vec2 unit(FocusDirection d) {
    switch (d) {
        case FocusDirection::Left:
            return {-1.f, 0.f};
        case FocusDirection::Right:
            return {1.f, 0.f};
        case FocusDirection::Up:
            return {0.f, 1.f};
        case FocusDirection::Down:
            return {0.f, -1.f};
    }
    return {};
}

Vec2 centre(const Rect& r) {
    return {r.getMidX(), r.getMidY()};
}

/// Reading order: top row first, then left to right.
bool readsBefore(const Rect& a, const Rect& b) {
    // Snapping to fixed rows, rather than comparing with a tolerance, keeps the order consistent
    // across three or more controls, which the sort in tab() needs. Middles at 100 and 110 both
    // give row 6 and are ordered by x; 113 gives row 7 and reads earlier.
    const float ra = std::floor(a.getMidY() / kReadingRowUnits),
                rb = std::floor(b.getMidY() / kReadingRowUnits);
    if (ra != rb) return ra > rb;
    return a.getMidX() < b.getMidX();
}

Vertex vertex(Vec2 p, Color4B c) {
    Vertex v;
    v.x = p.x;
    v.y = p.y;
    v.r = c.r;
    v.g = c.g;
    v.b = c.b;
    v.a = c.a;
    return v;
}

}  // namespace

// ---- Focusable ----

Focusable::~Focusable() {
    // Needed when the control is destroyed without leaveFocus(): the manager would otherwise keep
    // a dangling pointer in joined_.
    if (joined_ && g_focus) g_focus->leave(this);
}

void Focusable::joinFocus() {
    if (joined_) return;
    if (FocusManager* m = FocusManager::get()) {
        m->join(this);
        joined_ = true;
    }
}

void Focusable::leaveFocus() {
    if (!joined_) return;
    // Cleared even when the manager is already gone, so the control can join a new one later.
    joined_ = false;
    if (g_focus) g_focus->leave(this);
}

Node* Focusable::glowHost() {
    Node* self = focusNode();
    // The frame is used only while the control is really inside it. Otherwise the glow goes on the
    // control's own node, rather than on something unrelated to it.
    if (frame_ && isAncestor(frame_, self)) return frame_;
    return self;
}

// ---- FocusGlow ----

RefPtr<FocusGlow> FocusGlow::create() {
    return makeInit<FocusGlow>();
}

void FocusGlow::outline(const Rect& rect, float scaleX, float scaleY, float roundness) {
    // placeGlow() runs on each refresh, so an unchanged outline must return here instead of
    // rebuilding its quads every tick.
    if (rect == rect_ && scaleX == scaleX_ && scaleY == scaleY_ && roundness == roundness_) return;
    rect_ = rect;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    roundness_ = roundness;
    std::vector<Quad> quads;
    // Written as a negated comparison so that a NaN scale is caught too. The old quads are
    // cleared, or the glow would keep its former shape on a control with no area.
    if (!(scaleX > 0.f) || !(scaleY > 0.f) || rect.size.width <= 0.f || rect.size.height <= 0.f) {
        setQuads({});
        return;
    }
    // The outline is laid out in design units (so the spread looks the same on every control), then
    // brought into the parent's units.
    const float w = rect.size.width * scaleX, h = rect.size.height * scaleY;
    // Roundness 1 makes the short sides half circles. For 200 by 40 units, roundness 0.5 gives 0.5
    // * 0.5 * 40 = 10, while roundness 0 is raised to a radius of 0.5.
    const float radius =
        std::clamp(std::clamp(roundness, 0.f, 1.f) * 0.5f * std::min(w, h), 0.5f, 0.5f * std::min(w, h));
    const float inset = std::min(kInnerUnits, radius);  // an inner fade never crosses the middle
    // Bottom right, top right, top left, bottom left: counter-clockwise, matching the angles
    // below, which start at -90 degrees.
    const Vec2 corners[4] = {
        {w - radius, radius}, {w - radius, h - radius}, {radius, h - radius}, {radius, radius}};
    std::vector<Vec2> points, normals;
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= kCornerSteps; ++i) {
            // Corner 0 sweeps from -90 to 0 degrees, corner 1 from 0 to 90, and so on. One corner
            // ends on the normal the next begins with, so the quad joining those two points forms
            // the straight side and needs no code of its own.
            const float a = (static_cast<float>(c) - 1.f + static_cast<float>(i) / kCornerSteps) * 1.5707964f;
            const Vec2 n{std::cos(a), std::sin(a)};
            normals.push_back(n);
            points.push_back(corners[c] + n * radius);
        }
    }
    // Dividing by the scale makes the glow equally wide on every control: on a host drawn at twice
    // its size, an offset of 3.5 becomes 1.75 of the host's units.
    auto local = [&](Vec2 p) { return Vec2{rect.origin.x + p.x / scaleX, rect.origin.y + p.y / scaleY}; };
    // Moving a corner point inwards by more than the radius would carry it past the arc's centre
    // and turn the corner inside out. With an inset of 0.5, an offset of -2 becomes -0.5.
    auto offset = [&](float units) { return std::max(units, -inset); };
    const size_t count = points.size();
    for (const Band& band : kBands) {
        const float a = offset(band.from), b = offset(band.to);
        for (size_t i = 0; i < count; ++i) {
            // Wraps from the last point to the first to close the ring. Four corners of 9 points
            // give 36 quads for a band, 108 for the three.
            const size_t j = (i + 1) % count;
            quads.push_back({vertex(local(points[i] + normals[i] * a), band.fromColor),
                             vertex(local(points[j] + normals[j] * a), band.fromColor),
                             vertex(local(points[i] + normals[i] * b), band.toColor),
                             vertex(local(points[j] + normals[j] * b), band.toColor)});
        }
    }
    setQuads(std::move(quads));
}

void FocusGlow::breathe() {
    tick_ = (tick_ + 1) % kBreathTicks;
    const float phase = 6.2831855f * static_cast<float>(tick_) / kBreathTicks;
    // Swings between 205 and 255, so the value fits the byte and the glow dims without
    // disappearing.
    setOpacity(static_cast<uint8_t>(230.f + 25.f * std::cos(phase)));
}

// ---- FocusManager ----

FocusManager::FocusManager() {
    g_focus = this;
}

FocusManager::~FocusManager() {
    // Cleared first, then the controls' flags, so that a control destroyed after the manager does
    // not try to leave it.
    g_focus = nullptr;
    for (Focusable* f : joined_) {
        f->joined_ = false;
        f->focused_ = false;
    }
    // The scheduled callback captures this manager and must not run after it is gone.
    if (ticking_) {
        if (Director* d = Director::existing()) d->getScheduler()->unschedule(kTickKey, this);
    }
}

FocusManager* FocusManager::get() {
    if (g_focus) return g_focus;
    InputDispatcher* input = Director::getInstance()->getInputDispatcher();
    auto made = std::make_unique<FocusManager>();
    FocusManager* manager = made.get();
    // The dispatcher takes ownership here, so the plain pointer is taken before the move. The
    // constructor has already set g_focus, and later calls return it at the top.
    input->setNavigator(std::move(made));
    return manager;
}

FocusManager* FocusManager::existing() {
    return g_focus;
}

bool FocusManager::isPressing() {
    return g_pressing;
}

int FocusManager::navigate(const Rect& from, const std::vector<Rect>& candidates, FocusDirection direction,
                           bool coneOnly) {
    const Vec2 u = unit(direction);
    const Vec2 c = centre(from);
    const float cone = std::tan(kConeDegrees * 3.1415927f / 180.f);
    const bool across = direction == FocusDirection::Left || direction == FocusDirection::Right;
    int best = -1;
    bool bestInCone = false;
    float bestScore = 0.f;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Rect& r = candidates[i];
        const Vec2 v = centre(r) - c;
        const float along = v.dot(u);
        // Measured between centres: a control level with the current one, or behind it, is no
        // target in this direction.
        if (along <= 0.5f) continue;  // not on that side
        // The cross product with a unit vector, which is the distance of the candidate's centre
        // from the line through the current centre along the direction.
        const float off = std::fabs(v.x * u.y - v.y * u.x);
        float gap = 0.f;
        switch (direction) {
            case FocusDirection::Right:
                gap = r.getMinX() - from.getMaxX();
                break;
            case FocusDirection::Left:
                gap = from.getMinX() - r.getMaxX();
                break;
            case FocusDirection::Up:
                gap = r.getMinY() - from.getMaxY();
                break;
            case FocusDirection::Down:
                gap = from.getMinY() - r.getMaxY();
                break;
        }
        // Boxes that overlap along the direction would give a negative gap; at 0 they get no bonus
        // for overlapping.
        gap = std::max(gap, 0.f);
        const bool beam = across
                              ? std::min(r.getMaxY(), from.getMaxY()) > std::max(r.getMinY(), from.getMinY())
                              : std::min(r.getMaxX(), from.getMaxX()) > std::max(r.getMinX(), from.getMinX());
        const bool inCone = beam || off <= along * cone;
        if (coneOnly && !inCone) continue;
        // A control in line (its extent across the direction overlaps) is not off to the side at all.
        const float score = gap + (beam ? 0.f : 2.f * off);
        // A candidate inside the cone beats one outside it whatever their scores; scores decide
        // only within the same group. On a tie the earlier candidate stays.
        if (best < 0 || (inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
            best = static_cast<int>(i);
            bestInCone = inCone;
            bestScore = score;
        }
    }
    return best;
}

void FocusManager::join(Focusable* f) {
    if (std::find(joined_.begin(), joined_.end(), f) == joined_.end()) joined_.push_back(f);
}

// The control gets no focusLeft() here, because the call can come from ~Focusable(), when the
// derived object is already destroyed. Only base members are touched.
void FocusManager::leave(Focusable* f) {
    std::erase(joined_, f);
    if (focused_ == f) {
        f->focused_ = false;
        focused_ = nullptr;  // the node reference goes at the next refresh, never from inside its release
    }
}

// Fills out with the controls that can take the focus now, in the order they joined, and scope
// with the layer they are confined to, or null if no layer confines them. Both stay empty while
// there is no running scene or a transition runs.
void FocusManager::gather(std::vector<Candidate>& out, Node*& scope) const {
    out.clear();
    scope = nullptr;
    Director* d = Director::existing();
    if (!d || d->isEnded() || d->isTransitioning()) return;
    const Scene* scene = d->getRunningScene();
    if (!scene) return;
    const Vec2 o = d->getVisibleOrigin();
    const Size vs = d->getVisibleSize();
    const Rect screen(o.x, o.y, vs.width, vs.height);
    std::vector<Candidate> all;
    for (Focusable* f : joined_) {
        if (!f->isFocusable() || !f->acceptsFocus()) continue;
        const Node* n = f->focusNode();
        if (!n || !n->isRunning() || !shownIn(n, scene)) continue;
        const Rect r = worldRect(n);
        // Sharing some area with the screen is enough, so a control that is partly cut off can
        // still be reached.
        if (!overlaps(r, screen)) continue;
        bool clipped = false;
        for (const Node* p = n->getParent(); p && !clipped; p = p->getParent())
            clipped = p->isClippingChildren() && !overlaps(r, worldRect(p));
        if (!clipped) all.push_back({f, r});
    }
    // The top-most layer that takes touches and holds a candidate owns the focus.
    TouchDispatcher* touches = d->getTouchDispatcher();
    for (const Candidate& c : all) {
        for (Node* p = c.control->focusNode()->getParent(); p; p = p->getParent()) {
            auto* layer = dynamic_cast<Layer*>(p);
            // A Menu is passed over even when it swallows touches, so its items and the controls
            // beside it stay in one scope.
            if (!layer || dynamic_cast<Menu*>(p) ||
                !touches->isSwallowing(static_cast<TouchDelegate*>(layer)))
                continue;
            // Of two nested layers that both swallow touches the inner one wins, since drawnOver()
            // counts a descendant as over its ancestor. This confines the focus to a dialog while
            // the screen below it is still visible.
            if (!scope || drawnOver(p, scope)) scope = p;
        }
    }
    for (const Candidate& c : all) {
        if (!scope || isAncestor(scope, c.control->focusNode())) out.push_back(c);
    }
}

std::vector<Focusable*> FocusManager::candidates() const {
    std::vector<Candidate> all;
    Node* scope = nullptr;
    gather(all, scope);
    std::vector<Focusable*> out;
    for (const Candidate& c : all) out.push_back(c.control);
    return out;
}

Node* FocusManager::getScope() const {
    std::vector<Candidate> all;
    Node* scope = nullptr;
    gather(all, scope);
    return scope;
}

Focusable* FocusManager::getFocused() const {
    return focused_;
}

// The highest rank wins and reading order settles equal ranks. Null if there are no candidates.
Focusable* FocusManager::initialOf(const std::vector<Candidate>& all) const {
    const Candidate* best = nullptr;
    for (const Candidate& c : all) {
        if (!best) {
            best = &c;
            continue;
        }
        const int rank = c.control->getInitialFocusRank(), bestRank = best->control->getInitialFocusRank();
        if (rank > bestRank || (rank == bestRank && readsBefore(c.rect, best->rect))) best = &c;
    }
    return best ? best->control : nullptr;
}

// Looser than gather(): it does not ask whether the control is on the screen or inside its
// clipping parents, which lets refresh() keep a control that is still scrolling in. The list is
// searched first, so a pointer that has left is not followed.
bool FocusManager::stillValid(Focusable* f, Node* scope) const {
    if (std::find(joined_.begin(), joined_.end(), f) == joined_.end()) return false;
    const Director* d = Director::existing();
    const Node* n = f->focusNode();
    return d && n && f->isFocusable() && f->acceptsFocus() && n->isRunning() &&
           shownIn(n, d->getRunningScene()) && (!scope || isAncestor(scope, n));
}

// Brings the focus in line with the scene. It notes a change of scope, then keeps the current
// control if it is still a candidate or in its grace time; failing that it takes the one
// remembered for this scope, then the initial one. With no candidates the focus becomes null.
void FocusManager::refresh() {
    Director* d = Director::existing();
    if (!d || d->isEnded() || d->isTransitioning()) return;
    Scene* scene = d->getRunningScene();
    std::vector<Candidate> all;
    Node* scope = nullptr;
    gather(all, scope);
    // leave() clears only the control pointer; its node reference is released here, outside the
    // node's own destruction.
    if (!focused_) focusedNode_ = nullptr;

    Node* key = scope ? scope : scene;
    // hide() clears both references, so the first refresh after showing again finds no old key and
    // counts as a change of scope.
    Node* oldKey = scope_ ? scope_.get() : sceneOfScope_.get();
    if (key != oldKey) {
        // Leaving a scope: its focus is remembered for when it owns the focus again.
        if (focused_ && oldKey) {
            // Dropping the old entry first keeps one memory per scope. This must come before the
            // resets below, because scope_ may hold the last reference to the node behind oldKey.
            std::erase_if(memory_, [&](const Memory& m) { return m.scope.get() == oldKey; });
            memory_.push_back({RefPtr<Node>(oldKey), focusedNode_});
        }
        scope_.reset(scope);
        sceneOfScope_.reset(scene);
        // While this counts down, pressDown() ignores presses, so one meant for the former screen
        // does not activate a control in the new scope.
        settle_ = kSettleTicks;
        // A direction held into the new scope (the match's steering) does not repeat in it: it has to
        // be pressed again there.
        heldId_ = -1;
    }
    // The entries hold references, so scopes that have left the stage are dropped here or they
    // would stay in memory.
    std::erase_if(memory_, [](const Memory& m) { return !m.scope->isRunning(); });

    const bool listed =
        std::any_of(all.begin(), all.end(), [&](const Candidate& c) { return c.control == focused_; });
    if (focused_ && (listed || (grace_ > 0 && stillValid(focused_, scope)))) {
        placeGlow();
        return;
    }
    Focusable* next = nullptr;
    for (const Memory& m : memory_) {
        if (m.scope.get() != key) continue;
        for (const Candidate& c : all) {
            if (c.control->focusNode() == m.control.get()) next = c.control;
        }
    }
    if (!next) next = initialOf(all);
    setFocused(next, FocusSource::Code);
    placeGlow();
}

// Switches the focus in an order callbacks can rely on: the pending press is cancelled while the
// old control still has the focus, and focusLeft() runs once the new one is recorded. A null
// control clears the focus.
void FocusManager::setFocused(Focusable* f, FocusSource source) {
    if (f == focused_) return;
    cancelPress();
    Focusable* old = focused_;
    // Keeps the old node alive until its focusLeft() has returned, as focusedNode_ lets go of it
    // below.
    RefPtr<Node> keepOld = focusedNode_;
    if (old) old->focused_ = false;
    focused_ = f;
    focusedNode_.reset(f ? f->focusNode() : nullptr);
    if (old) old->focusLeft();
    // focusLeft() and focusEntered() may themselves move the focus, so it is checked again after
    // each; otherwise a control that has already lost it would be told it has it, or be scrolled
    // to.
    if (f && focused_ == f) {
        // The control's own flag means a visible focus: while the focus is hidden the manager
        // still remembers the control, but its flag stays false.
        f->focused_ = shown_;
        f->focusEntered(source);
        if (focused_ == f) scrollIntoView(f);
    }
    placeGlow();
}

void FocusManager::focus(Focusable* control, FocusSource source) {
    // Without the grace time, the next refresh would drop a control that code has placed outside
    // the screen or its list's window.
    if (control) grace_ = kGraceTicks;
    setFocused(control, source);
}

void FocusManager::placeGlow() {
    if (!shown_ || !focused_) {
        if (glow_ && glow_->getParent()) glow_->removeFromParent();
        return;
    }
    Node* host = focused_->glowHost();
    if (!host) return;
    if (!glow_) {
        glow_ = FocusGlow::create();
        glow_->setName("focus");
    }
    // The glow is a child of its host and so moves and scales with it; it has to be moved over
    // whenever the focus changes host.
    if (glow_->getParent() != host) {
        if (glow_->getParent()) glow_->removeFromParent();
        host->addChild(glow_.get(), kGlowZ);
    }
    const Affine w = host->getNodeToWorldTransform();
    const Vec2 o = w.apply({0.f, 0.f});
    // Measures the lengths of the transformed unit vectors, so the scale comes out right for a
    // rotated host too.
    const float sx = (w.apply({1.f, 0.f}) - o).length(), sy = (w.apply({0.f, 1.f}) - o).length();
    const Size s = host->getContentSize();
    glow_->outline(Rect(0.f, 0.f, s.width, s.height), sx, sy, focused_->getFocusRoundness());
}

// Only the nearest enclosing scroll view is handled; the search ends there whether or not it
// scrolls.
void FocusManager::scrollIntoView(Focusable* f) {
    Node* n = f->focusNode();
    for (Node* p = n ? n->getParent() : nullptr; p; p = p->getParent()) {
        auto* view = dynamic_cast<ScrollView*>(p);
        if (!view) continue;
        // A view the finger may scroll, the focus scrolls too; others (a pager) move themselves.
        if (!view->isTouchEnabled()) return;
        const Rect shown = view->getViewRect();
        const Rect r = worldRect(n);
        const Size size = view->getViewSize();
        if (size.width <= 0.f || size.height <= 0.f) return;
        const ScrollView::Direction dir = view->getDirection();
        // Differences are measured in world units and converted to the view's own. If a window 200
        // units high covers 400 in the world, a control 100 below its middle needs an offset
        // change of 100 * 200 / 400 = 50.
        Vec2 delta;
        // The control comes to the middle of the window, so its neighbours show (and get built).
        if (dir == ScrollView::Direction::VERTICAL || dir == ScrollView::Direction::BOTH)
            delta.y = (shown.getMidY() - r.getMidY()) * size.height / shown.size.height;
        if (dir == ScrollView::Direction::HORIZONTAL || dir == ScrollView::Direction::BOTH)
            delta.x = (shown.getMidX() - r.getMidX()) * size.width / shown.size.width;
        const Vec2 lo = view->minContainerOffset(), hi = view->maxContainerOffset();
        const Vec2 now = view->getContentOffset();
        // std::clamp needs its lower bound not above the upper one, so the upper is raised to the
        // lower if they cross; the offset then rests at the minimum.
        const Vec2 to{std::clamp(now.x + delta.x, lo.x, std::max(lo.x, hi.x)),
                      std::clamp(now.y + delta.y, lo.y, std::max(lo.y, hi.y))};
        if (std::fabs(to.x - now.x) > 0.5f || std::fabs(to.y - now.y) > 0.5f) {
            view->setContentOffset(to, true);
            // The control may still be outside the window until the scroll arrives, and refresh()
            // would take the focus from it.
            grace_ = kGraceTicks;
        }
        return;
    }
}

bool FocusManager::changingScreens() {
    const Director* d = Director::existing();
    return !d || d->isEnded() || d->isTransitioning();
}

// Tries the controls within the cone first, then offers the move to handlers above the focused
// control, and only then accepts one off to the side. True means that the focus moved or a handler
// took the move.
bool FocusManager::move(FocusDirection direction, FocusSource source) {
    if (changingScreens()) return false;  // the screen going and the one coming rest meanwhile
    refresh();
    if (!focused_) return false;
    std::vector<Candidate> all;
    Node* scope = nullptr;
    gather(all, scope);
    const Rect from = worldRect(focused_->focusNode());
    std::vector<Focusable*> others;
    std::vector<Rect> rects;
    for (const Candidate& c : all) {
        if (c.control == focused_) continue;
        others.push_back(c.control);
        rects.push_back(c.rect);
    }
    int next = navigate(from, rects, direction, true);
    if (next < 0) {
        // Past the last control that way: a pager may turn its page.
        RefPtr<Node> keep = focusedNode_;
        for (Node* p = focused_->focusNode()->getParent(); p; p = p->getParent()) {
            if (auto* edge = dynamic_cast<FocusEdgeHandler*>(p);
                edge && edge->focusPastEdge(focused_, direction))
                return true;
            // A handler may take the focused control away even when it returns false, and the loop
            // and the lookup after it depend on that control.
            if (!focused_) return false;
        }
        next = navigate(from, rects, direction, false);
    }
    if (next < 0) return false;
    setFocused(others[static_cast<size_t>(next)], source);
    return true;
}

void FocusManager::tab(bool backwards) {
    if (changingScreens()) return;
    refresh();
    std::vector<Candidate> all;
    Node* scope = nullptr;
    gather(all, scope);
    if (all.empty()) return;
    std::stable_sort(all.begin(), all.end(),
                     [](const Candidate& a, const Candidate& b) { return readsBefore(a.rect, b.rect); });
    // The focus can be missing from the list while its grace time lasts; Tab then starts at the
    // first control in reading order.
    auto it = std::find_if(all.begin(), all.end(), [&](const Candidate& c) { return c.control == focused_; });
    size_t i = it == all.end() ? 0 : static_cast<size_t>(it - all.begin());
    // Adding the size before subtracting keeps the unsigned index from going below zero: with 5
    // controls, going back from 0 gives (0 + 5 - 1) % 5 = 4.
    if (it != all.end()) i = backwards ? (i + all.size() - 1) % all.size() : (i + 1) % all.size();
    setFocused(all[i].control, FocusSource::Keyboard);
}

void FocusManager::show() {
    if (shown_) return;
    shown_ = true;
    if (Director* d = Director::existing()) {
        if (!touchRegistered_) {
            // Asked before every other handler, claiming nothing: it only notices that a finger is back.
            d->getTouchDispatcher()->addTargetedDelegate(this, INT_MIN, false);
            touchRegistered_ = true;
        }
        startTicking();
    }
    // The control survived hide() without its flag, and refresh() will not set it again if the
    // focus stays where it is.
    if (focused_) focused_->focused_ = true;
    refresh();
    settle_ = 0;  // the player has just pressed a key to look: nothing held over from a match
    placeGlow();
}

void FocusManager::hide() {
    if (!shown_) return;
    // Must come before the state below is cleared, so that a control held down is told its press
    // will not complete.
    cancelPress();
    shown_ = false;
    heldId_ = -1;
    if (focused_) focused_->focused_ = false;
    // Nothing of a screen is kept alive while the focus hides but the control it will show on again.
    scope_ = nullptr;
    sceneOfScope_ = nullptr;
    memory_.clear();
    placeGlow();
    stopTicking();
    if (touchRegistered_) {
        if (Director* d = Director::existing()) d->getTouchDispatcher()->removeDelegate(this);
        touchRegistered_ = false;
    }
}

void FocusManager::startTicking() {
    if (ticking_) return;
    Director* d = Director::existing();
    if (!d) return;
    d->getScheduler()->schedule([this](float) { tick(); }, this, kTickKey, 0.f);
    ticking_ = true;
}

void FocusManager::stopTicking() {
    if (!ticking_) return;
    if (Director* d = Director::existing()) d->getScheduler()->unschedule(kTickKey, this);
    ticking_ = false;
}

void FocusManager::tick() {
    // Both counters run down before refresh(), so a grace time that ends on this tick no longer
    // protects the focus in it.
    if (grace_ > 0) --grace_;
    if (settle_ > 0) --settle_;
    if (heldId_ >= 0) {
        ++heldTicks_;
        // The first repeat comes after the full delay and the rest at the shorter step: a delay of
        // 20 and a step of 5 would move at ticks 20, 25 and 30.
        if (heldTicks_ >= kRepeatDelayTicks && (heldTicks_ - kRepeatDelayTicks) % kRepeatTicks == 0)
            move(heldDirection_, heldSource_);
    }
    refresh();
    if (glow_ && glow_->getParent()) glow_->breathe();
}

void FocusManager::directionDown(FocusDirection d, FocusSource source, int heldId) {
    if (!shown_) {
        show();  // the first press only shows where the focus is
        return;
    }
    // Recorded before move(), whose refresh() clears it again if the scope has changed, so the
    // direction does not repeat in the new scope.
    heldId_ = heldId;
    heldDirection_ = d;
    heldSource_ = source;
    heldTicks_ = 0;
    move(d, source);
}

void FocusManager::directionUp(int heldId) {
    // Only the latest direction repeats. With Left held and then Right pressed, letting go of Left
    // does not stop Right.
    if (heldId_ == heldId) heldId_ = -1;
}

void FocusManager::pressDown(Press key) {
    if (!shown_) {
        show();
        return;
    }
    // One press at a time: a second button is ignored until the first is released or cancelled, so
    // press and release stay paired.
    if (pressKey_ != Press::None || changingScreens()) return;
    refresh();
    if (!focused_ || settle_ > 0) return;
    pressKey_ = key;
    pressed_ = focusedNode_;
    // focusPressed() may move the focus, which cancels the press and clears pressed_; this
    // reference keeps the node alive until the call returns.
    RefPtr<Node> keep = pressed_;
    focused_->focusPressed();
}

void FocusManager::pressUp(Press key) {
    if (pressKey_ != key) return;
    pressKey_ = Press::None;
    // Taken out before the control is called, so if it changes the focus, cancelPress() finds no
    // press to cancel a second time.
    RefPtr<Node> node = std::move(pressed_);
    pressed_ = nullptr;
    auto* f = dynamic_cast<Focusable*>(node.get());
    if (!f) return;
    // The press takes effect only if the control it began on still has the focus and can act;
    // otherwise the control is told it was cancelled.
    if (f == focused_ && f->acceptsFocus() && node->isRunning()) {
        g_pressing = true;
        f->focusReleased();
        g_pressing = false;
    } else {
        f->focusPressCancelled();
    }
}

void FocusManager::cancelPress() {
    if (pressKey_ == Press::None) return;
    // Clearing the key makes the later key release do nothing in pressUp().
    pressKey_ = Press::None;
    RefPtr<Node> node = std::move(pressed_);
    pressed_ = nullptr;
    if (auto* f = dynamic_cast<Focusable*>(node.get())) f->focusPressCancelled();
}

void FocusManager::onKeyPressed(KeyCode key) {
    // While an edit box holds the keyboard the letters and Space are typing; Up, Down and Tab leave.
    const bool typing = TextInput::current() != nullptr;
    switch (key) {
        case KeyCode::Shift:
            shift_ = true;
            return;
        case KeyCode::Left:
        case KeyCode::Right:
            if (typing) return;
            directionDown(key == KeyCode::Left ? FocusDirection::Left : FocusDirection::Right,
                          FocusSource::Keyboard, static_cast<int>(key));
            return;
        case KeyCode::Up:
        case KeyCode::Down:
            // Allowed while typing: moving the focus off an edit box calls its focusLeft(), which
            // ends the editing.
            directionDown(key == KeyCode::Up ? FocusDirection::Up : FocusDirection::Down,
                          FocusSource::Keyboard, static_cast<int>(key));
            return;
        case KeyCode::Tab:
            if (!shown_) {
                show();
                return;
            }
            tab(shift_);
            return;
        case KeyCode::Enter:
        case KeyCode::Space:
            if (typing) return;
            pressDown(key == KeyCode::Enter ? Press::Enter : Press::Space);
            return;
        default:
            return;
    }
}

// Releases are handled even while typing: a held Down can bring the focus onto an edit box that
// starts editing, and its release still has to stop the repeat.
void FocusManager::onKeyReleased(KeyCode key) {
    switch (key) {
        case KeyCode::Shift:
            shift_ = false;
            return;
        case KeyCode::Left:
        case KeyCode::Right:
        case KeyCode::Up:
        case KeyCode::Down:
            directionUp(static_cast<int>(key));
            return;
        case KeyCode::Enter:
            pressUp(Press::Enter);
            return;
        case KeyCode::Space:
            pressUp(Press::Space);
            return;
        default:
            return;
    }
}

void FocusManager::onGamepadButton(GamepadButton button, bool pressed) {
    const int id = kPadId + static_cast<int>(button);
    auto pad = [&](FocusDirection d) {
        if (pressed) {
            directionDown(d, FocusSource::Gamepad, id);
        } else {
            directionUp(id);
        }
    };
    switch (button) {
        case GamepadButton::DpadLeft:
            pad(FocusDirection::Left);
            return;
        case GamepadButton::DpadRight:
            pad(FocusDirection::Right);
            return;
        case GamepadButton::DpadUp:
            pad(FocusDirection::Up);
            return;
        case GamepadButton::DpadDown:
            pad(FocusDirection::Down);
            return;
        case GamepadButton::A:
            if (pressed) {
                pressDown(Press::PadA);
            } else {
                pressUp(Press::PadA);
            }
            return;
        case GamepadButton::B:
            // Back goes straight to the Director on the press, whether or not the focus is shown,
            // and does not bring it up.
            if (pressed) {
                if (Director* d = Director::existing()) d->backKey();
            }
            return;
        default:
            return;
    }
}

// The two axes arrive in separate calls, so the last value of each is kept and the larger one sets
// the direction; equal ones count as horizontal. At x 0.1 and y -0.8 the stick means Up.
void FocusManager::onGamepadAxis(GamepadAxis axis, float value) {
    if (axis == GamepadAxis::LeftX) {
        stick_.x = value;
    } else if (axis == GamepadAxis::LeftY) {
        stick_.y = value;
    } else {
        return;
    }
    const float ax = std::fabs(stick_.x), ay = std::fabs(stick_.y);
    const float reach = std::max(ax, ay);
    // The pad's y points down.
    const FocusDirection d = ax >= ay ? (stick_.x < 0.f ? FocusDirection::Left : FocusDirection::Right)
                                      : (stick_.y < 0.f ? FocusDirection::Up : FocusDirection::Down);
    const int id = kStickIdBase + static_cast<int>(d);
    // Two thresholds keep a stick resting near the limit from firing again and again: a direction
    // starts at kStickOn and is let go below kStickOff.
    if (stickId_ >= 0) {
        if (reach < kStickOff) {
            directionUp(stickId_);
            stickId_ = -1;
            return;
        }
        // A swing towards another direction counts only once it reaches kStickOn; until then the
        // old one stays held.
        if (id == stickId_ || reach < kStickOn) return;
        // The stick went from one direction to another without passing the centre: the old hold
        // ends here and the new one starts below.
        directionUp(stickId_);
        stickId_ = -1;
    }
    if (reach < kStickOn) return;
    stickId_ = id;
    directionDown(d, FocusSource::Gamepad, id);
}

void FocusManager::onPointerMoved(Vec2) {
    hide();
}

// False leaves the touch unclaimed, so it goes on to the control under the finger after the focus
// has been hidden.
bool FocusManager::onTouchBegan(Touch*) {
    hide();
    return false;
}

}  // namespace eng
