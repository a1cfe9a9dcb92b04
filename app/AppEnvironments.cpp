/*
 * Plugs three small adapters into the services and physics environments so those lower layers can
 * reach the application, the GUI manager and the renderer. The adapters are file-scope objects
 * that live as long as the process. The Fill functions hand over their addresses, and
 * EmptyEnvironments takes them back. Each adapter looks up its target at call time and does
 * nothing when that target is absent.
 */
#include "app/AppEnvironments.h"

#include "app/qwApp.h"
#include "gui/manager/guiManager.h"
#include "physics/Physics.h"
#include "physics/base/PhysicsEnvironment.h"
#include "render/manager/qwGraphicsManager.h"
#include "services/base/ServicesEnvironment.h"
#include "services/base/qwSingleton.h"

#include <vector>

namespace app {

namespace {

class AppMessages final : public IServicesMessages
{
public:
    qwApp* app = nullptr;
    void AddMessageHandler(std::uint32_t messageId, MessageHandler handler) override
    {
        // app is null until FillServicesMessages and again after EmptyEnvironments, so a
        // registration outside that span is dropped.
        if (app)
            app->AddMessageHandler(messageId, std::move(handler));
    }
};

class AppGuiSound final : public IServicesGuiSound
{
public:
    void SetGuiSoundOn(bool on) override
    {
        if (guiManager* gui = qwSingleton<guiManager>::GetInstance())
            gui->SetSoundOn(on);
    }
};

class AppDebugLines final : public IPhysicsDebugLines
{
public:
    void DrawLines(std::unique_ptr<DebugLineVertex[]> vertices, std::uint32_t count) override
    {
        qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
        if (!graphics || !vertices)
            return;
        static_assert(sizeof(DebugLineVertex) == sizeof(qwDebugLineVertex));
        // The assertion keeps the two vertex sizes equal, but each vertex is still copied field by
        // field into a vector that the graphics manager receives by move.
        std::vector<qwDebugLineVertex> lines(count);
        for (std::uint32_t i = 0; i < count; ++i)
            lines[i] = {vertices[i].x, vertices[i].y, vertices[i].z, vertices[i].color};
        graphics->AddDebugLines(std::move(lines));
    }
};

AppMessages g_messages;
AppGuiSound g_guiSound;
AppDebugLines g_debugLines;

} // namespace

void FillServicesMessages(qwApp& app)
{
    g_messages.app = &app;
    ServicesEnvironment::Get().SetMessages(&g_messages);
}

void FillServicesGuiSound()
{
    ServicesEnvironment::Get().SetGuiSound(&g_guiSound);
}

void FillPhysicsDebugLines()
{
    PhysicsEnvironment::Get().SetDebugLines(&g_debugLines);
}

void EmptyEnvironments()
{
    g_messages.app = nullptr;
    ServicesEnvironment::Get().Reset();
    PhysicsEnvironment::Get().SetDebugLines(nullptr);
}

} // namespace app
