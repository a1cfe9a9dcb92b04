/*
 * Builds the prompt from its layout and finds the caption, name and message boxes. The name box
 * joins the tab order, and a character it refuses shows a message in the line below it. OK and
 * Cancel close the window with kOk and kCancel, which is the result whoever opened the popup
 * receives. Each setter skips a box the layout lacks, and GetName then returns an empty string.
 */
#include "game/career/PlayerPopup.h"

#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiTextBox.h"

namespace game {

PlayerPopup::PlayerPopup(const std::string& layoutFile) : guiWindow(layoutFile)
{
    // Qualified with guiWindow::, because this class's own SetName writes to the name box and
    // would hide the window-naming SetName of the base.
    guiWindow::SetName(kName);
    GetChild("caption", m_Caption);
    // In the tab order, so the keys reach the name while the prompt is up.
    if (GetChild("player name", m_Name)) {
        AddToTabOrder(m_Name);
        m_Name->AddEventHandler(guiTextBox::kEventCharacterRefused, [this](const guiWidgetEvent&) {
            if (m_Message)
                m_Message->SetText("That letter cannot be typed.");
            return true;
        });
    }
    GetChild("name message", m_Message);
    guiButton* button = nullptr;
    if (GetChild("ok button", button))
        button->SetClickHandler([this](int) {
            if (guiManager* gui = guiManager::GetInstance())
                gui->CloseWindow(this, kOk);
        });
    if (GetChild("cancel button", button))
        button->SetClickHandler([this](int) {
            if (guiManager* gui = guiManager::GetInstance())
                gui->CloseWindow(this, kCancel);
        });
}

PlayerPopup::~PlayerPopup() = default;

void PlayerPopup::SetCaption(const std::string& text)
{
    if (m_Caption)
        m_Caption->SetText(text);
}

// Clearing the message keeps an earlier refusal from showing the next time the prompt opens.
void PlayerPopup::SetName(const std::string& text)
{
    if (m_Name)
        m_Name->SetText(text);
    if (m_Message)
        m_Message->SetText("");
}

std::string PlayerPopup::GetName() const
{
    return m_Name ? m_Name->GetText() : std::string();
}

void PlayerPopup::SetNameEditable(bool editable)
{
    if (m_Name)
        m_Name->SetEditable(editable);
}

} // namespace game
