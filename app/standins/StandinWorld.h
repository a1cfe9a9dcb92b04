#pragma once
// Stand-ins for the jobsite world's managers (level manager, particles, trees,
// voice-overs) and the game flow (players, missions, scripting engine), until their own code
// lands: what the application frame calls, recorded, with no behaviour of their own beyond it.

#include "services/base/qwSingleton.h"

#include <functional>
#include <map>
#include <string>

class qwInputManager;

namespace standin {

class ParticleManager : public ::qwSingleton<ParticleManager>
{
public:
    ParticleManager();
    ~ParticleManager();
    void Initialize();
    void Update(float& dt);
    void Clear();
};

// Takes the input manager when built (creating it) and installs its raw-key and joystick
// callbacks; with no level loaded both have nothing to forward to.
class qwLevelMgr : public ::qwSingleton<qwLevelMgr>
{
public:
    qwLevelMgr();
    ~qwLevelMgr();
    void Update(float dt);
    void DeleteLevel();

    qwInputManager* inputManager = nullptr; // the input singleton; owned by the application
};

class UserManager : public ::qwSingleton<UserManager>
{
public:
    UserManager();
    ~UserManager();
    bool Load();
    bool Save();
};

class MissionManager : public ::qwSingleton<MissionManager>
{
public:
    MissionManager();
    ~MissionManager();
    void Update(float dt);
    // Pausing stops the physics world; resuming starts it again.
    void SetPaused(bool paused);
    bool IsPaused() const { return paused_; }

private:
    bool paused_ = false;
};

class TreeManager : public ::qwSingleton<TreeManager>
{
public:
    TreeManager();
    ~TreeManager();
    void Clear();
};

class PottyManager : public ::qwSingleton<PottyManager>
{
public:
    PottyManager();
    ~PottyManager();
    void Update(float dt);
};

// The functions a script module defines; the scripting engine gives them to the interpreter.
class ScriptModule
{
public:
    void Def(const std::string& name, std::function<int()> function) { functions[name] = std::move(function); }
    std::map<std::string, std::function<int()>> functions;
};

// Registers the rest of the module's script bindings.
void RegisterScriptApi(ScriptModule& module);

class qwScriptingEngine : public ::qwSingleton<qwScriptingEngine>
{
public:
    using TextCallback = std::function<bool(const std::string&)>;
    using ModuleDefinition = std::function<void(ScriptModule&)>;

    explicit qwScriptingEngine(const std::string& home);
    ~qwScriptingEngine();
    // The stand-in runs the definition at once into the module it keeps under the name.
    void RegisterModule(const std::string& name, ModuleDefinition definition);
    bool ImportMain();
    bool CompileScript(const std::string& path, const std::string& package);
    void SetOutputCallback(TextCallback callback) { outputCallback = std::move(callback); }
    void SetErrorCallback(TextCallback callback) { errorCallback = std::move(callback); }
    void Shutdown();

    std::string home;
    std::map<std::string, ScriptModule> modules;
    TextCallback outputCallback;
    TextCallback errorCallback;
};

} // namespace standin
