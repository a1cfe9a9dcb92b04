#pragma once
// What the game flow asks of the application object, which lies above it: the application
// implements this interface and puts itself in the game's environment while it lives
// (game::Environment). It extends what the world asks (the loading tire's turn, the graphic detail,
// the cursor), so those keep their one declaration and default there. Each call of this base does
// nothing and answers its empty value.

#include "services/control/ControlBindings.h"
#include "world/base/IWorldApp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {
class WindowHost;
}

namespace game {

// A display resolution as the options screen offers it. Callers go by the field names: the fields
// keep the order the device's mode description gives.
struct Resolution
{
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t bitsPerPixel = 0;

    bool operator==(const Resolution&) const = default;
};

// A display mode of the graphics device as the application describes it: size and pixel format.
struct DisplayMode
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t format = 0;
};

class AppHooks : public IWorldApp
{
public:
    ~AppHooks() override = default;

    // The frames-per-second readout on the debug console.
    virtual void SetShowFPS(bool show) {}
    // Frames per second, as last counted.
    virtual float GetFPS() const { return 0.0f; }
    // Empties the debug console's output.
    virtual void ClearConsole() {}

    // ---- What the menus ask ----
    // The frame after this shuts the program down.
    virtual void SetQuit(bool quit) {}
    // Whether the debug console shows script output and takes its key.
    virtual bool GetConsole() const { return false; }
    // Effects volume, -4000 .. 0 hundredths of a decibel.
    virtual void SetSoundVolume(int volume) {}
    virtual int GetSoundVolume() const { return 0; }
    // Music volume, -2000 .. 0.
    virtual void SetMusicVolume(int volume) {}
    virtual int GetMusicVolume() const { return 0; }
    // 0 low, 1 medium, 2 high; the world's interface answers the setting.
    virtual void SetGraphicDetail(int detail) {}
    // The menus' own music.
    virtual void SetInterfaceMusicMuted(bool muted) {}
    virtual bool IsInterfaceMusicMuted() const { return false; }
    // Every control binding, in stored order, and the change of one.
    virtual const qw::ControlBindings::List& GetControls() const;
    virtual void SetControl(const std::string& vehicle, const std::string& name, const qw::Input& input) {}
    // The display modes the options offer, and a device mode described the same way.
    virtual const std::vector<Resolution>& GetAllowedModes() const;
    virtual Resolution DescribeDisplayMode(const DisplayMode& mode) const { return {}; }
    // The camera letter the in-game display starts with, and the player's last choice kept for the
    // next session.
    virtual char GetDefaultCamera() const { return 'q'; }
    virtual void SetDefaultCamera(char camera) {}
    // ---- The loading tire a job start shows ----
    // One frame outside the main loop (GUI, scene, render), to show progress.
    virtual bool RenderLoadingFrame() { return true; }
    // SpinLoadingTire, the step between these two, is the world's.
    virtual void ShowLoadingTire() {}
    virtual void HideLoadingTire() {}
    // The window the renderer draws into, which a display-mode change needs; null without one.
    virtual gfx::WindowHost* GetGraphicsWindow() const { return nullptr; }
};

// The vehicles the installed bindings are grouped by, once each in binding order, under their
// machine names; the special vehicle's group is never offered to the player.
std::vector<std::string> ControlCategories();
// The bindings' section of a category ControlCategories names ("DumpTruck" for "Dump Truck"); a
// name no section shows as is the section itself.
std::string ControlSection(const std::string& category);
// The name the menus give a machine of the vehicle class ("Dump Truck" for "DumpTruck", the loader
// and the crane with their tools); a class the game does not ship (a modder's) keeps its own name.
std::string MachineName(const std::string& className);

} // namespace game
