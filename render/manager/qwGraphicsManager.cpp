/*
 * Starts the renderer and keeps its display settings. Initialize reads the graphics section of the
 * settings file, or takes a Settings record. It then creates the device-layer factory, enumerates
 * devices, shrinks a first start's window to the desktop, picks formats and creates the device,
 * and finally builds the device objects and startup fonts. Setting lines are cut by LineTokens and
 * matched by key in ParseConfigLine, and FormatGraphicsConfig writes them back from the current
 * size. Teardown releases pools before the device and the device before the factory, and it
 * rewrites the settings only after a start that succeeded.
 */
#include "render/manager/qwGraphicsManager.h"

#include <cstdio>

#include "platform/gfx/Device.h"
#include "render/pools/qwBufferPools.h"
#include "render/scene/qwCamera.h"
#include "render/fonts/qwFont.h"
#include "render/frame/qwDrawBatch.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/textures/qwTextureCache.h"
#include "render/textures/qwTexturePage.h"
#include "services/base/qwConfigFile.h"
#include "services/base/qwDiagnostics.h"

namespace {

// Module-wide: every manager and every caller of the static accessors shares this one value.
std::uint32_t g_clearColor = 0xFF333333u;
// Kept ending in a backslash, as SetGraphicsFolder leaves it.
std::string g_graphicsFolder = "Graphics\\";

const qw::ConfigSection kGraphicsSection{"[Begin Graphics Config]", "[End Graphics Config]"};
const qw::ConfigSection kFontSection{"[Begin Font Config]", "[End Font Config]"};

constexpr std::string_view kKeyDelimiters = " ,=\n";
// Without blanks as delimiters, a string value keeps its inner and leading spaces up to a comma,
// '=' or newline.
constexpr std::string_view kStringDelimiters = ",=\n";

// Sizes outside this range would fail device creation or ask for a huge back buffer; such a value
// in the file is ignored.
constexpr int kMinDisplaySize = 320;
constexpr int kMaxDisplaySize = 8192;

// Cuts a line the way the setting lines have always been cut: each token may use its own
// delimiters, runs of delimiters count as one, and the delimiter that ends a token is consumed
// with it (so "DisplayDriver = X" leaves " X" for a value read without blanks as delimiters).
class LineTokens
{
public:
    explicit LineTokens(std::string_view line) : line_(line) {}

    // Returns the next token, starting after the delimiter the previous token consumed. On false
    // the token is unchanged and pos_ moves to the end, so every later call also fails.
    bool Next(std::string_view delimiters, std::string_view& token)
    {
        const std::size_t begin = line_.find_first_not_of(delimiters, pos_);
        if (begin == std::string_view::npos) {
            pos_ = line_.size();
            return false;
        }
        std::size_t end = line_.find_first_of(delimiters, begin);
        if (end == std::string_view::npos) {
            end = line_.size();
            pos_ = end;
        } else {
            // Skips exactly one delimiter. Example: for "FullScreen=1" the key ends at index 10
            // ('='), pos_ becomes 11, and the value is "1".
            pos_ = end + 1;
        }
        token = line_.substr(begin, end - begin);
        return true;
    }

private:
    std::string_view line_;
    std::size_t pos_ = 0;
};

} // namespace

// The draw batch takes the manager by reference at construction. The owned camera is the default
// until SetCamera replaces it.
qwGraphicsManager::qwGraphicsManager()
    : pools_(std::make_unique<qwBufferPools>()), drawBatch_(std::make_unique<qwDrawBatch>(*this))
{
    ownedCamera_ = std::make_unique<qwCamera>();
    camera_ = ownedCamera_.get();
    transparentSubsets_.reserve(kTransparentSubsetsReserved);
    // The default font and the font section's lines go to the font registry unless a test
    // installs another host.
    fontHost_ = GetFontRegistryHost();
    // renderStates_ and stageStates_ have no initializer, so they must be filled here before any
    // SetRenderState compares against them.
    ResetStateCaches();
}

qwGraphicsManager::~qwGraphicsManager()
{
    // Queued objects drop their references before anything they may use is released.
    ReleaseRemovalQueue();
    ReleaseAll();
    // The application wrote the section already; this second write keeps the same values. A
    // manager that never started writes nothing, so a failed start leaves no settings behind.
    if (initialized_ && !configPath_.empty())
        WriteConfig(configPath_.c_str());
}

// Order matters: objects holding device buffers and textures go first, the pools before the
// device, and the device before the factory.
void qwGraphicsManager::ReleaseAll()
{
    // Line buffer, contexts, render list, meshes, dynamic buffers, fonts, texture cache and images,
    // debug lines, texture pages and the model-file registry, transparent lists, then the device.
    ReleaseRemovalQueue();
    ReleaseFrameObjects();
    ReleaseRenderList();
    ReleaseDynamicBuffers();
    qwFontRegistry::ReleaseAll();
    qwTextureCache::ReleaseAll();
    qwImageList::ReleaseAll();
    debugLines_.clear();
    DestroyTexturePages();
    ReleaseModelFiles();
    transparentSubsets_.clear();
    // Every pool holds device buffers: they go before the device.
    pools_->Clear();
    lights_.clear();
    // A recreated texture could reuse an old address; a stale entry here would make SetTexture
    // skip binding it.
    for (gfx::Texture*& t : textures_)
        t = nullptr;
    // Nulled after release so a later ReleaseAll does not release it again.
    if (device_) {
        device_->Release();
        device_ = nullptr;
    }
    if (factory_) {
        factory_->Release();
        factory_ = nullptr;
    }
}

// These forward straight to the font registry, not through fontHost_, so installing another host
// does not change what they find.
qwFont* qwGraphicsManager::GetFont(const std::string& name)
{
    return qwFontRegistry::GetFont(name);
}

qwTexture* qwGraphicsManager::GetFontTexture(const std::string& name)
{
    return qwFontRegistry::GetFontTexture(name);
}

bool qwGraphicsManager::GetFontGlyph(const std::string& name, int character, float& uMin, float& vMin, float& uMax,
                                     float& vMax, float& width, float& height, int& advance, int& bearingX,
                                     int& bearingY)
{
    return qwFontRegistry::GetFontGlyph(name, character, uMin, vMin, uMax, vMax, width, height, advance, bearingX,
                                        bearingY);
}

// The same pointer returns early, so an owned camera is never reset onto itself and deleted.
// previous deletes the old owned camera on return, whether or not the new one is owned.
void qwGraphicsManager::SetCamera(qwCamera* camera, bool owned)
{
    if (camera == camera_)
        return;
    std::unique_ptr<qwCamera> previous = std::move(ownedCamera_);
    camera_ = camera;
    if (owned)
        ownedCamera_.reset(camera);
}

// ---------------------------------------------------------------- start-up

bool qwGraphicsManager::Initialize(gfx::WindowHost* window, const char* configPath, const Settings* settings,
                                   bool forceFullScreen)
{
    // A path wins over a settings record. If the read fails, the defaults stay, and sizeGiven_
    // stays false unless a line set it.
    if (configPath) {
        configPath_ = configPath;
        if (ReadGraphicsConfig(configPath))
            qw::DebugPrintf("[ qwGraphicsManager::Initialize ] : Settings loaded from file %s\n", configPath);
        else
            qw::DebugPrintf("[ qwGraphicsManager::Initialize ] : Unable to load settings from file %s\n", configPath);
    } else if (settings) {
        settings_ = *settings;
        sizeGiven_ = true;
    }
    if (forceFullScreen)
        settings_.FullScreen = true;
    // The current size starts at the requested full-screen size; FitStartSize may still change it.
    currentWidth_ = settings_.FSDisplayWidth;
    currentHeight_ = settings_.FSDisplayHeight;

    factory_ = gfx::Create(gfx::SdkVersion);
    if (!factory_) {
        qw::DebugOutput("[ qwGraphicsManager::Initialize ] : No graphics device layer is available\n");
        return false;
    }
    if (gfx::Failed(EnumerateDevices())) {
        qw::DebugOutput("[ qwGraphicsManager::Initialize ] : No usable graphics device was found\n");
        return false;
    }
    // Needs the enumerated adapters' desktop mode, so it runs after EnumerateDevices.
    FitStartSize();
    windowStyle_ = WindowedStyle;
    // A window shows in the desktop's depth whatever the file asked for, as a mode change finds:
    // the options list the sizes of the depth in use.
    if (const qwDeviceInfo* device = CurrentDeviceInfo(); device && device->windowed) {
        qwFormatDescription description;
        GetFormatDescription(adapters_[currentAdapter_].desktop.format, description);
        settings_.BitsPerPixel = description.bitsPerPixel;
    }
    ChooseFormats();
    // Treated as a failure too when the call reports success but leaves no device.
    if (const gfx::Result r = CreateDevice(window); gfx::Failed(r) || !device_) {
        qw::DebugPrintf("[ qwGraphicsManager::Initialize ] : Unable to create the graphics device (%s)\n",
                        gfx::ResultName(r));
        return false;
    }
    CreateDeviceObjects();
    CreateTexturePages();
    CreateModelFileRegistry();
    LoadStartupFonts();
    // Set last: the destructor's settings rewrite depends on it, so any earlier return leaves the
    // file untouched.
    initialized_ = true;
    return true;
}

void qwGraphicsManager::FitStartSize()
{
    // There is nothing to fit when a size was named, when full screen uses a mode, or when no
    // adapter was enumerated.
    if (sizeGiven_ || settings_.FullScreen || currentAdapter_ >= adapters_.size())
        return;
    const gfx::DisplayMode& desktop = adapters_[currentAdapter_].desktop;
    const auto fits = [&](std::uint32_t width, std::uint32_t height) {
        return width <= desktop.width && height <= desktop.height;
    };
    // A desktop of unknown size holds any window.
    if (desktop.width == 0 || desktop.height == 0 || fits(settings_.FSDisplayWidth, settings_.FSDisplayHeight))
        return;
    // Takes the largest area that fits, and ties keep the earlier entry. Example: on a 1366x768
    // desktop, from {1280x720, 1024x768}, 1280x720 (921600) beats 1024x768 (786432). The 64-bit
    // products cannot overflow.
    std::pair<std::uint32_t, std::uint32_t> best{0, 0};
    for (const auto& [width, height] : startSizes_)
        if (fits(width, height) && std::uint64_t{width} * height > std::uint64_t{best.first} * best.second)
            best = {width, height};
    // When no start size fits, the too-large default stays.
    if (best.first == 0)
        return;
    // Both the full-screen and the 3D fields are set, so GetScreenWidth and GetCurrentWidth agree.
    settings_.FSDisplayWidth = settings_.FS3DDisplayWidth = currentWidth_ = best.first;
    settings_.FSDisplayHeight = settings_.FS3DDisplayHeight = currentHeight_ = best.second;
}

void qwGraphicsManager::LoadStartupFonts()
{
    if (!fontHost_)
        return;
    // Registered first, so "System" exists before the file's LoadFont lines run.
    fontHost_->MakeFont("Arial", 16, "System");
    if (!configPath_.empty())
        ReadFontConfig(configPath_.c_str());
}

// ---------------------------------------------------------------- configuration

bool qwGraphicsManager::ReadSection(const char* path, std::string_view beginLine, std::string_view endLine)
{
    if (!path || !*path)
        return false;
    const qw::ConfigSection section{beginLine, endLine};
    // Both sections go through the same parser, so any key is honoured in either section.
    return qw::ReadConfigSection(path, section, [this](std::string_view line) { ParseConfigLine(line); });
}

bool qwGraphicsManager::ReadGraphicsConfig(const char* path)
{
    return ReadSection(path, kGraphicsSection.beginLine, kGraphicsSection.endLine);
}

bool qwGraphicsManager::ReadFontConfig(const char* path)
{
    return ReadSection(path, kFontSection.beginLine, kFontSection.endLine);
}

void qwGraphicsManager::ParseConfigLine(std::string_view line)
{
    LineTokens tokens(line);
    std::string_view key;
    // An empty line, or one made only of delimiters, is ignored.
    if (!tokens.Next(kKeyDelimiters, key))
        return;

    std::string_view value;
    // In every helper below, a missing value leaves the field at its current value.
    auto boolean = [&](bool& field) {
        if (tokens.Next(kKeyDelimiters, value))
            field = qw::ConfigNumber(value) != 0;
    };
    auto number = [&](std::uint32_t& field) {
        if (tokens.Next(kKeyDelimiters, value))
            field = static_cast<std::uint32_t>(qw::ConfigNumber(value));
    };
    auto size = [&](std::uint32_t& field) {
        if (tokens.Next(kKeyDelimiters, value)) {
            const int n = qw::ConfigNumber(value);
            // An out-of-range size is dropped and the previous or default value stays.
            if (n >= kMinDisplaySize && n <= kMaxDisplaySize)
                field = static_cast<std::uint32_t>(n);
        }
    };
    auto text = [&](std::string& field) {
        if (tokens.Next(kStringDelimiters, value))
            field = std::string(value);
    };

    if (key == "3DHardware")
        boolean(settings_.Hardware3D);
    else if (key == "FullScreen")
        boolean(settings_.FullScreen);
    else if (key == "FSDisplayWidth" || key == "FSDisplayHeight") {
        // Set even when the value is missing or out of range, so a file naming any width or height
        // turns FitStartSize off.
        sizeGiven_ = true;
        size(key == "FSDisplayWidth" ? settings_.FSDisplayWidth : settings_.FSDisplayHeight);
    } else if (key == "FS3DDisplayWidth")
        size(settings_.FS3DDisplayWidth);
    else if (key == "FS3DDisplayHeight")
        size(settings_.FS3DDisplayHeight);
    else if (key == "BitsPerPixel")
        number(settings_.BitsPerPixel);
    else if (key == "DisplayDriver")
        text(settings_.DisplayDriver);
    else if (key == "MagMinFiltering")
        text(settings_.MagMinFiltering);
    else if (key == "GfxDetail") {
        if (tokens.Next(kStringDelimiters, value))
            settings_.GfxDetail = qw::ConfigNumber(value);
    } else if (key == "DepthStencilFormat")
        text(settings_.DepthStencilFormat);
    else if (key == "EnableDepthStencil")
        boolean(settings_.EnableDepthStencil);
    else if (key == "LoadFont") {
        std::string_view name, file;
        // The name stops at a blank, comma or '=', while the file keeps spaces. Example: "LoadFont
        // Title, Fonts\Big Title.fnt" gives name "Title" and file " Fonts\Big Title.fnt", with the
        // leading space.
        if (tokens.Next(kKeyDelimiters, name) && tokens.Next(kStringDelimiters, file))
            LoadFont(std::string(file), std::string(name), 0);
    }
}

std::string qwGraphicsManager::FormatGraphicsConfig() const
{
    std::string out;
    // The longest key (17 characters), '=', a long long's 20 digits and '\n' fit in 64 bytes.
    char line[64];
    auto add = [&](const char* key, long long value) {
        std::snprintf(line, sizeof line, "%s=%lld\n", key, value);
        out += line;
    };
    add("3DHardware", settings_.Hardware3D ? 1 : 0);
    add("FullScreen", settings_.FullScreen ? 1 : 0);
    // The current size goes into both the full-screen and the 3D keys, so a size changed in play
    // is what gets saved.
    add("FSDisplayWidth", static_cast<int>(currentWidth_));
    add("FSDisplayHeight", static_cast<int>(currentHeight_));
    add("FS3DDisplayWidth", static_cast<int>(currentWidth_));
    add("FS3DDisplayHeight", static_cast<int>(currentHeight_));
    add("BitsPerPixel", static_cast<int>(settings_.BitsPerPixel));
    add("GfxDetail", settings_.GfxDetail);
    // String values are appended directly rather than through line, so any length survives.
    out += "MagMinFiltering=" + settings_.MagMinFiltering + "\n";
    add("EnableDepthStencil", settings_.EnableDepthStencil ? 1 : 0);
    out += "DepthStencilFormat=" + settings_.DepthStencilFormat + "\n";
    // Always written as Default, whatever DisplayDriver was read.
    out += "DisplayDriver=Default\n";
    return out;
}

bool qwGraphicsManager::WriteConfig(const char* path)
{
    if (!path || !*path)
        return false;
    return qw::WriteConfigSection(path, kGraphicsSection, FormatGraphicsConfig());
}

bool qwGraphicsManager::LoadFont(const std::string& file, const std::string& name, int flags)
{
    // False without a host.
    return fontHost_ && fontHost_->LoadFont(file, name, flags);
}

// ---------------------------------------------------------------- module state

void qwGraphicsManager::SetClearColor(std::uint32_t argb)
{
    g_clearColor = argb;
}

std::uint32_t qwGraphicsManager::GetClearColor()
{
    return g_clearColor;
}

const math::Matrix& qwGraphicsManager::GetIdentityMatrix()
{
    // Built on the first call; the language makes that initialisation happen once even across
    // threads.
    static const math::Matrix identity = math::Identity();
    return identity;
}

void qwGraphicsManager::SetGraphicsFolder(std::string_view path)
{
    g_graphicsFolder = path;
    // Example: "Data\Gfx" becomes "Data\Gfx\". An empty path stays empty, so texture names are
    // used as given.
    if (!g_graphicsFolder.empty() && g_graphicsFolder.back() != '\\')
        g_graphicsFolder += '\\';
}

const std::string& qwGraphicsManager::GetGraphicsFolder()
{
    return g_graphicsFolder;
}

// The camera operations are in qwGraphicsManagerCamera.cpp.
