#include "gui/manager/guiManager.h"

#include "gui/layout/guiLayout.h"
#include "gui/windows/guiWindow.h"
#include "gui/windows/guiWindowHost.h"
#include "render/manager/qwGraphicsManager.h"

#include <algorithm>

guiGlyph* guiManager::LoadLayout(const std::string& path, bool* ok)
{
    gui::LayoutResult result = gui::LoadLayout(path);
    if (ok)
        *ok = result.ok;
    return result.root;
}

void guiManager::AddWindow(guiWindow* window)
{
    if (!window)
        return;
    window->SetLayer(++s_LayerCounter);
    m_Windows.push_back(window);
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance())
        graphics->AddObject(new guiWindowHost(window));
    else
        window->CreateDeviceObjectsPass();
}

void guiManager::ForgetWindow(guiWindow* window)
{
    m_Windows.erase(std::remove(m_Windows.begin(), m_Windows.end(), window), m_Windows.end());
    if (m_ActiveWindow == window)
        m_ActiveWindow = nullptr;
    if (m_HoverWindow == window)
        m_HoverWindow = nullptr;
}

void guiManager::SetActiveWindow(guiWindow* window)
{
    if (window == m_ActiveWindow)
        return;
    guiWindow* old = m_ActiveWindow;
    m_ActiveWindow = window;
    if (old)
        old->OnFocusLost();
    if (window)
        window->OnFocusGained();
}

void guiManager::SetHoverWindow(guiWindow* window)
{
    if (window == m_HoverWindow)
        return;
    guiWindow* old = m_HoverWindow;
    m_HoverWindow = window;
    if (old)
        old->OnMouseLeave();
    if (window)
        window->OnMouseEnter();
}
