// The in-game display's vehicle and tool panel over a jobsite with the generated machines: the
// free-play kinds on the start point, the special vehicle, the career's labelled vehicles handing
// the controls over, and tools swapped in place.

#include "tests/game/display/JobsiteFixture.h"

#include <cmath>

namespace displaytest {
namespace {

using game::GameWindow;
using game::GameWindowPanels;

constexpr int kKeyW = 17; // the default throttle key

class PanelTest : public JobsiteTest
{
protected:
    // A free-play job with the kind on the start point, as the vehicle page begins it.
    GameWindow* StartFreePlay(int kind)
    {
        AddVehicle(GameWindowPanels::FreePlayVehicles().at(kind));
        GameWindow* hud = Start(GameWindow::kFreePlay);
        if (hud) {
            hud->SetVehicleIndex(kind);
            hud->Show(true);
            input.Frame(0.5f); // the fade from black takes the mouse until it is over
            sound.calls.clear();
        }
        return hud;
    }
    std::string OnlyVehicle()
    {
        EXPECT_EQ(level->Vehicles().Count(), 1);
        qwVehicle* vehicle = level->GetVehicle(0);
        return vehicle ? vehicle->GetName() : std::string("<none>");
    }
    static float Distance(const qwVector3& a, const qwVector3& b) { return (a - b).Length(); }
};

// The free-play machines as the panel names them: as the menus do, whole.
const char* const kMachineNames[] = {"Dump Truck",    "Excavator",    "Bulldozer",   "Loader (Scoop)",
                                     "Loader (Fork)", "Crane (Hook)", "Crane (Ball)"};

TEST_F(PanelTest, FreePlayPutsTheNextKindOnTheStartPoint)
{
    GameWindow* hud = StartFreePlay(3);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(Text(*hud, "vehicle text"), "Loader (Scoop)");
    EXPECT_EQ(hud->Panels().GetVehicleLabels(), GameWindowPanels::FreePlayVehicles());
    hud->OnKey(Special(114));
    EXPECT_TRUE(hud->OnVehicleDown());
    EXPECT_EQ(OnlyVehicle(), "FrontEndLoaderFork");
    EXPECT_EQ(hud->Panels().GetVehicleIndex(), 4);
    EXPECT_EQ(Text(*hud, "vehicle text"), "Loader (Fork)");
    const qwVector3 at = level->GetVehicle(0)->GetPosition();
    EXPECT_NEAR(at.x, kStartX, 0.5f);
    EXPECT_NEAR(at.z, kStartZ, 0.5f);
    EXPECT_TRUE(level->GetVehicle(0)->GetControlsEnabled());
    EXPECT_EQ(level->Sky().DepthGuage(), nullptr);
    // The orbit camera follows the new machine.
    EXPECT_EQ(Camera().GetTarget(0), BodySim(level->GetVehicle(0)));
    EXPECT_EQ(Camera().GetMode(), qwCamera::Orbit);
}

TEST_F(PanelTest, TheFreePlayButtonsNeverReachTheSedanOrTheSpecialVehicle)
{
    GameWindow* hud = StartFreePlay(0);
    ASSERT_NE(hud, nullptr);
    PanelsInView(*hud);
    std::vector<int> down, up;
    for (int i = 0; i < 7; ++i) {
        ClickButton(*hud, "vehicle down");
        down.push_back(hud->Panels().GetVehicleIndex());
        EXPECT_EQ(OnlyVehicle(), GameWindowPanels::FreePlayVehicles().at(down.back()));
    }
    for (int i = 0; i < 7; ++i) {
        ClickButton(*hud, "vehicle up");
        up.push_back(hud->Panels().GetVehicleIndex());
        EXPECT_EQ(Text(*hud, "vehicle text"), kMachineNames[up.back()]);
    }
    EXPECT_EQ(down, (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
    EXPECT_EQ(up, (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(OnlyVehicle(), "DumpTruck");
}

TEST_F(PanelTest, ShiftAltCBringsOutTheSpecialVehicleOnlyInFreePlay)
{
    GameWindow* hud = StartFreePlay(5);
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->OnKey(Typed('C', true, true)));
    EXPECT_EQ(OnlyVehicle(), "Cow");
    EXPECT_EQ(hud->Panels().GetVehicleIndex(), 8);
    EXPECT_EQ(Text(*hud, "vehicle text"), "Cow");
    EXPECT_EQ(sound.calls, std::vector<std::string>{"once Sounds/Special/special_start.wav"});
    // The buttons leave the special vehicle for the first kind.
    hud->OnVehicleDown();
    EXPECT_EQ(OnlyVehicle(), "DumpTruck");

    sound.calls.clear();
    levels.SetGameMode(GameWindow::kCareer);
    hud->SetVehicleIndex(0);
    hud->OnKey(Typed('C', true, true));
    EXPECT_EQ(OnlyVehicle(), "DumpTruck");
    EXPECT_EQ(hud->Panels().GetVehicleIndex(), 0);
    EXPECT_TRUE(sound.calls.empty());
}

TEST_F(PanelTest, TheExcavatorComesWithTheDepthGauge)
{
    GameWindow* hud = StartFreePlay(0);
    ASSERT_NE(hud, nullptr);
    hud->OnVehicleDown();
    EXPECT_EQ(OnlyVehicle(), "Excavator");
    EXPECT_NE(level->Sky().DepthGuage(), nullptr);
    hud->OnVehicleDown();
    EXPECT_EQ(OnlyVehicle(), "Bulldozer");
    EXPECT_EQ(level->Sky().DepthGuage(), nullptr);
}

// In the cab view the new machine's cab replaces the old one in the scene.
TEST_F(PanelTest, ASwitchInTheCabViewChangesCabs)
{
    GameWindow* hud = StartFreePlay(0);
    ASSERT_NE(hud, nullptr);
    hud->OnKey(Special(117));
    qw3DObject* oldCab = level->GetVehicle(0)->GetInterior();
    ASSERT_NE(oldCab, nullptr);
    oldCab->Retain();
    EXPECT_TRUE(InScene(oldCab));
    hud->OnVehicleDown();
    EXPECT_FALSE(InScene(oldCab));
    oldCab->Release();
    qw3DObject* cab = level->GetVehicle(0)->GetInterior();
    ASSERT_NE(cab, nullptr);
    EXPECT_TRUE(InScene(cab));
    EXPECT_EQ(Camera().GetMode(), qwCamera::Cab);
    EXPECT_EQ(hud->Camera().GetLastCameraKey(), 'u');
    // The cab goes with the view.
    hud->OnKey(Special(114));
    EXPECT_FALSE(InScene(cab));
}

TEST_F(PanelTest, AClassTheFactoryDoesNotKnowLeavesTheVehicleInPlace)
{
    GameWindow* hud = StartFreePlay(0);
    ASSERT_NE(hud, nullptr);
    hud->SetAvailableVehicles({{0, "DumpTruck"}, {1, "Steamroller"}});
    qwVehicle* before = level->GetVehicle(0);
    hud->OnVehicleDown();
    EXPECT_EQ(level->GetVehicle(0), before);
    EXPECT_EQ(OnlyVehicle(), "DumpTruck");
    EXPECT_EQ(hud->Panels().GetVehicleIndex(), 0);
    EXPECT_EQ(Text(*hud, "vehicle text"), "Dump Truck");
}

TEST_F(PanelTest, ASwitchReturnsToTheFreeCamera)
{
    GameWindow* hud = StartFreePlay(2);
    ASSERT_NE(hud, nullptr);
    hud->OnKey(Special(119));
    scene.Graphics().SetCameraPosition(3, 40, 5);
    hud->OnVehicleUp();
    EXPECT_EQ(OnlyVehicle(), "Excavator");
    EXPECT_EQ(Camera().GetMode(), qwCamera::Free);
    EXPECT_TRUE(hud->Camera().IsFreeCameraActive());
    EXPECT_NEAR(Camera().GetPosition().y, 40.0f, 1e-4f);
    EXPECT_EQ(hud->Camera().GetLastCameraKey(), 'w');
}

TEST_F(PanelTest, ALabelIsLookedUpWithoutBecomingASwitchTarget)
{
    GameWindow* hud = StartFreePlay(0);
    ASSERT_NE(hud, nullptr);
    levels.SetGameMode(GameWindow::kCareer);
    hud->SetVehicleIndex(4);
    hud->SetAvailableVehicles({{0, "Loader"}, {1, "Truck"}});
    EXPECT_EQ(Text(*hud, "vehicle text"), "");
    EXPECT_EQ(hud->Panels().GetVehicleLabels().size(), 2u);
    auto mission = RunMission();
    hud->OnVehicleUp();
    hud->OnVehicleDown();
    EXPECT_EQ(hud->Panels().GetVehicleIndex(), 4);
    EXPECT_EQ(mission->switchedVehicles, (std::vector<int>{4, 4}));
    // A list of the special vehicle alone has nowhere to go.
    hud->SetVehicleIndex(0);
    hud->SetAvailableVehicles({{0, "Cow"}});
    hud->OnVehicleUp();
    EXPECT_EQ(hud->Panels().GetVehicleIndex(), 0);
    EXPECT_EQ(mission->switchedVehicles.back(), 0);
}

class CareerPanelTest : public PanelTest
{
protected:
    // A career job with a scoop loader (0) and a dump truck (1) side by side 20 m apart, out of
    // each other's way, settled, and a mission that labels them.
    GameWindow* StartWithTwo()
    {
        loader = AddVehicle("FrontEndLoaderScoop", kStartX, kStartZ - 10.0f);
        truck = AddVehicle("DumpTruck", kStartX, kStartZ + 10.0f);
        Frames(45);
        GameWindow* hud = Start(GameWindow::kCareer);
        if (!hud)
            return nullptr;
        mission = RunMission();
        hud->EnableSwitchVehicle(true);
        hud->SetAvailableVehicles({{0, "Loader"}, {1, "Truck"}});
        return hud;
    }
    qwVehicle* loader = nullptr;
    qwVehicle* truck = nullptr;
    std::shared_ptr<StubMission> mission;
};

TEST_F(CareerPanelTest, VehicleUpHandsTheControlsAndTheBrakeOver)
{
    GameWindow* hud = StartWithTwo();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(Text(*hud, "vehicle text"), "Loader");
    PanelsInView(*hud);
    ClickButton(*hud, "vehicle up");
    EXPECT_EQ(hud->Panels().GetVehicleIndex(), 1);
    EXPECT_EQ(Text(*hud, "vehicle text"), "Truck");
    EXPECT_TRUE(loader->IsParkingBrakeEngaged());
    EXPECT_FALSE(loader->GetControlsEnabled());
    EXPECT_FALSE(truck->IsParkingBrakeEngaged());
    EXPECT_TRUE(truck->GetControlsEnabled());
    EXPECT_EQ(mission->switchedVehicles, std::vector<int>{1});
    EXPECT_EQ(level->Vehicles().Count(), 2);
    EXPECT_EQ(Camera().GetTarget(0), BodySim(truck));
    EXPECT_EQ(level->Sky().DepthGuage(), nullptr);

    // In the cab view the cabs change with the vehicles.
    hud->OnKey(Special(117));
    ASSERT_TRUE(InScene(truck->GetInterior()));
    hud->OnVehicleDown();
    EXPECT_EQ(hud->Panels().GetVehicleIndex(), 0);
    EXPECT_TRUE(InScene(loader->GetInterior()));
    EXPECT_FALSE(InScene(truck->GetInterior()));
    EXPECT_EQ(Camera().GetMode(), qwCamera::Cab);
    EXPECT_EQ(mission->switchedVehicles, (std::vector<int>{1, 0}));
}

// The tool label and its arrows follow the machine in use: the loader's tools, none on the truck.
TEST_F(CareerPanelTest, TheToolLabelFollowsTheMachineInUse)
{
    GameWindow* hud = StartWithTwo();
    ASSERT_NE(hud, nullptr);
    hud->EnableSwitchTool(true);
    hud->SetAvailableTools({{"FrontEndLoaderScoop", "Scoop"}, {"FrontEndLoaderFork", "Forks"}});
    const auto arrows = [&] {
        return Child<guiButton>(*hud, "tool up")->GetState() != guiButton::kDisabled &&
               Child<guiButton>(*hud, "tool down")->GetState() != guiButton::kDisabled;
    };
    EXPECT_EQ(Text(*hud, "tool text"), "Scoop");
    EXPECT_TRUE(arrows());
    hud->OnVehicleUp();
    ASSERT_EQ(hud->Panels().GetVehicleIndex(), 1);
    EXPECT_EQ(Text(*hud, "tool text"), "");
    EXPECT_FALSE(arrows());
    hud->OnVehicleUp();
    ASSERT_EQ(hud->Panels().GetVehicleIndex(), 0);
    EXPECT_EQ(Text(*hud, "tool text"), "Scoop");
    EXPECT_TRUE(arrows());
    // A job that offers no tool swap keeps the arrows off on the loader too.
    hud->EnableSwitchTool(false);
    hud->OnVehicleUp();
    hud->OnVehicleUp();
    EXPECT_FALSE(arrows());
}

TEST_F(CareerPanelTest, SwitchingToTheExcavatorBringsTheDepthGauge)
{
    AddVehicle("DumpTruck", kStartX + 10.0f, kStartZ);
    AddVehicle("Excavator", kStartX - 10.0f, kStartZ);
    GameWindow* hud = Start(GameWindow::kCareer);
    ASSERT_NE(hud, nullptr);
    hud->SetAvailableVehicles({{0, "Truck"}, {1, "Digger"}});
    hud->OnVehicleUp();
    EXPECT_EQ(hud->Panels().GetVehicleIndex(), 1);
    EXPECT_NE(level->Sky().DepthGuage(), nullptr);
    hud->OnVehicleUp();
    EXPECT_EQ(hud->Panels().GetVehicleIndex(), 0);
    EXPECT_EQ(level->Sky().DepthGuage(), nullptr);
}

TEST_F(CareerPanelTest, OnlyTheVehicleInUseTakesTheThrottle)
{
    GameWindow* hud = StartWithTwo();
    ASSERT_NE(hud, nullptr);
    // From the job's start, before any switch, the first machine is the one in use; then the other.
    for (qwVehicle* inUse : {loader, truck}) {
        SCOPED_TRACE(inUse->GetName());
        qwVehicle* parked = inUse == loader ? truck : loader;
        if (inUse == truck)
            hud->OnVehicleUp();
        const qwVector3 inUseAt = inUse->GetPosition();
        const qwVector3 parkedAt = parked->GetPosition();
        levels.OnKey(kKeyW, true);
        Frames(90);
        levels.OnKey(kKeyW, false);
        EXPECT_GT(Distance(inUse->GetPosition(), inUseAt), 1.0f);
        EXPECT_LT(Distance(parked->GetPosition(), parkedAt), 0.1f);
    }
}

class ToolPanelTest : public PanelTest
{
protected:
    GameWindow* StartWithHookCrane()
    {
        AddVehicle("CraneHook");
        Frames(45);
        GameWindow* hud = Start(GameWindow::kCareer);
        if (!hud)
            return nullptr;
        mission = RunMission();
        hud->EnableSwitchTool(true);
        hud->SetAvailableTools({{"CraneHook", "Hook"}, {"CraneWreckingBall", "Ball"}});
        return hud;
    }
    std::shared_ptr<StubMission> mission;
};

TEST_F(ToolPanelTest, ToolDownSwapsTheCraneInPlace)
{
    GameWindow* hud = StartWithHookCrane();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(Text(*hud, "tool text"), "Hook");
    qwVehicle* hook = level->GetVehicle(0);
    const qwVector3 at = hook->GetPosition();
    const float heading = bftest::HeadingDegrees(*hook);
    PanelsInView(*hud);
    ClickButton(*hud, "tool down");
    ASSERT_EQ(level->Vehicles().Count(), 1);
    qwVehicle* ball = level->GetVehicle(0);
    EXPECT_EQ(ball->GetName(), "CraneWreckingBall");
    EXPECT_NEAR(ball->GetPosition().x, at.x, 1e-4f);
    EXPECT_NEAR(ball->GetPosition().z, at.z, 1e-4f);
    EXPECT_NEAR(bftest::HeadingDegrees(*ball), heading, 1e-4f);
    EXPECT_EQ(Text(*hud, "tool text"), "Ball");
    EXPECT_EQ(mission->switchedTools, std::vector<int>{0});
    EXPECT_TRUE(ball->GetControlsEnabled());
    // Up from the first label wraps to the last, which is the hook again.
    hud->OnToolUp();
    EXPECT_EQ(level->GetVehicle(0)->GetName(), "CraneHook");
    EXPECT_EQ(Text(*hud, "tool text"), "Hook");
}

TEST_F(ToolPanelTest, ToolButtonsNeedALabelAndAVehicle)
{
    GameWindow* hud = StartWithHookCrane();
    ASSERT_NE(hud, nullptr);
    qwVehicle* hook = level->GetVehicle(0);
    Child<guiTextBox>(*hud, "tool text")->SetText("Magnet");
    hud->OnToolDown();
    hud->OnToolUp();
    EXPECT_EQ(level->GetVehicle(0), hook);
    // No vehicle at the index: the switch has no pose to take over.
    hud->SetVehicleIndex(3);
    hud->SwitchTool("CraneWreckingBall");
    EXPECT_EQ(level->GetVehicle(0), hook);
    EXPECT_EQ(level->Vehicles().Count(), 1);
    EXPECT_TRUE(mission->switchedTools.empty());
}

} // namespace
} // namespace displaytest
