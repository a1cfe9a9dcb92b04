#pragma once
// The in-game display's cameras: the orbit camera around the vehicle in use with one remembered view
// per vehicle kind, the level script's static and watch cameras, the cab view and the free camera,
// and the return to the last choice after script animations and vehicle switches. Held by the
// GameWindow, whose camera panel ("camera group", "camera text" and the five buttons) it serves.

#include "gui/core/guiCoord.h"
#include "render/math/qwVector3.h"

#include <array>
#include <string>

class guiGroup;
class guiTextBox;
class qw3DObject;
class qwVehicle;

namespace game {

class GameWindow;

class GameWindowCamera
{
public:
    // Keys of the cameras as the last choice and the DefaultCam setting remember them; 'q' names none.
    static constexpr char kOrbitKey = 'r';
    static constexpr char kStaticKey = 's';
    static constexpr char kWatchKey = 't';
    static constexpr char kInteriorKey = 'u';
    static constexpr char kFreeKey = 'w';
    static constexpr int kOrbitPresets = 6;

    // One orbit view: the camera's offset (x, y, distance) and rotation angles.
    struct OrbitPreset
    {
        qwVector3 offset;
        qwVector3 rotation;
    };

    // Binds the camera panel of the window's layout; the window outlives its parts.
    explicit GameWindowCamera(GameWindow& window);
    GameWindowCamera(const GameWindowCamera&) = delete;
    GameWindowCamera& operator=(const GameWindowCamera&) = delete;

    // The cab interior leaves the scene; the free camera's place and the orbit view are kept.
    void Leave();
    void SetupVehicle();
    void Static();
    void Watch();
    void Interior();
    void Free();
    void RestoreStatic();
    void RestoreWatch();
    // The last choice again; the renderer camera's mode after it.
    int Restore();
    bool OnOrbitButton();
    bool OnStaticButton();
    bool OnWatchButton();
    bool OnInteriorButton();
    bool OnFreeButton();

    // A new job starts on a camera the scripts set, never the free camera.
    void ForgetFreeCamera() { m_FreeCameraActive = false; }
    void ShowPanel(bool show);
    void PlacePanel(const guiCoord& at);

    const OrbitPreset& GetOrbitPreset(int index) const { return m_OrbitPresets.at(index); }
    int GetOrbitPresetIndex() const { return m_OrbitPresetIndex; }
    const qwVector3& GetFreeCameraPosition() const { return m_FreeCameraPosition; }
    bool IsFreeCameraActive() const { return m_FreeCameraActive; }
    char GetLastCameraKey() const { return m_LastCameraKey; }
    // The preset number of a vehicle class, or -1 for a class without one.
    static int OrbitPresetOf(const std::string& className);

private:
    // What the camera follows of a vehicle: the render object of its "body_sim"; null without.
    static qw3DObject* FollowedObject(qwVehicle* vehicle);

    GameWindow& m_Window;
    guiGroup* m_Group = nullptr;
    guiTextBox* m_Text = nullptr;
    char m_LastCameraKey = 'q';
    bool m_FreeCameraActive = false;
    std::array<OrbitPreset, kOrbitPresets> m_OrbitPresets;
    int m_OrbitPresetIndex = 0;
    qwVector3 m_FreeCameraRotation{0.4f, 0.8f, 0.0f};
    qwVector3 m_FreeCameraPosition{0.0f, 50.0f, 0.0f};
};

} // namespace game
