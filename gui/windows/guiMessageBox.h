#pragma once
// The GUI's own modal dialog: a draggable window named "message box" with a caption line, a text
// area that shows markup, and up to four buttons whose clicks close it with their value (1 Ok,
// 2 Cancel, 4 Yes, 8 No). The manager fills and runs it. It is built from a layout (found by the
// children's names and kinds; a child the layout lacks is simply not used) or in code. It has no
// kind of its own: it answers as a window.

#include "gui/core/guiCoord.h"
#include "gui/windows/guiWindow.h"

#include <string>
#include <vector>

class guiButton;
class guiDisplayBox;
class guiTextBox;

class guiMessageBox : public guiWindow
{
public:
    enum : int
    {
        kOk = 1,
        kCancel = 2,
        kYes = 4,
        kNo = 8,
    };

    // From a layout file; Draggable.
    explicit guiMessageBox(const std::string& layoutPath);
    // The built-in box: 250 x 150 centred on the screen, a dark background, a caption bar, the
    // text and four labelled white buttons in a row.
    guiMessageBox();
    ~guiMessageBox() override;

    // A dying child is no longer used.
    void ForgetGlyph(guiGlyph* glyph) override;
    void ForgetTree(guiGlyph* root) override;

    void SetCaption(const std::string& caption);
    // A text without a "<text" tag is shown as one run.
    void SetText(const std::string& text);
    // Shows the buttons of the flags in the row order Ok, Yes, No, Cancel and hides the others;
    // when the box has none of them, the first it has of that order. The row keeps the first
    // button's height, is centred in that button's owner and has 10 pixels between buttons.
    void SetButtons(int flags);
    // Whether the box has any button that could close it.
    bool HasButton() const;
    // After SetText and SetButtons: the box goes back to the size the layout gave it, and once its
    // text is laid out (at the start of an update after that) it grows as wide as its widest word
    // needs (a file name does not break) and then as tall as its lines need, each at most nine
    // tenths of the screen; its buttons move with the growth, and it stays centred where the layout
    // centres it.
    void FitText();
    void BeginUpdate(gui::UpdateContext& context) override;

    guiTextBox* GetCaptionBox() const { return m_Caption; }
    guiDisplayBox* GetTextBox() const { return m_Text; }
    // The button of one flag (1, 2, 4 or 8), or none.
    guiButton* GetButton(int flag) const;

private:
    void BindChildren();
    // The growth FitText asked for, once the text is laid out; false while it is not yet.
    bool GrowToText();
    // Puts every child but a full-box background at the pixel place and size it has at the
    // layout's size, so a grown box moves and sizes them itself rather than stretching them.
    bool PinChildren();
    // The box and its pinned children grown by the pixels given (shrunk when negative): the text
    // area by both, what lies above it wider, what lies below it moved down and half as far right.
    void Grow(int wider, int taller);
    void Attach(guiButton* button, int result);
    // A labelled button of the built-in box, wrapped in its caption.
    guiButton* AddButton(const char* name, const char* label, float x, int result);

    // Children (or wrapped by children), not counted again.
    guiTextBox* m_Caption = nullptr;
    guiDisplayBox* m_Text = nullptr;
    guiButton* m_Yes = nullptr;
    guiButton* m_No = nullptr;
    guiButton* m_Ok = nullptr;
    guiButton* m_Cancel = nullptr;
    // The size the layout gave, taken at the first FitText, and the pixels FitText last added.
    guiCoord m_BaseSize;
    bool m_HasBaseSize = false;
    int m_AddedWidth = 0;
    int m_AddedHeight = 0;
    bool m_FitPending = false;
    struct Pinned
    {
        guiGlyph* glyph; // a child of the box
        int part;        // 0 the text area, 1 above it, 2 below it
        gui::Point size; // at the layout's size
    };
    std::vector<Pinned> m_Pinned;
    bool m_IsPinned = false;
};
