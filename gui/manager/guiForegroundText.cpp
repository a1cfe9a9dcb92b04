// The manager's hidden foreground text box, built by the text box kind's code so the manager
// needs no text box of its own to exist.

#include "gui/manager/guiManager.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"

void guiManager::CreateForegroundText(guiWindow& foreground)
{
    // Centred on the screen, in the start-up font "fg_dcn16", centred both ways inside.
    const gui::Point screen = guiGlyph::ScreenSize();
    guiTextBoxParams params;
    params._Font = "fg_dcn16";
    params._Align = 18;
    params._Position = guiCoord(static_cast<float>(screen.x / 2 - 100), static_cast<float>(screen.y / 2 - 25));
    params._Size = guiCoord(200, 50);
    params._ForeColor = qwColor(1.0f, 0.7f, 0.26f, 1.0f);
    auto* text = new guiTextBox(params);
    text->SetVisible(false);
    foreground.AddChild(text);
    m_ForegroundText = text;
}
