/*
 * Tests how input devices are assigned to users, first through the manager's CreateActionMap over
 * the fake backend with the mouse actions added, then through a mapper built directly over a
 * backend with many devices. The manager lowers a user count that exceeds the available devices
 * and shows a warning box. A devices-taken result from enumeration asks a Yes/No question: Yes
 * enumerates and maps again, and No makes creation fail. The direct mapper pins the per-user
 * device limit, the dead zone that non-mouse devices get, and what Release undoes.
 */
#include "services/input/MultiUserDeviceMapper.h"
#include "services/input/qwInputManager.h"

#include "services/base/qwDiagnostics.h"
#include "tests/services/input/InputTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using bftest::FakeInputBackend;

// The manager over a fake with the application's six mouse actions added.
class ActionMapTest : public bftest::FakeInputManagerTest
{
protected:
    void SetUp() override
    {
        FakeInputManagerTest::SetUp();
        bftest::AddMouseActions(manager);
    }

    // One user by default; the other arguments stay the same in every test.
    std::int32_t Create(int users = 1)
    {
        return manager.CreateActionMap("Brickfall", nullptr, users, nullptr, 0x03000000);
    }
};

// The length check comes first, so the start offset given to compare cannot wrap below zero.
bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// With the fake's mouse present, the single user gets just the mouse, no dead zone is set and no
// box is shown.
TEST_F(ActionMapTest, MouseGoesToTheFirstUserWithoutPrompts)
{
    qw::DiagnosticsCapture capture;
    EXPECT_EQ(Create(), qwInputManager::S_OK);
    ASSERT_NE(manager.GetMapper(), nullptr);
    EXPECT_EQ(manager.GetMapper()->GetUserCount(), 1);
    EXPECT_EQ(manager.GetMapper()->GetUserDevices(0), std::vector<input::DeviceId>{input::MOUSE_DEVICE});
    EXPECT_EQ(manager.GetMapper()->GetAssignedCount(), 1);
    EXPECT_TRUE(fake->deadZonesSet.empty()) << "the mouse gets no dead zone";
    EXPECT_TRUE(capture.boxes.empty());
}

// Without a mouse there are no devices, so the requested count of 1 is lowered to 0, and a warning
// box whose text starts and ends as shown reports the change.
TEST_F(ActionMapTest, NoMouseLowersTheUserCountWithABox)
{
    fake->hasMouse = false;
    qw::DiagnosticsCapture capture;
    EXPECT_EQ(Create(), qwInputManager::S_OK);
    ASSERT_EQ(capture.boxes.size(), 1u);
    EXPECT_EQ(capture.boxes[0].caption, "Too Many Users");
    EXPECT_FALSE(capture.boxes[0].yesNo);
    EXPECT_EQ(capture.boxes[0].icon, qw::BoxIcon::Warning);
    EXPECT_EQ(capture.boxes[0].text.rfind("There are not enough devices attached to the system", 0), 0u);
    EXPECT_TRUE(EndsWith(capture.boxes[0].text, "changed to 0 (the number of devices available on the system)."))
        << capture.boxes[0].text;
    EXPECT_EQ(manager.GetMapper()->GetUserCount(), 0);
}

// Two users but one device: the count is lowered to 1 and the one device stays assigned.
TEST_F(ActionMapTest, MoreUsersThanDevicesKeepsThoseThatGotOne)
{
    qw::DiagnosticsCapture capture;
    EXPECT_EQ(Create(2), qwInputManager::S_OK);
    ASSERT_EQ(capture.boxes.size(), 1u);
    EXPECT_TRUE(EndsWith(capture.boxes[0].text, "changed to 1 (the number of devices available on the system)."));
    EXPECT_EQ(manager.GetMapper()->GetUserCount(), 1);
    EXPECT_EQ(manager.GetMapper()->GetAssignedCount(), 1);
}

TEST_F(ActionMapTest, DevicesTakenAnsweredYesMapsAgain)
{
    // The queued result is returned by the first enumeration only, so the retry succeeds.
    fake->enumResults.push_back(MultiUserDeviceMapper::E_DEVICES_TAKEN);
    qw::DiagnosticsCapture capture; // headless: the question answers its default, Yes
    EXPECT_EQ(Create(), qwInputManager::S_OK);
    ASSERT_EQ(capture.boxes.size(), 1u);
    EXPECT_EQ(capture.boxes[0].caption, "Devices Are Taken");
    EXPECT_TRUE(capture.boxes[0].yesNo);
    EXPECT_EQ(capture.boxes[0].text,
              "You have entered more users than there are suitable devices, or some users are claiming too many "
              "devices.\n\nClick Yes to give each user a default device, or click No to close the application");
    // Two enumeration calls: the failing one and the retry after Yes.
    EXPECT_EQ(fake->enumCalls, 2);
    EXPECT_EQ(manager.GetMapper()->GetAssignedCount(), 1);
}

TEST_F(ActionMapTest, DevicesTakenAnsweredNoFails)
{
    fake->enumResults.push_back(MultiUserDeviceMapper::E_DEVICES_TAKEN);
    // Turns headless mode off so the presenter below is asked, then restores the saved value and
    // the presenter before the checks.
    const char* headless = std::getenv("BRICKFALL_HEADLESS");
    std::string saved = headless ? headless : "";
    setenv("BRICKFALL_HEADLESS", "0", 1);
    // Answers No and returns true to report that it handled the box.
    qw::SetMessageBoxPresenter([](std::string_view, std::string_view, bool, qw::BoxIcon, bool& answer) {
        answer = false;
        return true;
    });
    std::int32_t result = Create();
    qw::SetMessageBoxPresenter(nullptr);
    setenv("BRICKFALL_HEADLESS", saved.c_str(), 1);
    // Creation fails with 0x80004005, and enumeration ran once, with no retry.
    EXPECT_EQ(result, static_cast<std::int32_t>(0x80004005u));
    EXPECT_EQ(fake->enumCalls, 1);
}

TEST_F(ActionMapTest, OtherEnumerationFailuresAreNotExamined)
{
    // A failure other than devices-taken shows no box, and CreateActionMap still returns S_OK.
    fake->enumResults.push_back(static_cast<std::int32_t>(0x80070057u));
    qw::DiagnosticsCapture capture;
    EXPECT_EQ(Create(), qwInputManager::S_OK);
    EXPECT_TRUE(capture.boxes.empty());
}

// A backend with many devices of a non-mouse kind, for the list limit and the dead zone rule.
class ManyDevices : public FakeInputBackend
{
public:
    // A device-control entry (99) first, then 30 devices of type 0x14; the device-control entry is
    // never assigned, since the counts below add up to 30.
    std::int32_t EnumDevicesBySemantics(const input::ActionFormat&, std::vector<input::SemanticDevice>& out) override
    {
        out.clear();
        out.push_back({99, input::DEVICE_TYPE_DEVICE_CONTROL});
        for (int i = 1; i <= 30; ++i)
            out.push_back({i, 0x14});
        return input::RESULT_OK;
    }
    // Every device builds an action map and accepts it, so none is skipped.
    int BuildActionMap(input::DeviceId, const input::ActionFormat&) override { return 1; }
    bool SetActionMap(input::DeviceId, const input::ActionFormat&) override { return true; }
};

// The first user takes devices 1 to 24 and the second the remaining 6; all 30 get a dead zone of
// 1000. A user index beyond the count gives an empty list. Release unassigns all 30 devices and
// clears each user's list.
TEST(MultiUserDeviceMapper, ListHoldsAtMost24DevicesAndNonMiceGetTheDeadZone)
{
    ManyDevices backend;
    MultiUserDeviceMapper mapper({"Player 1", "Player 2"}, backend);
    input::ActionFormat format;
    int users = 2;
    // The first user takes the first 24; the second gets the rest.
    EXPECT_EQ(mapper.Create(nullptr, users, format, nullptr), input::RESULT_OK);
    ASSERT_EQ(mapper.GetUserDevices(0).size(), 24u);
    EXPECT_EQ(mapper.GetUserDevices(0).front(), 1);
    EXPECT_EQ(mapper.GetUserDevices(1).size(), 6u);
    EXPECT_EQ(mapper.GetAssignedCount(), 30);
    ASSERT_EQ(backend.deadZonesSet.size(), 30u);
    EXPECT_EQ(backend.deadZonesSet[0].second, 1000);
    EXPECT_TRUE(mapper.GetUserDevices(4).empty());

    mapper.Release();
    EXPECT_EQ(backend.unassigned, 30);
    EXPECT_EQ(mapper.GetAssignedCount(), 0);
    EXPECT_TRUE(mapper.GetUserDevices(0).empty());
}

} // namespace
