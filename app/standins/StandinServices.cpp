#include "app/standins/StandinServices.h"

#include "app/standins/StandinLog.h"

namespace standin {

qwFileManager* qwFileManager::GetInstance()
{
    if (!::qwSingleton<qwFileManager>::GetInstance())
        new qwFileManager;
    return ::qwSingleton<qwFileManager>::GetInstance();
}

qwFileManager::qwFileManager() { CallLog::RecordLifetime("qwFileManager::qwFileManager"); }
qwFileManager::~qwFileManager() { CallLog::RecordLifetime("qwFileManager::~qwFileManager"); }

void qwFileManager::Configure(const std::string& registryKey, const std::string& installType,
                              const std::string& fullPath, const std::string& minimalPath, const std::string& extra,
                              int flags)
{
    CallLog::Record("qwFileManager::Configure");
}

bool qwFileManager::MountArchive(const std::string& path)
{
    CallLog::Record("qwFileManager::MountArchive " + path);
    return true;
}

void qwFileManager::AddSearchPath(const std::string& path) { CallLog::Record("qwFileManager::AddSearchPath " + path); }

qwInputManager* qwInputManager::GetInstance()
{
    if (!::qwSingleton<qwInputManager>::GetInstance())
        new qwInputManager;
    return ::qwSingleton<qwInputManager>::GetInstance();
}

qwInputManager::qwInputManager() { CallLog::RecordLifetime("qwInputManager::qwInputManager"); }
qwInputManager::~qwInputManager() { CallLog::RecordLifetime("qwInputManager::~qwInputManager"); }

bool qwInputManager::Initialize(const std::string& configFile)
{
    CallLog::Record("qwInputManager::Initialize");
    return true;
}

bool qwInputManager::AddAction(int actionId, unsigned semantic, unsigned flags, const std::string& name)
{
    actions.push_back({actionId, semantic, flags, name});
    return true;
}

bool qwInputManager::CreateActionMap(const std::string& title, window::Window* window, int users,
                                     const unsigned char* guid, unsigned genre)
{
    CallLog::Record("qwInputManager::CreateActionMap");
    return true;
}

bool qwInputManager::SetupJoysticks(window::Window* window)
{
    CallLog::Record("qwInputManager::SetupJoysticks");
    return true;
}

void qwInputManager::SetMouseWindow(window::Window* window) {}

bool qwInputManager::Update(float dt)
{
    CallLog::Record("qwInputManager::Update", dt);
    return updateResult;
}

bool qwInputManager::WriteConfig(const std::string& path)
{
    CallLog::Record("qwInputManager::WriteConfig");
    if (onWriteConfig)
        onWriteConfig();
    return true;
}

void ControlBindings::LoadControls(const std::string& path)
{
    CallLog::Record("Brickfall::LoadControls " + path);
    controls_.clear();
}

bool ControlBindings::SaveControls(const std::string& path)
{
    CallLog::Record("Brickfall::SaveControls " + path);
    return true;
}

void ControlBindings::AddDefaultControls() { CallLog::Record("Brickfall::AddDefaultControls"); }

void ControlBindings::Clear() { controls_.clear(); }

qwAudioDevice* qwAudioDevice::GetInstance()
{
    if (!::qwSingleton<qwAudioDevice>::GetInstance())
        new qwAudioDevice;
    return ::qwSingleton<qwAudioDevice>::GetInstance();
}

qwAudioDevice::qwAudioDevice() { CallLog::RecordLifetime("qwAudioDevice::qwAudioDevice"); }
qwAudioDevice::~qwAudioDevice() { CallLog::RecordLifetime("qwAudioDevice::~qwAudioDevice"); }

bool qwAudioDevice::Initialize(window::Window* window)
{
    CallLog::Record("qwAudioDevice::Initialize");
    return !failInitialize;
}

void qwAudioDevice::Update() { CallLog::Record("qwAudioDevice::Update"); }
void qwAudioDevice::Shutdown() { CallLog::Record("qwAudioDevice::Shutdown"); }

SoundWizard::SoundWizard() { CallLog::RecordLifetime("SoundWizard::SoundWizard"); }
SoundWizard::~SoundWizard() { CallLog::RecordLifetime("SoundWizard::~SoundWizard"); }

bool SoundWizard::Initialize(qwAudioDevice* device, bool flag)
{
    CallLog::Record("SoundWizard::Initialize");
    return true;
}

void SoundWizard::SetVolume(int v)
{
    volume = v;
    CallLog::Record("SoundWizard::SetVolume", v);
}

void SoundWizard::SetMusicVolume(int v)
{
    musicVolume = v;
    CallLog::Record("SoundWizard::SetMusicVolume", v);
}

void SoundWizard::Update(float dt) { CallLog::Record("SoundWizard::Update", dt); }
void SoundWizard::Shutdown() { CallLog::Record("SoundWizard::Shutdown"); }

StationManager::StationManager() { CallLog::RecordLifetime("StationManager::StationManager"); }
StationManager::~StationManager() { CallLog::RecordLifetime("StationManager::~StationManager"); }

bool StationManager::Load(const std::string& path)
{
    CallLog::Record("StationManager::Load " + path);
    return false;
}

Physics::Physics() { CallLog::RecordLifetime("Physics::Physics"); }
Physics::~Physics() { CallLog::RecordLifetime("Physics::~Physics"); }

bool Physics::Step(float dt)
{
    CallLog::Record("Physics::Step", dt);
    return enabled_ && dt > 0.0f;
}

void Physics::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    CallLog::Record("Physics::SetEnabled", enabled ? 1 : 0);
}

} // namespace standin
