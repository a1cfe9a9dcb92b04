#pragma once
// Full declarations of the services named in app/ServicesFwd.h.

#include "app/ServicesFwd.h"
#include "app/standins/StandinGui.h"
#include "app/standins/StandinWorld.h"
#include "game/scripting/ScriptApi.h"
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

using standin::ChoosePlayerWindow;
using standin::ContractWindow;
using standin::CreditsWindow;
using standin::OptionsWindow;
using standin::SelectJobsiteWindow;
using standin::SelectVehicleWindow;
