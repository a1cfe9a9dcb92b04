// The input manager over the SDL backend with no display: SDL's virtual joysticks and pushed
// keyboard events.

#include "services/input/qwInputManager.h"

#include "services/base/qwDiagnostics.h"
#include "services/control/JoystickConfig.h"
#include "tests/services/input/InputTestUtil.h"
#include "tests/support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using bftest::DeviceCall;

// Runs the manager over the real SDL backend, with virtual joysticks and pushed events, and
// records every device-callback call as a value.
class SdlPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The configuration file does not exist, and Initialize must still succeed.
        ASSERT_TRUE(manager.Initialize((dir.Path() / "missing.cfg").string()));
        // Returns true for every call; Poll then reads back what one update produced.
        manager.SetDeviceCallback([this](int device, int object, int value, bool analog) {
            calls.push_back({device, object, value, analog});
            return true;
        });
    }

    // Opened handles are closed first. The virtual sticks are then detached from the highest index
    // down, so detaching one does not shift the indices still to be visited.
    void TearDown() override
    {
        for (SDL_Joystick* js : opened)
            SDL_JoystickClose(js);
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i))
                SDL_JoystickDetachVirtual(i);
    }

    // A virtual stick with two axes, eight buttons and a hat; its device index.
    static int Attach(const char* name)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 2;
        desc.nbuttons = 8;
        desc.nhats = 1;
        desc.name = name;
        // Returns the new device index, or a negative value with SDL's error text on failure.
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }

    SDL_Joystick* Open(int index)
    {
        // Kept in opened so that TearDown closes the handle.
        SDL_Joystick* js = SDL_JoystickOpen(index);
        EXPECT_NE(js, nullptr) << SDL_GetError();
        opened.push_back(js);
        return js;
    }

    // The instance GUID the input layer gives a device with this SDL GUID.
    static qw::Guid ToGuid(const SDL_JoystickGUID& g)
    {
        // The first four bytes form Data1 least significant first: bytes 01 02 03 04 give
        // 0x04030201. The next two pairs form Data2 and Data3 the same way, and the last eight
        // bytes are copied unchanged.
        const Uint8* b = g.data;
        qw::Guid guid;
        // b[3] is widened to 32 bits before the 24-bit shift, so a byte of 0x80 or more does not
        // land in the sign bit of an int.
        guid.Data1 = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
        guid.Data2 = static_cast<std::uint16_t>(b[4] | b[5] << 8);
        guid.Data3 = static_cast<std::uint16_t>(b[6] | b[7] << 8);
        std::copy(b + 8, b + 16, guid.Data4.begin());
        return guid;
    }

    // The device numbers of the joysticks the manager set up.
    std::set<int> DeviceNumbers() const
    {
        std::set<int> numbers;
        for (const auto& [handle, device] : manager.GetJoystickDevices())
            numbers.insert(device.deviceNumber);
        return numbers;
    }

    // Clears the record first, so the result holds only the calls made during this one 0.04-second
    // update.
    std::vector<DeviceCall> Poll()
    {
        calls.clear();
        manager.Update(0.04f);
        return calls;
    }

    bftest::TempDir dir;
    qwInputManager manager;
    std::vector<DeviceCall> calls;
    std::vector<SDL_Joystick*> opened;
};

// The two identical "Digger Stick B" devices still get separate device numbers and separate
// configurations, keyed by the GUID built from each device's SDL GUID.
TEST_F(SdlPathTest, EveryVirtualStickGetsItsOwnNumberAndGuid)
{
    Attach("Digger Stick A");
    Attach("Digger Stick B");
    Attach("Digger Stick B");
    ASSERT_TRUE(manager.SetupJoysticks(nullptr));
    EXPECT_EQ(DeviceNumbers(), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(manager.GetJoystickConfigs().size(), 3u) << "identical sticks are told apart";
    EXPECT_TRUE(manager.GetJoystickConfigs().count(ToGuid(SDL_JoystickGetDeviceGUID(0))));
}

TEST_F(SdlPathTest, AxesHatsAndButtonsReachTheDeviceCallback)
{
    int index = Attach("Digger Stick");
    qw::JoystickConfig config{0, 0};
    // A configuration holding one stick line between the begin and end markers, keyed by this
    // stick's GUID, with JoystickConfig{0, 0}; the device then reports a dead zone of 0.
    std::string cfg =
        dir.Write("input.cfg", std::string(qw::INPUT_CONFIG_BEGIN) + "\n" +
                                   qw::FormatJoystickConfigLine(ToGuid(SDL_JoystickGetDeviceGUID(index)), config) +
                                   "\n" + qw::INPUT_CONFIG_END + "\n")
            .string();
    ASSERT_TRUE(manager.ReadConfig(cfg));
    ASSERT_TRUE(manager.SetupJoysticks(nullptr));
    ASSERT_EQ(manager.GetJoystickDevices().size(), 1u);
    EXPECT_EQ(manager.GetJoystickDevices().begin()->second.deadZone, 0);
    SDL_Joystick* js = Open(index);
    // The first poll discards whatever the attach and open produced, so each later poll holds only
    // the change just made.
    Poll();

    SDL_JoystickSetVirtualAxis(js, 0, 16384);
    // Axis 0 at 16384, half the axis range, reaches the callback as object 0 with value 50.
    EXPECT_EQ(Poll(), (std::vector<DeviceCall>{{0, 0, 50, true}}));
    SDL_JoystickSetVirtualAxis(js, 0, 0);
    EXPECT_EQ(Poll(), (std::vector<DeviceCall>{{0, 0, 0, true}, {0, 1, 0, true}}));

    SDL_JoystickSetVirtualHat(js, 0, SDL_HAT_UP);
    // The hat moving to up produces no call, while up-right and right each produce one.
    EXPECT_EQ(Poll(), std::vector<DeviceCall>{});
    SDL_JoystickSetVirtualHat(js, 0, SDL_HAT_RIGHTUP);
    EXPECT_EQ(Poll(), (std::vector<DeviceCall>{{0, 49, 100, false}}));
    SDL_JoystickSetVirtualHat(js, 0, SDL_HAT_RIGHT);
    EXPECT_EQ(Poll(), (std::vector<DeviceCall>{{0, 48, 0, false}}));

    SDL_JoystickSetVirtualButton(js, 3, SDL_PRESSED);
    // Button 3 arrives as object 19, with value 100 when pressed and 0 when released.
    EXPECT_EQ(Poll(), (std::vector<DeviceCall>{{0, 19, 100, false}}));
    SDL_JoystickSetVirtualButton(js, 3, SDL_RELEASED);
    EXPECT_EQ(Poll(), (std::vector<DeviceCall>{{0, 19, 0, false}}));
}

TEST_F(SdlPathTest, NewStickHasTheDefaultDeadZone)
{
    int index = Attach("Digger Stick");
    ASSERT_TRUE(manager.SetupJoysticks(nullptr));
    // A stick with no stored configuration gets a dead zone of 500.
    EXPECT_EQ(manager.GetJoystickDevices().begin()->second.deadZone, 500);
    SDL_Joystick* js = Open(index);
    Poll();
    SDL_JoystickSetVirtualAxis(js, 1, 1000);
    // Axis 1 at 1000 stays inside the dead zone, so no call is made.
    EXPECT_TRUE(Poll().empty()) << "inside the dead zone";
    SDL_JoystickSetVirtualAxis(js, 1, -16384);
    EXPECT_EQ(Poll(), (std::vector<DeviceCall>{{0, 3, 47, true}}));
}

TEST_F(SdlPathTest, AStoredDeviceNumberAtTheIntLimitIsIgnoredAndNewSticksCountFromZero)
{
    // A stored device number of 2147483647, the largest int, is rejected: no configuration is
    // kept, and exactly one diagnostic line names the entry.
    std::string cfg = dir.Write("input.cfg", std::string(qw::INPUT_CONFIG_BEGIN) +
                                                 "\ndevice2147483647 = guid 1 2 3 4 5 6 7 8 9 a b; deadzone 500\n" +
                                                 qw::INPUT_CONFIG_END + "\n")
                          .string();
    qw::DiagnosticsCapture capture;
    manager.ReadConfig(cfg);
    EXPECT_TRUE(manager.GetJoystickConfigs().empty());
    EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1) << capture.output;
    EXPECT_NE(capture.output.find("device2147483647"), std::string::npos) << capture.output;

    Attach("Digger Stick A");
    Attach("Digger Stick B");
    ASSERT_TRUE(manager.SetupJoysticks(nullptr));
    // The rejected number does not shift the numbering, so the new sticks get 0 and 1.
    EXPECT_EQ(DeviceNumbers(), (std::set<int>{0, 1}));
}

TEST_F(SdlPathTest, UnpluggedStickIsSkippedAndKeepsItsPlace)
{
    Attach("Digger Stick");
    ASSERT_TRUE(manager.SetupJoysticks(nullptr));
    // Detaching after setup: later polls make no calls, and the device keeps its entry.
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
    EXPECT_TRUE(Poll().empty());
    EXPECT_TRUE(Poll().empty());
    EXPECT_EQ(manager.GetJoystickDevices().size(), 1u);
}

TEST_F(SdlPathTest, PushedKeysBecomeKeyEventsAndSdlRepeatsAreIgnored)
{
    std::vector<int> codes;
    // Only the code is recorded; the four flags are ignored.
    manager.SetKeyEventCallback([&](std::uint8_t code, bool, bool, bool, bool) { codes.push_back(code); });
    manager.Update(0.0f);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_Q;
    SDL_PushEvent(&e);
    // The same key-down event again, marked as an SDL repeat, which must not produce a second key
    // event.
    e.key.repeat = 1;
    SDL_PushEvent(&e);
    e.key.repeat = 0;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
    manager.Update(0.0f);
    // Q arrives as 'q', the repeat is dropped, and Escape arrives as 27.
    EXPECT_EQ(codes, (std::vector<int>{'q', 27}));
}

} // namespace
