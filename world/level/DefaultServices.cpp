/*
 * Gives the world its default camera and sound. Each method looks up the renderer's graphics
 * manager or the sound wizard singleton at call time, forwards the call, and does nothing when the
 * singleton is missing. The two getters report false instead of writing their output.
 */
#include "world/level/DefaultServices.h"

#include "render/manager/qwGraphicsManager.h"
#include "services/sound/SoundWizard.h"

namespace {

qwGraphicsManager* Graphics()
{
    // The manager is fetched on every call rather than stored, so one created or destroyed after
    // startup is seen at once.
    return qwGraphicsManager::GetInstance();
}

} // namespace

// ---- The renderer's camera ----

void RendererCamera::SetMode(int mode)
{
    if (qwGraphicsManager* g = Graphics())
        g->SetCameraMode(mode);
}

void RendererCamera::SetMoveSpeed(float x, float y, float z)
{
    if (qwGraphicsManager* g = Graphics())
        g->SetCameraMoveSpeed(x, y, z);
}

void RendererCamera::SetTurnSpeed(float x, float y, float z)
{
    if (qwGraphicsManager* g = Graphics())
        g->SetCameraTurnSpeed(x, y, z);
}

void RendererCamera::SetTargetSmoothing(bool on)
{
    if (qwGraphicsManager* g = Graphics())
        g->SetCameraTargetSmoothing(on);
}

void RendererCamera::SetPositionSmoothing(bool on)
{
    if (qwGraphicsManager* g = Graphics())
        g->SetCameraPositionSmoothing(on);
}

void RendererCamera::SetTargetDelay(bool on, int frames)
{
    if (qwGraphicsManager* g = Graphics())
        g->SetCameraTargetDelay(on, frames);
}

void RendererCamera::CancelHold()
{
    if (qwGraphicsManager* g = Graphics())
        g->CancelCameraHold();
}

void RendererCamera::Snap()
{
    if (qwGraphicsManager* g = Graphics())
        g->SnapCamera();
}

bool RendererCamera::GetPosition(qwVector3& position)
{
    // The position is left unwritten and false is returned when there is no manager or it has no
    // camera position.
    const qwGraphicsManager* g = Graphics();
    const qwVector3* p = g ? g->GetCameraPosition() : nullptr;
    if (!p)
        return false;
    position = *p;
    return true;
}

bool RendererCamera::GetFrontAndUp(qwVector3& front, qwVector3& up)
{
    const qwGraphicsManager* g = Graphics();
    // Front and up are asked for only when a camera exists. Otherwise both outputs are left
    // unwritten.
    if (!g || !g->GetCamera())
        return false;
    g->GetCameraFrontAndUp(front, up);
    return true;
}

// ---- The sound manager ----

void ManagerSound::PlayOnce(const std::string& file, int volume, bool positional, const qwVector3& position)
{
    if (SoundWizard* sounds = SoundWizard::GetInstance()) {
        // The handle stays local, so the caller gets no way to stop a sound once it starts.
        SoundWizard::SWHandle handle;
        sounds->PlaySoundOnce(handle, file, volume, positional, position, true);
    }
}

void ManagerSound::Preload(const std::string& file, bool positional)
{
    // Six of each: a machine digging scrapes several times a second, each time one of five picked
    // at random, so a sound often starts again, more than once, before the last of it ended.
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        sounds->Preload(file, positional, 6);
}

bool ManagerSound::Is3DSoundEnabled()
{
    const SoundWizard* sounds = SoundWizard::GetInstance();
    // False when there is no sound wizard.
    return sounds && sounds->Is3DSoundEnabled();
}

void ManagerSound::SetListenerPosition(const qwVector3& position)
{
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        sounds->SetListenerPosition(position);
}

void ManagerSound::SetListenerOrientation(const qwVector3& front, const qwVector3& up)
{
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        sounds->SetListenerOrientation(front, up);
}
