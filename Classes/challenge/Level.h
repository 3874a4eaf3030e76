#pragma once
// One button of the stage select: a level shown locked, passed, or as the newest unlocked level.
// Unlocked buttons carry the level number ("%02d") and, on the newest one, the "new" tag above it;
// locked buttons carry nothing. The engine tag tells the level: 100 + number on unlocked buttons,
// 99 on locked ones.
#include <utility>

#include "engine/ui/MenuItem.h"

/// The kind of a level button.
enum LEVEL_TYPE {
    LEVEL_LOCK = 0,    ///< not yet playable ("ss_lock.png")
    LEVEL_PASSED = 1,  ///< won before ("ss_passed.png")
    LEVEL_NOW = 2,     ///< the newest unlocked level ("ss_now.png")
};

class Level : public eng::MenuItemSprite {
  public:
    /// Tag of a locked button; unlocked ones carry kNumberTagBase + level number.
    static constexpr int kLockedTag = 99;
    static constexpr int kNumberTagBase = 100;
    /// Tags of the labels inside the button.
    static constexpr int kNumberLabelTag = 1;
    static constexpr int kNewLabelTag = 2;
    /// How much a press grows an unlocked button.
    static constexpr float kPressedFactor = 1.1f;

    Level() = default;

    /// A button of `type` for level `number` (ignored for locked buttons) whose press calls
    /// target->selector(button). Null when the type's frame is missing (logged).
    template <class T>
    static eng::RefPtr<Level> create(LEVEL_TYPE type, T* target, void (T::*selector)(eng::Ref*), int number) {
        return create(type, bind(target, selector), number);
    }
    static eng::RefPtr<Level> create(LEVEL_TYPE type, Callback callback, int number);
    /// One sprite of the type's frame for every state, the tag, and the labels of an unlocked button.
    virtual bool init(LEVEL_TYPE type, Callback callback, int number);
    using eng::MenuItemSprite::init;

    /// The button's LEVEL_TYPE.
    [[nodiscard]] virtual int get_type() const;
    virtual void set_type(int type);
    /// Adds the number label (and on the newest level the "new" label above it), sized to the screen.
    void addLevel(int number);

    /// Pressed: an unlocked button grows a little; a locked one stays as it is.
    void selected() override;
    /// Released or left: back to the resting scale.
    void unselected() override;
    /// The scale the button rests at (the press grows from it).
    void setRestingScale(float s);

    [[nodiscard]] const char* getDescription() const override { return "Level"; }

  private:
    int type_ = LEVEL_LOCK;
    float resting_scale_ = 1.f;
};
