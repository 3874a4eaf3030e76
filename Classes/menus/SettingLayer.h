#pragma once
// The settings panel over the main menu: the sound and music switches, which hand steers (the side
// the joystick sits on in a match), a picture of that layout, and the player-name field. A translucent
// dark veil of the visible size under the panel image; the main menu's own buttons are disabled while
// it is open, so touches reach only the panel. The switches and the hand are stored at once, the
// switches acting on the audio straight away too; the name is stored as it is typed.
//
// Children of the layer: panel image (tag 1, z 1), the menu (tag 2, z 2) with the sound switch 11,
// the music switch 12, the left-hand choice 13, the right-hand choice 14 and the close button 15;
// layout picture (tag 3), heading (tag 4), "left" (tag 5) and "right" (tag 6) labels, all z 3. The
// panel image holds the name plate (tag 7), which holds the name field (NameLayer, tag 8) and, in
// English, the plate's caption (tag 9).
#include "engine/core/Layer.h"

class NameLayer;

class SettingLayer : public eng::LayerColor {
  public:
    static constexpr int kPanelTag = 1;
    static constexpr int kMenuTag = 2;
    static constexpr int kPictureTag = 3;
    static constexpr int kHeadingTag = 4;
    static constexpr int kLeftLabelTag = 5;
    static constexpr int kRightLabelTag = 6;
    static constexpr int kNamePlateTag = 7;  ///< child of the panel image
    static constexpr int kNameFieldTag = 8;  ///< child of the name plate
    static constexpr int kCaptionTag = 9;    ///< child of the name plate (English)
    static constexpr int kSoundTag = 11;
    static constexpr int kMusicTag = 12;
    static constexpr int kLeftHandTag = 13;
    static constexpr int kRightHandTag = 14;
    static constexpr int kCloseTag = 15;
    /// Touch priority of the veil (that of menus and modal dialogs).
    static constexpr int kTouchPriority = -128;

    SettingLayer() = default;
    /// Null, with a log line, when the panel image is missing; any other missing image is logged and
    /// left out.
    static eng::RefPtr<SettingLayer> create();
    bool init() override;

    /// Takes its place among the touch handlers (claiming nothing) and shows the banner.
    void onEnter() override;
    /// Leaves the touch handlers and hides the banner.
    void onExit() override;
    /// The veil claims no touch: only the panel's buttons (and the name field) react.
    bool onTouchBegan(eng::Touch* touch) override;

    /// The close button (and the back key, through the main menu): gives the main menu its buttons
    /// back and goes. Only over the main menu, the one place the panel is opened.
    void close();
    /// Sound switch: flips the sound effects on or off, stored at once; off also silences what sounds.
    void set_sound();
    /// Music switch: flips the music on or off, stored at once; the music pauses or resumes with it.
    void set_music();
    /// Hand choices: the joystick on the left or on the right (the boost button on the other side).
    void set_left_hand();
    void set_right_hand();
    /// Shows and stores the chosen hand; nothing happens when it is the one chosen already.
    void change_habit(bool left);

    /// The name field, or null.
    [[nodiscard]] NameLayer* name_layer() const;

    [[nodiscard]] const char* getDescription() const override { return "SettingLayer"; }
};
