#pragma once
// Stand-ins for the input manager and the physics world, until their own code lands. Each keeps the
// interface the application frame calls and records the calls; neither touches a device.

#include "services/base/qwSingleton.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace window {
class Window;
}

namespace standin {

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
