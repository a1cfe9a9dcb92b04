// Vehicles in a level: made by the manager through the factory and set on the ground, their place
// in the input order, input forwarding, which one the player drives and their removal.

#include <cmath>
#include <numbers>

#include "platform/physics/Types.h"
#include "render/mesh/qwScene.h"
#include "tests/support/vehicles/VehicleWorld.h"
#include "tests/world/level/LevelFixture.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "world/base/IHudWindow.h"
#include "world/base/IWorldJobsite.h"

namespace bftest {
namespace {

// The kind name SetUp registers. The factory and the manager are asked for vehicles by it, and
// each vehicle made from it carries it as its name.
constexpr const char* kMachine = "LevelTestMachine";

// A machine of two boxes: "body_sim" and, a metre under it, "base_body".
void WriteMachineModel(const std::filesystem::path& path)
{
    content::ModelBuilder model;
    model.AddBox("body_sim", {2, 4, 1});
    model.AddBody("body_sim", 100.0f);
    model.AddBox("base_body", {2, 4, 0.5f}, {0, 0, -1});
    model.AddBody("base_body", 50.0f, {0, 0, -1});
    // The model is saved under a "Test" subfolder of the fixture's folder, so that folder is made
    // first. create_directories does nothing when it already exists.
    std::filesystem::create_directories(path.parent_path());
    // A fatal assertion in a void helper only returns from the helper. SetUp goes on and registers
    // the kind even when the save failed.
    ASSERT_TRUE(model.Save(path.string()));
}

// Takes the keys and device input it is told to, and notes what it was offered.
class InputVehicle : public TestVehicleKind
{
public:
    // The log is held by reference, so it must outlive every OnKey and OnJoystick call made on
    // this vehicle.
    InputVehicle(const TestKindConfig& config, std::vector<std::string>& log, const std::string& name, bool takes)
        : TestVehicleKind(config), log_(log), takes_(takes)
    {
        SetName(name);
    }
    bool OnKey(int, bool) override
    {
        log_.push_back(GetName() + " key");
        // Returning true takes the key, and the level offers it to no later vehicle. Returning
        // false passes it on.
        return takes_;
    }
    bool OnJoystick(int, int, int) override
    {
        log_.push_back(GetName() + " device");
        return takes_;
    }

private:
    std::vector<std::string>& log_;
    bool takes_;
};

class LevelVehicles : public LevelTest
{
protected:
    // Order matters here. The model file must exist before the kind that names it is registered,
    // and the kind must be registered before the level that makes vehicles from it.
    void SetUp() override
    {
        LevelTest::SetUp();
        WriteMachineModel(dir.Path() / "Test/Machine.qmf");
        config.model = "Test/Machine.qmf";
        config.wheels = 0;
        RegisterTestKind(kMachine, config);
        level = MakeLevel();
        // The manager is given a raw pointer, and the fixture's shared_ptr stays the owner until
        // TearDown.
        levels->SetLevel(level.get(), false);
    }
    // The level's scene goes before the renderer it draws with.
    void TearDown() override
    {
        level.reset();
        LevelTest::TearDown();
    }

    // The orientation of "body_sim" a machine has before the manager turns it.
    qwQuaternion LoadedOrientation()
    {
        // Makes a vehicle outside any level, so no placing or turning happens. The qwRefPtr
        // releases it when the helper returns.
        qwRefPtr<GameObject> made = qwVehicleFactory::GetInstance().Create(kMachine);
        auto* vehicle = dynamic_cast<qwVehicle*>(made.Get());
        vehicle->OnLoaded();
        return vehicle->FindBody("body_sim")->GetRigidBody()->GetRotation();
    }

    static qwQuaternion Yaw(float radians)
    {
        qwQuaternion q;
        q.SetAxisAngle(radians, {0, 1, 0});
        return q;
    }

    static void ExpectSameRotation(const qwQuaternion& a, const qwQuaternion& b)
    {
        // The absolute dot product of two unit quaternions is 1 for the same rotation. The check
        // therefore also accepts q against -q, for example (1,0,0,0) against (-1,0,0,0): the dot
        // is -1 and its absolute value is 1.
        EXPECT_NEAR(std::fabs(a.w * b.w + Dot(a.v, b.v)), 1.0f, 1e-5f)
            << a.w << " " << a.v.x << " " << a.v.y << " " << a.v.z << " vs " << b.w << " " << b.v.x << " " << b.v.y
            << " " << b.v.z;
    }

    TestKindConfig config;
    std::shared_ptr<qwLevel> level;
};

TEST_F(LevelVehicles, TheBaseLandsOnTheGroundAndTheChassisIsTurned)
{
    const qwQuaternion loaded = LoadedOrientation();
    const qwQuaternion turn = Yaw(0.7f);
    // Placed at x 5 and z -3, turned 0.7 rad about y. The expected chassis rotation is that turn
    // applied after the model's own loaded orientation.
    qwVehicle* vehicle = levels->AddVehicle(kMachine, 5.0f, -3.0f, turn);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->GetName(), kMachine);
    const qwVector3 base = vehicle->FindBody("base_body")->GetRigidBody()->GetPosition();
    EXPECT_NEAR(base.x, 5.0f, 1e-4f);
    EXPECT_NEAR(base.y, -0.8f, 1e-4f) << "no terrain: -1 + 0.2";
    EXPECT_NEAR(base.z, -3.0f, 1e-4f);
    ExpectSameRotation(vehicle->FindBody("body_sim")->GetRigidBody()->GetRotation(), kit::Multiply(turn, loaded));
    EXPECT_EQ(level->GetVehicle(0), vehicle);
    EXPECT_EQ(level->FindObjectByBody(vehicle->FindBody("base_body")->GetRigidBody()), vehicle);
    // Checks that the vehicle is in the scene and the level's lookups.
    EXPECT_GT(level->Scene().Root()->GetObjectCount(), 2u) << "its model is drawn beside the sorter and the arrow";
}

struct IndexCase
{
    const char* name;
    int index;
    int position; // in the vehicle list of three; -1 for refused
    // When set, the expected rotation also gains a pi/2 turn about x, multiplied on the right.
    bool quarterTurn;
};

class VehicleIndex : public LevelVehicles, public ::testing::WithParamInterface<IndexCase>
{
};

TEST_P(VehicleIndex, PlacesTheVehicleInTheInputOrder)
{
    const IndexCase& c = GetParam();
    // Two vehicles added with no index take positions 0 and 1, so the third can be put before,
    // between or after them.
    qwVehicle* first = levels->AddVehicle(kMachine, 0, 0, {});
    qwVehicle* second = levels->AddVehicle(kMachine, 10, 0, {});
    ASSERT_TRUE(first && second);
    const qwQuaternion loaded = LoadedOrientation();
    const qwQuaternion turn = Yaw(-1.1f);
    qwVehicle* added = levels->AddVehicle(kMachine, 20, 0, turn, c.index);
    if (c.position < 0) {
        EXPECT_EQ(added, nullptr);
        // A refused index must leave nothing behind, in the vehicle list or in the object list.
        EXPECT_EQ(level->Vehicles().Count(), 2);
        EXPECT_EQ(level->Objects().Objects().size(), 2u);
        return;
    }
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(level->Vehicles().Count(), 3);
    EXPECT_EQ(level->GetVehicle(c.position), added);
    qwQuaternion expected = kit::Multiply(turn, loaded);
    if (c.quarterTurn) {
        qwQuaternion quarter;
        quarter.SetAxisAngle(std::numbers::pi_v<float> / 2, {1, 0, 0});
        expected = kit::Multiply(expected, quarter);
    }
    ExpectSameRotation(added->FindBody("body_sim")->GetRigidBody()->GetRotation(), expected);
}

// An index of -1 appends. Each index of 0 or more carries the extra quarter turn, and one past the
// end (7 here) lands at the end like 2. Any index below -1 is refused.
const IndexCase kIndexCases[] = {
    {"Appended", -1, 2, false},       {"First", 0, 0, true}, {"AtTheCount", 2, 2, true}, {"BeyondTheCount", 7, 2, true},
    {"BelowMinusOne", -2, -1, false},
};
INSTANTIATE_TEST_SUITE_P(Indices, VehicleIndex, ::testing::ValuesIn(kIndexCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelVehicles, WhatCannotBeMadeAddsNothing)
{
    // Unknown kinds, non-finite coordinates and zero or non-finite orientations are each refused
    // before anything enters the level.
    EXPECT_EQ(levels->AddVehicle("NoSuchMachine", 0, 0, {}), nullptr);
    EXPECT_EQ(levels->AddVehicle(kMachine, NAN, 0, {}), nullptr);
    EXPECT_EQ(levels->AddVehicle(kMachine, 0, INFINITY, {}), nullptr);
    EXPECT_EQ(levels->AddVehicle(kMachine, 0, 0, {0, 0, 0, 0}), nullptr);
    EXPECT_EQ(levels->AddVehicle(kMachine, 0, 0, {NAN, 0, 1, 0}), nullptr);
    EXPECT_TRUE(level->Objects().Objects().empty());
    levels->DeleteLevel();
    // With the level deleted, the manager has nowhere to add a vehicle and none to return.
    EXPECT_EQ(levels->AddVehicle(kMachine, 0, 0, {}), nullptr) << "no level";
    EXPECT_EQ(levels->GetVehicle(0), nullptr);
}

TEST_F(LevelVehicles, InputStopsAtTheFirstVehicleThatTakesIt)
{
    std::vector<std::string> log;
    // "early" goes in at index 0, so the list reads early, taker, late. The log then shows the
    // order vehicles are offered input in, and that "late" is never reached.
    level->AddVehicle(new InputVehicle(config, log, "taker", true), -1);
    level->AddVehicle(new InputVehicle(config, log, "late", false), -1);
    level->AddVehicle(new InputVehicle(config, log, "early", false), 0);
    qwInputManager* input = qwInputManager::GetInstance();
    EXPECT_TRUE(input->GetKeyCallback()(17, true));
    EXPECT_EQ(log, (std::vector<std::string>{"early key", "taker key"}));
    log.clear();
    EXPECT_TRUE(input->GetDeviceCallback()(0, 1, 50, false));
    EXPECT_EQ(log, (std::vector<std::string>{"early device", "taker device"}));

    log.clear();
    // Removes "taker", the vehicle at index 1. Both vehicles left decline input, so the callback
    // reports it unused.
    level->RemoveVehicle(level->GetVehicle(1));
    EXPECT_FALSE(input->GetKeyCallback()(17, true)) << "no vehicle takes it";
    EXPECT_EQ(log, (std::vector<std::string>{"early key", "late key"}));
}

// A display that points at one vehicle of the level's list.
class PointingDisplay : public IHudWindow
{
public:
    // Always answers the index it was built with, in range or not.
    explicit PointingDisplay(int index) : index_(index) {}
    int GetCurrentVehicle() override { return index_; }

private:
    int index_;
};

struct InUseCase
{
    const char* name;
    int mode;
    int displayed; // the display's vehicle index; -1: no display
    int expected;  // the index in the level's list; -1: none
};

class VehicleInUse : public LevelVehicles, public ::testing::WithParamInterface<InUseCase>
{
protected:
    void TearDown() override
    {
        // The game mode is set back to 0 after each case, before the base tear-down.
        levels->SetGameMode(0);
        LevelVehicles::TearDown();
    }
};

TEST_P(VehicleInUse, IsTheFirstInFreePlayElseTheDisplays)
{
    const InUseCase& c = GetParam();
    for (float x : {0.0f, 10.0f, 20.0f})
        ASSERT_NE(levels->AddVehicle(kMachine, x, 0, {}), nullptr);
    levels->SetGameMode(c.mode);
    PointingDisplay display(c.displayed);
    // A case with displayed below 0 passes no display at all.
    EXPECT_EQ(levels->GetVehicleInUse(c.displayed < 0 ? nullptr : &display),
              c.expected < 0 ? nullptr : level->GetVehicle(c.expected));
}

// Free play picks vehicle 0 whatever the display says. Career and training follow the display's
// index. No display, or an index past the three vehicles, gives none.
const InUseCase kInUseCases[] = {
    {"FreePlayWhateverTheDisplaySays", IWorldJobsite::kFreePlay, 2, 0},
    {"FreePlayWithoutADisplay", IWorldJobsite::kFreePlay, -1, 0},
    {"CareerTheDisplays", IWorldJobsite::kCareer, 2, 2},
    {"TrainingTheDisplays", IWorldJobsite::kTraining, 1, 1},
    {"CareerWithoutADisplay", IWorldJobsite::kCareer, -1, -1},
    {"DisplayBeyondTheList", IWorldJobsite::kCareer, 5, -1},
};
INSTANTIATE_TEST_SUITE_P(Modes, VehicleInUse, ::testing::ValuesIn(kInUseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelVehicles, NoLevelHasNoVehicleInUse)
{
    ASSERT_NE(levels->AddVehicle(kMachine, 0, 0, {}), nullptr);
    PointingDisplay display(0);
    levels->DeleteLevel();
    // Even free play, which would pick the first vehicle, finds none once the level is gone.
    levels->SetGameMode(IWorldJobsite::kFreePlay);
    EXPECT_EQ(levels->GetVehicleInUse(&display), nullptr);
    levels->SetGameMode(0);
}

TEST_F(LevelVehicles, RemoveVehiclesTakesThemFromEveryList)
{
    for (float x : {0.0f, 10.0f, 20.0f})
        ASSERT_NE(levels->AddVehicle(kMachine, x, 0, {}), nullptr);
    // The extra reference keeps vehicle 1 alive through the removal. A count of 1 afterwards shows
    // the level let go of every reference it held.
    qwRefPtr<qwVehicle> kept(level->GetVehicle(1));
    level->RemoveVehicles();
    EXPECT_EQ(level->Vehicles().Count(), 0);
    EXPECT_TRUE(level->Objects().Objects().empty());
    EXPECT_TRUE(level->Objects().Physical().empty());
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_EQ(level->FindObjectByBody(kept->FindBody("body_sim")->GetRigidBody()), nullptr);

    // A vehicle that is not in the vehicle list still leaves the objects.
    level->AddPhysicalObject(kept.Get(), true);
    level->RemoveVehicle(kept.Get());
    EXPECT_TRUE(level->Objects().Objects().empty());
    EXPECT_TRUE(level->Objects().Physical().empty());
}

} // namespace
} // namespace bftest
