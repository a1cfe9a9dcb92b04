#pragma once
// The null backend's factory: adapters, modes, caps and format checks all come from a profile, so
// device enumeration and creation can be tested against any machine the program may meet.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Device.h"

namespace gfx::null {

struct AdapterProfile
{
    std::string description;
    DisplayMode desktop;
    std::vector<DisplayMode> modes; // in the order EnumAdapterModes reports them
    Caps caps;                      // deviceType and adapter are filled in when reported
};

struct Profile
{
    std::vector<AdapterProfile> adapters;
    // Format checks; an empty function passes every check.
    std::function<bool(std::uint32_t adapter, Format display, Format backBuffer, bool windowed)> deviceType;
    std::function<bool(std::uint32_t adapter, Format adapterFormat, std::uint32_t usage, ResourceType type,
                       Format candidate)>
        deviceFormat;
    std::function<bool(std::uint32_t adapter, Format adapterFormat, Format renderTarget, Format depthStencil)>
        depthStencilMatch;
    bool createDeviceFails = false;
};

enum class NamedProfile
{
    Default,                             // one adapter, 1920x1080 desktop, five modes in two formats
    Pow2SquareOnlyMax512,                // "pow2 + square only, max texture 512"
    Desktop16BitOnly,                    // "16-bit desktop only"
    NoHardwareTnL,                       // "no hardware T&L"
    HardwareTnLWithoutDirectionalLights, // "hardware T&L without directional lights"
    NoWindowedRendering,                 // "no windowed rendering"
    SeveralAdaptersOddModes,             // "several adapters with modes below 640x400 and duplicate refresh rates"
    UnlimitedLights,                     // "MaxActiveLights 0xFFFFFFFF"
    CreateDeviceFails,                   // "create device fails"
};

Profile DefaultProfile();
Profile MakeProfile(NamedProfile which);
// The profile of one of the names above (as quoted), or of the enumerator's name; false when the
// name is unknown.
bool ProfileByName(std::string_view name, Profile& out);

// The rules every backend's CreateDevice applies before it makes a device: exactly one kind of
// vertex processing, hardware processing and a pure device only where the caps allow them, windowed
// rendering only where allowed, and a back-buffer size that can be found (written to resolved).
Result CheckCreateDevice(const Caps& caps, std::uint32_t flags, WindowHost* window, const PresentParams& params,
                         PresentParams& resolved);

// A new factory over the profile (one reference, the caller's).
Factory* CreateFactory(Profile profile);

// Makes gfx::Create answer with a null factory over this profile.
void Install(Profile profile);

} // namespace gfx::null
