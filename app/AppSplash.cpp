#include "app/AppSplash.h"

#include "app/Services.h"
#include "game/base/AppHooks.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwFrameTime.h"
#include "services/base/qwTimer.h"

#include <cmath>

namespace {

// Each splash image stays this long before the next one.
constexpr float kSplashSeconds = 3.0f;
// Shown over the menu with the first script that could not be compiled.
constexpr const char* kNotCompiled = "A script could not be compiled; what it adds is not offered.";

} // namespace

AppSplash::AppSplash(game::AppHooks& app, const std::unique_ptr<qwGraphicsManager>& graphics)
    : app_(app), graphics_(graphics)
{
}

void AppSplash::Start()
{
    ShowImage("UI\\Penmark_splash.bmp", 512, 512);
    EnterStage(0);
}

void AppSplash::Step()
{
    Advance(qw::SafeFrameTime(static_cast<float>(Timer(6))));
}

void AppSplash::Advance(float dt)
{
    clock_ += dt;
    if (clock_ > kSplashSeconds && stage_ < 3) {
        clock_ = 0.0f;
        switch (stage_) {
        case 0:
            ShowImage("UI\\BFlogo.bmp", 512, 512);
            EnterStage(1);
            break;
        case 1:
            ShowImage("UI\\splash.bmp", 512, 256);
            EnterStage(2);
            break;
        default:
            ShowIntro();
            break;
        }
        return;
    }
    app_.RenderLoadingFrame();
}

void AppSplash::ShowImage(const std::string& image, int width, int height)
{
    if (!graphics_)
        return;
    RemoveFromScene(billboard_);
    billboard_ = new qwBillboard();
    billboard_->SetTexture(image, true);
    billboard_->SetPixelSize(width, height);
    billboard_->SetPosition({0.0f, 0.0f, 0.0f});
    graphics_->AddObject(billboard_);
    graphics_->SetCameraPosition(0.0f, 0.0f, -100.0f);
    app_.RenderLoadingFrame();
}

void AppSplash::EnterStage(int stage)
{
    stage_ = stage;
    // One line per stage, written once the stage's first frame is on the screen: whoever watches
    // the debugger output follows the start-up without guessing at the clock.
    qw::DebugPrintf("Brickfall: splash stage %d\n", stage);
}

void AppSplash::ShowIntro()
{
    const double introStart = Timer(4);
    EnterStage(3);
    RemoveFromScene(billboard_);
    With<guiManager>([](guiManager& gui) {
        auto* intro = new guiWindow("UI/common/intro.qwb");
        // The options' cancel finds the intro page by this name, whatever the layout calls it.
        intro->SetName("Intro Window");
        gui.AddWindow(intro, true);
        if (MainWindow* main = MainWindow::Find())
            main->SetPage(intro);
        gui.ShowWindowByName("Main Window");
    });
    // Once, when the main menu first shows: how long the player waited for it, splash waits aside,
    // and the first script that could not be compiled (its jobsite or job is not offered).
    if (!startupReported_) {
        startupReported_ = true;
        With<game::qwScriptingEngine>([](game::qwScriptingEngine& scripts) {
            if (MainWindow* main = MainWindow::Find(); main && !scripts.GetCompileFailures().empty())
                main->PostMessageBox(std::string(kNotCompiled) + "\n\n" + scripts.GetCompileFailures().front(),
                                     "Brickfall");
        });
        const double ms = (startupSeconds_ + (Timer(4) - introStart)) * 1000.0;
        qw::DebugPrintf("Startup: %lld ms\n", static_cast<long long>(std::llround(ms)));
    }
    EndPhase("Main Window");
}

void AppSplash::ShowLoadingTire()
{
    if (!graphics_)
        return;
    RemoveFromScene(loadingTire_);
    graphics_->ResetCamera();
    tireAngles_ = qwVector3(0.0f, 0.0f, 0.0f);
    loadingTire_ = new qwBillboard();
    loadingTire_->SetTexture("UI/common/Loading_Tire.tga", true);
    loadingTire_->SetPosition({0.0f, 0.0f, 0.0f});
    loadingTire_->SetOrientation(tireAngles_);
    graphics_->AddObject(loadingTire_);
    graphics_->SetCameraPosition(0.0f, 0.0f, -900.0f);
    graphics_->SetCameraRotation(0.0f, 0.0f, 0.0f);
    app_.RenderLoadingFrame();
}

void AppSplash::SpinLoadingTire()
{
    if (!loadingTire_)
        ShowLoadingTire();
    if (!loadingTire_)
        return;
    // A twentieth of a turn per step.
    tireAngles_.z += 2.0f * 3.14159265f * 0.05f;
    loadingTire_->SetOrientation(tireAngles_);
    app_.RenderLoadingFrame();
}

void AppSplash::HideLoadingTire()
{
    RemoveFromScene(loadingTire_);
}

void AppSplash::Forget()
{
    billboard_ = nullptr;
    loadingTire_ = nullptr;
}

void AppSplash::RemoveFromScene(qwBillboard*& billboard)
{
    // The render list holds the only reference: taking the object out releases it.
    if (billboard && graphics_)
        graphics_->RemoveObject(billboard);
    billboard = nullptr;
}
