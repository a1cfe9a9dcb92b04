/*
 * Connects the renderer's scene-object calls to one hosted window. Every hook first checks for a
 * window and does nothing (or returns false) without one. Update runs the window's update pass
 * with the frame time, Render draws the window after the world's transparent triangles, and the
 * three device hooks run the window tree's matching device passes.
 */
#include "gui/windows/guiWindowHost.h"

#include "gui/core/guiUpdateContext.h"
#include "gui/windows/guiWindow.h"
#include "platform/gfx/Device.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwSceneContexts.h"

// The window learns its host here. A null window leaves the host empty, and every hook becomes a
// no-op.
guiWindowHost::guiWindowHost(guiWindow* window) : m_Window(window)
{
    if (m_Window)
        m_Window->SetHost(this);
}

guiWindowHost::guiWindowHost(const std::string& name, float x, float y, float width, float height, bool relative)
{
    const int flag = relative ? 1 : 0;
    // Alignment 9 is the top-left alignment. The one flag makes both position and size relative to
    // the screen, or both absolute.
    m_Window = new guiWindow(name, guiCoord(x, y, flag), guiCoord(width, height, flag), 9);
    m_Window->SetHost(this);
    m_Window->CreateDeviceObjectsPass();
}

guiWindowHost::~guiWindowHost()
{
    // The window may be counted by others; the host's ownership still ends its life.
    delete m_Window;
}

bool guiWindowHost::Update(qwUpdateContext& ctx)
{
    if (!m_Window)
        return false;
    return gui::RunWindowPass(*m_Window, ctx.frameTime);
}

bool guiWindowHost::Render(qwRenderContext& ctx)
{
    if (!m_Window)
        return false;
    // A render context without a manager falls back to the global instance. With neither, the
    // transparent pass is skipped, and the window still draws.
    qwGraphicsManager* manager = ctx.manager ? ctx.manager : qwGraphicsManager::GetInstance();
    if (manager)
        manager->RenderTransparentTriangles();
    if (ctx.device)
        ctx.device->SetTransform(gfx::ts::World, qwGraphicsManager::GetIdentityMatrix());
    return m_Window->Draw();
}

void guiWindowHost::OnCreate()
{
    if (m_Window)
        m_Window->CreateDeviceObjectsPass();
}

void guiWindowHost::OnInvalidate()
{
    if (m_Window)
        m_Window->InvalidateDeviceObjectsPass();
}

void guiWindowHost::OnRestore()
{
    if (m_Window)
        m_Window->RestoreDeviceObjectsPass();
}
