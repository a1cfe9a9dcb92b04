/*
 * Keeps a string in m_Text and shows it through a text child, a caret image cut from the font's
 * '|' glyph and a half-transparent highlight over the selection. Input edits m_Text, the caret
 * index and the selection ends, then TextChanged copies the string into the text child and marks
 * the box dirty. Update aligns the text when dirty and pushes a clip and origin for the side
 * margin. EndUpdate keeps the caret in view, places caret and highlight, draws the caret in its
 * own pass and pops the margin, so the two calls must pair. An edit is reported when focus leaves.
 */
#include "gui/widgets/guiTextBox.h"

#include "gui/core/guiProperties.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"
#include "render/fonts/qwFont.h"
#include "services/input/VirtualKeys.h"

#include <algorithm>
#include <cmath>

namespace {

// The keys the box takes.
using keys::kBackspace;
using keys::kDelete;
using keys::kDown;
using keys::kEnd;
using keys::kEnter;
using keys::kHome;
using keys::kLeft;
using keys::kRight;
using keys::kTab;
using keys::kUp;

std::int32_t ClampBuffer(std::int32_t pixels)
{
    // Twice the margin is taken off a width: kept far from the int32 edge.
    return std::clamp(pixels, -gui::kPixelLimit, gui::kPixelLimit);
}

// The GUI cursor moves with a drag; without a manager (a tool) there is no cursor.
void MoveCursorBy(std::int32_t dx, std::int32_t dy)
{
    if (guiManager* manager = guiManager::GetInstance())
        manager->MoveCursorBy(dx, dy);
}

// The caret's place a line up or down in the laid-out text: the last character above at or left
// of it, or the first below at or right of it (the end where there is none below); it stays
// where no line lies above.
int CaretOnNextLine(const guiText& text, int caret, int length, bool up)
{
    const guiText::CharEntry at = text.GetCharPosition(caret);
    if (up && caret > 0) {
        for (int i = caret - 1; i >= 0; --i) {
            const guiText::CharEntry e = text.GetCharPosition(i);
            if (e.y < at.y && e.x <= at.x)
                return i;
        }
    } else if (!up && caret < length) {
        for (int i = caret + 1; i < length; ++i) {
            const guiText::CharEntry e = text.GetCharPosition(i);
            if (e.y > at.y && e.x >= at.x)
                return i;
        }
        return length;
    }
    return caret;
}

} // namespace

guiTextBox::guiTextBox(const guiTextBoxParams& params)
{
    m_Name = params._Name;
    m_Text = params._Text;
    guiTextParams text;
    text._ForeColor = params._ForeColor;
    text._Font = params._Font;
    text._Text = params._Text;
    // The text child is made before SetSize, whose AlignText needs it.
    BuildInnerText(text);
    SetSize(params._Size);
    SetPosition(params._Position);
    m_Alignment = params._Align;
    m_Scrollable = params._Scroll;
    m_Editable = params._Edit;
    // Caret and highlight are made, then the text is aligned to the new size.
    BuildChildren();
    // A rate of 2 gives a blink period of 0.5 seconds.
    SetBlinkRate(2.0f);
}

guiTextBox::guiTextBox(const guiCoord& position, const guiCoord& size)
{
    BuildInnerText(guiTextParams());
    SetPosition(position);
    SetSize(size);
    BuildChildren();
    SetBlinkRate(2.0f);
}

// The text stays where the record put it until the box is first updated (or resized), so a
// record reads back as it was written.
guiTextBox::guiTextBox(gui::TextReader& in)
{
    ReadText(in);
    BuildParts();
}

guiTextBox::guiTextBox(gui::BinaryReader& in)
{
    ReadBinary(in);
    BuildParts();
}

guiTextBox::~guiTextBox()
{
    RemoveAllChildren();
}

int guiTextBox::RemoveChild(guiGlyph* child)
{
    // Each part pointer is cleared as its child goes, so later code sees that part as absent.
    if (child == m_InnerText)
        m_InnerText = nullptr;
    if (child == m_Caret)
        m_Caret = nullptr;
    if (child == m_Highlight)
        m_Highlight = nullptr;
    return guiWidget::RemoveChild(child);
}

void guiTextBox::BuildInnerText(const guiTextParams& params)
{
    auto* text = new guiText(params);
    // ID 0 is what WriteText saves as the text reference and what ResolveInnerText looks for in
    // newer records.
    text->SetID(0);
    AddChild(text);
    m_InnerText = text;
}

void guiTextBox::BuildChildren()
{
    BuildParts();
    AlignText();
}

void guiTextBox::BuildParts()
{
    // Any old caret and highlight are removed first, so building the parts again never leaves two
    // of either.
    RebuildCaret();
    if (m_Highlight)
        RemoveChild(m_Highlight);
    auto* highlight = new guiImage(guiCoord(0, 0), guiCoord(0, 0));
    highlight->SetColor(qwColor(0.0f, 1.0f, 0.0f, 0.5f));
    // The highlight, like the caret, is not saved in records; each construction makes it again.
    highlight->SetSaved(false);
    highlight->SetVisible(false);
    AddChild(highlight);
    m_Highlight = highlight;
    m_BlinkTimer = 0.0f;
    // The caret starts shown only in an editable box.
    m_CaretOn = m_Editable;
    if (m_InnerText)
        m_InnerText->SetMultiLine(m_MultiLine);
}

void guiTextBox::RebuildCaret()
{
    if (m_Caret)
        RemoveChild(m_Caret);
    // Without an inner text there is no font to take the caret from.
    if (!m_InnerText)
        return;
    const std::string font = m_InnerText->GetFont();
    float rect[4] = {};
    float width = 0.0f, height = 0.0f;
    int advance = 0, bearingX = 0, bearingY = 0;
    // A font without a '|' glyph leaves the box with no caret, since the old one was already
    // removed.
    if (!qwFontRegistry::GetFontGlyph(font, '|', rect[0], rect[1], rect[2], rect[3], width, height, advance, bearingX,
                                      bearingY))
        return;
    auto* caret = new guiImage(qwFontRegistry::GetFontTexture(font), 0.0f, 0.0f, width, height, rect);
    caret->SetAlpha(true);
    caret->SetSaved(false);
    AddChild(caret);
    m_Caret = caret;
}

void guiTextBox::SetSize(const guiCoord& size)
{
    // An unchanged size skips the realignment.
    if (size == m_Size)
        return;
    guiWidget::SetSize(size);
    AlignText();
}

void guiTextBox::AlignText()
{
    if (!m_InnerText)
        return;
    const gui::Rect local = m_InnerText->GetLocalRect();
    const float width = static_cast<float>(local.right - local.left);
    const float height = static_cast<float>(local.bottom - local.top);
    const gui::Point box = BoxPixels();
    // The width left between the two margins: a box 120 wide with a buffer of 10 gives 100.
    const float inner = static_cast<float>(box.x) - 2.0f * static_cast<float>(m_Buffer);
    const float boxHeight = static_cast<float>(box.y);
    const float top = static_cast<float>(local.top);

    float y = 0.0f;
    // Bit 8 puts the text's top at the box's top, 16 centres it, and 32 puts its bottom at the
    // box's bottom; with none of these, y stays 0 and the line offset keeps its value. Example: a
    // box 40 high and text 16 high with top 0 give y 12 when centred and 24 at the bottom.
    if (m_Alignment & 8) {
        y = -top;
        m_LineOffset.y = 0;
    } else if (m_Alignment & 16) {
        y = (boxHeight - height) * 0.5f - top;
        m_LineOffset.y = gui::ToPixelInt((boxHeight - height) * 0.5f);
    } else if (m_Alignment & 32) {
        y = boxHeight - top - height;
        m_LineOffset.y = gui::ToPixelInt(boxHeight - height);
    }

    float x = 0.0f;
    // Bit 2 centres the text within the margins and bit 4 right-aligns it: text 60 wide in 100
    // gives 20 or 40. Otherwise the text goes to 0, unless bit 1 is set and the text is wider than
    // the room, in which case the current scroll is kept.
    if (m_Alignment & 2)
        x = (inner - width) * 0.5f;
    else if (m_Alignment & 4)
        x = inner - width;
    else if ((m_Alignment & 1) && width > inner)
        x = m_InnerText->GetPosition().x; // the scroll position stays
    m_InnerText->SetPosition(guiCoord(x, y));
}

bool guiTextBox::Update(gui::UpdateContext& context)
{
    // A dirty box realigns here, before EndUpdate places the caret against the text's new
    // position.
    if (m_Dirty)
        AlignText();

    m_BlinkTimer += context.elapsed;
    if (!std::isfinite(m_BlinkTimer))
        m_BlinkTimer = 0.0f;
    if (!(m_BlinkPeriod > 0.0f) || !std::isfinite(m_BlinkPeriod)) {
        // A period of 0 or less would never be used up: the caret stays on.
        m_CaretOn = true;
        m_BlinkTimer = 0.0f;
    } else if (m_Editable) {
        // A stall of many periods must not spin here (nor a timer too large to shrink).
        if (m_BlinkTimer > m_BlinkPeriod * 1024.0f)
            m_BlinkTimer = std::fmod(m_BlinkTimer, m_BlinkPeriod);
        // Each whole period used up flips the caret once: a period of 0.5 and a timer of 1.2 flip
        // it twice and leave 0.2.
        while (m_BlinkTimer > m_BlinkPeriod) {
            m_CaretOn = !m_CaretOn;
            m_BlinkTimer -= m_BlinkPeriod;
        }
    }

    if (m_Buffer > 0) {
        gui::Rect clip = context.TopClip();
        // The clip loses the buffer on each side and the origin moves right by it, so the children
        // draw inside the margins; a clip that becomes empty is replaced by an empty rect.
        clip.left = gui::AddPixels(clip.left, m_Buffer);
        clip.right = gui::AddPixels(clip.right, -m_Buffer);
        context.PushClip(clip.IsEmpty() ? gui::Rect{} : clip);
        context.PushOrigin(context.TopOrigin() + gui::Point{m_Buffer, 0});
        // Tells EndUpdate to pop what was pushed here.
        m_MarginPushed = true;
    }
    // Hidden during the children's pass; EndUpdate shows it in a pass of its own.
    if (m_Caret)
        m_Caret->SetVisible(false);
    return true;
}

void guiTextBox::EndUpdate(gui::UpdateContext& context)
{
    // Only a dirty editable box moves its caret and highlight, after this frame's layout of the
    // text.
    if (m_Dirty && m_Editable) {
        PlaceCaret();
        UpdateSelection();
    }
    if (m_Caret) {
        // The caret's own pass, after the text's, so it stands where this frame's layout put it.
        m_Caret->SetVisible(m_Editable && m_CaretOn && m_Focused);
        m_Caret->UpdateTree(context);
    }
    // Popped in the reverse order of the pushes in Update.
    if (m_MarginPushed) {
        context.PopOrigin();
        context.PopClip();
        m_MarginPushed = false;
    }
    // The count of characters typed this pass is used by PlaceCaret above and starts again at 0.
    m_TypedThisPass = 0;
    guiWidget::EndUpdate(context);
}

void guiTextBox::PlaceCaret()
{
    if (!m_InnerText)
        return;
    const guiText::CharEntry entry = m_InnerText->GetCharPosition(m_CaretIndex);
    const int first = m_InnerText->GetFirstVisibleChar();
    const int last = m_InnerText->GetLastVisibleChar();
    const std::int32_t inner = gui::AddPixels(BoxPixels().x, -2 * m_Buffer);
    const guiCoord position = m_InnerText->GetPosition();
    float x = position.x;
    // A caret before the first visible character scrolls the text so that this character starts at
    // the left. A caret within the visible run, widened by the characters typed this pass, keeps
    // the scroll, or goes to 0 when nothing is visible. A caret past the run scrolls so it sits
    // one pixel inside the right edge, or goes to 0 when it fits: room of 100 and a caret x of 130
    // give x -31.
    if (m_CaretIndex < first)
        x = static_cast<float>(-entry.x);
    else if (m_CaretIndex < last + m_TypedThisPass + 1) {
        if (first == -1)
            x = 0.0f;
    } else
        x = entry.x >= inner ? static_cast<float>(inner) - 1.0f - static_cast<float>(entry.x) : 0.0f;
    if (x != position.x)
        m_InnerText->SetPosition(guiCoord(x, position.y));
    // An index with no character position leaves the caret where it was and the blink untouched.
    if (entry == guiText::CharEntry{-1, -1, false})
        return;
    if (m_Caret) {
        const std::int32_t textX = gui::ToPixelInt(x);
        // The caret stands at the line offset plus the text's scroll plus the character's x, and
        // at the line offset plus the character's y.
        m_Caret->SetPosition(
            guiCoord(static_cast<float>(gui::AddPixels(gui::AddPixels(m_LineOffset.x, textX), entry.x)),
                     static_cast<float>(gui::AddPixels(m_LineOffset.y, entry.y))));
    }
    // Any placement shows the caret and restarts the blink, so the caret stays steady while typing
    // or moving.
    m_CaretOn = true;
    m_BlinkTimer = 0.0f;
}

void guiTextBox::UpdateSelection()
{
    if (!m_Highlight)
        return;
    if (!HasSelection() || !m_InnerText) {
        m_Highlight->SetVisible(false);
        return;
    }
    if (!m_Visible) {
        // Showing the highlight would show the box: it is placed when the box is next updated.
        m_Highlight->SetVisible(false);
        SetDirty(true);
        return;
    }
    // The highlight runs from the lower selection end to the higher, whichever end is the anchor;
    // it sits on the first end's line and is one text height tall.
    const guiText::CharEntry a = m_InnerText->GetCharPosition(std::min(m_SelAnchor, m_SelEnd));
    const guiText::CharEntry b = m_InnerText->GetCharPosition(std::max(m_SelAnchor, m_SelEnd));
    const gui::Rect local = m_InnerText->GetLocalRect();
    // The text's pixel position includes its scroll: with the text at x -20 and the ends at x 50
    // and 80, the highlight starts at 30 and is 30 wide.
    const gui::Point text = m_InnerText->ToPixels(m_InnerText->GetPosition());
    m_Highlight->SetPosition(guiCoord(static_cast<float>(gui::AddPixels(text.x, a.x)),
                                      static_cast<float>(gui::AddPixels(gui::AddPixels(text.y, a.y), local.top))));
    m_Highlight->SetSize(guiCoord(static_cast<float>(gui::AddPixels(b.x, -a.x)),
                                  static_cast<float>(gui::AddPixels(local.bottom, -local.top))));
    m_Highlight->SetDirty(true);
    m_Highlight->SetVisible(true);
}

void guiTextBox::SetText(const std::string& text, int caret)
{
    m_Text = text;
    if (m_InnerText)
        m_InnerText->SetText(m_Text);
    // The caret is clamped to the new length, so 99 with "abc" gives 3; layout waits for the next
    // update.
    m_CaretIndex = std::clamp(caret, 0, Length());
    SetDirty(true);
}

void guiTextBox::TextChanged()
{
    if (m_InnerText)
        m_InnerText->SetText(m_Text);
    SetDirty(true);
}

void guiTextBox::SetColor(const qwColor& color)
{
    if (m_InnerText)
        m_InnerText->SetColor(color);
}

void guiTextBox::SetFont(const std::string& name)
{
    if (!m_InnerText)
        return;
    m_InnerText->SetFont(name);
    // The caret is cut from the new font's glyph, then the text is realigned to the new metrics.
    RebuildCaret();
    AlignText();
}

void guiTextBox::SetMaxCharacters(std::uint32_t n)
{
    m_MaxCharacters = n;
    ApplyMaxCharacters();
}

void guiTextBox::ApplyMaxCharacters()
{
    const std::uint32_t n = m_MaxCharacters;
    if (n > 0) {
        if (m_InnerText)
            m_InnerText->SetCapacity(static_cast<std::int32_t>(std::min<std::uint32_t>(n, guiText::kMaxCapacity)));
        if (m_Text.size() > n) {
            m_Text.resize(n);
            TextChanged();
        }
        // After a cut, the caret is kept within the shorter text.
        m_CaretIndex = std::min(m_CaretIndex, Length());
    } else if (m_InnerText) {
        // Never fewer quads than the text already has.
        m_InnerText->SetCapacity(std::max(32, Length()));
    }
}

void guiTextBox::SetBlinkRate(float rate)
{
    // A rate of 4 gives a period of 0.25; a rate of 0 or less gives 0, which Update treats as
    // always on.
    m_BlinkPeriod = rate > 0.0f ? 1.0f / rate : 0.0f;
    m_CaretOn = m_Editable;
    m_BlinkTimer = 0.0f;
}

void guiTextBox::SetMultiLine(bool on)
{
    m_MultiLine = on;
    if (m_InnerText)
        m_InnerText->SetMultiLine(on);
}

void guiTextBox::SetBuffer(std::int32_t pixels)
{
    // Clamped, then applied at the next update, where a dirty box realigns and places its caret.
    m_Buffer = ClampBuffer(pixels);
    SetDirty(true);
}

void guiTextBox::SetCaret(int index)
{
    m_CaretIndex = std::clamp(index, 0, Length());
    SetDirty(true);
}

void guiTextBox::SetAlignment(std::int32_t flags)
{
    m_Alignment = flags;
    // Aligned now and, through the dirty mark, again along with the caret at the next update.
    AlignText();
    SetDirty(true);
}

void guiTextBox::SelectText(const std::string& text)
{
    // The first occurrence is selected: "world" in "hello world" gives anchor 6 and end 11. An
    // empty or absent string clears the selection, and the caret does not move.
    const std::size_t at = text.empty() ? std::string::npos : m_Text.find(text);
    if (at == std::string::npos)
        ClearSelection();
    else {
        m_SelAnchor = static_cast<int>(at);
        m_SelEnd = static_cast<int>(at + text.size());
    }
    UpdateSelection();
}

void guiTextBox::ClearSelection()
{
    // Both ends go to -1, below any index.
    m_SelAnchor = -1;
    m_SelEnd = -1;
}

void guiTextBox::DeleteSelection()
{
    // The ends are ordered and clamped, so an anchor after the end works: anchor 7 and end 3 erase
    // characters 3 to 6 and leave the caret at 3. The selection ends are left for the caller to
    // clear, and the text child is not updated here.
    const int from = std::clamp(std::min(m_SelAnchor, m_SelEnd), 0, Length());
    const int to = std::clamp(std::max(m_SelAnchor, m_SelEnd), 0, Length());
    m_Text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    m_CaretIndex = from;
}

// ---- Input ----

void guiTextBox::OnFocusGained()
{
    // The caret shows at once on focus instead of waiting for the next blink.
    m_CaretOn = true;
    m_BlinkTimer = 0.0f;
    guiWidget::OnFocusGained();
}

void guiTextBox::OnFocusLost()
{
    guiWidget::OnFocusLost();
    ClearSelection();
    UpdateSelection();
    // Only an edit since the last report raises the value-changed event, once, with the text as
    // both values.
    if (m_Modified) {
        m_Modified = false;
        Notify(guiWidgetEvent(guiWidgetEvent::EVENT_VALUE_CHANGED, this, m_Text, m_Text));
    }
}

bool guiTextBox::OnMouseButton(int button, const gui::MouseData& data)
{
    // A left press in an editable box puts the caret on the character under the pointer and
    // collapses the selection there, which a drag in OnMouseMove then extends; without a text
    // child the caret goes to 0. The base still sees the press, but its result is ignored.
    if (button == 0 && m_Editable) {
        guiWidget::OnMouseButton(button, data);
        m_CaretIndex = m_InnerText ? std::clamp(m_InnerText->GetCharIndexAt(data.position), 0, Length()) : 0;
        m_SelAnchor = m_SelEnd = m_CaretIndex;
        SetDirty(true);
        return true;
    }
    // Button 2 raises its own event before the base handler runs.
    if (button == 2)
        Notify(guiWidgetEvent(guiWidgetEvent::EVENT_BUTTON3_CLICK, this, ""));
    return guiWidget::OnMouseButton(button, data);
}

bool guiTextBox::OnMouseMove(const gui::MouseData& data)
{
    if (data.GetButton(0) && m_Editable && m_Focused && m_InnerText) {
        const int index = std::clamp(m_InnerText->GetCharIndexAt(data.position), 0, Length());
        // A pointer on a different line from the anchor moves the anchor to it, so a selection
        // never spans lines.
        if (m_InnerText->GetCharPosition(index).y != m_InnerText->GetCharPosition(m_SelAnchor).y)
            m_SelAnchor = index;
        m_SelEnd = index;
        UpdateSelection();
        m_CaretIndex = m_SelEnd;
        SetDirty(true);
        // A drag selection keeps the pointer on its line.
        MoveCursorBy(0, -gui::ToPixelInt(data.motion[1]));
        // Records the last horizontal direction of the drag for OnMouseLeave; any move that is not
        // a selection drag resets it to 0.
        m_DragDirection = data.motion[0] > 0.0f ? 1 : (data.motion[0] < 0.0f ? -1 : 0);
    } else
        m_DragDirection = 0;
    return guiWidget::OnMouseMove(data);
}

bool guiTextBox::OnMouseLeave()
{
    // Leaving during a leftward drag extends the selection to the start of the text, and a
    // rightward one to its end.
    if (m_DragDirection < 0)
        m_SelEnd = 0;
    else if (m_DragDirection > 0)
        m_SelEnd = Length();
    UpdateSelection();
    // Without a selection there is no end for the caret to go to.
    if (m_SelEnd >= 0) {
        m_CaretIndex = std::min(m_SelEnd, Length());
        SetDirty(true);
    }
    return guiWidget::OnMouseLeave();
}

bool guiTextBox::OnKey(const guiMsgKey& key)
{
    if (!m_Editable)
        return guiWidget::OnKey(key);
    if (!key.special) {
        // Only what the bitmap fonts draw is typed; other codes (accented letters, control
        // characters) would be stored and never shown.
        constexpr int kSubstitute = 26;
        // That code is refused with an event of its own rather than dropped silently.
        if (key.code == kSubstitute) {
            Notify(guiWidgetEvent(kEventCharacterRefused, this, m_Text));
            return true;
        }
        // A code outside the printable range 32 to 126 is swallowed without effect.
        if (key.code < 32 || key.code > 126)
            return true;
        const std::string before = m_Text;
        TypeCharacter(static_cast<char>(key.code));
        // The texts are compared because TypeCharacter may refuse the character when the box is
        // full.
        if (m_Text != before)
            m_Modified = true;
        return true;
    }
    if (key.code == kTab || key.code == kEnter) {
        // Marked modified even without a change, so the next focus loss raises the value-changed
        // event.
        m_Modified = true;
        // Moving the focus may end in handlers that remove this box: nothing is touched after it.
        if (m_Window)
            m_Window->FocusNext();
        return true;
    }
    // Editing keys only delete, so a change shows in the length.
    const std::size_t before = m_Text.size();
    bool taken = false;
    // Keys that EditKey does not know go to the base unchanged.
    if (!EditKey(key, taken))
        return guiWidget::OnKey(key);
    if (m_Text.size() != before)
        m_Modified = true;
    // Up and Down come back not taken, so the base also gets them after the caret has moved.
    return taken || guiWidget::OnKey(key);
}

bool guiTextBox::EditKey(const guiMsgKey& key, bool& taken)
{
    const int length = Length();
    // Clamped first, so every case below starts from a caret within 0..length.
    m_CaretIndex = std::clamp(m_CaretIndex, 0, length);
    // Shift-moves keep the selection's anchor and move its end with the caret: a caret at 5 and
    // Shift+Left twice give anchor 5, end 3 and caret 3.
    const auto extend = [&](int caret) {
        if (!HasSelection())
            m_SelAnchor = m_CaretIndex;
        m_CaretIndex = caret;
        m_SelEnd = caret;
    };
    taken = true;
    switch (key.code) {
    case kBackspace:
        // Backspace deletes the selection if there is one, else the character before the caret.
        if (HasSelection())
            DeleteSelection();
        else if (m_CaretIndex > 0) {
            m_Text.erase(static_cast<std::size_t>(m_CaretIndex - 1), 1);
            --m_CaretIndex;
        }
        ClearSelection();
        break;
    case kDelete:
        if (HasSelection())
            DeleteSelection();
        else if (m_CaretIndex < length)
            m_Text.erase(static_cast<std::size_t>(m_CaretIndex), 1);
        ClearSelection();
        break;
    case kEnd:
    case kHome: {
        const int to = key.code == kEnd ? length : 0;
        if (key.shift)
            extend(to);
        else {
            m_CaretIndex = to;
            ClearSelection();
        }
        break;
    }
    case kLeft:
    case kRight: {
        const bool left = key.code == kLeft;
        if (key.shift) {
            const int to = left ? std::max(m_CaretIndex - 1, 0) : std::min(m_CaretIndex + 1, length);
            extend(to);
        } else {
            // Without Shift, an existing selection collapses to its start for Left or its end for
            // Right instead of moving one step.
            if (HasSelection())
                m_CaretIndex = left ? std::min(m_SelAnchor, m_SelEnd) : std::max(m_SelAnchor, m_SelEnd);
            else
                m_CaretIndex = left ? std::max(m_CaretIndex - 1, 0) : std::min(m_CaretIndex + 1, length);
            ClearSelection();
        }
        break;
    }
    case kUp:
    case kDown: {
        // Moves the caret, yet leaves the key to the enclosing widget.
        taken = false;
        if (!m_InnerText)
            break;
        // The caret moves a line in the laid-out text; without a text child it stays where it is.
        m_CaretIndex = CaretOnNextLine(*m_InnerText, m_CaretIndex, length, key.code == kUp);
        ClearSelection();
        break;
    }
    default:
        taken = false;
        return false;
    }
    // Every handled key, a plain move too, marks the box dirty, so the caret is placed at the next
    // update.
    TextChanged();
    return true;
}

void guiTextBox::TypeCharacter(char c)
{
    m_CaretIndex = std::clamp(m_CaretIndex, 0, Length());
    // A selection is replaced by the character.
    if (HasSelection()) {
        DeleteSelection();
        m_Text.insert(static_cast<std::size_t>(m_CaretIndex), 1, c);
        ++m_CaretIndex;
    } else {
        // Without a maximum the text's quads are the limit: characters beyond them are not drawn.
        const std::size_t limit = m_MaxCharacters > 0 ? std::min<std::uint32_t>(m_MaxCharacters, guiText::kMaxCapacity)
                                                      : static_cast<std::uint32_t>(guiText::kMaxCapacity);
        // The limit is the maximum when one is set, capped at the text child's capacity limit, and
        // otherwise that limit itself.
        bool refused = m_Text.size() >= limit;
        // A box that neither scrolls nor wraps refuses a character whose right edge would reach
        // its width: text at 0, the end of the text at 90 and an advance of 8 give 98, which is
        // refused in a box 98 wide. The sum is 64-bit so it cannot overflow.
        if (!refused && !m_Scrollable && !m_MultiLine && m_InnerText) {
            const std::int64_t reach = static_cast<std::int64_t>(m_InnerText->ToPixels(m_InnerText->GetPosition()).x) +
                                       m_InnerText->GetCharPosition(Length()).x + m_InnerText->GetCharAdvance(c);
            refused = reach >= BoxPixels().x;
        }
        if (!refused) {
            m_Text.insert(static_cast<std::size_t>(m_CaretIndex), 1, c);
            ++m_CaretIndex;
            // Counted so that PlaceCaret, in this pass, treats the new characters as visible.
            ++m_TypedThisPass;
        }
    }
    // Runs even when the character was refused, so the box is marked dirty either way.
    ClearSelection();
    TextChanged();
}

// ---- Layout records ----

void guiTextBox::WriteText(gui::TextWriter& out) const
{
    out.UseBoolWords();
    out.Bool("Scrollable", m_Scrollable);
    out.Bool("Editable", m_Editable);
    out.Bool("MultiLine", m_MultiLine);
    out.Int("Buffer", m_Buffer);
    // The stored value is the blink period, and ReadText and ReadBinary read it back into the
    // period.
    out.Float("BlinkRate", m_BlinkPeriod);
    out.UInt("MaxCharacters", m_MaxCharacters);
    out.Int("Alignment", m_Alignment);
    // The text child is saved by its ID, which BuildInnerText and the reading of older records set
    // to 0.
    out.ChildRef("Text", m_InnerText != nullptr, m_InnerText ? m_InnerText->GetID() : 0);
    guiWidget::WriteText(out);
}

void guiTextBox::ReadText(gui::TextReader& in)
{
    const float version = in.Version();
    in.Bool("Scrollable", m_Scrollable);
    in.Bool("Editable", m_Editable);
    // MultiLine is read only from version 1.01 records and Buffer only from 1.02; older records
    // keep the current values.
    if (version >= 1.01f)
        in.Bool("MultiLine", m_MultiLine);
    if (version >= 1.02f)
        in.Int("Buffer", m_Buffer);
    // A record's buffer goes through the same clamp as SetBuffer.
    m_Buffer = ClampBuffer(m_Buffer);
    in.Float("BlinkRate", m_BlinkPeriod);
    in.UInt("MaxCharacters", m_MaxCharacters);
    in.Int("Alignment", m_Alignment);
    bool present = false;
    std::int32_t number = -1;
    in.ChildRef("Text", present, number);
    // The base reads the children, so the text child can be found only after it.
    guiWidget::ReadText(in);
    ResolveInnerText(present, number, version);
}

void guiTextBox::WriteBinary(gui::BinaryWriter& out) const
{
    out.Bool(m_Scrollable);
    out.Bool(m_Editable);
    out.Bool(m_MultiLine);
    out.Int(m_Buffer);
    out.Float(m_BlinkPeriod);
    out.UInt(m_MaxCharacters);
    out.Int(m_Alignment);
    out.ChildRef(m_InnerText != nullptr, m_InnerText ? m_InnerText->GetID() : 0);
    guiWidget::WriteBinary(out);
}

void guiTextBox::ReadBinary(gui::BinaryReader& in)
{
    const float version = in.Version();
    in.Bool(m_Scrollable);
    in.Bool(m_Editable);
    // Binary records before 1.01 hold neither MultiLine nor Buffer.
    if (version >= 1.01f) {
        in.Bool(m_MultiLine);
        in.Int(m_Buffer);
    }
    m_Buffer = ClampBuffer(m_Buffer);
    in.Float(m_BlinkPeriod);
    in.UInt(m_MaxCharacters);
    in.Int(m_Alignment);
    bool present = false;
    std::int32_t number = -1;
    in.ChildRef(present, number);
    guiWidget::ReadBinary(in);
    ResolveInnerText(present, number, version);
}

void guiTextBox::ResolveInnerText(bool present, std::int32_t number, float version)
{
    // Any current text child is removed, so only the one the record names becomes m_InnerText.
    if (m_InnerText)
        RemoveChild(m_InnerText);
    if (present) {
        // From version 1.07 the reference is an ID matched against the children, and the first
        // match that is a text is taken. Before that it is a child index, and the child found gets
        // ID 0 so it is saved by ID next time.
        if (version >= 1.07f) {
            // Only a text child can draw the box's string.
            for (std::size_t i = 0; i < m_Children.size() && !m_InnerText; ++i)
                if (m_Children[i]->GetID() == number)
                    m_InnerText = static_cast<guiText*>(gui::DynamicCast(m_Children[i], guiText::TypeRecord()));
        } else if (number >= 0) {
            m_InnerText = static_cast<guiText*>(
                gui::DynamicCast(GetChild(static_cast<std::size_t>(number)), guiText::TypeRecord()));
            if (m_InnerText)
                m_InnerText->SetID(0);
        }
    }
    // The box's string comes from the text child, and is empty when there is none.
    m_Text = m_InnerText ? m_InnerText->GetText() : std::string();
    // A record's limit sizes the quads but cuts nothing: the record reads back as it was written,
    // whichever text child it names.
    if (m_MaxCharacters > 0 && m_InnerText)
        m_InnerText->SetCapacity(static_cast<std::int32_t>(
            std::min<std::uint64_t>(std::max<std::uint64_t>(m_MaxCharacters, m_Text.size()), guiText::kMaxCapacity)));
}

// ---- Editor properties ----

bool guiTextBox::GetProperties(gui::PropertyList& list) const
{
    list.Add("Buffer", std::to_string(m_Buffer), m_Buffer);
    list.Add("MultiLine", m_MultiLine ? "true" : "false", m_MultiLine);
    list.Add("Editable", m_Editable ? "true" : "false", m_Editable);
    list.Add("Scrollable", m_Scrollable ? "true" : "false", m_Scrollable);
    list.Add("Alignment", std::to_string(m_Alignment), gui::ActiveAlign{m_Alignment});
    list.Add("MaxChars", std::to_string(m_MaxCharacters), static_cast<std::int32_t>(m_MaxCharacters));
    // Font is listed only when there is a text child to ask.
    if (m_InnerText)
        list.Add("Font", m_InnerText->GetFont(), gui::ActiveFontName{m_InnerText->GetFont()});
    list.Add("Text", m_Text, m_Text);
    return guiWidget::GetProperties(list);
}

bool guiTextBox::SetProperties(const gui::PropertyList& list)
{
    std::string text;
    // Text is applied before MaxChars, so a limit in the same list cuts the new text; the caret
    // goes to 0.
    if (list.GetString("Text", text))
        SetText(text, 0);
    if (list.GetString("Font", text))
        SetFont(text);
    std::int32_t number = 0;
    if (list.GetInt("MaxChars", number))
        SetMaxCharacters(static_cast<std::uint32_t>(number));
    if (const gui::Property* p = list.Find("Alignment")) {
        std::int32_t flags = m_Alignment;
        // An alignment from the editor's picker is preferred; otherwise the property is read as a
        // plain integer.
        if (const auto* align = std::any_cast<gui::ActiveAlign>(&p->value))
            flags = align->flags;
        else
            list.GetInt("Alignment", flags);
        SetAlignment(flags);
    }
    bool flag = false;
    if (list.GetBool("Scrollable", flag))
        m_Scrollable = flag;
    if (list.GetBool("Editable", flag))
        m_Editable = flag;
    if (list.GetBool("MultiLine", flag))
        SetMultiLine(flag);
    // Buffer goes through SetBuffer, so it is clamped.
    if (list.GetInt("Buffer", number))
        SetBuffer(number);
    return guiWidget::SetProperties(list);
}
