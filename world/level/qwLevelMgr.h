#pragma once
// The level manager: the one place where the application frame, the input manager, the camera,
// the physics world and the scripts reach the jobsite. It owns its hold on the current level (and
// on that level's script object), the jobsites the scripts offer, the list of loaded levels that
// scoring reads (not owning: a level leaves it when it is destroyed), the listeners told of a
// level's end, and the jobsite the world's managers and props ask about (the game mode, the impact
// volume map and the in-game display, held, not owned).
//
// Built as a static manager after the mesh cache; its constructor takes the input manager
// (creating it) and installs the raw-key and device callbacks there, installs the physics object
// finder and the vehicle world services, and hands its jobsite to the world's environment; its
// destructor takes the three back. The frame calls Update once a frame with the clamped time; the
// scripts make and switch levels through CreateLevel and SetLevel; leaving a jobsite runs Reset;
// shutdown runs DeleteLevel.
// Single-threaded: the input callbacks run inside the frame's input poll.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/math/qwQuaternion.h"
#include "render/math/qwVector3.h"
#include "services/base/qwSingleton.h"
#include "world/level/LevelJobsite.h"
#include "world/level/LevelListeners.h"

class IHudWindow;
class PhysicalObject;
class LevelPhysicsObjects;
class VehicleWorldServices;
class qwLevel;
class qwScene;
class qwVehicle;

namespace kit {
class Primitive;
class RigidBody;
} // namespace kit

class qwLevelMgr : public qwSingleton<qwLevelMgr>
{
public:
    // One jobsite the scripts offer.
    struct LevelDetail
    {
        std::string name;
        std::string preview; // the image of the jobsite's preview
        std::string description;
        std::int32_t id = 0;

        bool operator==(const LevelDetail& other) const
        {
            return id == other.id && name == other.name && description == other.description && preview == other.preview;
        }
    };
    // Camera height kept above the ground by the hooks, and the ceiling above the border.
    static constexpr float kCameraClearance = 0.25f;
    static constexpr float kCameraBoundsClearance = 0.5f;
    static constexpr float kCameraCeiling = 28.0f;
    // How far the line from the camera to what it follows keeps above the ground, and the steps in
    // which the camera rises until it does.
    static constexpr float kCameraLineClearance = 0.5f;
    static constexpr float kCameraRiseStep = 0.25f;
    // The steepest the eye swings up about what it follows before it rises straight up instead
    // (radians above the level).
    static constexpr float kCameraSteepest = 1.3f;
    // Vehicles are set down this far above the ground.
    static constexpr float kVehicleDropHeight = 0.2f;

    qwLevelMgr();
    virtual ~qwLevelMgr();

    // ---- Levels ----
    // Asks the scripts to build the jobsite ("Levels.createLevel" with its id), then prepares the
    // camera for whatever level is current. False when the script call did not run to its end.
    // The caller adds its machines and checks the build before it runs FinishLoading.
    bool CreateLevel(const LevelDetail& detail);
    // Makes the level current. With deletePrevious (and a different current level) the current
    // level is destroyed and the new one is not listed; otherwise the new one joins the loaded
    // levels unless it is there. A destroyed or unshared level (one no std::shared_ptr holds) does
    // nothing.
    void SetLevel(qwLevel* level, bool deletePrevious);
    // The current level is built (behind the loading screen): its spare dirt clumps are made, and
    // the device makes its copies of the textures loaded since the level was set and of the
    // buffers now, not at the first frame.
    void FinishLoading();
    // Destroys the current level and forgets it.
    void DeleteLevel();
    // Leaves the jobsite: camera hold off, the scripts' level clear, a new physics world, the
    // mission, particles and trees cleared, the loaded levels forgotten, the current level
    // destroyed.
    void Reset();
    // Before a job's build: what carries from one job to the next in the process (the physics
    // step's accumulator and clock, the random generators, the dig count that times the scrape
    // sounds) starts as in a fresh game, so the same keys from the job's first frame play the same
    // job whatever the menus and the jobs before it did.
    void StartJobAfresh();
    void Update(float dt);
    std::vector<LevelDetail>& EnumAvailable();
    void AddLevelDetail(const LevelDetail& detail);
    const std::vector<LevelDetail>& GetAvailable() const { return available_; }
    qwLevel* GetCurrentLevel() const { return current_.get(); }
    std::vector<qwLevel*>& GetLoadedLevels() { return loaded_; }

    // ---- The current level's answers (empty without one) ----
    qwScene* GetSceneRoot() const;
    void GetStartPoint(float& x, float& z) const;
    // The current level's dig-zone accuracy.
    float GetTerrainScore() const;
    // Whether the current level's buildings are all down; false without a level.
    bool IsBuildingDown() const;
    void SetStartPoint(float x, float z);
    qwQuaternion GetStartRotation() const;
    void SetStartRotation(const qwQuaternion& rotation);
    qwVehicle* GetVehicle(int index) const;
    // The vehicle the player drives: vehicle 0 in free play, else the one at the display's current
    // vehicle index; null without a level, or outside free play without a display.
    qwVehicle* GetVehicleInUse(IHudWindow* display) const;
    // Makes a vehicle of the class, sets it on the ground at (x, z) turned by the rotation and adds
    // it to the current level at the index (-1 appends; 0 or more also turns it by a quarter turn
    // about x). Null without a level, for an unknown class, non-finite numbers, a zero rotation or
    // an index below -1.
    qwVehicle* AddVehicle(const std::string& className, float x, float z, const qwQuaternion& rotation, int index = -1);
    PhysicalObject* AddPhysicalObject(const std::string& modelFile, const qwVector3& position,
                                      const qwQuaternion& rotation, int activation);
    PhysicalObject* FindObjectByBody(const kit::RigidBody* body) const;
    PhysicalObject* FindObjectByBody(const kit::Primitive* primitive) const;

    // ---- Cameras of the HUD ----
    std::string NextStaticCamera();
    std::string LastStaticCamera();
    std::string NextWatchCamera();
    std::string LastWatchCamera();
    // Feeds the current level's static geometry to the camera's segment casts and installs the two
    // camera hooks.
    void BindCameraToLevel();
    // Keeps a new camera position out of the geometry and above the ground. Over a terrain, a
    // position whose line to the centre runs through the ground (a heap of dirt, a rise) first
    // swings up or rises until the line clears it.
    bool CameraCollisionHook(qwVector3& out, qwVector3& normal, const qwVector3& from, const qwVector3& to);
    // The position swung up about the centre (to kCameraSteepest), then raised, in steps, until
    // its line to the centre keeps kCameraLineClearance above the terrain (the last metre and a
    // half before the centre, the followed machine's own ground, aside); as it was when the line
    // is clear, or no height under the ceiling clears it.
    qwVector3 OverTheGround(const qwVector3& centre, const qwVector3& position) const;
    // Keeps the camera over the terrain, above the ground and under the ceiling; false without a
    // terrain.
    bool CameraBoundsHook(qwVector3& position);

    // ---- Input ----
    // The input manager's key callback: the current level's answer, false without one.
    bool OnKey(int keyCode, bool keyState);

    // ---- Settings (the jobsite's) ----
    float GetImpactVolume(float strength) const { return jobsite_.ImpactVolume(strength); }
    int GetGameMode() const { return jobsite_.GameMode(); }
    void SetGameMode(int mode) { jobsite_.SetGameMode(mode); }
    IHudWindow* GetGameWindow() const { return jobsite_.Hud(); }
    void SetGameWindow(IHudWindow* window) { jobsite_.SetHud(window); }

    // ---- Level destruction ----
    // Those told whenever a level is destroyed.
    LevelListeners& GetDestroyedListeners() { return destroyedListeners_; }
    // Run by a level's Destroy: the level leaves every list and the listeners hear of it.
    void OnLevelDestroyed(qwLevel& level);

    // ---- Frame bookkeeping ----
    struct Frames
    {
        int count = 0;         // Update calls so far
        float lastTime = 0.0f; // the time the last one was given
    };
    const Frames& GetFrames() const { return frames_; }

private:
    // The current level with the script object that made it, held together.
    std::shared_ptr<qwLevel> current_;
    std::shared_ptr<void> currentScript_;
    std::vector<LevelDetail> available_;
    std::vector<qwLevel*> loaded_; // not owning
    LevelJobsite jobsite_{*this};
    std::unique_ptr<VehicleWorldServices> vehicleServices_;
    std::unique_ptr<LevelPhysicsObjects> physicsObjects_;
    LevelListeners destroyedListeners_;
    Frames frames_;
    std::int32_t texturesBefore_ = 0; // the texture cache's last number when the level was set
};
