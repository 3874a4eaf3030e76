#pragma once
// An edit box: a one-line text field over a nine-patch background. A tap on the box starts editing
// (it takes the keyboard through TextInput); a touch that begins elsewhere and reaches the box, the
// return key, another box taking the keyboard, or leaving the stage ends it.
//
// The text is UTF-8. Typed text that is not valid UTF-8 is refused whole with one log line; control
// characters (and the bidirectional formatting ones) are dropped; the maximum length counts
// characters (code points), and the text is cut only between a letter's cluster and the next, so
// neither a character nor a letter with its combining marks is ever cut; backspace takes off the
// last such cluster whole. The delegate hears, in order:
// editing began, text changed (after each change typed or deleted, not after setText), editing ended, and
// then, when the return key ended it, returned.
//
// While on the stage the box is a single-touch handler (priority 0 unless changed) that claims and
// swallows touches beginning on it. The keys and the pad reach it through the focus: pressing a
// focused box starts editing like a tap, the keyboard moving the focus onto it starts editing at
// once (typing goes in), and the focus moving off it ends the editing. The text and the placeholder are
// labels of the box, left-aligned and centred vertically; text wider than the box is not clipped. Anchored at
// its centre.
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Touch.h"
#include "engine/ui/Focus.h"
#include "engine/ui/TextInput.h"

namespace eng {

class EditBox;
class Label;
class Scale9Sprite;

/// Told about editing. All default to doing nothing. The box does not own its delegate.
class EditBoxDelegate {
  public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) {}
    /// The text changed by typing or deleting; `text` is the whole new text.
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {}
    virtual void editBoxEditingDidEnd(EditBox* box) {}
    /// The return key ended the editing (after editBoxEditingDidEnd).
    virtual void editBoxReturn(EditBox* box) {}
};

class EditBox : public Node, public TouchDelegate, public TextInputTarget, public Focusable {
  public:
    using InputMode = KeyboardRequest::Mode;
    using KeyboardReturnType = KeyboardRequest::ReturnKey;
    /// How the text is treated; PASSWORD shows one '*' per character.
    enum class InputFlag {
        NONE,
        PASSWORD,
        SENSITIVE,
        INITIAL_CAPS_WORD,
        INITIAL_CAPS_SENTENCE,
        INITIAL_CAPS_ALL_CHARACTERS
    };
    /// Space between the box's left edge and the text, design units.
    static constexpr float kTextPadding = 4.f;

    EditBox();
    ~EditBox() override;
    /// A box of the given size over a background (null: an empty nine-patch). Null when size is negative.
    static RefPtr<EditBox> create(const Size& size, Scale9Sprite* background = nullptr);
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background);

    // ---- text ----
    /// Replaces the text (control characters dropped, cut to the maximum length). Invalid UTF-8 is
    /// refused with one log line and the text stays. The delegate is not told.
    void setText(const std::string& utf8);
    [[nodiscard]] const std::string& getText() const { return text_; }
    /// Length of the text in characters.
    [[nodiscard]] size_t getTextLength() const;
    /// Shown while the text is empty.
    void setPlaceHolder(const std::string& utf8);
    [[nodiscard]] const std::string& getPlaceHolder() const { return placeholder_; }
    /// Most characters the text may hold; 0 or less means no limit. A longer text is cut.
    void setMaxLength(int characters);
    [[nodiscard]] int getMaxLength() const { return maxLength_; }
    /// `in` as the box keeps it, into `out`: control characters dropped (also the bidirectional marks,
    /// embeddings, overrides and isolates), and at most `roomChars` characters (code points), cut only
    /// between clusters (a letter with the combining marks after it, characters joined by U+200D), so
    /// that no mark loses its letter nor a letter its marks. `after` is the last character of the text
    /// `in` is appended to, whose cluster marks at the start of `in` continue; 0 for none, and then
    /// such marks have no letter and are dropped. False for invalid UTF-8 (`out` is then unchanged).
    [[nodiscard]] static bool cleanText(const std::string& in, size_t roomChars, std::string& out,
                                        char32_t after = 0);

    // ---- look ----
    /// TrueType font file and size (design units) of the text, and of the placeholder unless it has
    /// its own. A font file that cannot load is logged once (it is not tried again until another
    /// font is set) and the text is kept but not drawn.
    void setFont(const std::string& fontFile, float fontSize);
    void setFontName(const std::string& fontFile) { setFont(fontFile, fontSize_); }
    void setFontSize(float fontSize) { setFont(fontFile_, fontSize); }
    [[nodiscard]] const std::string& getFontName() const { return fontFile_; }
    [[nodiscard]] float getFontSize() const { return fontSize_; }
    void setFontColor(const Color3B& color);
    [[nodiscard]] const Color3B& getFontColor() const { return fontColor_; }
    void setPlaceholderFont(const std::string& fontFile, float fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    [[nodiscard]] const Color3B& getPlaceholderFontColor() const { return placeholderColor_; }
    /// The background nine-patch (sized with the box).
    [[nodiscard]] Scale9Sprite* getBackground() const { return background_; }
    /// The label of the text and of the placeholder (null until a usable font is set).
    [[nodiscard]] Label* getTextLabel() const { return textLabel_; }
    [[nodiscard]] Label* getPlaceholderLabel() const { return placeholderLabel_; }
    void setContentSize(const Size& size) override;

    // ---- keyboard ----
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    [[nodiscard]] InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag flag);
    [[nodiscard]] InputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    [[nodiscard]] KeyboardReturnType getReturnType() const { return returnType_; }
    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    [[nodiscard]] EditBoxDelegate* getDelegate() const { return delegate_; }

    /// Starts editing: takes the keyboard. False when the box is not on the stage or is disabled.
    bool attachWithIME();
    /// Ends editing and gives the keyboard back (no-op when not editing).
    void detachWithIME();
    [[nodiscard]] bool isEditing() const { return editing_; }
    /// A disabled box ignores touches and ends any editing.
    void setEnabled(bool on);
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    /// Touch priority (lower is asked first; default 0).
    void setTouchPriority(int priority);
    [[nodiscard]] int getTouchPriority() const { return priority_; }

    // ---- input from the keyboard (TextInput passes it on while the box is editing) ----
    /// Appends typed text, as much as the maximum length lets in. Ignored while not editing.
    void insertText(const std::string& utf8) override;
    /// Removes the last cluster (a letter with its combining marks, or characters joined by U+200D,
    /// as cleanText cuts them). Ignored while not editing.
    void deleteBackward() override;
    /// Ends editing and tells the delegate it returned.
    void returnKey() override;
    void keyboardLost() override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;

    // ---- focus ----
    [[nodiscard]] Node* focusNode() override { return this; }
    /// Enabled and on the stage.
    [[nodiscard]] bool acceptsFocus() const override { return enabled_ && isRunning(); }
    /// Starts editing, as a tap does.
    void focusReleased() override { attachWithIME(); }
    /// Brought by the keyboard: starts editing, so typing goes in.
    void focusEntered(FocusSource source) override;
    /// Ends the editing.
    void focusLeft() override { detachWithIME(); }

    [[nodiscard]] const char* getDescription() const override { return "EditBox"; }

  private:
    [[nodiscard]] bool containsWorldPoint(Vec2 world) const;
    [[nodiscard]] bool isShown() const;
    void endEditing(bool returned);
    void rebuildLabels();
    void refreshLabels();
    void layoutLabels();

    std::string text_;
    std::string placeholder_;
    int maxLength_ = 0;
    std::string fontFile_;
    float fontSize_ = 20.f;
    std::string failedFont_;           // the font that last failed to load (not tried again)
    std::string placeholderFontFile_;  // empty: the text's font
    float placeholderFontSize_ = 0.f;  // 0: the text's size
    Color3B fontColor_ = Color3B::WHITE;
    Color3B placeholderColor_ = Color3B::GRAY;
    InputMode inputMode_ = InputMode::ANY;
    InputFlag inputFlag_ = InputFlag::NONE;
    KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
    EditBoxDelegate* delegate_ = nullptr;
    Scale9Sprite* background_ = nullptr;  // children
    Label* textLabel_ = nullptr;
    Label* placeholderLabel_ = nullptr;
    bool editing_ = false;
    bool enabled_ = true;
    bool registered_ = false;
    bool touchDown_ = false;
    int priority_ = 0;
};

}  // namespace eng
