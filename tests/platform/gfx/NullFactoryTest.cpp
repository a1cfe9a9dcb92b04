/*
 * Tests the null graphics backend's factory. Each named profile is looked up, turned into a
 * factory and checked against the adapters, modes, caps, format answers and device-creation
 * results it should report, and every factory and device must be released down to a zero count.
 * Further tests cover an unknown profile name and windowed creation with no back-buffer size. They
 * also cover backend selection through an installed backend or the BRICKFALL_GFX environment
 * variable, and a texture whose byte size overflows 32 bits.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullFactory.h"

using namespace gfx;

namespace {

// Window host with a fixed 1024 x 700 client area and a 1920 x 1080 desktop, so a device created
// against it has a known size to copy; the style and position setters do nothing.
class FakeWindow final : public WindowHost
{
public:
    void SetStyle(std::uint32_t) override {}
    void SetPos(int, int, int, int) override {}
    Rect GetClientRect() override { return {0, 0, 1024, 700}; }
    Rect GetDesktopRect() override { return {0, 0, 1920, 1080}; }
};

// One parameter row: name is what ProfileByName receives, kind is used only to build the test's
// name, and check runs that profile's expectations against the factory.
struct ProfileCase
{
    const char* name;
    null::NamedProfile kind;
    void (*check)(Factory*);
};

class NamedProfileTest : public ::testing::TestWithParam<ProfileCase>
{
};

TEST_P(NamedProfileTest, ReportsWhatItSays)
{
    null::Profile p;
    // ASSERT stops the test before CreateFactory if a table name is not recognised.
    ASSERT_TRUE(null::ProfileByName(GetParam().name, p));
    Factory* f = null::CreateFactory(p);
    GetParam().check(f);
    // A count of zero after the check shows that the check left no extra references on the
    // factory.
    EXPECT_EQ(f->Release(), 0u);
}

// Queries HAL caps for one adapter; on failure the EXPECT records it and the default-constructed
// Caps is returned, so later field checks fail instead of crashing.
Caps CapsOf(Factory* f, std::uint32_t adapter = 0)
{
    Caps c;
    EXPECT_EQ(f->GetDeviceCaps(adapter, DevType::Hal, &c), Ok);
    return c;
}

// Attempts a 640 x 480 X8R8G8B8 device on adapter 0 with no window and reports only the result
// code; any device made is released at once, so the factory ends with no devices.
Result TryCreate(Factory* f, std::uint32_t flags, bool windowed)
{
    PresentParams pp;
    pp.backBufferWidth = 640;
    pp.backBufferHeight = 480;
    pp.backBufferFormat = Format::X8R8G8B8;
    pp.windowed = windowed;
    Device* d = nullptr;
    const Result r = f->CreateDevice(0, DevType::Hal, nullptr, flags, pp, &d);
    if (d) {
        d->Release();
    }
    return r;
}

// The default row fixes the reference values; each other row checks only what its profile changes.
const ProfileCase kProfiles[] = {
    {"default", null::NamedProfile::Default,
     [](Factory* f) {
         EXPECT_EQ(f->GetAdapterCount(), 1u);
         DisplayMode desk;
         ASSERT_EQ(f->GetAdapterDisplayMode(0, &desk), Ok);
         EXPECT_EQ(desk, (DisplayMode{1920, 1080, 60, Format::X8R8G8B8}));
         // Ten modes, so index 9 is the last valid one and index 10 is one past the end.
         EXPECT_EQ(f->GetAdapterModeCount(0), 10u);
         DisplayMode m;
         ASSERT_EQ(f->EnumAdapterModes(0, 9, &m), Ok);
         EXPECT_EQ(m, (DisplayMode{1920, 1080, 60, Format::R5G6B5}));
         EXPECT_EQ(f->EnumAdapterModes(0, 10, &m), InvalidCall);
         const Caps c = CapsOf(f);
         EXPECT_EQ(c.devCaps, caps::DevHwTransformAndLight | caps::DevPureDevice);
         EXPECT_EQ(c.vertexProcessingCaps, caps::VtxDirectionalLights);
         EXPECT_EQ(c.caps2, caps::Caps2CanRenderWindowed);
         EXPECT_EQ(c.maxTextureWidth, 2048u);
         EXPECT_EQ(c.maxActiveLights, 8u);
         EXPECT_EQ(f->CheckDeviceType(0, DevType::Hal, Format::A8R8G8B8, Format::A8R8G8B8, false), Ok);
         EXPECT_EQ(f->CheckDeviceFormat(0, DevType::Hal, Format::X8R8G8B8, usage::DepthStencil, ResourceType::Surface,
                                        Format::D24S8),
                   Ok);
         EXPECT_EQ(f->CheckDepthStencilMatch(0, DevType::Hal, Format::X8R8G8B8, Format::X8R8G8B8, Format::D16), Ok);
         AdapterIdentifier id;
         EXPECT_EQ(f->GetAdapterIdentifier(0, AdapterIdentifierNoWhql, &id), Ok);
         EXPECT_FALSE(id.description.empty());
         // Adapter 1 does not exist under the default profile's single adapter.
         EXPECT_EQ(f->GetAdapterIdentifier(1, 2, &id), InvalidCall);
         EXPECT_EQ(TryCreate(f, create::HardwareVP, true), Ok);
         // Hardware and software vertex processing requested together are refused whatever the
         // caps say.
         EXPECT_EQ(TryCreate(f, create::HardwareVP | create::SoftwareVP, true), InvalidCall);
     }},
    {"pow2 + square only, max texture 512", null::NamedProfile::Pow2SquareOnlyMax512,
     [](Factory* f) {
         const Caps c = CapsOf(f);
         EXPECT_TRUE(c.textureCaps & caps::TexPow2);
         EXPECT_TRUE(c.textureCaps & caps::TexSquareOnly);
         EXPECT_EQ(c.maxTextureWidth, 512u);
         EXPECT_EQ(c.maxTextureHeight, 512u);
     }},
    {"16-bit desktop only", null::NamedProfile::Desktop16BitOnly,
     [](Factory* f) {
         DisplayMode desk;
         f->GetAdapterDisplayMode(0, &desk);
         EXPECT_EQ(desk.format, Format::R5G6B5);
         for (std::uint32_t i = 0; i < f->GetAdapterModeCount(0); ++i) {
             DisplayMode m;
             f->EnumAdapterModes(0, i, &m);
             EXPECT_EQ(m.format, Format::R5G6B5);
         }
         // With a 16-bit desktop a 32-bit back buffer is unavailable, while a 16-bit pair is
         // accepted.
         EXPECT_EQ(f->CheckDeviceType(0, DevType::Hal, Format::X8R8G8B8, Format::A8R8G8B8, false), NotAvailable);
         EXPECT_EQ(f->CheckDeviceType(0, DevType::Hal, Format::R5G6B5, Format::A1R5G5B5, false), Ok);
         EXPECT_EQ(f->CheckDeviceFormat(0, DevType::Hal, Format::R5G6B5, 0, ResourceType::Texture, Format::A8R8G8B8),
                   NotAvailable);
         EXPECT_EQ(f->CheckDeviceFormat(0, DevType::Hal, Format::R5G6B5, 0, ResourceType::Texture, Format::A4R4G4B4),
                   Ok);
     }},
    {"no hardware T&L", null::NamedProfile::NoHardwareTnL,
     [](Factory* f) {
         EXPECT_FALSE(CapsOf(f).devCaps & caps::DevHwTransformAndLight);
         EXPECT_EQ(TryCreate(f, create::HardwareVP, true), NotAvailable);
         EXPECT_EQ(TryCreate(f, create::SoftwareVP, true), Ok);
     }},
    {"hardware T&L without directional lights", null::NamedProfile::HardwareTnLWithoutDirectionalLights,
     [](Factory* f) {
         const Caps c = CapsOf(f);
         EXPECT_TRUE(c.devCaps & caps::DevHwTransformAndLight);
         EXPECT_FALSE(c.vertexProcessingCaps & caps::VtxDirectionalLights);
     }},
    {"no windowed rendering", null::NamedProfile::NoWindowedRendering,
     [](Factory* f) {
         EXPECT_FALSE(CapsOf(f).caps2 & caps::Caps2CanRenderWindowed);
         EXPECT_EQ(TryCreate(f, create::SoftwareVP, true), NotAvailable);
         // Full-screen creation still succeeds, so the refusal is tied to windowed mode only.
         EXPECT_EQ(TryCreate(f, create::SoftwareVP, false), Ok);
     }},
    {"several adapters with modes below 640x400 and duplicate refresh rates",
     null::NamedProfile::SeveralAdaptersOddModes,
     [](Factory* f) {
         ASSERT_GE(f->GetAdapterCount(), 2u);
         bool small = false, duplicate = false;
         for (std::uint32_t a = 0; a < f->GetAdapterCount(); ++a) {
             std::vector<DisplayMode> modes(f->GetAdapterModeCount(a));
             for (std::uint32_t i = 0; i < modes.size(); ++i) {
                 ASSERT_EQ(f->EnumAdapterModes(a, i, &modes[i]), Ok);
                 // Set by any mode narrower than 640 or shorter than 400 on any adapter.
                 small |= modes[i].width < 640 || modes[i].height < 400;
                 for (std::uint32_t j = 0; j < i; ++j) {
                     // A duplicate is an earlier mode on the same adapter with equal size and
                     // format but a different refresh rate; modes on different adapters are never
                     // compared.
                     duplicate |= modes[j].width == modes[i].width && modes[j].height == modes[i].height &&
                                  modes[j].format == modes[i].format && modes[j].refreshRate != modes[i].refreshRate;
                 }
             }
         }
         EXPECT_TRUE(small);
         EXPECT_TRUE(duplicate);
         AdapterIdentifier a0, a1;
         f->GetAdapterIdentifier(0, 2, &a0);
         f->GetAdapterIdentifier(1, 2, &a1);
         EXPECT_NE(a0.description, a1.description);
     }},
    {"MaxActiveLights 0xFFFFFFFF", null::NamedProfile::UnlimitedLights,
     [](Factory* f) { EXPECT_EQ(CapsOf(f).maxActiveLights, 0xFFFFFFFFu); }},
    {"create device fails", null::NamedProfile::CreateDeviceFails,
     [](Factory* f) { EXPECT_EQ(TryCreate(f, create::SoftwareVP, true), NotAvailable); }},
};

// Names are built from the enum value because the row names contain spaces and symbols that gtest
// rejects in test names; a kind of 3 would yield "Named3".
INSTANTIATE_TEST_SUITE_P(Gfx, NamedProfileTest, ::testing::ValuesIn(kProfiles), [](const auto& info) {
    return std::string(info.param.kind == null::NamedProfile::Default
                           ? "Default"
                           : "Named" + std::to_string(static_cast<int>(info.param.kind)));
});

// Any name missing from the profile table fails the lookup.
TEST(NullFactory, UnknownProfileName)
{
    null::Profile p;
    EXPECT_FALSE(null::ProfileByName("fast", p));
}

// The back-buffer size is left at its default, and creation writes the window's 1024 x 700 client
// area into pp and sets a viewport covering it with depth 0 to 1.
TEST(NullFactory, WindowedZeroSizeTakesTheClientArea)
{
    Factory* f = null::CreateFactory(null::DefaultProfile());
    FakeWindow window;
    PresentParams pp;
    pp.windowed = true;
    pp.window = &window;
    Device* d = nullptr;
    ASSERT_EQ(f->CreateDevice(0, DevType::Hal, &window, create::HardwareVP, pp, &d), Ok);
    EXPECT_EQ(pp.backBufferWidth, 1024u);
    EXPECT_EQ(pp.backBufferHeight, 700u);
    Viewport vp;
    d->GetViewport(&vp);
    EXPECT_EQ(vp, (Viewport{0, 0, 1024, 700, 0.0f, 1.0f}));

    PresentParams full;
    full.windowed = false;
    Device* none = nullptr;
    // Full-screen creation with no size is refused, and the out pointer stays null.
    EXPECT_EQ(f->CreateDevice(0, DevType::Hal, &window, create::HardwareVP, full, &none), InvalidCall);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(d->Release(), 0u);
    EXPECT_EQ(f->Release(), 0u);
}

// Create's result depends on the installed backend and on BRICKFALL_GFX, both process-wide, so
// each step sets or clears them, and the test ends with both cleared.
TEST(GfxCreate, InstalledBackendAndEnvironment)
{
    EXPECT_EQ(Create(219), nullptr);
    InstallBackend({});
    unsetenv("BRICKFALL_GFX");
    // With an empty backend and no variable, Create has nothing to build.
    EXPECT_EQ(Create(SdkVersion), nullptr);

    // The variable alone selects the null backend with its one-adapter default profile.
    setenv("BRICKFALL_GFX", "null", 1);
    Factory* f = Create(SdkVersion);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetAdapterCount(), 1u);
    f->Release();
    // Cleared before Install, so the count of three below comes from the installed profile and not
    // from the variable.
    unsetenv("BRICKFALL_GFX");

    null::Install(null::MakeProfile(null::NamedProfile::SeveralAdaptersOddModes));
    f = Create(SdkVersion);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetAdapterCount(), 3u);
    f->Release();
    InstallBackend({});
    EXPECT_EQ(Create(SdkVersion), nullptr);
}

} // namespace

namespace {

TEST(NullFactory, HugeCapsStillBoundTextureSizes)
{
    null::Profile p = null::DefaultProfile();
    p.adapters[0].caps.maxTextureWidth = p.adapters[0].caps.maxTextureHeight = 0xFFFFFFFFu;
    Factory* f = null::CreateFactory(p);
    PresentParams pp;
    pp.backBufferWidth = 8;
    pp.backBufferHeight = 8;
    Device* d = nullptr;
    ASSERT_EQ(f->CreateDevice(0, DevType::Hal, nullptr, create::SoftwareVP, pp, &d), Ok);
    Texture* t = nullptr;
    // At 4 bytes per A8R8G8B8 pixel, a row 0x40000001 wide needs 0x100000004 bytes, which is more
    // than 32 bits hold. The device must refuse it even though the caps now allow any width, and
    // it must leave the out pointer null.
    EXPECT_EQ(d->CreateTexture(0x40000001u, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), InvalidCall);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(d->Release(), 0u);
    EXPECT_EQ(f->Release(), 0u);
}

} // namespace
