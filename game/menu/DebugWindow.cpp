#include "game/menu/DebugWindow.h"

#include "game/scripting/qwScriptingEngine.h"
#include "gui/core/guiCreateParams.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiTextBox.h"

namespace game {

DebugWindow::DebugWindow() : DebugWindow(kLayout) {}

DebugWindow::DebugWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetPosition(guiCoord(464.0f, 450.0f));
    GetChild("OutputBox", m_Output);
    if (GetChild("InputBox", m_Input))
        m_Input->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED,
                                 [this](const guiWidgetEvent&) { return RunInputLine(); });
    SetVisible(false);
}

DebugWindow::~DebugWindow() = default;

void DebugWindow::Print(const std::string& text, float r, float g, float b, float a)
{
    if (!m_Output)
        return;
    guiTextParams line;
    line._Text = text;
    line._ForeColor = qwColor(r, g, b, a);
    m_Output->Append(line, 0);
}

void DebugWindow::ClearAndPrint(const std::string& text)
{
    Clear();
    Print(text, 1.0f, 1.0f, 1.0f, 1.0f);
}

void DebugWindow::Clear()
{
    if (m_Output)
        m_Output->Clear();
}

void DebugWindow::CycleSize()
{
    m_SizeState = m_SizeState >= 2 ? 0 : m_SizeState + 1;
    guiManager* gui = guiManager::GetInstance();
    switch (m_SizeState) {
    case 0:
        if (gui)
            gui->ShowWindow(this);
        else
            SetVisible(true);
        SetSize(guiCoord(250.0f, 125.0f));
        break;
    case 1:
        SetSize(guiCoord(500.0f, 125.0f));
        break;
    default:
        if (gui)
            gui->CloseWindow(this, 1);
        else
            SetVisible(false);
        break;
    }
}

bool DebugWindow::RunInputLine()
{
    const std::string text = m_Input->GetText();
    // The line's output and errors come back through the application's print handlers.
    if (qwScriptingEngine* scripts = qwScriptingEngine::GetInstance())
        scripts->RunString(text);
    // The next typing replaces the line; Enter runs it again.
    m_Input->SelectText(text);
    SetFocus(m_Input);
    return true;
}

} // namespace game
