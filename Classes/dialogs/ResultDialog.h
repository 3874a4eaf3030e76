#pragma once
// What the two dialogs at the end of a run share, GameOverDialog (a match the player cannot
// continue) and CompleteDialog (a won challenge level): a shaded layer over the still running arena
// with the panel "gs_dialog_bg.png" and its title, two rows with the run's length and kills and the
// best ones of the mode (raised first when beaten), the buttons, the fade to the next screen, and,
// while on the stage, the paused music, a place among the touch handlers that claims nothing, and
// the banner.
#include <optional>
#include <string>

#include "engine/core/Layer.h"
#include "engine/ui/MenuItem.h"

namespace eng {
class LabelBMFont;
class Menu;
class Scene;
}  // namespace eng

/// What the dialogs ask of their parent, the challenge match layer, to replay the level.
class LevelReplayHook {
  public:
    virtual ~LevelReplayHook() = default;
    /// A new scene of the same level: the same goals (in order), level number and time limit.
    [[nodiscard]] virtual eng::RefPtr<eng::Scene> replay_scene() = 0;
};

class ResultDialog : public eng::LayerColor {
  public:
    // Tags of the children both dialogs have. The best length's value and the best kills' caption
    // share 8; a lookup finds the value, added first.
    static constexpr int kBackgroundTag = 1;
    static constexpr int kTitleTag = 2;
    static constexpr int kLengthCaptionTag = 3;
    static constexpr int kLengthTag = 4;
    static constexpr int kKillsCaptionTag = 5;
    static constexpr int kKillsTag = 6;
    static constexpr int kBestLengthCaptionTag = 7;
    static constexpr int kBestLengthTag = 8;
    static constexpr int kBestKillsCaptionTag = 8;
    static constexpr int kBestKillsTag = 9;
    /// Touch priority of the dialog (that of menus and modal dialogs).
    static constexpr int kTouchPriority = -128;
    /// Seconds of the fade to the next screen.
    static constexpr float kFadeSeconds = 0.6f;

    /// Replay button: the same level again, from the parent's LevelReplayHook; nothing without one.
    void retry();

    /// The dialog claims no touch itself; only its buttons react.
    bool onTouchBegan(eng::Touch* touch) override;
    /// Leaves the touch handlers and hides the banner.
    void onExit() override;

  protected:
    /// The colour of the layer that shades the arena.
    static constexpr eng::Color4B kShade{0, 0, 0, 180};

    /// A length and a kill count: a run's, or the best ones.
    struct Record {
        int length = 0;
        int kills = 0;
    };
    /// The panel as laid out: its centre in the layer, its shown width and height, and its scale.
    struct Panel {
        eng::Vec2 centre;
        float width = 0.f;
        float height = 0.f;
        float scale = 0.f;
        /// The scale of the texts and, by 1.25454545 more, of the buttons.
        [[nodiscard]] float text_scale() const { return 0.8f * scale; }
    };

    /// The length and kills of the player's snake while it is still in the running match's arena.
    [[nodiscard]] static std::optional<Record> player_record();
    /// The current mode's best length and kills after the run: each is raised to the run's, and
    /// stored, when the run beats it (strictly).
    static Record raise_records(Record run);
    /// "base.png" in Chinese, "base_en.png" in English.
    [[nodiscard]] static std::string localized(const char* base);

    /// Adds the panel in the middle of the visible area of a layer at the visible origin, 0.71 of
    /// the visible width wide (on a screen longer than 1136 x 640, as wide as it would be there
    /// with that height), and the title image `title` above it, and logs the panel's shown size as
    /// "`size_log` width,height". Null, logged as "`dialog`: no panel image", without the panel image.
    [[nodiscard]] std::optional<Panel> add_panel(const char* dialog, const std::string& title,
                                                 const char* size_log);
    /// A bitmap-font label in the text scale at z 3; null when the font cannot draw it.
    eng::LabelBMFont* add_label(const Panel& panel, const std::string& text, const char* font,
                                eng::Vec2 anchor, eng::Vec2 position, int tag);
    /// The captions and values of the run's and the best length and kills, the run's at `row1` and
    /// the best at `row2` (shares of the panel's height above its centre). A number too long for its
    /// place first moves the length and kills columns apart, within the panel, so that it keeps a
    /// clear gap (0.04 of the panel's width) before the caption after it; only then does it narrow.
    void add_records(const Panel& panel, Record run, Record best, float row1, float row2);
    /// A button of one image in `menu`, in the button scale; left out, logged with the dialog's
    /// name, without its image. Returns the button, or null.
    template <class Dialog>
    eng::MenuItem* add_button(const char* dialog, eng::Menu* menu, const Panel& panel,
                              const std::string& file, void (Dialog::*action)(), eng::Vec2 position,
                              int tag = INVALID_TAG) {
        return add_callback_button(dialog, menu, panel, file,
                                   eng::MenuItem::bind(static_cast<Dialog*>(this), action), position, tag);
    }

    /// Replaces the running scene with `next`, when there is one, through the fade.
    static void fade_to(eng::Scene* next);
    /// Entering the stage, after the layer's own work: pauses the music, takes the dialog's place
    /// among the touch handlers and shows the banner.
    void take_the_stage();

  private:
    eng::MenuItem* add_callback_button(const char* dialog, eng::Menu* menu, const Panel& panel,
                                       const std::string& file, eng::MenuItem::Callback callback,
                                       eng::Vec2 position, int tag);
};
