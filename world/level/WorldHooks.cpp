#include "world/level/WorldHooks.h"

#include "render/manager/qwGraphicsManager.h"
#include "services/sound/SoundWizard.h"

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
    static Bound bound;
    return bound;
}

void Run(const WorldHooks::ActionHook& hook)
{
    if (hook)
        hook();
}

qwGraphicsManager* Graphics()
{
    return qwGraphicsManager::GetInstance();
}

} // namespace

// ---- Default camera ----

void IWorldCamera::SetMode(int mode)
{
    if (qwGraphicsManager* g = Graphics())
        g->SetCameraMode(mode);
}

void IWorldCamera::SetMoveSpeed(float x, float y, float z)
{
    if (qwGraphicsManager* g = Graphics())
        g->SetCameraMoveSpeed(x, y, z);
}

void IWorldCamera::SetTurnSpeed(float x, float y, float z)
{
    if (qwGraphicsManager* g = Graphics())
        g->SetCameraTurnSpeed(x, y, z);
}

void IWorldCamera::SetTargetSmoothing(bool on)
{
    if (qwGraphicsManager* g = Graphics())
        g->SetCameraTargetSmoothing(on);
}

void IWorldCamera::SetPositionSmoothing(bool on)
{
    if (qwGraphicsManager* g = Graphics())
        g->SetCameraPositionSmoothing(on);
}

void IWorldCamera::SetTargetDelay(bool on, int frames)
{
    if (qwGraphicsManager* g = Graphics())
        g->SetCameraTargetDelay(on, frames);
}

void IWorldCamera::CancelHold()
{
    if (qwGraphicsManager* g = Graphics())
        g->CancelCameraHold();
}

void IWorldCamera::Snap()
{
    if (qwGraphicsManager* g = Graphics())
        g->SnapCamera();
}

bool IWorldCamera::GetPosition(qwVector3& position)
{
    const qwGraphicsManager* g = Graphics();
    const qwVector3* p = g ? g->GetCameraPosition() : nullptr;
    if (!p)
        return false;
    position = *p;
    return true;
}

bool IWorldCamera::GetFrontAndUp(qwVector3& front, qwVector3& up)
{
    const qwGraphicsManager* g = Graphics();
    if (!g || !g->GetCamera())
        return false;
    g->GetCameraFrontAndUp(front, up);
    return true;
}

// ---- Default sound ----

void IWorldSound::PlayOnce(const std::string& file, int volume, bool positional, const qwVector3& position)
{
    if (SoundWizard* sounds = SoundWizard::GetInstance()) {
        SoundWizard::SWHandle handle;
        sounds->PlaySoundOnce(handle, file, volume, positional, position, true);
    }
}

void IWorldSound::Preload(const std::string& file, bool positional)
{
    // Six of each: a machine digging scrapes several times a second, each time one of five picked
    // at random, so a sound often starts again, more than once, before the last of it ended.
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        sounds->Preload(file, positional, 6);
}

bool IWorldSound::Is3DSoundEnabled()
{
    const SoundWizard* sounds = SoundWizard::GetInstance();
    return sounds && sounds->Is3DSoundEnabled();
}

void IWorldSound::SetListenerPosition(const qwVector3& position)
{
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        sounds->SetListenerPosition(position);
}

void IWorldSound::SetListenerOrientation(const qwVector3& front, const qwVector3& up)
{
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        sounds->SetListenerOrientation(front, up);
}

// ---- Hooks ----

void WorldHooks::BindScripts(RunStringHook runString, CallFunctionHook callFunction)
{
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
    static IWorldCamera renderer;
    return Hooks().camera ? *Hooks().camera : renderer;
}

void WorldHooks::BindSound(IWorldSound* sound)
{
    Hooks().sound = sound;
}

IWorldSound& WorldHooks::Sound()
{
    static IWorldSound manager;
    return Hooks().sound ? *Hooks().sound : manager;
}

void WorldHooks::UnbindAll()
{
    Hooks() = Bound{};
}
