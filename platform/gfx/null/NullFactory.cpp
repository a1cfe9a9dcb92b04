/*
 * Implements a graphics factory whose adapters, display modes, caps and format answers all come
 * from a Profile value. NullFactory keeps its own copy of the profile and answers each query by
 * indexing profile_.adapters after a bounds check, and it leaves the format checks to the
 * profile's optional predicates, which pass when they are empty. CreateDevice runs
 * CheckCreateDevice against the adapter's caps, writes the resolved present parameters back to the
 * caller, then builds a DeviceCore. MakeProfile starts from DefaultProfile and changes adapter 0
 * or the adapter list for each named case. ProfileByName maps quoted names to those cases, and
 * Install registers a backend that builds a factory from the stored profile.
 */
#include "platform/gfx/null/NullFactory.h"

#include "platform/gfx/null/NullDevice.h"

namespace gfx::null {

namespace {

// Hardware T&L and pure device both allowed, directional lights, windowed rendering, no
// texture-cap bits, 2048x2048 textures and eight lights; the profile cases below remove from
// these.
Caps DefaultCaps()
{
    Caps c;
    c.deviceType = DevType::Hal;
    c.devCaps = caps::DevHwTransformAndLight | caps::DevPureDevice;
    c.vertexProcessingCaps = caps::VtxDirectionalLights;
    c.caps2 = caps::Caps2CanRenderWindowed;
    c.textureCaps = 0;
    c.maxTextureWidth = 2048;
    c.maxTextureHeight = 2048;
    c.maxActiveLights = 8;
    return c;
}

// A numeric range check that relies on the enum's order: any Format whose value lies between
// R5G6B5 and A4R4G4B4 inclusive counts as 16-bit.
bool Is16Bit(Format f)
{
    const auto v = static_cast<std::uint32_t>(f);
    return v >= static_cast<std::uint32_t>(Format::R5G6B5) && v <= static_cast<std::uint32_t>(Format::A4R4G4B4);
}

class NullFactory final : public SelfDeleting<Factory>
{
public:
    explicit NullFactory(Profile p) : profile_(std::move(p)) {}

    std::uint32_t GetAdapterCount() override { return static_cast<std::uint32_t>(profile_.adapters.size()); }

    // The second parameter (flags) is ignored, and only the description is filled in.
    Result GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t, AdapterIdentifier* id) override
    {
        if (!Valid(adapter) || !id) {
            return InvalidCall;
        }
        id->description = profile_.adapters[adapter].description;
        return Ok;
    }

    Result GetAdapterDisplayMode(std::uint32_t adapter, DisplayMode* mode) override
    {
        if (!Valid(adapter) || !mode) {
            return InvalidCall;
        }
        *mode = profile_.adapters[adapter].desktop;
        return Ok;
    }

    std::uint32_t GetAdapterModeCount(std::uint32_t adapter) override
    {
        return Valid(adapter) ? static_cast<std::uint32_t>(profile_.adapters[adapter].modes.size()) : 0;
    }

    Result EnumAdapterModes(std::uint32_t adapter, std::uint32_t index, DisplayMode* mode) override
    {
        // The || short-circuits, so an adapter out of range is rejected before its modes vector is
        // indexed.
        if (!Valid(adapter) || !mode || index >= profile_.adapters[adapter].modes.size()) {
            return InvalidCall;
        }
        *mode = profile_.adapters[adapter].modes[index];
        return Ok;
    }

    Result GetDeviceCaps(std::uint32_t adapter, DevType type, Caps* caps) override
    {
        if (!Valid(adapter) || type != DevType::Hal || !caps) {
            return InvalidCall;
        }
        *caps = CapsOf(adapter);
        return Ok;
    }

    Result CheckDeviceType(std::uint32_t adapter, DevType type, Format display, Format backBuffer,
                           bool windowed) override
    {
        if (!Valid(adapter) || type != DevType::Hal) {
            return InvalidCall;
        }
        // InvalidCall marks a bad adapter or device type, while NotAvailable marks a combination
        // the profile's predicate rejects.
        return (!profile_.deviceType || profile_.deviceType(adapter, display, backBuffer, windowed)) ? Ok
                                                                                                     : NotAvailable;
    }

    Result CheckDeviceFormat(std::uint32_t adapter, DevType type, Format adapterFormat, std::uint32_t usage,
                             ResourceType rtype, Format candidate) override
    {
        if (!Valid(adapter) || type != DevType::Hal) {
            return InvalidCall;
        }
        return (!profile_.deviceFormat || profile_.deviceFormat(adapter, adapterFormat, usage, rtype, candidate))
                   ? Ok
                   : NotAvailable;
    }

    Result CheckDepthStencilMatch(std::uint32_t adapter, DevType type, Format adapterFormat, Format renderTarget,
                                  Format depthStencil) override
    {
        if (!Valid(adapter) || type != DevType::Hal) {
            return InvalidCall;
        }
        return (!profile_.depthStencilMatch ||
                profile_.depthStencilMatch(adapter, adapterFormat, renderTarget, depthStencil))
                   ? Ok
                   : NotAvailable;
    }

    Result CreateDevice(std::uint32_t adapter, DevType type, WindowHost* window, std::uint32_t flags,
                        PresentParams& params, Device** out) override
    {
        // *out is cleared right after the null check, so the caller sees null on every later
        // failure.
        if (!out) {
            return InvalidCall;
        }
        *out = nullptr;
        if (!Valid(adapter) || type != DevType::Hal) {
            return InvalidCall;
        }
        // This comes after the argument checks, so bad arguments still report InvalidCall under
        // the failing profile.
        if (profile_.createDeviceFails) {
            return NotAvailable;
        }
        const Caps caps = CapsOf(adapter);
        PresentParams resolved;
        // The checks write into a separate local, so the caller's params stay unchanged unless
        // everything passes.
        if (const Result r = CheckCreateDevice(caps, flags, window, params, resolved); r != Ok) {
            return r;
        }
        params = resolved;
        *out = new DeviceCore(this, adapter, caps, flags, window, resolved);
        return Ok;
    }

private:
    bool Valid(std::uint32_t adapter) const { return adapter < profile_.adapters.size(); }
    // Stamps the adapter index and Hal into a copy of the stored caps, so profiles need not set
    // them. The caller must have checked Valid first.
    Caps CapsOf(std::uint32_t adapter) const
    {
        Caps c = profile_.adapters[adapter].caps;
        c.adapter = adapter;
        c.deviceType = DevType::Hal;
        return c;
    }

    Profile profile_;
};

} // namespace

Result CheckCreateDevice(const Caps& caps, std::uint32_t flags, WindowHost* window, const PresentParams& params,
                         PresentParams& resolved)
{
    // Masking keeps only the vertex-processing bits. For example, SoftwareVP|HardwareVP or no bit
    // at all matches none of the three values, so the call returns InvalidCall.
    const std::uint32_t vp = flags & (create::SoftwareVP | create::HardwareVP | create::MixedVP);
    if (vp != create::SoftwareVP && vp != create::HardwareVP && vp != create::MixedVP) {
        return InvalidCall; // exactly one kind of vertex processing
    }
    // MixedVP needs the hardware T&L cap as much as HardwareVP does; under NoHardwareTnL, both
    // return NotAvailable.
    if (vp != create::SoftwareVP && !(caps.devCaps & caps::DevHwTransformAndLight)) {
        return NotAvailable;
    }
    // PureDevice needs HardwareVP and the pure-device cap. Lacking either one gives InvalidCall,
    // not NotAvailable.
    if ((flags & create::PureDevice) && (vp != create::HardwareVP || !(caps.devCaps & caps::DevPureDevice))) {
        return InvalidCall;
    }
    if (params.windowed && !(caps.caps2 & caps::Caps2CanRenderWindowed)) {
        return NotAvailable;
    }
    // Resolution works on the copy, so a back buffer that cannot be sized yields InvalidCall with
    // params still unchanged.
    resolved = params;
    return DeviceCore::ResolveBackBuffer(resolved, window) ? Ok : InvalidCall;
}

Profile DefaultProfile()
{
    AdapterProfile a;
    a.description = "Null graphics adapter";
    a.desktop = {1920, 1080, 60, Format::X8R8G8B8};
    // Produces ten modes at 60 Hz: the five sizes in X8R8G8B8 first, then the same five in R5G6B5.
    // EnumAdapterModes reports them in this order.
    for (Format f : {Format::X8R8G8B8, Format::R5G6B5}) {
        for (auto [w, h] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}, {1280u, 1024u}, {1920u, 1080u}}) {
            a.modes.push_back({w, h, 60, f});
        }
    }
    a.caps = DefaultCaps();
    Profile p;
    p.adapters.push_back(a);
    return p;
}

Profile MakeProfile(NamedProfile which)
{
    Profile p = DefaultProfile();
    // The reference points into adapters[0]. SeveralAdaptersOddModes replaces the vector, so caps
    // must not be used after that assignment.
    Caps& caps = p.adapters[0].caps;
    switch (which) {
    case NamedProfile::Default:
        break;
    case NamedProfile::Pow2SquareOnlyMax512:
        caps.textureCaps |= caps::TexPow2 | caps::TexSquareOnly;
        caps.maxTextureWidth = caps.maxTextureHeight = 512;
        break;
    case NamedProfile::Desktop16BitOnly: {
        AdapterProfile& a = p.adapters[0];
        a.desktop.format = Format::R5G6B5;
        // Leaves only the five R5G6B5 modes, which matches the 16-bit desktop set above.
        std::erase_if(a.modes, [](const DisplayMode& m) { return !Is16Bit(m.format); });
        p.deviceType = [](std::uint32_t, Format display, Format backBuffer, bool) {
            return Is16Bit(display) && Is16Bit(backBuffer);
        };
        // With depth-stencil usage the candidate is tested with IsDepthFormat, so the 16-bit rule
        // does not reject depth buffers.
        p.deviceFormat = [](std::uint32_t, Format, std::uint32_t usage, ResourceType, Format candidate) {
            return (usage & usage::DepthStencil) ? IsDepthFormat(candidate) : Is16Bit(candidate);
        };
        break;
    }
    case NamedProfile::NoHardwareTnL:
        // Clearing hardware T&L also clears pure device, so CreateDevice returns NotAvailable for
        // HardwareVP and MixedVP but still accepts SoftwareVP.
        caps.devCaps &= ~(caps::DevHwTransformAndLight | caps::DevPureDevice);
        break;
    case NamedProfile::HardwareTnLWithoutDirectionalLights:
        caps.vertexProcessingCaps &= ~caps::VtxDirectionalLights;
        break;
    case NamedProfile::NoWindowedRendering:
        caps.caps2 &= ~caps::Caps2CanRenderWindowed;
        break;
    case NamedProfile::SeveralAdaptersOddModes: {
        AdapterProfile& a = p.adapters[0];
        a.description = "Null graphics adapter 1";
        a.modes = {
            {640, 350, 60, Format::X8R8G8B8},  {320, 200, 70, Format::R5G6B5},   {640, 480, 60, Format::X8R8G8B8},
            {640, 480, 75, Format::X8R8G8B8},  {640, 480, 85, Format::X8R8G8B8}, {800, 600, 60, Format::R5G6B5},
            {800, 600, 72, Format::R5G6B5},    {800, 600, 60, Format::X8R8G8B8}, {1024, 768, 60, Format::A8R8G8B8},
            {1024, 768, 70, Format::X1R5G5B5}, {640, 400, 70, Format::X8R8G8B8}, {512, 384, 60, Format::X8R8G8B8}};
        // b and c are copied after a's modes are set. c keeps a's twelve modes and desktop and
        // differs only in caps2, so windowed creation on adapter index 2 returns NotAvailable.
        AdapterProfile b = a;
        b.description = "Null graphics adapter 2";
        b.desktop = {1280, 1024, 75, Format::X8R8G8B8};
        b.modes = {{1280, 1024, 75, Format::X8R8G8B8},
                   {1280, 1024, 60, Format::X8R8G8B8},
                   {720, 400, 70, Format::X8R8G8B8},
                   {640, 399, 60, Format::R5G6B5},
                   {1024, 768, 60, Format::R5G6B5}};
        AdapterProfile c = a;
        c.description = "Null graphics adapter 3 (no windowed rendering)";
        c.caps.caps2 = 0;
        p.adapters = {a, b, c};
        break;
    }
    case NamedProfile::UnlimitedLights:
        // This is the largest std::uint32_t value.
        caps.maxActiveLights = 0xFFFFFFFFu;
        break;
    case NamedProfile::CreateDeviceFails:
        p.createDeviceFails = true;
        break;
    }
    return p;
}

// Compares exactly against the quoted strings in the table. On no match it returns false and
// leaves out untouched.
bool ProfileByName(std::string_view name, Profile& out)
{
    static const std::pair<const char*, NamedProfile> names[] = {
        {"default", NamedProfile::Default},
        {"pow2 + square only, max texture 512", NamedProfile::Pow2SquareOnlyMax512},
        {"16-bit desktop only", NamedProfile::Desktop16BitOnly},
        {"no hardware T&L", NamedProfile::NoHardwareTnL},
        {"hardware T&L without directional lights", NamedProfile::HardwareTnLWithoutDirectionalLights},
        {"no windowed rendering", NamedProfile::NoWindowedRendering},
        {"several adapters with modes below 640x400 and duplicate refresh rates",
         NamedProfile::SeveralAdaptersOddModes},
        {"MaxActiveLights 0xFFFFFFFF", NamedProfile::UnlimitedLights},
        {"create device fails", NamedProfile::CreateDeviceFails},
    };
    for (const auto& [n, kind] : names) {
        if (name == n) {
            out = MakeProfile(kind);
            return true;
        }
    }
    return false;
}

Factory* CreateFactory(Profile profile)
{
    return new NullFactory(std::move(profile));
}

void Install(Profile profile)
{
    // The lambda holds the moved profile. Each call passes p by value to CreateFactory, so each
    // factory gets its own copy.
    InstallBackend([p = std::move(profile)]() { return CreateFactory(p); });
}

} // namespace gfx::null
