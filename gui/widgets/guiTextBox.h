#pragma once
// The GUI's text field: the player-name prompt, the debug console's input line and most labels of
// the screens. An inner text child draws the string; the box aligns it inside itself, keeps an
// inner margin, scrolls it sideways so the caret stays in view, blinks a caret made from the
// font's "|" character and highlights a one-line selection. When editable it takes typed
// characters and the editing keys, and selects with the mouse. A change is reported once, when the
// box loses the focus after the player changed it. Glyphs are never copied: whoever keeps a box
// (the script side too) holds a counted reference.

#include "gui/core/guiCreateParams.h"
#include "gui/core/guiWidget.h"

#include <cstdint>
#include <string>

class guiImage;
class guiText;

class guiTextBox : public guiWidget
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::TextBox(); }
    // The event an editable box raises for a typed character that it cannot show (the input's
    // substitute character, 26): the character is not typed, and the screen may say why.
    static constexpr std::int32_t kEventCharacterRefused = 8;

    explicit guiTextBox(const guiTextBoxParams& params);
    // Editable, scrollable, left and middle aligned, with a default inner text.
    guiTextBox(const guiCoord& position, const guiCoord& size);
    explicit guiTextBox(gui::TextReader& in);
    explicit guiTextBox(gui::BinaryReader& in);
    ~guiTextBox() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
    // A new size aligns the text again.
    void SetSize(const guiCoord& size) override;
    // Forgets the inner text, the caret or the highlight when it is the one removed.
    int RemoveChild(guiGlyph* child) override;

    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    void InvalidateDeviceObjects() override { m_TypedThisPass = 0; }
    // Aligns when dirty, blinks, and narrows the clip and moves the origin by the inner margin for
    // the children; the caret sits out the children's pass.
    bool Update(gui::UpdateContext& context) override;
    // Places the caret and the selection, runs the caret's own pass, then takes the margin back.
    void EndUpdate(gui::UpdateContext& context) override;

    void OnFocusGained() override;
    // Clears the selection and reports a change made since the box gained the focus.
    void OnFocusLost() override;
    bool OnMouseMove(const gui::MouseData& data) override;
    bool OnMouseButton(int button, const gui::MouseData& data) override;
    bool OnMouseLeave() override;
    bool OnKey(const guiMsgKey& key) override;

    // Scrolls the text so the caret stays inside the box and moves the caret image to it.
    virtual void PlaceCaret();

    std::string GetText() const { return m_Text; }
    // From code: the caret goes to the index (kept inside the text) and nothing is reported.
    void SetText(const std::string& text, int caret = 0);
    void SetColor(const qwColor& color);
    void SetFont(const std::string& name);
    // Above 0 the text is cut to n characters and the inner text holds n quads; 0 is no limit.
    void SetMaxCharacters(std::uint32_t n);
    // Toggles per second; 0 or less gives a steady caret.
    void SetBlinkRate(float rate);
    void SetEditable(bool on) { m_Editable = on; }
    void SetScrollable(bool on) { m_Scrollable = on; }
    void SetMultiLine(bool on);
    void SetBuffer(std::int32_t pixels);
    // Kept inside the text.
    void SetCaret(int index);
    // Selects the first occurrence; an empty or missing string clears the selection.
    void SelectText(const std::string& text);
    // The caret and the selection highlight, both unsaved.
    void BuildChildren();
    void RebuildCaret();
    void AlignText();
    void UpdateSelection();

    guiText* GetInnerText() const { return m_InnerText; }
    guiImage* GetCaret() const { return m_Caret; }
    guiImage* GetHighlight() const { return m_Highlight; }
    int GetCaretIndex() const { return m_CaretIndex; }
    float GetBlinkPeriod() const { return m_BlinkPeriod; }
    std::uint32_t GetMaxCharacters() const { return m_MaxCharacters; }
    std::int32_t GetAlignment() const { return m_Alignment; }
    void SetAlignment(std::int32_t flags);
    gui::Point GetLineOffset() const { return m_LineOffset; }
    bool IsEditable() const { return m_Editable; }
    bool IsScrollable() const { return m_Scrollable; }
    bool IsMultiLine() const { return m_MultiLine; }
    bool IsModified() const { return m_Modified; }
    std::int32_t GetBuffer() const { return m_Buffer; }
    // Anchor and end; -1 when unset.
    int GetSelectionAnchor() const { return m_SelAnchor; }
    int GetSelectionEnd() const { return m_SelEnd; }
    bool HasSelection() const { return m_SelAnchor != -1 && m_SelEnd != -1 && m_SelAnchor != m_SelEnd; }

private:
    void BuildInnerText(const guiTextParams& params);
    // BuildChildren without aligning the text.
    void BuildParts();
    // The record's inner-text reference, resolved once the children are read.
    void ResolveInnerText(bool present, std::int32_t number, float version);
    void ApplyMaxCharacters();
    void ClearSelection();
    // Removes the selected characters; the caret goes to where they began.
    void DeleteSelection();
    // Passes Text to the inner text and marks the box for layout.
    void TextChanged();
    bool EditKey(const guiMsgKey& key, bool& taken);
    void TypeCharacter(char c);
    gui::Point BoxPixels() const { return ToPixels(GetSize()); }
    int Length() const { return static_cast<int>(m_Text.size()); }

    std::string m_Text;
    guiText* m_InnerText = nullptr;  // a child; null when a record named none
    guiImage* m_Caret = nullptr;     // a child, unsaved
    guiImage* m_Highlight = nullptr; // a child, unsaved
    int m_CaretIndex = 0;
    bool m_CaretOn = true;
    float m_BlinkPeriod = 0.5f; // seconds between two toggles
    float m_BlinkTimer = 0.0f;
    std::uint32_t m_MaxCharacters = 0;
    int m_TypedThisPass = 0;
    std::int32_t m_Alignment = 17;
    gui::Point m_LineOffset;
    bool m_Editable = true;
    bool m_Scrollable = true;
    bool m_MultiLine = false;
    bool m_Modified = false;
    int m_SelAnchor = -1;
    int m_SelEnd = -1;
    std::int32_t m_Buffer = 0;
    int m_DragDirection = 0;
    bool m_MarginPushed = false;
};
