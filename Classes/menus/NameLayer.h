#pragma once
// The player-name field of the settings panel: a layer around one edit box, which it listens to.
// The field starts empty with the current name as its hint; whatever the player types becomes the
// name at once, so the name above the snake in the next match is the one last typed.
//
// Odd text is taken care of by the box and by this layer together: the box drops control characters
// (the bidirectional marks, overrides and isolates among them), refuses typed text that is not valid
// UTF-8 (the name stays as it was) and keeps at most 17 characters (code points), cut only between a
// letter with its combining marks and the next, so a name is never cut inside a character nor an
// accent parted from its letter. A text with nothing to show
// (empty, or only spaces) never becomes the name: while the field holds one the name is the one the
// editing began with, and when the editing ends the field goes back to showing that name as its
// hint. A name too wide for the room it has on the plate is drawn smaller, down to 0.7 of its size;
// one wider still is cut at the room's end, showing its start, or its end while it is being typed.
//
// A name holds only characters its font draws, so that the name stored, counted and shown above the
// snake is the one the player sees: a typed character the font has no glyph for (an emoji, Arabic)
// is left out at once, and the field says why for two seconds ("Can't show that character" /
// "无法显示这个字符") in place of the text, or until the next change.
//
// Children: the edit box (tag 1, z 1), its lower-left corner at the layer's origin, and the note
// that says why a character was left out (tag 2, z 2, hidden but then). The layer is as high as the
// box and as wide as the text's room, to which it clips what it holds.
#include <string>

#include "data/GameDataManager.h"
#include "engine/core/Layer.h"
#include "engine/ui/EditBox.h"

class NameLayer : public eng::Layer, public eng::EditBoxDelegate {
  public:
    static constexpr int kEditBoxTag = 1;
    static constexpr int kNoteTag = 2;
    /// How long the note stays after a character was left out, in seconds.
    static constexpr float kNoteSeconds = 2.f;
    /// Most characters a name may have.
    static constexpr int kMaxNameLength = GameDataManager::kMaxNameLength;
    /// The smallest a name too wide for its room is drawn, as a share of its size.
    static constexpr float kMinTextScale = 0.7f;

    NameLayer() = default;
    static eng::RefPtr<NameLayer> create();
    /// Rasterises, before the settings panel, the glyphs of the player's name and of the note.
    static void warm_up();
    /// Builds the edit box, sized from the visible width, with the player's name as its hint (the
    /// name is made up and stored on first use).
    bool init() override;

    /// Width, in the layer's units from its origin, that the text may take before it is drawn
    /// smaller, and where it is cut (0: any width, nothing cut).
    void set_text_room(float width);
    [[nodiscard]] float get_text_room() const { return text_room_; }

    /// The edit box, or null.
    [[nodiscard]] eng::EditBox* edit_box() const;
    /// The note that says a character was left out, or null (made with the box).
    [[nodiscard]] eng::Label* note() const;
    /// The note's text in the player's language.
    [[nodiscard]] static const char* note_text(bool chinese);
    /// `utf8` without the characters `label`'s font cannot draw; true when any were left out. A null
    /// label (no font) draws nothing, so nothing is left out for it.
    static bool keep_drawable(const eng::Label* label, std::string& utf8);
    /// True when the text would show nothing: empty, or only blanks (spaces of any width, tabs,
    /// zero-width spaces).
    [[nodiscard]] static bool is_blank(const std::string& utf8);

    /// Logs "click"; notes the name the editing starts from; a cut name shows its end.
    void editBoxEditingDidBegin(eng::EditBox* box) override;
    /// Logs the text; characters the font cannot draw are taken out of the field (the note shows);
    /// the rest becomes the player's name (not flushed), unless it is blank, in which case the name
    /// stays the one the editing began with.
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    /// Logs "leave click"; a blank field shows the kept name as its hint again; the name is flushed;
    /// a cut name shows its start.
    void editBoxEditingDidEnd(eng::EditBox* box) override;
    /// Logs "returned".
    void editBoxReturn(eng::EditBox* box) override;

    [[nodiscard]] const char* getDescription() const override { return "NameLayer"; }

  private:
    /// Draws the text and the hint to fit the room (smaller, or shifted to show their end while typed).
    void fit_text();
    /// Shows the note in place of the text for kNoteSeconds.
    void show_note();
    /// Hides the note; the text shows again.
    void hide_note();

    /// The name the current editing began with: the name while the field is blank.
    std::string kept_name_;
    float text_room_ = 0.f;
};
