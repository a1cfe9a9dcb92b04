#include "gui/windows/guiMessageBox.h"

#include "gui/decorators/guiCaption.h"
#include "gui/decorators/guiDecorator.h"
#include "gui/drawing/guiImage.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiTextBox.h"

#include <algorithm>
#include <vector>

guiMessageBox::guiMessageBox(const std::string& layoutPath) : guiWindow(layoutPath)
{
    m_Draggable = true;
    BindChildren();
}

guiMessageBox::guiMessageBox() : guiWindow("message box", guiCoord(0.5f, 0.5f, 1), guiCoord(250, 150), 18)
{
    m_Draggable = true;
    guiImageParams back;
    back._Size = guiCoord(1.0f, 1.0f, 1);
    back._ForeColor = qwColor(0.0f, 0.0f, 0.0f, 0.8f);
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

    m_Ok = AddButton("ok button", "Ok", 0, kOk);
    m_Cancel = AddButton("cancel button", "Cancel", 60, kCancel);
    m_Yes = AddButton("yes button", "Yes", 120, kYes);
    m_No = AddButton("no button", "No", 180, kNo);
}

guiMessageBox::~guiMessageBox()
{
    RemoveAllChildren();
}

guiButton* guiMessageBox::AddButton(const char* name, const char* label, float x, int result)
{
    auto* button = new guiButton(guiCoord(x, 110), guiCoord(50, 30));
    button->SetName(name);
    const float alphas[4] = {0.5f, 0.7f, 1.0f, 0.25f};
    for (int state = 0; state < 4; ++state) {
        guiImageParams picture;
        picture._Size = guiCoord(1.0f, 1.0f, 1);
        picture._ForeColor = qwColor(1.0f, 1.0f, 1.0f, alphas[state]);
        button->SetStateImage(state, picture);
    }
    guiTextParams text;
    text._Text = label;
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
    button->SetClickHandler([this, result](int) {
        if (guiManager* manager = guiManager::GetInstance())
            manager->CloseWindow(this, result);
    });
}

void guiMessageBox::ForgetGlyph(guiGlyph* glyph)
{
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
    for (const auto& [button, flag] : order)
        if (button && std::find(row.begin(), row.end(), button) == row.end())
            ShowButton(button, false);
    if (row.empty())
        return;

    std::int64_t sum = 0;
    for (guiButton* button : row)
        sum += button->ToPixels(button->GetSize()).x;
    const std::int64_t gaps = 10 * static_cast<std::int64_t>(row.size() - 1);
    guiButton* first = row.front();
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
