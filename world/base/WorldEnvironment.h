#pragma once
// The one object through which the world reaches what lies above it (the scripting engine, the
// mission manager, the application), the jobsite its managers and props ask about, and the services
// tests replace (the camera, the sounds); the world includes nothing of the higher libraries. The
// application fills it at start-up (Brickfall::Init); the scripting engine, the mission manager and
// the level manager hand themselves over as they start and take themselves back as they stop, so a
// test that builds only those gets the same wiring.
// Nothing filled in is owned: each filler outlives its filling. An unfilled part is its interface's
// do-nothing base, except the camera and the sounds, which are the renderer's camera and the sound
// manager until something else is put in. Single-threaded, like the world.

#include "world/base/IWorldApp.h"
#include "world/base/IWorldCamera.h"
#include "world/base/IWorldJobsite.h"
#include "world/base/IWorldMission.h"
#include "world/base/IWorldScripts.h"
#include "world/base/IWorldSound.h"

class WorldEnvironment
{
public:
    // The one environment.
    static WorldEnvironment& Get();

    IWorldScripts& Scripts() const;
    IWorldMission& Mission() const;
    IWorldApp& App() const;
    IWorldCamera& Camera() const;
    IWorldSound& Sound() const;
    IWorldJobsite& Jobsite() const;

    // Each puts its part in (null puts the default back).
    void SetScripts(IWorldScripts* scripts) { scripts_ = scripts; }
    void SetMission(IWorldMission* mission) { mission_ = mission; }
    void SetApp(IWorldApp* app) { app_ = app; }
    void SetCamera(IWorldCamera* camera) { camera_ = camera; }
    void SetSound(IWorldSound* sound) { sound_ = sound; }
    void SetJobsite(IWorldJobsite* jobsite) { jobsite_ = jobsite; }
    // Puts every default back.
    void Reset() { *this = WorldEnvironment{}; }

private:
    IWorldScripts* scripts_ = nullptr;
    IWorldMission* mission_ = nullptr;
    IWorldApp* app_ = nullptr;
    IWorldCamera* camera_ = nullptr;
    IWorldSound* sound_ = nullptr;
    IWorldJobsite* jobsite_ = nullptr;
};
