// The environment's defaults live here, beside the renderer's camera and the sound manager they
// fall back to, so world/base stays a folder of declarations.

#include "world/base/WorldEnvironment.h"

#include "world/level/DefaultServices.h"

WorldEnvironment& WorldEnvironment::Get()
{
    static WorldEnvironment environment;
    return environment;
}

IWorldScripts& WorldEnvironment::Scripts() const
{
    static IWorldScripts none;
    return scripts_ ? *scripts_ : none;
}

IWorldMission& WorldEnvironment::Mission() const
{
    static IWorldMission none;
    return mission_ ? *mission_ : none;
}

IWorldApp& WorldEnvironment::App() const
{
    static IWorldApp none;
    return app_ ? *app_ : none;
}

IWorldCamera& WorldEnvironment::Camera() const
{
    static RendererCamera renderer;
    return camera_ ? *camera_ : renderer;
}

IWorldSound& WorldEnvironment::Sound() const
{
    static ManagerSound manager;
    return sound_ ? *sound_ : manager;
}

IWorldJobsite& WorldEnvironment::Jobsite() const
{
    static IWorldJobsite none;
    return jobsite_ ? *jobsite_ : none;
}
