#pragma once
// Single-touch dispatch. Handlers have a priority (lower is asked first; among equals, the one
// registered last is asked first) and a swallow flag. A handler that claims a touch on began gets its
// moved/ended/cancelled; a swallowing claimant hides the touch from the handlers after it. Touches of
// different ids are dispatched independently. Changes to the handler list during a dispatch take
// effect after it (a handler removed meanwhile is not called again).
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

/// One finger (or the held mouse button), in world (design) coordinates.
class Touch {
  public:
    Touch() = default;
    Touch(int id, Vec2 location) : id_(id), location_(location), previous_(location), start_(location) {}

    [[nodiscard]] int getId() const { return id_; }
    /// Where the finger is now.
    [[nodiscard]] Vec2 getLocation() const { return location_; }
    /// Where it was at the previous event.
    [[nodiscard]] Vec2 getPreviousLocation() const { return previous_; }
    /// Where it went down.
    [[nodiscard]] Vec2 getStartLocation() const { return start_; }
    /// Moves the touch to a new location.
    void moveTo(Vec2 p) {
        previous_ = location_;
        location_ = p;
    }

  private:
    int id_ = 0;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

/// What a single-touch handler implements.
class TouchDelegate {
  public:
    virtual ~TouchDelegate();
    /// Return true to claim the touch (then moved/ended/cancelled follow).
    virtual bool onTouchBegan(Touch* touch) { return false; }
    virtual void onTouchMoved(Touch* touch) {}
    virtual void onTouchEnded(Touch* touch) {}
    virtual void onTouchCancelled(Touch* touch) {}
};

class TouchDispatcher {
  public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    /// Registers a handler (re-registering one moves it to the new priority).
    void addTargetedDelegate(TouchDelegate* d, int priority, bool swallowsTouches);
    /// Unregisters a handler; no-op when absent.
    void removeDelegate(TouchDelegate* d);
    void removeAllDelegates();
    [[nodiscard]] bool hasDelegate(const TouchDelegate* d) const;
    /// True when the handler is registered and hides the touches it claims from those after it.
    [[nodiscard]] bool isSwallowing(const TouchDelegate* d) const;
    [[nodiscard]] size_t delegateCount() const;

    /// Feeds one event of a touch, in world coordinates.
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);
    /// Cancels every touch in progress (sent to the claimants).
    void cancelAll();
    /// When off, events are dropped (used during scene transitions).
    void setEnabled(bool on) { enabled_ = on; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }

    /// The dispatcher of the running director (null when none).
    static TouchDispatcher* current();

  private:
    enum class Phase { Moved, Ended, Cancelled };
    struct Handler {
        TouchDelegate* delegate = nullptr;
        int priority = 0;
        bool swallows = false;
        uint64_t seq = 0;
        bool removed = false;
    };
    struct Pending {
        bool add = false;
        Handler handler;
    };
    void sortHandlers();
    void applyPending();
    void dispatchFollowUp(int id, Vec2 location, Phase phase);
    [[nodiscard]] Handler* findActive(const TouchDelegate* d);

    std::vector<Handler> handlers_;
    std::vector<Pending> pending_;
    std::map<int, Touch> touches_;
    std::map<int, std::vector<TouchDelegate*>> claims_;
    uint64_t nextSeq_ = 0;
    int dispatchDepth_ = 0;
    bool enabled_ = true;
};

}  // namespace eng
