// The manager's device layer: adapters, modes and formats, device creation, window and full-screen
// switches, and the device objects made and dropped around every reset.

#include <algorithm>

#include "platform/gfx/Device.h"
#include "render/scene/qwCamera.h"
#include "render/fonts/qwFont.h"
#include "render/manager/qwGraphicsManager.h"

using gfx::Format;
using gfx::Result;

namespace {

// The test compares the enum's numeric values, so it holds only while every 16-bit format sits
// between R5G6B5 and A4R4G4B4 in the enum's order.
bool Is16BitFormat(Format f)
{
    const auto v = static_cast<std::uint32_t>(f);
    return v >= static_cast<std::uint32_t>(Format::R5G6B5) && v <= static_cast<std::uint32_t>(Format::A4R4G4B4);
}

// The modes an adapter lists from 640 x 400 up: every one into all, each size and format once
// into modes, sorted by format (the highest first) then size, and each new format into formats.
void ListWorkModes(gfx::Factory& factory, std::uint32_t ordinal, std::vector<gfx::DisplayMode>& all,
                   std::vector<gfx::DisplayMode>& modes, std::vector<Format>& formats)
{
    const std::uint32_t modeCount = factory.GetAdapterModeCount(ordinal);
    for (std::uint32_t i = 0; i < modeCount; ++i) {
        gfx::DisplayMode m;
        if (gfx::Failed(factory.EnumAdapterModes(ordinal, i, &m)))
            continue;
        if (m.width < 640 || m.height < 400)
            continue;
        all.push_back(m); // the options screen lists refresh rates and repeats
        const bool seen = std::any_of(modes.begin(), modes.end(), [&](const gfx::DisplayMode& k) {
            return k.width == m.width && k.height == m.height && k.format == m.format;
        });
        // Once modes is full, later modes still reach all, but no new format is collected, because
        // formats only grows alongside a mode kept here.
        if (seen || modes.size() >= qwGraphicsManager::MaxWorkModes)
            continue;
        // The duplicate test ignores the third field, so refresh-rate variants of one size and
        // format collapse into the single entry stored with that field zeroed.
        modes.push_back({m.width, m.height, 0, m.format});
        if (std::find(formats.begin(), formats.end(), m.format) == formats.end() &&
            formats.size() < qwGraphicsManager::MaxWorkFormats)
            formats.push_back(m.format);
    }
    // For example, within one format 800 x 600 sorts before 1024 x 600, which sorts before 1024 x
    // 768; a format with a higher enum value comes ahead of every mode in a lower one.
    std::sort(modes.begin(), modes.end(), [](const gfx::DisplayMode& a, const gfx::DisplayMode& b) {
        if (a.format != b.format)
            return static_cast<std::uint32_t>(a.format) > static_cast<std::uint32_t>(b.format);
        if (a.width != b.width)
            return a.width < b.width;
        return a.height < b.height;
    });
}

// A display format the device takes, with the vertex processing it runs with and its depth
// buffer's format.
struct AcceptedFormat
{
    Format format;
    std::uint32_t behaviour;
    Format depth;
};

// The formats the device can render in, each with the first vertex processing the manager
// confirms (the fastest the caps offer first) and, where a depth buffer is used, a depth format.
std::vector<AcceptedFormat> AcceptFormats(qwGraphicsManager& manager, gfx::Factory& factory, std::uint32_t ordinal,
                                          const qwDeviceInfo& device, const std::vector<Format>& formats,
                                          bool useDepthBuffer)
{
    std::vector<AcceptedFormat> accepted;
    for (Format f : formats) {
        // The same format f is passed as both format arguments; a format the device type rejects
        // gets no vertex processing and no depth search.
        if (gfx::Failed(factory.CheckDeviceType(ordinal, device.type, f, f, false)))
            continue;
        std::vector<std::uint32_t> choices;
        // The fastest processing is tried first. With this manager's ConfirmDevice the pure choice
        // is always refused, so hardware is the first choice that can pass.
        if (device.caps.devCaps & gfx::caps::DevHwTransformAndLight) {
            if (device.caps.devCaps & gfx::caps::DevPureDevice)
                choices.push_back(gfx::create::PureDevice | gfx::create::HardwareVP);
            choices.insert(choices.end(), {gfx::create::HardwareVP, gfx::create::MixedVP, gfx::create::SoftwareVP});
        } else {
            choices.push_back(gfx::create::SoftwareVP);
        }
        std::uint32_t behaviour = 0;
        for (std::uint32_t c : choices) {
            if (gfx::Succeeded(manager.ConfirmDevice(device.caps, c, f))) {
                behaviour = c;
                break;
            }
        }
        // A zero behaviour means no choice was confirmed, and the format is dropped.
        if (!behaviour)
            continue;
        Format depth = Format::Unknown;
        // Without a depth buffer, depth stays Unknown. With one, a format that has no usable depth
        // format is dropped entirely.
        if (useDepthBuffer && !manager.FindDepthStencilFormat(ordinal, device.type, f, depth))
            continue;
        accepted.push_back({f, behaviour, depth});
    }
    return accepted;
}

// The device's modes: every work mode in each accepted format; the current one is the settings'
// full-screen size, in the desktop's format where it has one. A window needs the desktop's
// format accepted.
void AddDeviceModes(qwDeviceInfo& device, const std::vector<gfx::DisplayMode>& modes,
                    const std::vector<AcceptedFormat>& accepted, const qwGraphicsManager::Settings& settings,
                    Format desktopFormat)
{
    for (const gfx::DisplayMode& m : modes) {
        for (const AcceptedFormat& a : accepted) {
            // Formats are collected without repeats, so each work mode matches at most one
            // accepted format and yields at most one device mode.
            if (a.format == m.format && device.modes.size() < qwDeviceInfo::MaxModes)
                device.modes.push_back({m.width, m.height, a.format, a.behaviour, a.depth});
        }
    }
    // The last mode of the wanted size wins unless one in the desktop format is found, which stops
    // the scan. For example, 1024 x 768 in another format and then in the desktop format ends on
    // the desktop entry. With no size match, currentMode is left as it was.
    for (std::uint32_t i = 0; i < device.modes.size(); ++i) {
        const qwModeInfo& m = device.modes[i];
        if (m.width == settings.FSDisplayWidth && m.height == settings.FSDisplayHeight) {
            device.currentMode = i;
            if (m.format == desktopFormat)
                break;
        }
    }
    const bool desktopAccepted = std::any_of(accepted.begin(), accepted.end(),
                                             [&](const AcceptedFormat& a) { return a.format == desktopFormat; });
    device.canDoWindowed = desktopAccepted && (device.caps.caps2 & gfx::caps::Caps2CanRenderWindowed);
}

// The start-up device: full screen takes the first one; a window needs one that can render
// windowed.
Result ChooseStartDevice(std::vector<qwAdapterInfo>& adapters, std::uint32_t& currentAdapter, bool fullScreen)
{
    // Index 0 is always valid here: EnumerateDevices calls this only with a non-empty list, and it
    // keeps an adapter only if it has a device.
    if (fullScreen) {
        currentAdapter = 0;
        adapters[0].currentDevice = 0;
        adapters[0].devices[0].windowed = false;
        return gfx::Ok;
    }
    for (std::uint32_t a = 0; a < adapters.size(); ++a) {
        for (std::uint32_t d = 0; d < adapters[a].devices.size(); ++d) {
            if (adapters[a].devices[d].canDoWindowed) {
                currentAdapter = a;
                adapters[a].currentDevice = d;
                adapters[a].devices[d].windowed = true;
                return gfx::Ok;
            }
        }
    }
    // When no device can render windowed, a windowed start fails, and the whole enumeration with
    // it.
    return gfx::Fail;
}

} // namespace

// Software vertex processing always passes. Hardware or mixed processing needs directional-light
// support. The format argument is not used.
Result qwGraphicsManager::ConfirmDevice(const gfx::Caps& caps, std::uint32_t behaviour, gfx::Format)
{
    if (behaviour & gfx::create::PureDevice)
        return gfx::Fail;
    if ((behaviour & (gfx::create::HardwareVP | gfx::create::MixedVP)) &&
        !(caps.vertexProcessingCaps & gfx::caps::VtxDirectionalLights))
        return gfx::Fail;
    return gfx::Ok;
}

qwDeviceInfo* qwGraphicsManager::CurrentDeviceInfo()
{
    // Both indices are bounds-checked, so the result is null whenever either points past its list,
    // for example before any enumeration.
    if (currentAdapter_ >= adapters_.size())
        return nullptr;
    qwAdapterInfo& a = adapters_[currentAdapter_];
    return a.currentDevice < a.devices.size() ? &a.devices[a.currentDevice] : nullptr;
}

qwModeInfo* qwGraphicsManager::CurrentMode()
{
    qwDeviceInfo* d = CurrentDeviceInfo();
    return d && d->currentMode < d->modes.size() ? &d->modes[d->currentMode] : nullptr;
}

Result qwGraphicsManager::EnumerateDevices()
{
    // Both lists are cleared first, so a repeated call rebuilds from scratch. displayModes_
    // gathers the modes of every adapter into one list.
    adapters_.clear();
    displayModes_.clear();
    if (!factory_)
        return gfx::Fail;

    const std::uint32_t adapterCount = factory_->GetAdapterCount();
    for (std::uint32_t ordinal = 0; ordinal < adapterCount && adapters_.size() < MaxAdapters; ++ordinal) {
        qwAdapterInfo adapter;
        adapter.ordinal = ordinal;
        factory_->GetAdapterIdentifier(ordinal, gfx::AdapterIdentifierNoWhql, &adapter.identifier);
        // An adapter whose desktop mode cannot be read is skipped before any mode or caps query.
        if (gfx::Failed(factory_->GetAdapterDisplayMode(ordinal, &adapter.desktop)))
            continue;

        std::vector<gfx::DisplayMode> modes;
        // Seeding formats with the desktop format means it is always tested for acceptance, even
        // when no listed mode uses it; canDoWindowed depends on that.
        std::vector<Format> formats{adapter.desktop.format};
        ListWorkModes(*factory_, ordinal, displayModes_, modes, formats);

        // Only the hardware device type is offered.
        qwDeviceInfo device;
        device.type = gfx::DevType::Hal;
        if (gfx::Failed(factory_->GetDeviceCaps(ordinal, device.type, &device.caps)))
            continue;

        const std::vector<AcceptedFormat> accepted =
            AcceptFormats(*this, *factory_, ordinal, device, formats, useDepthBuffer_);
        AddDeviceModes(device, modes, accepted, settings_, adapter.desktop.format);

        if (!device.modes.empty() && adapter.devices.size() < qwAdapterInfo::MaxDevices)
            adapter.devices.push_back(std::move(device));
        // Dropped adapters leave gaps, so an index into adapters_ can differ from the factory's
        // ordinal. That is why CreateDevice passes the stored ordinal.
        if (!adapter.devices.empty())
            adapters_.push_back(std::move(adapter));
    }

    if (adapters_.empty())
        return gfx::Fail;
    return ChooseStartDevice(adapters_, currentAdapter_, settings_.FullScreen);
}

bool qwGraphicsManager::FindDepthStencilFormat(std::uint32_t adapter, gfx::DevType type, Format format,
                                               Format& depthFormat)
{
    // Candidates are tried in this order, and each is allowed only if it meets the minimums. For
    // example, 16 depth bits with 0 stencil bits try D16 first. With 16 and 1, D16, D15S1 and
    // D24X8 are all ruled out, so D24S8 is the first tried.
    const std::uint32_t d = minDepthBits_, s = minStencilBits_;
    const struct
    {
        Format format;
        bool allowed;
    } candidates[] = {
        {Format::D16, d <= 16 && s == 0},   {Format::D15S1, d <= 15 && s <= 1},   {Format::D24X8, d <= 24 && s == 0},
        {Format::D24S8, d <= 24 && s <= 8}, {Format::D24X4S4, d <= 24 && s <= 4}, {Format::D32, d <= 32 && s == 0},
    };
    for (const auto& c : candidates) {
        if (!c.allowed)
            continue;
        // The format must work as a depth-stencil surface for this adapter format and must also
        // match it as the render target. On false, depthFormat is left unchanged.
        if (gfx::Succeeded(factory_->CheckDeviceFormat(adapter, type, format, gfx::usage::DepthStencil,
                                                       gfx::ResourceType::Surface, c.format)) &&
            gfx::Succeeded(factory_->CheckDepthStencilMatch(adapter, type, format, format, c.format))) {
            depthFormat = c.format;
            return true;
        }
    }
    return false;
}

Result qwGraphicsManager::ChooseFormats()
{
    if (!factory_)
        return gfx::Fail;
    // Each pair is written into the members before it is checked, so after a total failure the
    // last pair tried remains. Only adapter 0 and the hardware type are checked.
    auto tryPairs = [&](std::initializer_list<std::pair<Format, Format>> pairs) {
        for (const auto& [display, back] : pairs) {
            displayFormat_ = display;
            backBufferFormat_ = back;
            if (gfx::Succeeded(factory_->CheckDeviceType(0, gfx::DevType::Hal, display, back, false)))
                return true;
        }
        return false;
    };
    if (settings_.BitsPerPixel == 32) {
        if (tryPairs({{Format::A8R8G8B8, Format::A8R8G8B8}, {Format::X8R8G8B8, Format::A8R8G8B8}}))
            return gfx::Ok;
        // The 32-bit request falls back to 16 bits, and the fallback is written into the settings
        // so it persists.
        settings_.BitsPerPixel = 16;
    }
    if (settings_.BitsPerPixel == 16) {
        return tryPairs({{Format::A1R5G5B5, Format::A1R5G5B5},
                         {Format::R5G6B5, Format::A1R5G5B5},
                         {Format::R5G6B5, Format::A4R4G4B4},
                         {Format::A4R4G4B4, Format::A4R4G4B4},
                         {Format::R5G6B5, Format::R5G6B5}})
                   ? gfx::Ok
                   : gfx::Fail;
    }
    // Any other depth, such as 24, returns Ok without touching the formats.
    return gfx::Ok;
}

void qwGraphicsManager::ApplyWindowStyle(gfx::WindowHost* window)
{
    if (window)
        window->SetStyle(settings_.FullScreen ? FullScreenStyle : windowStyle_);
}

void qwGraphicsManager::SizeWindow(gfx::WindowHost* window)
{
    if (!window)
        return;
    const int width = static_cast<int>(settings_.FSDisplayWidth);
    const int height = static_cast<int>(settings_.FSDisplayHeight);
    const gfx::Rect desktop = window->GetDesktopRect();
    // For example, a desktop of 1920 x 1080 at the origin with an 800 x 600 size gives x 560, y
    // 240.
    const int x = desktop.left + ((desktop.right - desktop.left) - width) / 2;
    const int y = desktop.top + ((desktop.bottom - desktop.top) - height) / 2;
    window->SetPos(x, y, width, height);
    // Grow the outer rectangle by the frame so the client area gets the wanted size; a host whose
    // client is already larger gets no negative growth.
    const gfx::Rect client = window->GetClientRect();
    const int growW = std::max(0, width - (client.right - client.left));
    const int growH = std::max(0, height - (client.bottom - client.top));
    // For example, if the client reads 784 x 561 after the first SetPos, the growth is 16 and 39,
    // and the window is set to 816 x 639 at the same corner.
    window->SetPos(x, y, width + growW, height + growH);
}

void qwGraphicsManager::FillPresentParams(gfx::WindowHost* window)
{
    const qwDeviceInfo* device = CurrentDeviceInfo();
    const qwModeInfo* mode = CurrentMode();
    const bool windowed = !settings_.FullScreen;
    // Starting from a default-built value means no field from an earlier fill carries over.
    presentParams_ = gfx::PresentParams{};
    presentParams_.backBufferWidth = settings_.FSDisplayWidth;
    presentParams_.backBufferHeight = settings_.FSDisplayHeight;
    // A window presents in the adapter's desktop format; full screen uses the format ChooseFormats
    // or CreateDevice left in displayFormat_.
    presentParams_.backBufferFormat =
        windowed && currentAdapter_ < adapters_.size() ? adapters_[currentAdapter_].desktop.format : displayFormat_;
    presentParams_.backBufferCount = 1;
    if (device)
        presentParams_.multiSampleType = windowed ? device->multiSampleWindowed : device->multiSampleFullscreen;
    presentParams_.swapEffect = gfx::SwapEffect::Discard;
    presentParams_.window = window;
    presentParams_.windowed = windowed;
    presentParams_.autoDepthStencil = true;
    // The depth format comes from the current mode, so it stays Unknown when the mode was accepted
    // without a depth buffer or when there is no mode.
    presentParams_.depthFormat = mode ? mode->depthFormat : Format::Unknown;
}

Result qwGraphicsManager::CreateDevice(gfx::WindowHost* window)
{
    qwDeviceInfo* device = CurrentDeviceInfo();
    qwModeInfo* mode = CurrentMode();
    // Creation needs a finished enumeration with a current device and mode.
    if (!factory_ || !device || !mode)
        return gfx::Fail;
    ApplyWindowStyle(window);
    // The window is styled and sized before the present parameters are filled, so they describe
    // the window as it will be.
    if (device->windowed)
        SizeWindow(window);
    FillPresentParams(window);
    // The device's own flag decides, overriding the value FillPresentParams took from the
    // settings.
    presentParams_.windowed = device->windowed;

    gfx::Device* created = nullptr;
    const Result r = factory_->CreateDevice(adapters_[currentAdapter_].ordinal, device->type, window, mode->behaviour,
                                            presentParams_, &created);
    // A success code that yields no device is still reported as a failure.
    if (gfx::Failed(r) || !created)
        return gfx::Failed(r) ? r : gfx::Fail;
    device_ = created;
    // The caps are read from the created device. displayFormat_ takes the mode's format, replacing
    // whatever ChooseFormats left there.
    device_->GetDeviceCaps(&caps_);
    behaviour_ = mode->behaviour;
    deviceType_ = device->type;
    displayFormat_ = mode->format;
    backBufferFormat_ = presentParams_.backBufferFormat;
    return gfx::Ok;
}

Result qwGraphicsManager::ResetDevice()
{
    if (!device_)
        return gfx::Fail;
    // Objects are released before Reset and rebuilt only after it succeeds. A failed reset leaves
    // them released, and the next ResetDevice releases again before retrying.
    InvalidateDeviceObjects();
    if (const Result r = device_->Reset(presentParams_); gfx::Failed(r))
        return r;
    RestoreDeviceObjects();
    return gfx::Ok;
}

Result qwGraphicsManager::ToggleFullScreen(gfx::WindowHost* window)
{
    qwDeviceInfo* device = CurrentDeviceInfo();
    if (!device)
        return gfx::Fail;
    // Leaving full screen on a device that cannot render windowed needs another device, which
    // ForceWindowed searches for.
    if (settings_.FullScreen && !device->canDoWindowed)
        return ForceWindowed(window);
    // The settings and the device flag flip together, so FillPresentParams and later calls agree
    // on the new state.
    settings_.FullScreen = !settings_.FullScreen;
    device->windowed = !settings_.FullScreen;
    ApplyWindowStyle(window);
    FillPresentParams(window);
    if (gfx::Succeeded(ResetDevice()))
        return gfx::Ok;
    if (settings_.FullScreen)
        return gfx::Fail;
    // A failed switch to a window falls back to ForceWindowed, which may recreate the device.
    return ForceWindowed(window);
}

Result qwGraphicsManager::ForceWindowed(gfx::WindowHost* window)
{
    qwDeviceInfo* device = CurrentDeviceInfo();
    if (!device || !device->canDoWindowed) {
        device = nullptr;
        // The outer condition ends the search once the inner loop has found a device. This picks
        // the first windowed-capable device in adapter then device order, and it may change
        // currentAdapter_.
        for (std::uint32_t a = 0; a < adapters_.size() && !device; ++a) {
            for (std::uint32_t d = 0; d < adapters_[a].devices.size(); ++d) {
                if (adapters_[a].devices[d].canDoWindowed) {
                    currentAdapter_ = a;
                    adapters_[a].currentDevice = d;
                    device = &adapters_[a].devices[d];
                    break;
                }
            }
        }
        if (!device)
            return gfx::Fail;
    }
    device->windowed = true;
    settings_.FullScreen = false;
    // Only a new or reset device starts from the start states; a device kept as it is keeps the
    // states the caches say it holds (its textures are unbound by the invalidation either way).
    std::uint32_t renderStates[RenderStateCacheSize];
    std::uint32_t stageStates[CachedStages][StageStateCacheSize];
    // InvalidateDeviceObjects resets the state caches, so they are copied here and can be put back
    // if the device is kept.
    std::copy(std::begin(renderStates_), std::end(renderStates_), renderStates);
    std::copy(&stageStates_[0][0], &stageStates_[0][0] + CachedStages * StageStateCacheSize, &stageStates[0][0]);
    InvalidateDeviceObjects();
    if (device_) {
        // Something else still holding the device (a live resource) means it cannot be made
        // again; the manager keeps its reference and its objects come back.
        const std::uint32_t refs = device_->AddRef();
        device_->Release();
        if (refs > 2) {
            std::copy(std::begin(renderStates), std::end(renderStates), renderStates_);
            std::copy(&stageStates[0][0], &stageStates[0][0] + CachedStages * StageStateCacheSize, &stageStates_[0][0]);
            RestoreDeviceObjects();
            return DeviceStillReferenced;
        }
        device_->Release();
        device_ = nullptr;
    }
    // CreateDevice uses whatever currentAdapter_ the search chose. On failure device_ stays null
    // and the objects stay released.
    if (gfx::Failed(CreateDevice(window)))
        return gfx::Fail;
    RestoreDeviceObjects();
    return gfx::Ok;
}

// Holds everything SetDisplayMode changes, so a rejected mode can be undone.
struct qwGraphicsManager::DisplayState
{
    Settings settings;
    std::uint32_t currentWidth, currentHeight;
    Format displayFormat, backBufferFormat;
    gfx::PresentParams presentParams;
    bool deviceWindowed;
};

Result qwGraphicsManager::SetDisplayMode(gfx::WindowHost* window, const gfx::DisplayMode& mode, bool fullScreen)
{
    qwDeviceInfo* device = CurrentDeviceInfo();
    if (!device || !device_)
        return gfx::Fail;
    // The snapshot is taken before any toggle, so the rollback also restores the full-screen
    // setting.
    const DisplayState before{settings_,         currentWidth_,  currentHeight_,  displayFormat_,
                              backBufferFormat_, presentParams_, device->windowed};

    qwFormatDescription description;
    GetFormatDescription(mode.format, description);
    if (fullScreen != settings_.FullScreen)
        ToggleFullScreen(window);
    // ToggleFullScreen can switch adapter or device through ForceWindowed, so the pointer is
    // fetched again.
    device = CurrentDeviceInfo();
    if (!device)
        return gfx::Fail;
    device->windowed = !settings_.FullScreen;
    // A window presents in the desktop format, so its description replaces the requested format's.
    // For example, an X8R8G8B8 desktop yields 32 bits.
    if (device->windowed)
        GetFormatDescription(adapters_[currentAdapter_].desktop.format, description);

    settings_.BitsPerPixel = description.bitsPerPixel;
    settings_.FSDisplayWidth = settings_.FS3DDisplayWidth = currentWidth_ = mode.width;
    settings_.FSDisplayHeight = settings_.FS3DDisplayHeight = currentHeight_ = mode.height;
    // The bits just stored steer ChooseFormats. Its result is not checked, and at depths other
    // than 32 or 16 it leaves the formats unchanged.
    ChooseFormats();
    ApplyWindowStyle(window);
    if (device->windowed)
        SizeWindow(window);
    FillPresentParams(window);

    const Result r = ResetDevice();
    if (gfx::Succeeded(r))
        return r;

    // An unusable mode must not become the next start's mode: everything goes back, and the
    // device is reset once more with the old parameters. Should that fail too, the frame's device
    // check retries with them.
    settings_ = before.settings;
    currentWidth_ = before.currentWidth;
    currentHeight_ = before.currentHeight;
    displayFormat_ = before.displayFormat;
    backBufferFormat_ = before.backBufferFormat;
    device->windowed = before.deviceWindowed;
    ApplyWindowStyle(window);
    if (device->windowed)
        SizeWindow(window);
    // The saved parameters are restored directly rather than refilled, so the second reset uses
    // exactly the previous ones. Its result is not returned; the caller sees the first failure.
    presentParams_ = before.presentParams;
    ResetDevice();
    return r;
}

void qwGraphicsManager::GetFormatDescription(Format format, qwFormatDescription& out)
{
    // The description is cleared first, so a format not listed leaves it all zero, and
    // SetDisplayMode would then store 0 bits per pixel.
    out = qwFormatDescription{};
    switch (format) {
    case Format::R8G8B8:
        out = {24, 0xFF0000, 0xFF00, 0xFF, 0, 0, 0};
        break;
    case Format::A8R8G8B8:
        out = {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 8, 0};
        break;
    case Format::X8R8G8B8:
        out = {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0, 0};
        break;
    case Format::R5G6B5:
        out = {16, 0xF800, 0x7E0, 0x1F, 0, 0, 0};
        break;
    case Format::X1R5G5B5:
        out = {16, 0x7C00, 0x3E0, 0x1F, 0, 0, 0};
        break;
    case Format::A1R5G5B5:
        out = {16, 0x7C00, 0x3E0, 0x1F, 0x8000, 1, 0};
        break;
    case Format::A4R4G4B4:
        out = {16, 0xF00, 0xF0, 0xF, 0xF000, 4, 0};
        break;
    default:
        break;
    }
}

bool qwGraphicsManager::FormatSupported(Format candidate)
{
    // The check runs on adapter 0 with the current device type and display format, so the answer
    // depends on the state CreateDevice last recorded.
    return gfx::Succeeded(
        factory_->CheckDeviceFormat(0, deviceType_, displayFormat_, 0, gfx::ResourceType::Texture, candidate));
}

Format qwGraphicsManager::ChooseTextureFormat(std::uint32_t bits, std::uint32_t alphaBits)
{
    if (!factory_)
        return Format::Unknown;
    // The fallback is returned without being checked against the device.
    auto firstSupported = [&](std::initializer_list<Format> list, Format fallback) {
        for (Format f : list)
            if (FormatSupported(f))
                return f;
        return fallback;
    };
    const bool display32 = displayFormat_ == Format::A8R8G8B8 || displayFormat_ == Format::X8R8G8B8;
    if (display32) {
        // Only the preferred format is checked; if it is unsupported, the other 32-bit format is
        // returned without a check.
        if (bits == 24 || bits == 32) {
            if (alphaBits < 1)
                return FormatSupported(Format::X8R8G8B8) ? Format::X8R8G8B8 : Format::A8R8G8B8;
            return FormatSupported(Format::A8R8G8B8) ? Format::A8R8G8B8 : Format::X8R8G8B8;
        }
        // A 16-bit request whose preferred formats are unsupported, or any other bit count, falls
        // through to the lists below.
        if (bits == 16) {
            if (alphaBits < 1) {
                if (FormatSupported(Format::R5G6B5))
                    return Format::R5G6B5;
                if (FormatSupported(Format::X1R5G5B5))
                    return Format::X1R5G5B5;
            } else if (FormatSupported(Format::A4R4G4B4)) {
                return Format::A4R4G4B4;
            }
        }
    } else if (!Is16BitFormat(displayFormat_)) {
        // Any other display format, Unknown included, gives no texture format.
        return Format::Unknown;
    }
    // On a 16-bit display only alphaBits matters. For example, a request for 32 bits with 8 alpha
    // bits takes the last list, starting with A4R4G4B4.
    if (alphaBits < 1)
        return firstSupported({Format::R5G6B5, Format::X1R5G5B5, Format::A1R5G5B5, Format::A4R4G4B4}, Format::A8R8G8B8);
    if (alphaBits == 1)
        return firstSupported({Format::A1R5G5B5, Format::A4R4G4B4, Format::R5G6B5, Format::X1R5G5B5}, Format::A8R8G8B8);
    return firstSupported({Format::A4R4G4B4, Format::A1R5G5B5, Format::R5G6B5, Format::X1R5G5B5}, Format::A8R8G8B8);
}

// ---------------------------------------------------------------- device objects

void qwGraphicsManager::CreateDeviceObjects()
{
    SetRenderState(gfx::rs::Lighting, 0);
    SetRenderState(gfx::rs::LocalViewer, 0);
    SetRenderState(gfx::rs::Ambient, PackColor(ambient_[0], ambient_[1], ambient_[2], ambient_[3]));
    if (device_ && camera_)
        device_->SetTransform(gfx::ts::Projection, camera_->GetProjection());
    SetZEnable(true);
    if (device_) {
        device_->GetDeviceCaps(&caps_);
        // A reported all-ones limit is treated as 64 lights.
        maxActiveLights_ = caps_.maxActiveLights == 0xFFFFFFFFu ? 64 : caps_.maxActiveLights;
    }
    CreateDynamicBuffers();
    CreateFrameObjects();
}

void qwGraphicsManager::InvalidateDeviceObjects()
{
    // Clearing the state caches here is why ForceWindowed saves and restores them around this
    // call.
    qwFontRegistry::InvalidateDeviceObjects();
    ReleaseFrameObjects();
    ReleaseDynamicBuffers();
    ResetStateCaches();
    InvalidateSceneTrees();
    RemoveDefaultPools();
}

void qwGraphicsManager::RestoreDeviceObjects()
{
    // Fonts and scene trees come back first, and CreateDeviceObjects then sets the start states,
    // the projection and the buffers.
    qwFontRegistry::RestoreDeviceObjects();
    RestoreSceneTrees();
    CreateDeviceObjects();
}

void qwGraphicsManager::AddLight(qwLightSource* light)
{
    // Null is ignored. Adding the same light twice lists it twice.
    if (light)
        lights_.push_back(light);
}
