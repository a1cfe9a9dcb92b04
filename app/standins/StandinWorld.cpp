#include "app/standins/StandinWorld.h"

#include "app/standins/StandinLog.h"
#include "app/standins/StandinServices.h"

namespace standin {

ParticleManager::ParticleManager() { CallLog::Record("ParticleManager::ParticleManager"); }
ParticleManager::~ParticleManager() { CallLog::Record("ParticleManager::~ParticleManager"); }
void ParticleManager::Initialize() { CallLog::Record("ParticleManager::Initialize"); }
void ParticleManager::Update(float& dt) { CallLog::Record("ParticleManager::Update", dt); }
void ParticleManager::Clear() { CallLog::Record("ParticleManager::Clear"); }

ShadowWizard::ShadowWizard() { CallLog::Record("ShadowWizard::ShadowWizard"); }
ShadowWizard::~ShadowWizard() { CallLog::Record("ShadowWizard::~ShadowWizard"); }

MeshManager::MeshManager() { CallLog::Record("MeshManager::MeshManager"); }
MeshManager::~MeshManager() { CallLog::Record("MeshManager::~MeshManager"); }
void MeshManager::Clear() { CallLog::Record("MeshManager::Clear"); }

qwLevelMgr::qwLevelMgr()
{
    CallLog::Record("qwLevelMgr::qwLevelMgr");
    inputManager = qwInputManager::GetInstance();
    inputManager->SetKeyCallback([](int, bool) { return false; });
    inputManager->SetDeviceCallback([](int, int, int, bool) { return true; });
}

qwLevelMgr::~qwLevelMgr() { CallLog::Record("qwLevelMgr::~qwLevelMgr"); }
void qwLevelMgr::Update(float dt) { CallLog::Record("qwLevelMgr::Update", dt); }
void qwLevelMgr::DeleteLevel() { CallLog::Record("qwLevelMgr::DeleteLevel"); }

UserManager::UserManager() { CallLog::Record("UserManager::UserManager"); }
UserManager::~UserManager() { CallLog::Record("UserManager::~UserManager"); }

bool UserManager::Load()
{
    CallLog::Record("UserManager::Load");
    return false;
}

bool UserManager::Save()
{
    CallLog::Record("UserManager::Save");
    return true;
}

MissionManager::MissionManager() { CallLog::Record("MissionManager::MissionManager"); }
MissionManager::~MissionManager() { CallLog::Record("MissionManager::~MissionManager"); }
void MissionManager::Update(float dt) { CallLog::Record("MissionManager::Update", dt); }

void MissionManager::SetPaused(bool paused)
{
    CallLog::Record("MissionManager::SetPaused", paused ? 1 : 0);
    if (Physics* physics = Physics::GetInstance())
        physics->SetEnabled(!paused);
    paused_ = paused;
}

TreeManager::TreeManager() { CallLog::Record("TreeManager::TreeManager"); }
TreeManager::~TreeManager() { CallLog::Record("TreeManager::~TreeManager"); }
void TreeManager::Clear() { CallLog::Record("TreeManager::Clear"); }

PottyManager::PottyManager() { CallLog::Record("PottyManager::PottyManager"); }
PottyManager::~PottyManager() { CallLog::Record("PottyManager::~PottyManager"); }
void PottyManager::Update(float dt) { CallLog::Record("PottyManager::Update", dt); }

void RegisterScriptApi(ScriptModule& module) { CallLog::Record("RegisterScriptApi"); }

qwScriptingEngine::qwScriptingEngine(const std::string& homeFolder) : home(homeFolder)
{
    CallLog::Record("qwScriptingEngine::qwScriptingEngine");
}

qwScriptingEngine::~qwScriptingEngine() { CallLog::Record("qwScriptingEngine::~qwScriptingEngine"); }

void qwScriptingEngine::RegisterModule(const std::string& name, ModuleDefinition definition)
{
    CallLog::Record("qwScriptingEngine::RegisterModule " + name);
    ScriptModule& module = modules[name];
    if (definition)
        definition(module);
}

bool qwScriptingEngine::ImportMain()
{
    CallLog::Record("qwScriptingEngine::ImportMain");
    return true;
}

bool qwScriptingEngine::CompileScript(const std::string& path, const std::string& package)
{
    CallLog::Record("qwScriptingEngine::CompileScript " + path + " " + package);
    return true;
}

void qwScriptingEngine::Shutdown() { CallLog::Record("qwScriptingEngine::Shutdown"); }

} // namespace standin
