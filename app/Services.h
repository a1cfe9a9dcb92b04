/*
 * Pulls in the headers of the renderer, sound, input, files, physics, world, GUI, game flow and
 * scripting, so that a source file can call them with one include. It also adds With, which looks
 * a static manager up through qwSingleton and hands it to a callable only when one exists.
 */
#pragma once
// Full declarations of the services named in app/ServicesFwd.h.

#include "app/ServicesFwd.h"
#include "game/career/CareerScreens.h"
#include "game/menu/DebugWindow.h"
#include "game/menu/DisplayModes.h"
#include "game/menu/MainWindow.h"
#include "game/menu/MenuScreens.h"
#include "game/menu/ScreenRegistry.h"
#include "game/missions/MissionManager.h"
#include "game/players/UserManager.h"
#include "game/scripting/bindings/Bindings.h"
#include "game/scripting/qwScriptingEngine.h"
#include "gui/core/guiCoord.h"
#include "gui/core/guiMessages.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"
#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "render/billboard/qwBillboard.h"
#include "render/manager/qwGraphicsManager.h"
#include "services/control/ControlBindings.h"
#include "services/files/qwFileManager.h"
#include "services/input/qwInputManager.h"
#include "services/sound/SoundWizard.h"
#include "services/sound/StationManager.h"
#include "services/sound/qwAudioDevice.h"
#include "world/level/qwLevelMgr.h"
#include "world/particles/ParticleManager.h"
#include "world/props/PottyManager.h"
#include "world/props/TreeManager.h"

// Runs f on a static manager when it exists.
template <class T, class F> void With(F&& f)
{
    // When qwSingleton<T> has no instance the call is skipped without notice. f receives the
    // manager by reference, and any value f returns is dropped.
    if (T* manager = qwSingleton<T>::GetInstance())
        f(*manager);
}
