#pragma once
// Stand-ins for the file manager, the input manager, the control bindings, the audio device, the
// sound manager, the radio stations and the physics world, until their own code lands. Each keeps
// the interface the application frame calls and records the calls; none touches a device.

#include "services/base/qwSingleton.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace window {
class Window;
}

namespace standin {

class qwFileManager : public ::qwSingleton<qwFileManager>
{
public:
    // Creates the file manager on the first call.
    static qwFileManager* GetInstance();
    qwFileManager();
    ~qwFileManager();
    void Configure(const std::string& registryKey, const std::string& installType, const std::string& fullPath,
                   const std::string& minimalPath, const std::string& extra, int flags);
    bool MountArchive(const std::string& path);
    void AddSearchPath(const std::string& path);
};

class qwInputManager : public ::qwSingleton<qwInputManager>
{
public:
    using ActionCallback = std::function<bool(int actionId, bool pressed, int value, int userIndex)>;
    using KeyEventCallback = std::function<bool(int code, bool special, bool shift, bool alt, bool ctrl)>;
    using KeyCallback = std::function<bool(int code, bool down)>;
    using DeviceCallback = std::function<bool(int device, int object, int value, bool analog)>;

    // Creates the input manager on the first call.
    static qwInputManager* GetInstance();
    qwInputManager();
    ~qwInputManager();
    bool Initialize(const std::string& configFile);
    void SetActionCallback(ActionCallback callback) { actionCallback = std::move(callback); }
    void SetKeyEventCallback(KeyEventCallback callback) { keyEventCallback = std::move(callback); }
    void SetKeyCallback(KeyCallback callback) { keyCallback = std::move(callback); }
    void SetDeviceCallback(DeviceCallback callback) { deviceCallback = std::move(callback); }
    bool AddAction(int actionId, unsigned semantic, unsigned flags, const std::string& name);
    bool CreateActionMap(const std::string& title, window::Window* window, int users, const unsigned char* guid,
                         unsigned genre);
    bool SetupJoysticks(window::Window* window);
    void SetMouseWindow(window::Window* window);
    bool Update(float dt);
    bool WriteConfig(const std::string& path);

    struct Action
    {
        int id;
        unsigned semantic;
        unsigned flags;
        std::string name;
    };
    std::vector<Action> actions;
    ActionCallback actionCallback;
    KeyEventCallback keyEventCallback;
    KeyCallback keyCallback;
    DeviceCallback deviceCallback;

    // Test knobs: what Update reports; a look at the world when the input section is written.
    static inline bool updateResult = true;
    static inline std::function<void()> onWriteConfig;
};

// The player's control bindings and the controls document.
class ControlBindings
{
public:
    struct Control
    {
        std::string vehicle;
        std::string name;
        int controlType = 0;
        int controlNumber = 0;
        int code = 0;
        int value = 0;
    };
    void LoadControls(const std::string& path);
    bool SaveControls(const std::string& path);
    void AddDefaultControls();
    void Clear();
    const std::vector<std::shared_ptr<Control>>& GetControls() const { return controls_; }

private:
    std::vector<std::shared_ptr<Control>> controls_;
};

class qwAudioDevice : public ::qwSingleton<qwAudioDevice>
{
public:
    // Creates the audio device on the first call.
    static qwAudioDevice* GetInstance();
    qwAudioDevice();
    ~qwAudioDevice();
    bool Initialize(window::Window* window);
    void Update();
    void Shutdown();

    static inline bool failInitialize = false;
};

class SoundWizard : public ::qwSingleton<SoundWizard>
{
public:
    SoundWizard();
    ~SoundWizard();
    bool Initialize(qwAudioDevice* device, bool flag);
    void SetVolume(int volume);
    void SetMusicVolume(int volume);
    void SetMusicMuted(bool muted) { musicMuted_ = muted; }
    void SetSoundMuted(bool muted) { soundMuted_ = muted; }
    bool IsMusicMuted() const { return musicMuted_; }
    bool IsSoundMuted() const { return soundMuted_; }
    void Update(float dt);
    void Shutdown();

    int volume = 0;
    int musicVolume = 0;

private:
    bool musicMuted_ = false;
    bool soundMuted_ = false;
};

class StationManager : public ::qwSingleton<StationManager>
{
public:
    StationManager();
    ~StationManager();
    bool Load(const std::string& path);
};

class Physics : public ::qwSingleton<Physics>
{
public:
    Physics();
    ~Physics();
    bool Step(float dt);
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }

private:
    bool enabled_ = true;
};

} // namespace standin
