#include "app/standins/StandinGui.h"

#include "app/standins/StandinLog.h"

namespace standin {

guiWindow::guiWindow(const std::string& layoutFile, const std::string& windowName)
    : layout(layoutFile), name(windowName)
{
    CallLog::Record("guiWindow " + layoutFile);
}

void DebugWindow::Print(const std::string& text, float r, float g, float b, float a)
{
    lines.push_back({text, r, g, b, a});
}

void DebugWindow::ClearAndPrint(const std::string& text)
{
    lines.clear();
    lines.push_back({text, 1, 1, 1, 1});
}

guiManager::guiManager()
{
    CallLog::RecordLifetime("guiManager::guiManager");
}
guiManager::~guiManager()
{
    CallLog::RecordLifetime("guiManager::~guiManager");
}
void guiManager::Initialize()
{
    CallLog::Record("guiManager::Initialize");
}
void guiManager::UpdateScreenBounds()
{
    CallLog::Record("guiManager::UpdateScreenBounds");
}

void guiManager::CreateMessageBox(const std::string& layoutFile)
{
    CallLog::Record("guiManager::CreateMessageBox " + layoutFile);
}

void guiManager::AddWindow(guiWindow* window, bool listed)
{
    if (!window)
        return;
    window->listed = listed;
    windows.emplace_back(window);
    CallLog::Record("guiManager::AddWindow " + window->name);
}

void guiManager::CloseWindow(guiWindow* window, int result)
{
    if (window)
        window->visible = false;
}

guiWindow* guiManager::FindWindow(const std::string& name)
{
    for (auto& w : windows)
        if (w->listed && w->name == name)
            return w.get();
    return nullptr;
}

void guiManager::ShowWindowByName(const std::string& name)
{
    if (guiWindow* w = FindWindow(name))
        w->visible = true;
}

void guiManager::BringToFront(guiWindow* window)
{
    front = window;
}

void guiManager::Update(float dt)
{
    CallLog::Record("guiManager::Update", dt);
}

void guiManager::OnKey(const guiMsgKey& message)
{
    keys.push_back(message);
}

bool guiManager::OnMouse(const guiMsgMouse& message)
{
    mice.push_back(message);
    return true;
}

void guiManager::Shutdown()
{
    CallLog::Record("guiManager::Shutdown");
}

} // namespace standin
