// The OpenGL backend's factory: one adapter named after the GL renderer, the display modes SDL
// reports (the null device's list headless), caps read from the context and fixed format tables.

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/gfx/gl/GlBackend.h"
#include "platform/gfx/gl/GlInternal.h"
#include "platform/gfx/null/NullFactory.h"
#include "services/base/qwDiagnostics.h"

namespace gfx::gl {

namespace {

// Counts a format as colour when its enum value lies between A8R8G8B8 and A4R4G4B4 inclusive, so
// the result depends on the order of the Format enumerators.
bool IsColor(Format f)
{
    const auto v = static_cast<std::uint32_t>(f);
    return v >= static_cast<std::uint32_t>(Format::A8R8G8B8) && v <= static_cast<std::uint32_t>(Format::A4R4G4B4);
}

// Every frame renders into a 24-bit depth attachment, so only the 24-bit depth formats are offered.
bool IsOfferedDepth(Format f)
{
    return f == Format::D24X8 || f == Format::D24S8;
}

// Only these four SDL pixel formats have a matching Format; any other gives Unknown, which drops
// that display mode below or makes the desktop fall back to X8R8G8B8.
Format FromSdl(Uint32 format)
{
    switch (format) {
    case SDL_PIXELFORMAT_RGB888: // XRGB8888
        return Format::X8R8G8B8;
    case SDL_PIXELFORMAT_ARGB8888:
        return Format::A8R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
        return Format::R5G6B5;
    case SDL_PIXELFORMAT_RGB555: // XRGB1555
        return Format::X1R5G5B5;
    default:
        return Format::Unknown;
    }
}

// Starts from the null device's default profile and rewrites only its first adapter. With no
// context the description stays "OpenGL " and the default texture and light limits stay; headless,
// the default desktop and mode list stay as well.
null::Profile ProfileFor(const Context* context)
{
    null::Profile p = null::DefaultProfile();
    null::AdapterProfile& a = p.adapters[0];
    a.description = "OpenGL ";
    if (context) {
        const GlInfo& info = context->Info();
        a.description += info.renderer;
        a.caps.maxTextureWidth = a.caps.maxTextureHeight = info.maxTextureSize;
        a.caps.maxActiveLights = info.maxLights;
    }
    // Cleared whether or not a context exists, so no texture capability bit from the default
    // profile reaches either kind of factory.
    a.caps.textureCaps = 0;
    if (context && context->Windowed()) {
        // SDL_GetWindowDisplayIndex returns a negative number on failure; that is clamped to
        // display 0 rather than passed on to the mode queries.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(context->Window()));
        SDL_DisplayMode mode{};
        // When SDL cannot report the desktop mode, the default profile's desktop entry is kept.
        if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
            const Format f = FromSdl(mode.format);
            a.desktop = {static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
                         static_cast<std::uint32_t>(mode.refresh_rate), f == Format::Unknown ? Format::X8R8G8B8 : f};
        }
        // The default list is cleared before enumeration, so a display whose modes all fail or all
        // have unmapped formats ends with an empty list, not the defaults.
        a.modes.clear();
        const int count = SDL_GetNumDisplayModes(display);
        for (int i = 0; i < count; ++i) {
            if (SDL_GetDisplayMode(display, i, &mode) != 0) {
                continue;
            }
            const Format f = FromSdl(mode.format);
            if (f != Format::Unknown && mode.w > 0 && mode.h > 0) {
                a.modes.push_back({static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
                                   static_cast<std::uint32_t>(mode.refresh_rate), f});
            }
        }
    }
    // The adapter index and the windowed flag are ignored: any pair of colour formats passes for
    // display and back buffer alike.
    p.deviceType = [](std::uint32_t, Format display, Format backBuffer, bool) {
        return IsColor(display) && IsColor(backBuffer);
    };
    // A depth-stencil request passes only D24X8 or D24S8 (so D16 fails); any other usage needs a
    // colour candidate.
    p.deviceFormat = [](std::uint32_t, Format, std::uint32_t usage, ResourceType, Format candidate) {
        return (usage & usage::DepthStencil) ? IsOfferedDepth(candidate) : IsColor(candidate);
    };
    p.depthStencilMatch = [](std::uint32_t, Format, Format renderTarget, Format depth) {
        return IsColor(renderTarget) && IsOfferedDepth(depth);
    };
    return p;
}

// The queries answer from a null factory over a profile made from the context; only device
// creation differs.
class GlFactory final : public SelfDeleting<Factory>
{
public:
    // context_ is declared before profile_ and queries_, so it is already filled when ProfileFor
    // reads it; the moved-from parameter would be empty by then. The null factory answers from
    // profile_, which is made before it.
    explicit GlFactory(std::shared_ptr<Context> context)
        : context_(std::move(context)), profile_(ProfileFor(context_.get())), queries_(null::CreateFactory(profile_))
    {
    }
    // queries_ is held for the factory's whole life and given up here with Release.
    ~GlFactory() override { queries_->Release(); }

    // Every query below forwards unchanged to the null factory, so adapter and format answers
    // match what ProfileFor built.
    std::uint32_t GetAdapterCount() override { return queries_->GetAdapterCount(); }
    Result GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags, AdapterIdentifier* id) override
    {
        return queries_->GetAdapterIdentifier(adapter, flags, id);
    }
    Result GetAdapterDisplayMode(std::uint32_t adapter, DisplayMode* mode) override
    {
        return queries_->GetAdapterDisplayMode(adapter, mode);
    }
    std::uint32_t GetAdapterModeCount(std::uint32_t adapter) override { return queries_->GetAdapterModeCount(adapter); }
    Result EnumAdapterModes(std::uint32_t adapter, std::uint32_t index, DisplayMode* mode) override
    {
        return queries_->EnumAdapterModes(adapter, index, mode);
    }
    Result GetDeviceCaps(std::uint32_t adapter, DevType type, Caps* caps) override
    {
        return queries_->GetDeviceCaps(adapter, type, caps);
    }
    Result CheckDeviceType(std::uint32_t adapter, DevType type, Format display, Format backBuffer,
                           bool windowed) override
    {
        return queries_->CheckDeviceType(adapter, type, display, backBuffer, windowed);
    }
    Result CheckDeviceFormat(std::uint32_t adapter, DevType type, Format adapterFormat, std::uint32_t usage,
                             ResourceType rtype, Format candidate) override
    {
        return queries_->CheckDeviceFormat(adapter, type, adapterFormat, usage, rtype, candidate);
    }
    Result CheckDepthStencilMatch(std::uint32_t adapter, DevType type, Format adapterFormat, Format renderTarget,
                                  Format depthStencil) override
    {
        return queries_->CheckDepthStencilMatch(adapter, type, adapterFormat, renderTarget, depthStencil);
    }

    // The checks run in a fixed order: caps first, so a bad adapter or device type gets the
    // query's error before the context is looked at; then the context and its required features;
    // then CheckCreateDevice resolves the parameters into a copy; and the context is made current
    // only just before the device is built.
    Result CreateDevice(std::uint32_t adapter, DevType type, WindowHost* window, std::uint32_t flags,
                        PresentParams& params, Device** out) override
    {
        if (!out) {
            return InvalidCall;
        }
        *out = nullptr;
        Caps caps;
        if (const Result r = queries_->GetDeviceCaps(adapter, type, &caps); r != Ok) {
            return r;
        }
        if (!context_) {
            qw::DebugPrintf("[gfx::gl::CreateDevice] : no OpenGL context could be made\n");
            return NotAvailable;
        }
        if (!context_->Info().missing.empty()) {
            qw::DebugPrintf("[gfx::gl::CreateDevice] : the OpenGL context lacks %s\n",
                            context_->Info().missing.c_str());
            return NotAvailable;
        }
        PresentParams resolved;
        if (const Result r = null::CheckCreateDevice(caps, flags, window, params, resolved); r != Ok) {
            return r;
        }
        if (!context_->MakeCurrent()) {
            qw::DebugPrintf("[gfx::gl::CreateDevice] : the OpenGL context cannot be made current\n");
            return NotAvailable;
        }
        Device* device = CreateGlDevice(this, adapter, caps, flags, window, resolved, context_);
        if (!device) {
            return NotAvailable;
        }
        // The caller's parameters take the resolved values only once a device exists; every
        // failure path leaves them as they were.
        params = resolved;
        *out = device;
        return Ok;
    }

    const Context* GetContext() const { return context_.get(); }

private:
    std::shared_ptr<Context> context_;
    null::Profile profile_;
    Factory* queries_;
};

} // namespace

// A null context from MakeWindowContext still yields a factory: its queries work from the default
// caps, and CreateDevice answers NotAvailable.
Factory* CreateWindowFactory(SDL_Window* window)
{
    return new GlFactory(MakeWindowContext(window));
}

Factory* CreateHeadlessFactory()
{
    return new GlFactory(MakeHeadlessContext());
}

// A null pointer or any factory this file did not make gives an empty string. Otherwise it gives
// one line such as "GL <version>; <renderer>; 8 texture units, 8 lights, textures up to 4096, clip
// control".
std::string DescribeContext(Factory* factory)
{
    const auto* gl = dynamic_cast<GlFactory*>(factory);
    if (!gl) {
        return {};
    }
    const Context* c = gl->GetContext();
    if (!c) {
        return "no context";
    }
    const GlInfo& i = c->Info();
    return "GL " + i.version + "; " + i.renderer + "; " + std::to_string(i.textureUnits) + " texture units, " +
           std::to_string(i.maxLights) + " lights, textures up to " + std::to_string(i.maxTextureSize) +
           (i.clipControl ? ", clip control" : ", no clip control") +
           (i.missing.empty() ? std::string() : "; lacks " + i.missing);
}

void InstallWindow(SDL_Window* window)
{
    // Only the exact value "null" skips installing the GL backend; when the variable is unset or
    // holds any other value, the GL backend is installed.
    const char* choice = std::getenv("BRICKFALL_GFX");
    if (choice && std::strcmp(choice, "null") == 0) {
        return;
    }
    InstallBackend([window]() { return CreateWindowFactory(window); });
}

void InstallHeadless()
{
    // Unlike InstallWindow, this does not read the environment variable.
    InstallBackend([]() { return CreateHeadlessFactory(); });
}

} // namespace gfx::gl
