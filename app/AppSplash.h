#pragma once
// What the player sees while the program starts and while a job loads: the three splash images,
// then the intro page of the main menu; the loading tire; and the start-up's phase reports and its
// "Startup:" figure. Brickfall holds one and forwards the named operations to it. The images and
// the tire are billboards the graphics manager's render list holds while they are shown; every
// frame drawn here goes through the application's RenderLoadingFrame.

#include "render/math/qwVector3.h"

#include <functional>
#include <memory>
#include <string>

class qwBillboard;
class qwGraphicsManager;
namespace game {
class AppHooks;
}

class AppSplash
{
public:
    // Told the name of each start-up phase as it ends, and "Main Window" once the menu shows.
    using PhaseHook = std::function<void(const char* phase)>;

    // The graphics manager is the application's (null before start-up made it and after shut-down).
    AppSplash(game::AppHooks& app, const std::unique_ptr<qwGraphicsManager>& graphics);

    void SetPhaseHook(PhaseHook hook) { phaseHook_ = std::move(hook); }
    void EndPhase(const char* phase) const
    {
        if (phaseHook_)
            phaseHook_(phase);
    }
    // Init's time without its final splash wait; the "Startup:" line adds the intro's own time.
    void SetStartupSeconds(double seconds) { startupSeconds_ = seconds; }

    // The first image; its time counts from here.
    void Start();
    // Each image stays three seconds, then the next; after the third the intro shows. A frame is
    // drawn either way.
    void Advance(float dt);
    // One splash step on the frame clock, as the start-up's phases take them.
    void Step();
    void ShowImage(const std::string& image, int width, int height);
    void ShowIntro();
    // 0 .. 2 while an image shows, 3 once the intro did.
    int GetStage() const { return stage_; }

    void ShowLoadingTire();
    // A twentieth of a turn, with a frame drawn; shows the tire first when it is hidden.
    void SpinLoadingTire();
    void HideLoadingTire();

    // The splash image and the loading tire while they are shown, else null.
    qwBillboard* GetSplashBillboard() const { return billboard_; }
    qwBillboard* GetLoadingTire() const { return loadingTire_; }
    // The render list releases both when the graphics manager goes.
    void Forget();

private:
    void EnterStage(int stage);
    void RemoveFromScene(qwBillboard*& billboard);

    game::AppHooks& app_;
    const std::unique_ptr<qwGraphicsManager>& graphics_;
    int stage_ = 0;
    float clock_ = 0.0f;
    qwBillboard* billboard_ = nullptr;   // held by the render list while shown
    qwBillboard* loadingTire_ = nullptr; // held by the render list while shown
    qwVector3 tireAngles_;               // yaw, pitch, roll in radians
    double startupSeconds_ = 0.0;
    bool startupReported_ = false;
    PhaseHook phaseHook_;
};
