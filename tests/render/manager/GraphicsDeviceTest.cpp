// Start-up, device choice, display modes and the device's life, over null device profiles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "GraphicsTestHelpers.h"
#include "platform/gfx/null/NullDevice.h"
#include "render/scene/qwCamera.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/TempDir.h"

namespace {

using bftest::NullGraphicsTest;
using gfx::Format;
using gfx::null::NamedProfile;

// Devices of the null backend are DeviceCore objects, which expose the back-buffer size. The cast
// holds only while that backend is installed, as it is in every test here.
gfx::null::DeviceCore* Core(gfx::Device* d)
{
    return static_cast<gfx::null::DeviceCore*>(d);
}

// The tests use the manager, window and font host members and the Start helper inherited from
// NullGraphicsTest.
class GraphicsStart : public NullGraphicsTest
{
};

TEST_F(GraphicsStart, ConfigFileSizesTheBackBuffer)
{
    bftest::TempDir dir;
    // A font section sits beside the graphics section; Initialize must act on both.
    const auto path = dir.Write("Brickfall.cfg", "[Begin Graphics Config]\nFSDisplayWidth=1024\nFSDisplayHeight=768\n"
                                                 "[End Graphics Config]\n[Begin Font Config]\nLoadFont A,B.qwff\n"
                                                 "[End Font Config]\n");
    // The backend is installed before the manager is built, and Initialize enumerates it.
    gfx::null::Install(gfx::null::DefaultProfile());
    manager = std::make_unique<qwGraphicsManager>();
    manager->SetFontHost(&fonts);
    // Captures diagnostic output while Initialize runs so the log line can be checked.
    qw::DiagnosticsCapture capture;
    ASSERT_TRUE(manager->Initialize(&window, path.c_str(), nullptr, false));
    EXPECT_NE(capture.output.find("Settings loaded from file"), std::string::npos);
    EXPECT_EQ(Core(Device())->BackBufferWidth(), 1024u);
    EXPECT_EQ(Core(Device())->BackBufferHeight(), 768u);
    // The default font is made first, then the fonts the file names are loaded.
    EXPECT_EQ(fonts.calls, (std::vector<std::string>{"MakeFont Arial|16|System", "LoadFont B.qwff|A|0"}));
    // A started manager is the one GetInstance returns.
    EXPECT_EQ(qwGraphicsManager::GetInstance(), manager.get());
}

TEST_F(GraphicsStart, FailedDeviceCreationFailsAndTouchesNothingElse)
{
    bftest::TempDir dir;
    const auto path = dir.Write("Brickfall.cfg", "[Begin Font Config]\nLoadFont A,B.qwff\n[End Font Config]\n");
    // A profile whose device creation fails.
    gfx::null::Install(gfx::null::MakeProfile(NamedProfile::CreateDeviceFails));
    manager = std::make_unique<qwGraphicsManager>();
    manager->SetFontHost(&fonts);
    EXPECT_FALSE(manager->Initialize(&window, path.c_str(), nullptr, false));
    EXPECT_EQ(manager->GetDevice(), nullptr);
    // No font is made or loaded when the device fails, even though the file names one.
    EXPECT_TRUE(fonts.calls.empty());
    const std::string before = bftest::ReadFileText(path);
    // Destroying a manager that never started leaves the file as it was.
    manager.reset(); // a failed start writes no settings
    EXPECT_EQ(bftest::ReadFileText(path), before);
}

TEST_F(GraphicsStart, NoBackendFails)
{
    // An empty backend, so there is nothing to create a device with.
    gfx::InstallBackend({});
    manager = std::make_unique<qwGraphicsManager>();
    EXPECT_FALSE(manager->Initialize(&window, nullptr, nullptr, false));
    EXPECT_EQ(manager->GetDevice(), nullptr);
}

TEST_F(GraphicsStart, UnlistedSizeUsesFirstModeButConfiguredBackBuffer)
{
    qwGraphicsManager::Settings s;
    // 700x500 matches no mode of the default profile.
    s.FSDisplayWidth = 700;
    s.FSDisplayHeight = 500;
    ASSERT_TRUE(Start(NamedProfile::Default, s));
    const auto& dev = manager->GetAdapters()[0].devices[0];
    // The display falls back to the first mode, but the back buffer and the window's client area
    // take the configured size.
    EXPECT_EQ(dev.currentMode, 0u);
    EXPECT_EQ(Core(Device())->BackBufferWidth(), 700u);
    EXPECT_EQ(Core(Device())->BackBufferHeight(), 500u);
    EXPECT_EQ(window.GetClientRect(), (gfx::Rect{0, 0, 700, 500}));
}

TEST_F(GraphicsStart, StartModePrefersDesktopFormat)
{
    auto p = gfx::null::DefaultProfile();
    // Two modes differing only in format. The start mode must be the X8R8G8B8 one, which
    // GetDisplayFormat then reports too.
    p.adapters[0].modes = {{800, 600, 60, Format::X8R8G8B8}, {800, 600, 60, Format::A8R8G8B8}};
    ASSERT_TRUE(Start(p));
    const auto& dev = manager->GetAdapters()[0].devices[0];
    EXPECT_EQ(dev.modes[dev.currentMode].format, Format::X8R8G8B8);
    EXPECT_EQ(manager->GetDisplayFormat(), Format::X8R8G8B8);
}

TEST_F(GraphicsStart, SmallModesDroppedAndRefreshRatesListed)
{
    // A profile with modes under 640x400 and the same size at several refresh rates over several
    // adapters.
    ASSERT_TRUE(Start(NamedProfile::SeveralAdaptersOddModes));
    for (const auto& a : manager->GetAdapters())
        for (const auto& d : a.devices)
            for (const auto& m : d.modes)
                EXPECT_FALSE(m.width < 640 || m.height < 400) << m.width << "x" << m.height;
    // Counts entries in the flat display-mode list, which keeps refresh rates apart; the
    // per-device list checked next holds each size and format once.
    int listed800 = 0;
    for (const auto& m : manager->GetDisplayModes()) {
        EXPECT_FALSE(m.width < 640 || m.height < 400);
        listed800 += m.width == 800 && m.height == 600 && m.format == Format::R5G6B5;
    }
    EXPECT_EQ(listed800, 4); // 60 and 72 Hz, on the first and third adapter
    const auto& modes = manager->GetAdapters()[0].devices[0].modes;
    EXPECT_EQ(std::count_if(
                  modes.begin(), modes.end(),
                  [](const qwModeInfo& m) { return m.width == 800 && m.height == 600 && m.format == Format::R5G6B5; }),
              1);
    // Sorted by format descending, then width, then height.
    for (std::size_t i = 1; i < modes.size(); ++i) {
        const auto& a = modes[i - 1];
        const auto& b = modes[i];
        // Formats compare by their enum values.
        EXPECT_TRUE(a.format > b.format ||
                    (a.format == b.format && (a.width < b.width || (a.width == b.width && a.height < b.height))));
    }
}

// Runs once for each profile that must end in software vertex processing.
class SoftwareProcessing : public NullGraphicsTest, public ::testing::WithParamInterface<NamedProfile>
{
};

TEST_P(SoftwareProcessing, EveryFormatGetsSoftwareVertexProcessing)
{
    ASSERT_TRUE(Start(GetParam()));
    // The behaviour flags of every mode, not only the chosen one, must name software processing.
    for (const auto& m : manager->GetAdapters()[0].devices[0].modes)
        EXPECT_EQ(m.behaviour, gfx::create::SoftwareVP);
    EXPECT_EQ(manager->GetBehaviourFlags(), gfx::create::SoftwareVP);
}

INSTANTIATE_TEST_SUITE_P(Profiles, SoftwareProcessing,
                         ::testing::Values(NamedProfile::NoHardwareTnL,
                                           NamedProfile::HardwareTnLWithoutDirectionalLights));

TEST_F(GraphicsStart, HardwareProcessingWhenOffered)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(manager->GetBehaviourFlags(), gfx::create::HardwareVP); // the pure device is refused
    // The first mode of the default profile pairs with the D16 depth format.
    EXPECT_EQ(manager->GetAdapters()[0].devices[0].modes[0].depthFormat, Format::D16);
}

TEST_F(GraphicsStart, ThirtyTwoBitsFallBackOnSixteenBitDesktop)
{
    bftest::TempDir dir;
    // Asks for 32 bits on a desktop that has only 16-bit modes.
    const auto path = dir.Write("Brickfall.cfg", "[Begin Graphics Config]\nBitsPerPixel=32\n[End Graphics Config]\n");
    gfx::null::Install(gfx::null::MakeProfile(NamedProfile::Desktop16BitOnly));
    manager = std::make_unique<qwGraphicsManager>();
    ASSERT_TRUE(manager->Initialize(&window, path.c_str(), nullptr, false));
    // The depth falls back to 16, and the written file stores the fallback instead of the 32 it
    // asked for.
    EXPECT_EQ(manager->GetBitsPerPixel(), 16u);
    ASSERT_TRUE(manager->WriteConfig(path.c_str()));
    EXPECT_NE(bftest::ReadFileText(path).find("\nBitsPerPixel=16\n"), std::string::npos);
    // On that 16-bit display, a 32-bit image with 8 alpha bits gets A4R4G4B4.
    EXPECT_EQ(manager->ChooseTextureFormat(32, 8), Format::A4R4G4B4);
}

TEST_F(GraphicsStart, TextureFormatsOnThirtyTwoBitDisplay)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(manager->GetDisplayFormat(), Format::X8R8G8B8);
    // Image depth and alpha bits against the texture format chosen on the 32-bit display. Even one
    // alpha bit at 16 bits picks A4R4G4B4, and 8-bit images go to R5G6B5.
    const struct
    {
        std::uint32_t bits, alpha;
        Format expected;
    } cases[] = {{24, 0, Format::X8R8G8B8},
                 {32, 8, Format::A8R8G8B8},
                 {16, 0, Format::R5G6B5},
                 {16, 1, Format::A4R4G4B4},
                 {8, 0, Format::R5G6B5}};
    for (const auto& c : cases)
        EXPECT_EQ(manager->ChooseTextureFormat(c.bits, c.alpha), c.expected) << c.bits << "/" << c.alpha;
}

TEST(GraphicsFormats, Descriptions)
{
    // Each expected description is the depth, the red, green, blue and alpha masks, then two more
    // values. Unknown and D16 give all zeros.
    const struct
    {
        Format format;
        qwFormatDescription d;
    } cases[] = {
        {Format::R8G8B8, {24, 0xFF0000, 0xFF00, 0xFF, 0, 0, 0}},
        {Format::A8R8G8B8, {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 8, 0}},
        {Format::X8R8G8B8, {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0, 0}},
        {Format::R5G6B5, {16, 0xF800, 0x7E0, 0x1F, 0, 0, 0}},
        {Format::X1R5G5B5, {16, 0x7C00, 0x3E0, 0x1F, 0, 0, 0}},
        {Format::A1R5G5B5, {16, 0x7C00, 0x3E0, 0x1F, 0x8000, 1, 0}},
        {Format::A4R4G4B4, {16, 0xF00, 0xF0, 0xF, 0xF000, 4, 0}},
        {Format::Unknown, {}},
        {Format::D16, {}},
    };
    for (const auto& c : cases) {
        qwFormatDescription d;
        // Set to 99 first so the memcmp shows that GetFormatDescription overwrites every field,
        // this one included.
        d.reserved = 99;
        qwGraphicsManager::GetFormatDescription(c.format, d);
        EXPECT_EQ(std::memcmp(&d, &c.d, sizeof d), 0) << static_cast<int>(c.format);
    }
}

TEST_F(GraphicsStart, OversizedAdapterListsStayInCapacity)
{
    gfx::null::Profile p = gfx::null::DefaultProfile();
    gfx::null::AdapterProfile a = p.adapters[0];
    // Rebuilds the first adapter's mode list to overflow every capacity.
    a.modes.clear();
    // 30 formats first (unknown numbers pass every check of this profile), then 200 more modes.
    for (std::uint32_t i = 0; i < 30; ++i)
        a.modes.push_back({800, 600, 60, static_cast<Format>(200 + i)});
    const Format formats[] = {Format::X8R8G8B8, Format::R5G6B5, Format::A8R8G8B8};
    // 200 modes of different widths, cycling through three real formats.
    for (std::uint32_t i = 0; i < 200; ++i)
        a.modes.push_back({640 + i, 480, 60, formats[i % 3]});
    // Twelve copies of the adapter, each with 30 + 200 = 230 modes.
    p.adapters.assign(12, a);
    ASSERT_TRUE(Start(p));
    // Adapters past MaxAdapters are dropped.
    EXPECT_EQ(manager->GetAdapters().size(), qwGraphicsManager::MaxAdapters);
    for (const auto& ad : manager->GetAdapters()) {
        ASSERT_EQ(ad.devices.size(), 1u);
        const auto& modes = ad.devices[0].modes;
        // Modes in formats past the format list's capacity find no accepted format.
        EXPECT_GT(modes.size(), 0u);
        // Per device, modes stop at MaxWorkModes and distinct formats at MaxWorkFormats.
        EXPECT_LE(modes.size(), qwGraphicsManager::MaxWorkModes);
        std::vector<Format> distinct;
        for (const auto& m : modes)
            if (std::find(distinct.begin(), distinct.end(), m.format) == distinct.end())
                distinct.push_back(m.format);
        EXPECT_LE(distinct.size(), qwGraphicsManager::MaxWorkFormats);
    }
    // The flat mode list is not capped per device: it holds all 230 modes of each kept adapter.
    EXPECT_EQ(manager->GetDisplayModes().size(), qwGraphicsManager::MaxAdapters * 230u);
}

TEST_F(GraphicsStart, EmptyModeListFails)
{
    auto p = gfx::null::DefaultProfile();
    // With no modes there is no start mode, so Start fails and no device is left.
    p.adapters[0].modes.clear();
    EXPECT_FALSE(Start(p));
    EXPECT_EQ(manager->GetDevice(), nullptr);
}

TEST_F(GraphicsStart, NoWindowedRenderingNeedsFullScreen)
{
    // A profile that cannot render in a window refuses the default windowed start.
    EXPECT_FALSE(Start(NamedProfile::NoWindowedRendering));
    // Drops the failed manager before starting a second one.
    manager.reset();
    qwGraphicsManager::Settings s;
    s.FullScreen = true;
    EXPECT_TRUE(Start(NamedProfile::NoWindowedRendering, s));
    // A full-screen start sets the full-screen style and never positions the window.
    EXPECT_EQ(window.styles.back(), qwGraphicsManager::FullScreenStyle);
    EXPECT_TRUE(window.positions.empty());
}

TEST_F(GraphicsStart, WindowIsCentredAndGrownByItsFrame)
{
    // Frame thicknesses for the fake window host; the outer size exceeds the client area by 16 in
    // width and 39 in height.
    window = bftest::FramedWindowHost(8, 31, 8, 8);
    ASSERT_TRUE(Start());
    // The window is placed twice: first at the client size, then grown by the frame measured in
    // between.
    ASSERT_EQ(window.positions.size(), 2u);
    EXPECT_EQ(window.positions[0], (gfx::Rect{560, 240, 800, 600}));
    // The same centred origin, sized 800+8+8 by 600+31+8.
    EXPECT_EQ(window.positions[1], (gfx::Rect{560, 240, 816, 639}));
    EXPECT_EQ(window.GetClientRect(), (gfx::Rect{0, 0, 800, 600}));
    EXPECT_EQ(window.styles.back(), qwGraphicsManager::WindowedStyle);
}

TEST_F(GraphicsStart, ClientLargerThanOuterGrowsNothing)
{
    // A negative frame makes the client rectangle larger than the outer one.
    window = bftest::FramedWindowHost(-10, -10, -10, -10);
    ASSERT_TRUE(Start());
    ASSERT_EQ(window.positions.size(), 2u);
    // The second placement keeps the client size instead of shrinking it.
    EXPECT_EQ(window.positions[1], (gfx::Rect{560, 240, 800, 600}));
}

// A start without a size in the settings file (a first start) on a desktop of that size.
struct StartOnDesktop
{
    const char* name;
    std::uint32_t desktopWidth, desktopHeight;
    const char* settings; // the graphics section's lines
    std::uint32_t width, height;
};

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const StartOnDesktop& start, std::ostream* out)
{
    *out << start.name;
}

class GraphicsStartSize : public NullGraphicsTest, public ::testing::WithParamInterface<StartOnDesktop>
{
};

// The default window where it fits; else the largest offered size that fits; a size the file names
// stands whatever the desktop.
TEST_P(GraphicsStartSize, TheFirstWindowFitsTheDesktop)
{
    const StartOnDesktop& start = GetParam();
    bftest::TempDir dir;
    const auto path = dir.Write("Brickfall.cfg",
                                std::string("[Begin Graphics Config]\n") + start.settings + "[End Graphics Config]\n");
    gfx::null::Profile profile = gfx::null::DefaultProfile();
    profile.adapters[0].desktop.width = start.desktopWidth;
    profile.adapters[0].desktop.height = start.desktopHeight;
    gfx::null::Install(profile);
    manager = std::make_unique<qwGraphicsManager>();
    // The offered start sizes, smallest first.
    manager->SetStartSizes({{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1024}, {1600, 1200}});
    ASSERT_TRUE(manager->Initialize(&window, path.c_str(), nullptr, false));
    // The back buffer and the manager's screen size both take the chosen size.
    EXPECT_EQ(Core(Device())->BackBufferWidth(), start.width);
    EXPECT_EQ(Core(Device())->BackBufferHeight(), start.height);
    EXPECT_EQ(manager->GetScreenWidth(), static_cast<int>(start.width));
    EXPECT_EQ(manager->GetScreenHeight(), static_cast<int>(start.height));
}

// Small: a 640x480 desktop still fits the 640x480 size. BetweenSizes: 800x600 fits in 1000x700.
// Narrow: 500 rows leave only 640x480. Large: the default 800x600 fits, so no bigger size is
// taken. SizeNamed: the file's 800x600 stands on a 640x480 desktop.
INSTANTIATE_TEST_SUITE_P(Desktops, GraphicsStartSize,
                         ::testing::Values(StartOnDesktop{"Small", 640, 480, "", 640, 480},
                                           StartOnDesktop{"BetweenSizes", 1000, 700, "", 800, 600},
                                           StartOnDesktop{"Narrow", 1024, 500, "", 640, 480},
                                           StartOnDesktop{"Large", 1920, 1200, "", 800, 600},
                                           StartOnDesktop{"SizeNamed", 640, 480,
                                                          "FSDisplayWidth=800\nFSDisplayHeight=600\n", 800, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

class GraphicsLifecycle : public NullGraphicsTest
{
};

TEST_F(GraphicsLifecycle, DisplayModeChangeIsWritten)
{
    bftest::TempDir dir;
    // Only the FS3D sizes are in the file, and the windowed start takes its screen width, 640,
    // from them.
    const auto path = dir.Write("Brickfall.cfg", "[Begin Graphics Config]\nFS3DDisplayWidth=640\n"
                                                 "FS3DDisplayHeight=480\n[End Graphics Config]\n");
    gfx::null::Install(gfx::null::DefaultProfile());
    manager = std::make_unique<qwGraphicsManager>();
    ASSERT_TRUE(manager->Initialize(&window, path.c_str(), nullptr, false));
    EXPECT_EQ(manager->GetScreenWidth(), 640);
    // A mode change resizes both the back buffer and the screen size.
    ASSERT_EQ(manager->SetDisplayMode(&window, {1024, 768, 60, Format::X8R8G8B8}, false), gfx::Ok);
    EXPECT_EQ(Core(Device())->BackBufferWidth(), 1024u);
    EXPECT_EQ(manager->GetScreenWidth(), 1024);
    ASSERT_TRUE(manager->WriteConfig(path.c_str()));
    const std::string text = bftest::ReadFileText(path);
    // The change writes the plain and FS3D sizes and the mode's bit depth, 32 for X8R8G8B8.
    for (const char* line : {"\nFSDisplayWidth=1024\n", "\nFSDisplayHeight=768\n", "\nFS3DDisplayWidth=1024\n",
                             "\nFS3DDisplayHeight=768\n", "\nBitsPerPixel=32\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(GraphicsLifecycle, FailedDisplayModeChangeRestoresEverything)
{
    bftest::TempDir dir;
    // An empty file, so the start uses default settings.
    const auto path = dir.Write("Brickfall.cfg", "");
    gfx::null::Install(gfx::null::DefaultProfile());
    manager = std::make_unique<qwGraphicsManager>();
    ASSERT_TRUE(manager->Initialize(&window, path.c_str(), nullptr, false));
    // The present parameters before the failed change, kept for comparison afterwards.
    const gfx::PresentParams before = manager->GetPresentParams();
    // Makes the null device's next Reset fail, so SetDisplayMode fails partway.
    Device()->GetTestControl()->FailNextReset();
    EXPECT_TRUE(gfx::Failed(manager->SetDisplayMode(&window, {1024, 768, 60, Format::X8R8G8B8}, false)));
    // The width, stored settings and bit depth are all back at their start values after the
    // failure.
    EXPECT_EQ(manager->GetCurrentWidth(), 800u);
    EXPECT_EQ(manager->GetSettings().FSDisplayWidth, 800u);
    EXPECT_EQ(manager->GetBitsPerPixel(), 32u); // the window's, the desktop's depth
    EXPECT_EQ(manager->GetPresentParams().backBufferWidth, before.backBufferWidth);
    EXPECT_EQ(manager->GetPresentParams().backBufferFormat, before.backBufferFormat);
    // The second reset with the old parameters brought the device back.
    EXPECT_EQ(Device()->TestCooperativeLevel(), gfx::Ok);
    // The back buffer is back to 800 wide.
    EXPECT_EQ(Core(Device())->BackBufferWidth(), 800u);
    ASSERT_TRUE(manager->WriteConfig(path.c_str()));
    // The file written after the failure holds the old width, not the requested 1024.
    EXPECT_NE(bftest::ReadFileText(path).find("\nFSDisplayWidth=800\n"), std::string::npos);
}

TEST_F(GraphicsLifecycle, TeardownReleasesDeviceAndWritesSectionAgain)
{
    bftest::TempDir dir;
    const auto path = dir.Write("Brickfall.cfg", "");
    gfx::null::Install(gfx::null::DefaultProfile());
    manager = std::make_unique<qwGraphicsManager>();
    ASSERT_TRUE(manager->Initialize(&window, path.c_str(), nullptr, false));
    gfx::Device* device = Device();
    // Keeps the device alive past the manager so its reference count can be read after teardown.
    device->AddRef();
    ASSERT_TRUE(manager->WriteConfig(path.c_str()));
    // Overwrites the file after the write, so any write during teardown shows on its own.
    dir.Write("Brickfall.cfg", "[Begin Graphics Config]\nFullScreen=1\n[End Graphics Config]\n");
    manager.reset();
    EXPECT_EQ(qwGraphicsManager::GetInstance(), nullptr);
    // The destructor writes the graphics section again, replacing FullScreen=1 with the manager's
    // 0.
    EXPECT_NE(bftest::ReadFileText(path).find("\nFullScreen=0\n"), std::string::npos);
    EXPECT_EQ(device->Release(), 0u); // the manager's reference went first
}

TEST_F(GraphicsLifecycle, ForceWindowedWithLiveTextureKeepsTheDevice)
{
    qwGraphicsManager::Settings s;
    s.FullScreen = true;
    ASSERT_TRUE(Start(NamedProfile::Default, s));
    gfx::Texture* texture = nullptr;
    // A managed texture that keeps the device referenced.
    ASSERT_EQ(Device()->CreateTexture(64, 64, 1, 0, Format::A8R8G8B8, gfx::Pool::Managed, &texture), gfx::Ok);
    gfx::Device* device = Device();
    // With the texture alive, ForceWindowed reports the device still referenced and keeps the same
    // device.
    EXPECT_EQ(manager->ForceWindowed(&window), qwGraphicsManager::DeviceStillReferenced);
    EXPECT_EQ(Device(), device);
    ClearLog();
    // The kept device still takes state changes; the log records the state's number and the value.
    EXPECT_TRUE(manager->SetRenderState(gfx::rs::ZWriteEnable, 0));
    EXPECT_EQ(Lines(gfx::Op::SetRenderState), std::vector<std::string>{"SetRenderState 14 0"});
    texture->Release();
    // Once the texture is released the switch completes, leaving a windowed device.
    EXPECT_EQ(manager->ForceWindowed(&window), gfx::Ok);
    ASSERT_NE(Device(), nullptr);
    EXPECT_FALSE(manager->IsFullscreen());
    EXPECT_TRUE(manager->GetPresentParams().windowed);
}

// A device kept by ForceWindowed still holds what the caches said: values other than the start
// ones set afterwards reach it.
TEST_F(GraphicsLifecycle, ForceWindowedKeepingTheDeviceKeepsTheCachesTrue)
{
    qwGraphicsManager::Settings s;
    s.FullScreen = true;
    ASSERT_TRUE(Start(NamedProfile::Default, s));
    gfx::Texture* texture = nullptr;
    ASSERT_EQ(Device()->CreateTexture(64, 64, 1, 0, Format::A8R8G8B8, gfx::Pool::Managed, &texture), gfx::Ok);
    // Values other than the start ones, set while full screen and before the device is kept.
    ASSERT_TRUE(manager->SetRenderState(gfx::rs::ZWriteEnable, 0));
    ASSERT_TRUE(manager->SetRenderState(gfx::rs::CullMode, gfx::cull::None));
    ASSERT_EQ(manager->ForceWindowed(&window), qwGraphicsManager::DeviceStillReferenced);
    ClearLog();
    // Setting the start values again afterwards must reach the device instead of being skipped as
    // cached; both calls are logged and the device reports the new values.
    EXPECT_TRUE(manager->SetRenderState(gfx::rs::ZWriteEnable, 1));
    EXPECT_TRUE(manager->SetRenderState(gfx::rs::CullMode, gfx::cull::CounterClockwise));
    EXPECT_EQ(Lines(gfx::Op::SetRenderState), (std::vector<std::string>{"SetRenderState 14 1", "SetRenderState 22 3"}));
    std::uint32_t value = 0;
    ASSERT_EQ(Device()->GetRenderState(gfx::rs::ZWriteEnable, &value), gfx::Ok);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(Device()->GetRenderState(gfx::rs::CullMode, &value), gfx::Ok);
    EXPECT_EQ(value, gfx::cull::CounterClockwise);
    texture->Release();
}

TEST_F(GraphicsLifecycle, DepthBiasReachesTheDeviceWithTheNextFrame)
{
    ASSERT_TRUE(Start());
    qwCamera* camera = manager->GetCamera();
    manager->Render();
    // The projection term m[3][2] after a first frame without bias.
    const float unbiased = camera->GetProjection().m[3][2];
    camera->SetDepthBias(1.0f, 1.0f);
    // SetDepthBias changes the camera's projection at once, but the device gets it only at the
    // next Render.
    const float biased = camera->GetProjection().m[3][2];
    ASSERT_NE(biased, unbiased);
    manager->Render();
    gfx::Matrix projection;
    ASSERT_EQ(Device()->GetTransform(gfx::ts::Projection, &projection), gfx::Ok);
    // The device's projection holds the biased term exactly.
    EXPECT_EQ(projection.m[3][2], biased);
}

TEST_F(GraphicsLifecycle, ToggleWithoutWindowedRenderingForcesWindowedDevice)
{
    qwGraphicsManager::Settings s;
    s.FullScreen = true;
    auto p = gfx::null::MakeProfile(NamedProfile::SeveralAdaptersOddModes);
    std::swap(p.adapters[0], p.adapters[2]); // the first adapter cannot render windowed
    // Starts full screen on adapter 0.
    ASSERT_TRUE(Start(p, s));
    EXPECT_EQ(manager->GetCurrentAdapter(), 0u);
    EXPECT_EQ(manager->ToggleFullScreen(&window), gfx::Ok);
    EXPECT_FALSE(manager->IsFullscreen());
    // Toggling to windowed moves to adapter 1, which can render in a window.
    EXPECT_EQ(manager->GetCurrentAdapter(), 1u);
    EXPECT_NE(Device(), nullptr);
}

TEST_F(GraphicsLifecycle, ToggleWithoutAnyWindowedDeviceFails)
{
    qwGraphicsManager::Settings s;
    s.FullScreen = true;
    // No adapter of this profile can render in a window.
    ASSERT_TRUE(Start(NamedProfile::NoWindowedRendering, s));
    // The toggle fails, stays full screen and keeps the running device.
    EXPECT_EQ(manager->ToggleFullScreen(&window), gfx::Fail);
    EXPECT_TRUE(manager->IsFullscreen());
    EXPECT_NE(Device(), nullptr);
}

TEST_F(GraphicsLifecycle, CachesStartWhereTheDeviceStarts)
{
    ASSERT_TRUE(Start());
    // After a reset, every cached render state below RenderStateCacheSize must equal the value the
    // device reports.
    ASSERT_EQ(manager->ResetDevice(), gfx::Ok);
    for (std::uint32_t state = 0; state < qwGraphicsManager::RenderStateCacheSize; ++state) {
        std::uint32_t value = 0;
        ASSERT_EQ(Device()->GetRenderState(state, &value), gfx::Ok);
        EXPECT_EQ(manager->GetCachedRenderState(state), value) << state;
    }
}

TEST_F(GraphicsLifecycle, ToggleRoundTrip)
{
    ASSERT_TRUE(Start());
    // Windowed to full screen and back, with the present parameters following.
    EXPECT_EQ(manager->ToggleFullScreen(&window), gfx::Ok);
    EXPECT_TRUE(manager->IsFullscreen());
    EXPECT_FALSE(manager->GetPresentParams().windowed);
    EXPECT_EQ(manager->ToggleFullScreen(&window), gfx::Ok);
    EXPECT_FALSE(manager->IsFullscreen());
}

} // namespace
