/*
 * A modal message window, filled from a layout by child names or built in code with a background,
 * caption bar, text area and four buttons whose clicks close it through the manager with their
 * result value. SetButtons shows the requested buttons as one centred row and hides the rest.
 * FitText restores the layout's size and marks a fit as pending. Each BeginUpdate then calls
 * GrowToText before the base pass: it first widens the box for its widest word and returns, and on
 * a later update grows it for the text's height. PinChildren fixes the children at pixel places
 * once so that Grow can move and size them, and ForgetGlyph and ForgetTree null any cached child
 * that dies.
 */
#include "gui/windows/guiMessageBox.h"

#include "gui/decorators/guiCaption.h"
#include "gui/decorators/guiDecorator.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"
#include "gui/manager/guiManager.h"
#include "gui/richtext/guiCompositor.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiTextBox.h"

#include <algorithm>
#include <vector>

guiMessageBox::guiMessageBox(const std::string& layoutPath) : guiWindow(layoutPath)
{
    m_Draggable = true;
    // Children the layout lacks stay null; the methods here check for that, and Attach skips them.
    BindChildren();
}

guiMessageBox::guiMessageBox() : guiWindow("message box", guiCoord(0.5f, 0.5f, 1), guiCoord(250, 150), 18)
{
    m_Draggable = true;
    guiImageParams back;
    back._Size = guiCoord(1.0f, 1.0f, 1);
    back._ForeColor = qwColor(0.0f, 0.0f, 0.0f, 0.8f);
    // The background sits at the box's origin with the box's full size, the one shape PinChildren
    // leaves unpinned, so it goes on filling the box as it grows.
    AddChild(new guiImage(back));

    guiTextBoxParams caption;
    caption._Name = "caption bar";
    caption._Size = guiCoord(1.0f, 1, 25.0f, 0);
    caption._Align = 18;
    caption._Edit = false;
    m_Caption = new guiTextBox(caption);
    AddChild(m_Caption);

    m_Text = new guiDisplayBox(guiCoord(0, 25), guiCoord(1.0f, 1, 75.0f, 0));
    m_Text->SetName("text box");
    AddChild(m_Text);

    // Each button is 50 pixels wide at y 110 and 60 pixels from the next; SetButtons later keeps
    // only the wanted ones and places them again.
    m_Ok = AddButton("ok button", "Ok", 0, kOk);
    m_Cancel = AddButton("cancel button", "Cancel", 60, kCancel);
    m_Yes = AddButton("yes button", "Yes", 120, kYes);
    m_No = AddButton("no button", "No", 180, kNo);
}

guiMessageBox::~guiMessageBox()
{
    // Removing the children here, before the base destructor runs, lets any virtual call made
    // during removal still reach this class's overrides.
    RemoveAllChildren();
}

guiButton* guiMessageBox::AddButton(const char* name, const char* label, float x, int result)
{
    auto* button = new guiButton(guiCoord(x, 110), guiCoord(50, 30));
    button->SetName(name);
    // There is one image for each state index from 0 to 3, all white and differing only in alpha.
    const float alphas[4] = {0.5f, 0.7f, 1.0f, 0.25f};
    for (int state = 0; state < 4; ++state) {
        guiImageParams picture;
        picture._Size = guiCoord(1.0f, 1.0f, 1);
        picture._ForeColor = qwColor(1.0f, 1.0f, 1.0f, alphas[state]);
        button->SetStateImage(state, picture);
    }
    guiTextParams text;
    text._Text = label;
    // The caption decorator, not the button, becomes the box's child, so the button's parent is
    // the decorator; ShowButton relies on this to hide the label along with the button.
    AddChild(new guiCaption(button, text));
    Attach(button, result);
    return button;
}

void guiMessageBox::BindChildren()
{
    GetChild("caption bar", m_Caption);
    GetChild("text box", m_Text);
    const std::pair<const char*, guiButton**> buttons[] = {
        {"yes button", &m_Yes}, {"no button", &m_No}, {"ok button", &m_Ok}, {"cancel button", &m_Cancel}};
    for (const auto& [name, slot] : buttons)
        GetChild(name, *slot);
    Attach(m_Yes, kYes);
    Attach(m_No, kNo);
    Attach(m_Ok, kOk);
    Attach(m_Cancel, kCancel);
}

void guiMessageBox::Attach(guiButton* button, int result)
{
    if (!button)
        return;
    // The handler captures the box and the result; a click closes the box through the manager with
    // that value, and does nothing when no manager exists.
    button->SetClickHandler([this, result](int) {
        if (guiManager* manager = guiManager::GetInstance())
            manager->CloseWindow(this, result);
    });
}

void guiMessageBox::ForgetGlyph(guiGlyph* glyph)
{
    // The base lists are cleared first, then any cached child pointer that names the dying glyph
    // is nulled so later calls skip it.
    guiWindow::ForgetGlyph(glyph);
    for (guiButton** slot : {&m_Yes, &m_No, &m_Ok, &m_Cancel})
        if (static_cast<guiGlyph*>(*slot) == glyph)
            *slot = nullptr;
    if (static_cast<guiGlyph*>(m_Caption) == glyph)
        m_Caption = nullptr;
    if (static_cast<guiGlyph*>(m_Text) == glyph)
        m_Text = nullptr;
}

void guiMessageBox::ForgetTree(guiGlyph* root)
{
    guiWindow::ForgetTree(root);
    // Each cached part is checked by walking up its parents. When the root is the box itself, the
    // base returns early, yet every part lies below the box and so is forgotten here.
    for (guiGlyph* part : std::initializer_list<guiGlyph*>{m_Yes, m_No, m_Ok, m_Cancel, m_Caption, m_Text})
        for (const guiGlyph* g = part; g; g = g->GetParent())
            if (g == root) {
                ForgetGlyph(part);
                break;
            }
}

void guiMessageBox::SetCaption(const std::string& caption)
{
    if (m_Caption)
        m_Caption->SetText(caption);
}

void guiMessageBox::SetText(const std::string& text)
{
    if (!m_Text)
        return;
    // For example, "Hi" becomes "<text>Hi</text>", while a text that already holds a "<text" tag
    // is passed on unchanged.
    m_Text->SetDisplay(text.find("<text") == std::string::npos ? "<text>" + text + "</text>" : text);
}

guiButton* guiMessageBox::GetButton(int flag) const
{
    switch (flag) {
    case kOk:
        return m_Ok;
    case kCancel:
        return m_Cancel;
    case kYes:
        return m_Yes;
    case kNo:
        return m_No;
    default:
        return nullptr;
    }
}

bool guiMessageBox::HasButton() const
{
    return m_Ok || m_Cancel || m_Yes || m_No;
}

namespace {

// A button and the decorator that wraps it (its label) are shown and hidden together.
void ShowButton(guiButton* button, bool show)
{
    button->SetVisible(show);
    if (!show)
        if (guiGlyph* parent = button->GetParent())
            if (auto* decorator = static_cast<guiDecorator*>(gui::DynamicCast(parent, guiDecorator::TypeRecord()));
                decorator && decorator->GetWidget() == button)
                decorator->SetVisible(false);
}

} // namespace

void guiMessageBox::SetButtons(int flags)
{
    // This is the row order, and it is also the order in which the fallback picks its single
    // button.
    const std::pair<guiButton*, int> order[] = {{m_Ok, kOk}, {m_Yes, kYes}, {m_No, kNo}, {m_Cancel, kCancel}};
    std::vector<guiButton*> row;
    for (const auto& [button, flag] : order)
        if (button && (flags & flag))
            row.push_back(button);
    // A box that shows no button could never be closed.
    if (row.empty())
        for (const auto& [button, flag] : order)
            if (button) {
                row.push_back(button);
                break;
            }
    // Buttons outside the row are hidden along with their labels; row buttons are only made
    // visible in the loop below.
    for (const auto& [button, flag] : order)
        if (button && std::find(row.begin(), row.end(), button) == row.end())
            ShowButton(button, false);
    if (row.empty())
        return;

    // Example: the built-in box with kYes | kNo in an owner 250 pixels wide gives sum 100, gaps 10
    // and free 140, so Yes lands at x 70 and No at 130.
    std::int64_t sum = 0;
    for (guiButton* button : row)
        sum += button->ToPixels(button->GetSize()).x;
    const std::int64_t gaps = 10 * static_cast<std::int64_t>(row.size() - 1);
    guiButton* first = row.front();
    // Every row button takes the first button's y, so the row stays on one line.
    const std::int32_t y = first->ToPixels(first->GetPosition()).y;
    const guiGlyph* owner = first->GetOwner();
    const std::int64_t width = owner ? owner->ToPixels(owner->GetSize()).x : guiGlyph::ScreenSize().x;
    const std::int64_t free = width - gaps - sum;
    // Rounded down, also when the row is wider than its owner.
    std::int64_t x = free >= 0 ? free / 2 : -((-free + 1) / 2);
    for (guiButton* button : row) {
        button->SetPosition(
            guiCoord(static_cast<float>(gui::ToPixelInt(static_cast<double>(x))), static_cast<float>(y)));
        x += button->ToPixels(button->GetSize()).x + 10;
        button->SetVisible(true);
    }
}

void guiMessageBox::FitText()
{
    // The base size is taken only once, so later calls return to the layout's size rather than to
    // a grown one.
    if (!m_HasBaseSize) {
        m_BaseSize = GetSize();
        m_HasBaseSize = true;
    }
    // Growing by the negated totals undoes the last fit, putting pinned children back in their
    // layout places and the added totals back to zero; for example, 40 pixels of added width moves
    // the lower children 20 back.
    Grow(-m_AddedWidth, -m_AddedHeight);
    SetSize(m_BaseSize);
    // The growth itself waits for BeginUpdate, because the new text is not laid out yet.
    m_FitPending = true;
}

// The fit stays pending while GrowToText reports false, so it is retried on each update until the
// text is laid out and measured.
void guiMessageBox::BeginUpdate(gui::UpdateContext& context)
{
    // The box grows before the pass lays it out. Grown in the middle of the pass, its children
    // would be laid out once more inside the old box, and as nothing changes after that, drawn
    // there for as long as the box stays up: its lower part and its buttons cut off.
    if (m_FitPending && IsVisible() && GrowToText())
        m_FitPending = false;
    // Pixel place and size are taken after any growth, so the base pass sees the new size.
    m_PixelPosition = ToPixels(m_Position);
    m_PixelSize = ToPixels(m_Size);
    guiWindow::BeginUpdate(context);
}

bool guiMessageBox::PinChildren()
{
    // Pinning happens once per box, and later fits reuse the sizes recorded here.
    if (m_IsPinned)
        return true;
    const gui::Point box = GetPixelSize();
    // Until the box and the text area have pixel sizes nothing can be classified, so the caller
    // retries on a later update.
    if (!m_Text || box.x <= 0 || box.y <= 0 || m_Text->GetPixelSize().y <= 0)
        return false;
    const int textTop = m_Text->GetPixelPosition().y;
    for (std::size_t i = 0; i < GetChildCount(); ++i) {
        guiGlyph* child = guiGlyph::GetChild(i);
        if (!child)
            continue;
        const gui::Point at = child->GetPixelPosition(), size = child->GetPixelSize();
        // The background fills the box at any size.
        if (at == gui::Point{} && size == box)
            continue;
        // Each child gets its part from its top compared with the text area's top: 0 for the area
        // itself, 1 above it, 2 at or below it.
        const int part = child == m_Text ? 0 : (at.y < textTop ? 1 : 2);
        // Absolute pixel values replace the child's layout values, so the child stops following
        // the box's size.
        child->SetPosition(guiCoord(static_cast<float>(at.x), static_cast<float>(at.y)));
        child->SetSize(guiCoord(static_cast<float>(size.x), static_cast<float>(size.y)));
        m_Pinned.push_back({child, part, size});
    }
    m_IsPinned = true;
    return true;
}

void guiMessageBox::Grow(int wider, int taller)
{
    // A zero step changes nothing, so neither the totals nor the children are touched.
    if (wider == 0 && taller == 0)
        return;
    m_AddedWidth += wider;
    m_AddedHeight += taller;
    for (const Pinned& pinned : m_Pinned) {
        guiGlyph* child = pinned.glyph;
        // Lower children move by this step alone: half the added width to the right and the full
        // added height down.
        if (pinned.part == 2) {
            const gui::Point at = child->ToPixels(child->GetPosition());
            child->SetPosition(guiCoord(static_cast<float>(at.x + wider / 2), static_cast<float>(at.y + taller)));
        } else {
            // Other parts are sized from their recorded size plus the running totals, so steps
            // never compound. For example, a 230 x 75 text area after 40 wider and 60 taller is
            // 270 x 135, while a part above it gains only the width.
            const int height = pinned.size.y + (pinned.part == 0 ? m_AddedHeight : 0);
            child->SetSize(guiCoord(static_cast<float>(pinned.size.x + m_AddedWidth), static_cast<float>(height)));
        }
    }
}

bool guiMessageBox::GrowToText()
{
    const guiCompositor* text = m_Text ? m_Text->GetCompositor() : nullptr;
    // Without a compositor there is nothing to fit, so the fit counts as done.
    if (!text)
        return true;
    const gui::Point window = GetPixelSize();
    const gui::Point area = m_Text->GetPixelSize();
    // If the box is not laid out yet or the text is still dirty, this returns false, and
    // BeginUpdate tries again on the next update.
    if (window.x <= 0 || window.y <= 0 || area.y <= 0 || area.x <= 0 || m_Text->IsDirty())
        return false;
    const gui::Point screen = ScreenSize();
    // A word wider than the area (a file name) does not break: the box widens for it first, and
    // the text flows again at the new width before its height is known.
    int widest = 0;
    for (std::size_t i = 0; i < text->GetChildCount(); ++i)
        if (const auto* unit = dynamic_cast<const guiText*>(text->GetChild(i))) {
            const gui::Rect extent = unit->GetLaidOutExtent();
            widest = std::max(widest, extent.right - extent.left);
        }
    // Example: a text area 230 wide holding a 300-pixel word, in a 250-wide box on a screen 1000
    // wide, gives min(74, 650) = 74.
    const int wider = std::min(widest + 4 - area.x, screen.x * 9 / 10 - window.x);
    // Widening happens only once per fit. Returning false here lets the text flow again at the new
    // width before its height is measured on a later update.
    if (wider > 0 && m_AddedWidth == 0) {
        // A box whose text fits is left exactly as the layout made it.
        if (!PinChildren())
            return false;
        Grow(wider, 0);
        SetSize(guiCoord(static_cast<float>(window.x + wider), static_cast<float>(window.y)));
        return false;
    }
    // Two pixels are added to the content height, and the growth is capped so the box stays within
    // nine tenths of the screen height.
    const int taller = std::min(text->GetContentHeight() + 2 - area.y, screen.y * 9 / 10 - window.y);
    if (taller > 0) {
        if (!PinChildren())
            return false;
        Grow(0, taller);
        SetSize(guiCoord(static_cast<float>(window.x), static_cast<float>(window.y + taller)));
        m_Text->SetVerticalPosition(0.0f);
    }
    // This also returns true when no growth is needed, which ends the pending fit.
    return true;
}
