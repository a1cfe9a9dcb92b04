/*
 * Keeps every hook in one function-local Bound record and forwards each call to its hook. While a
 * hook is unbound, the call answers false, 0, a (0, 0) point or does nothing. The camera and sound
 * are plain pointers to objects owned elsewhere, with function-local defaults standing in while
 * they are null. UnbindAll puts the whole record back to its defaults.
 */
#include "world/level/WorldHooks.h"

#include "world/level/DefaultServices.h"

namespace {

struct Bound
{
    WorldHooks::RunStringHook runString;
    WorldHooks::CallFunctionHook callFunction;
    WorldHooks::ActionHook clearMission;
    WorldHooks::ActionHook screwUp;
    WorldHooks::ActionHook spin;
    WorldHooks::IntHook graphicDetail;
    WorldHooks::PointHook mousePosition;
    IWorldCamera* camera = nullptr;
    IWorldSound* sound = nullptr;
};

Bound& Hooks()
{
    // Made on the first call, so a hook bound from another static's start-up still finds it built.
    static Bound bound;
    return bound;
}

void Run(const WorldHooks::ActionHook& hook)
{
    // Calling an empty std::function throws std::bad_function_call, so an unbound action is
    // skipped.
    if (hook)
        hook();
}

} // namespace

// ---- Hooks ----

void WorldHooks::BindScripts(RunStringHook runString, CallFunctionHook callFunction)
{
    // Binding again replaces the earlier hook, and binding an empty function makes calls answer
    // false again.
    Hooks().runString = std::move(runString);
    Hooks().callFunction = std::move(callFunction);
}

bool WorldHooks::RunString(const std::string& text)
{
    return Hooks().runString ? Hooks().runString(text) : false;
}

bool WorldHooks::CallFunction(const std::string& module, const std::string& function, const std::string& format,
                              int argument)
{
    return Hooks().callFunction ? Hooks().callFunction(module, function, format, argument) : false;
}

void WorldHooks::BindMission(ActionHook clearMission, ActionHook screwUp)
{
    Hooks().clearMission = std::move(clearMission);
    Hooks().screwUp = std::move(screwUp);
}

void WorldHooks::ClearMission()
{
    Run(Hooks().clearMission);
}

void WorldHooks::ScrewUp()
{
    Run(Hooks().screwUp);
}

void WorldHooks::BindSpin(ActionHook spin)
{
    Hooks().spin = std::move(spin);
}

void WorldHooks::Spin()
{
    Run(Hooks().spin);
}

void WorldHooks::BindGraphicDetail(IntHook graphicDetail)
{
    Hooks().graphicDetail = std::move(graphicDetail);
}

int WorldHooks::GraphicDetail()
{
    return Hooks().graphicDetail ? Hooks().graphicDetail() : 0;
}

void WorldHooks::BindMousePosition(PointHook mousePosition)
{
    Hooks().mousePosition = std::move(mousePosition);
}

WorldPoint WorldHooks::MousePosition()
{
    return Hooks().mousePosition ? Hooks().mousePosition() : WorldPoint{};
}

void WorldHooks::BindCamera(IWorldCamera* camera)
{
    Hooks().camera = camera;
}

IWorldCamera& WorldHooks::Camera()
{
    static RendererCamera renderer;
    // A null camera pointer, bound or never set, gives the renderer's camera.
    return Hooks().camera ? *Hooks().camera : renderer;
}

void WorldHooks::BindSound(IWorldSound* sound)
{
    Hooks().sound = sound;
}

IWorldSound& WorldHooks::Sound()
{
    static ManagerSound manager;
    return Hooks().sound ? *Hooks().sound : manager;
}

void WorldHooks::UnbindAll()
{
    // Assigning a fresh Bound empties every function and nulls both pointers in one step.
    Hooks() = Bound{};
}
