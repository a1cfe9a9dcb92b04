// Every shipped mission played to its end with the world's own operations in place of a player's
// hands: machines set down in zones, dig zones dug to depth, dirt loads set, buildings broken,
// props carried into their zones, a load caught on the crane's hook, and the radio button pressed.
// Each objective closes in turn. A training job ends with the display closed and nothing scored;
// a career job passes for an easy player and pays bonus + pay - lease - damages.

#include "tests/game/content/MissionPlayFixture.h"

#include "physics/PhysicalObject.h"
#include "tools/content/ModelBuilder.h"
#include "vehicles/cranes/CraneHook.h"
#include "vehicles/wheeled/DumpTruck.h"
#include "world/buildings/qwBuilding.h"
#include "world/buildings/qwParts.h"
#include "world/props/qwModelHandler.h"
#include "world/terrain/qwDirtZones.h"
#include "world/terrain/qwTerrain.h"

#include <cmath>
#include <functional>
#include <map>
#include <vector>

using game::MissionDetail;
using game::User;

namespace contenttest {
namespace {

// The bulldozer's key that lowers its blade.
constexpr int kLowerBlade = 156;

class MissionWalk;
// One thing the player does; the objective with the step's index is done afterwards.
using Act = std::function<void(MissionWalk&)>;

class MissionWalk : public MissionPlay, public ::testing::WithParamInterface<int>
{
public:
    qwLevel& Level() { return *levels.GetCurrentLevel(); }
    qwVehicle& Vehicle(int number)
    {
        qwVehicle* vehicle = levels.GetVehicle(number);
        EXPECT_NE(vehicle, nullptr) << "vehicle " << number;
        return *vehicle;
    }

    // Sets the object down over (x, z) as high above the ground as it stood, at rest, and lets
    // the zones see it.
    void SetDown(PhysicalObject& object, float x, float z, float clearance)
    {
        PhysicsBody* reference = object.FindBody("body_sim") ? object.FindBody("body_sim") : object.GetFirstBody();
        ASSERT_NE(reference, nullptr);
        const qwVector3 at = reference->GetRigidBody()->GetPosition();
        const float above = clearance >= 0.0f ? clearance : at.y - Level().GetHeight(at.x, at.z);
        object.SetPosition(reference->GetName(), x, Level().GetHeight(x, z) + above, z);
        // A machine standing idle sleeps; moved, it wakes as a push would wake it.
        object.ActivateBodies(true);
        for (const auto& body : object.GetBodies())
            if (kit::RigidBody* rigid = body->GetRigidBody()) {
                rigid->SetLinearVelocity({});
                rigid->SetAngularVelocity({});
            }
        Frames(5);
    }
    void Drive(int number, float x, float z) { SetDown(Vehicle(number), x, z, -1.0f); }

    // Every vertex of the terrain's zones moved by the metres: dig zones down to their depth, dump
    // zones up by a load of dirt.
    void ForZoneVertices(float x0, float z0, float x1, float z1, const std::function<void(int, int)>& each)
    {
        qwTerrain& ground = *Level().Terrain().Get();
        const auto index = [](double at, int count, float size) {
            return std::clamp(static_cast<int>(at * count / size), 0, count);
        };
        for (int j = index(z0, ground.Grid().rows, ground.Grid().sizeZ);
             j < index(z1, ground.Grid().rows, ground.Grid().sizeZ); ++j)
            for (int i = index(x0, ground.Grid().columns, ground.Grid().sizeX);
                 i < index(x1, ground.Grid().columns, ground.Grid().sizeX); ++i)
                each(i, j);
    }
    void DigToDepth()
    {
        qwTerrain& ground = *Level().Terrain().Get();
        ASSERT_FALSE(ground.Zones().GetDigZones().empty());
        for (const auto& zone : ground.Zones().GetDigZones())
            ForZoneVertices(zone->x0, zone->z0, zone->x1, zone->z1,
                            [&](int i, int j) { ground.MoveVertex(-zone->depth - 0.1f, i, j); });
        Frames(5);
    }
    void DumpInDumpZones()
    {
        qwTerrain& ground = *Level().Terrain().Get();
        ASSERT_FALSE(ground.Zones().GetDumpZones().empty());
        for (const auto& zone : ground.Zones().GetDumpZones())
            ForZoneVertices(zone->x0, zone->z0, zone->x1, zone->z1,
                            [&](int i, int j) { ground.MoveVertex(0.5f, i, j); });
    }
    void Load(int number, float amount)
    {
        ASSERT_TRUE(scripts->Run("plus.setDirtAmount(plus.getVehicle(" + std::to_string(number) + "), " +
                                 std::to_string(amount) + ")\n"))
            << scripts->AllErrors();
        Frames(2);
    }
    void Bed(bool up)
    {
        auto* truck = dynamic_cast<DumpTruck*>(&Vehicle(0));
        ASSERT_NE(truck, nullptr);
        // A held key drives the bed at full speed.
        const int amount = up ? -100 : 100;
        truck->MoveBed(true, amount);
        for (int frame = 0; frame < 10 * FramesPerSecond() && truck->GetBedStatus() != (up ? 1 : -1); ++frame)
            Frame();
        truck->MoveBed(false, amount);
    }
    // Every piece of every building knocked loose where it stands, as a hit breaks it.
    void Knock()
    {
        ASSERT_FALSE(Level().Buildings().All().empty());
        for (qwBuilding* building : Level().Buildings().All())
            for (qwParts* part : building->GetParts())
                for (std::int32_t i = 0; i < part->GetPieceCount(); ++i) {
                    if (kit::RigidBody* body = part->GetPiece(i)->primitive->GetRigidBody())
                        body->SetPinned(false);
                    part->BreakPiece(qwParts::kFirstPieceId + i, false);
                }
        // The pieces fall where they stood, inside the building's zone.
        Frames(2 * FramesPerSecond());
    }
    // The props that belong in a placement zone, set down side by side inside it.
    void CarryPropsToTheirZones()
    {
        qwModelHandler* handler = Level().Props().ModelHandler();
        ASSERT_NE(handler, nullptr);
        int carried = 0;
        for (const auto& model : handler->GetHandledModels()) {
            if (model->zoneId < 0 || !model->object)
                continue;
            for (const auto& zone : handler->GetPlacementZones()) {
                if (zone->id != model->zoneId)
                    continue;
                const qwVector3 centre = zone->body->GetPosition();
                const int row = carried / 3, column = carried % 3;
                SetDown(*model->object, centre.x - 2.0f + 2.0f * float(column), centre.z - 2.0f + 2.0f * float(row),
                        0.6f);
                ++carried;
                break;
            }
        }
        ASSERT_GT(carried, 0) << "no prop belongs in a placement zone";
        Frames(30);
    }

    // A load with a catch the hook can take, set around the crane's hook until it hangs there.
    void Hook()
    {
        auto* crane = dynamic_cast<CraneHook*>(&Vehicle(0));
        ASSERT_NE(crane, nullptr);
        content::ModelBuilder model;
        model.AddBox("load_sim", {1.0f, 1.0f, 1.0f});
        QM_HavokRigidBody& body = model.AddBody("load_sim", 50.0f);
        model.AddBox("load_catch", {0.8f, 0.4f, 0.8f}, {0.0f, 0.7f, 0.0f});
        QM_HavokRigidBody& catcher = model.AddChild(body, "load_catch");
        catcher.mass = 1.0f;
        catcher.disableCollisions = 1;
        model.AddAttachmentPoint("HookPoint", {0.0f, 0.6f, 0.0f});
        std::filesystem::create_directories(dir.Path() / "Loads");
        ASSERT_TRUE(model.Save("Loads/crate.qmf"));
        // The boom out and the hook up, so it hangs clear of the carrier.
        Press(*crane, 72, 2 * FramesPerSecond());
        Press(*crane, 73, FramesPerSecond() / 2);
        Frames(3 * FramesPerSecond());
        const qwVector3 hook = crane->FindBody("hook")->GetRigidBody()->GetPosition();
        load = Level().CreatePhysicalObject("Loads/crate.qmf", hook - qwVector3(0.0f, 1.0f, 0.0f), qwQuaternion(), 1,
                                            true);
        ASSERT_NE(load, nullptr);
        for (int frame = 0; frame < FramesPerSecond() && crane->GetHookStatus() != 1; ++frame)
            Frame();
        ASSERT_EQ(crane->GetHookStatus(), 1);
    }
    // The load is carried onto the spot on the hook, and the hook lets it go there. The crane, its
    // hook and the load move together until the hook hangs over the spot: a hooked load moved on its
    // own is jerked back along the cable so hard that it flies on once let go.
    void SetLoadDown(float x, float z)
    {
        ASSERT_NE(load, nullptr);
        qwVehicle& crane = Vehicle(0);
        PhysicsBody* hook = crane.FindBody("hook");
        PhysicsBody* carrier = crane.FindBody("body_sim");
        ASSERT_TRUE(hook && carrier);
        const qwVector3 from = hook->GetRigidBody()->GetPosition();
        const qwVector3 at = carrier->GetRigidBody()->GetPosition();
        const float dx = x - from.x, dz = z - from.z;
        // The carrier as high above the ground at its new place as it stood.
        const float dy = Level().GetHeight(at.x + dx, at.z + dz) - Level().GetHeight(at.x, at.z);
        for (PhysicalObject* object : {static_cast<PhysicalObject*>(&crane), load}) {
            object->Translate(dx, dy, dz);
            object->ActivateBodies(true);
            for (const auto& body : object->GetBodies())
                if (kit::RigidBody* rigid = body->GetRigidBody()) {
                    rigid->SetLinearVelocity({});
                    rigid->SetAngularVelocity({});
                }
        }
        Frames(5);
        ASSERT_EQ(crane.GetHookStatus(), 1);
        crane.Unhook(1, 0);
        SetDown(*load, x, z, 0.6f);
    }
    // The bulldozer's key held until its blade rests on the ground.
    void LowerBlade() { Press(Vehicle(0), kLowerBlade, 3 * FramesPerSecond()); }
    void Press(qwVehicle& vehicle, int key, int frames)
    {
        vehicle.OnKey(key, true);
        Frames(frames);
        vehicle.OnKey(key, false);
    }
    // The radio button's call: the player's radio-in, whose end closes the job.
    void Radio(game::GameWindow& hud) { EXPECT_TRUE(hud.RadioIn()); }

    PhysicalObject* load = nullptr; // the level's
};

constexpr float Mid(float a, float b)
{
    return (a + b) * 0.5f;
}

// The Quarry's dig zone, dump zone and hopper, a place beside Old Town's west building, the
// Lumber Yard's placement zone and the crane training's pad.
constexpr float kDigX = Mid(60, 90), kDigZ = Mid(90, 120);
constexpr float kDumpX = Mid(166, 196), kDumpZ = Mid(90, 120);
constexpr float kHopperX = 181, kHopperZ = 150;
constexpr float kSiteX = 70, kSiteZ = 106;
// The far side of the Quarry's dig zone.
constexpr float kFarSideX = 64;
// Where the excavator's training ends its drive: east of the trench (x 84 to 92, z 100 to 108),
// facing it with its bucket over it.
constexpr float kTrenchSideX = 94, kTrenchZ = Mid(100, 108);

const std::map<int, std::vector<Act>>& Walks()
{
    static const std::map<int, std::vector<Act>> walks = {
        {1, {[](MissionWalk& w) { w.Drive(0, 128, 80); }, [](MissionWalk& w) { w.Drive(0, 128, 120); }}},
        {2, {[](MissionWalk& w) { w.Drive(0, kDigX, kDigZ); }, [](MissionWalk& w) { w.DigToDepth(); }}},
        {3,
         {[](MissionWalk& w) { w.Load(1, 50); }, [](MissionWalk& w) { w.Drive(1, kDumpX, kDumpZ); },
          [](MissionWalk& w) {
              w.DumpInDumpZones();
              w.Load(1, 0);
          }}},
        {4, {[](MissionWalk& w) { w.Drive(0, kDigX, kDigZ); }, [](MissionWalk& w) { w.DigToDepth(); }}},
        {5, {[](MissionWalk& w) { w.CarryPropsToTheirZones(); }}},
        {6, {[](MissionWalk& w) { w.Drive(0, kSiteX, kSiteZ); }, [](MissionWalk& w) { w.Knock(); }}},
        // The job's accuracy scores the skid set down in the area, beside the load the hook brought.
        {7,
         {[](MissionWalk& w) { w.Hook(); },
          [](MissionWalk& w) {
              w.SetLoadDown(80, 100);
              w.CarryPropsToTheirZones();
          }}},
        {8,
         {[](MissionWalk& w) { w.Drive(0, kSiteX, kSiteZ); }, [](MissionWalk& w) { w.Knock(); },
          [](MissionWalk& w) {
              game::GameWindow::Find()->SwitchVehicle(1);
              w.Drive(1, kSiteX, kSiteZ);
          }}},
        {9,
         {[](MissionWalk& w) {
              w.Drive(0, 128, 140);
              w.DumpInDumpZones();
              w.Load(0, 0);
          },
          [](MissionWalk& w) { w.CarryPropsToTheirZones(); }}},
        {10,
         {[](MissionWalk& w) { w.DigToDepth(); }, [](MissionWalk& w) { w.Load(1, 50); },
          [](MissionWalk& w) {
              w.Drive(1, kDumpX, kDumpZ);
              w.DumpInDumpZones();
              w.Load(1, 0);
          }}},
        {11,
         {[](MissionWalk& w) { w.Drive(0, 128, 90); }, [](MissionWalk& w) { w.Bed(true); },
          [](MissionWalk& w) { w.Bed(false); }}},
        {12, {[](MissionWalk& w) { w.Drive(0, kTrenchSideX, kTrenchZ); }, [](MissionWalk& w) { w.DigToDepth(); }}},
        {13,
         {[](MissionWalk& w) { w.Drive(0, kDigX, kDigZ); }, [](MissionWalk& w) { w.LowerBlade(); },
          [](MissionWalk& w) { w.Drive(0, kFarSideX, kDigZ); }}},
        {14,
         {[](MissionWalk& w) { w.Drive(0, kDigX, kDigZ); }, [](MissionWalk& w) { w.Load(0, 50); },
          [](MissionWalk& w) { w.Drive(0, kHopperX, kHopperZ); }, [](MissionWalk& w) { w.Load(0, 0); }}},
        {15, {[](MissionWalk& w) { w.Hook(); }, [](MissionWalk& w) { w.SetLoadDown(136, 100); }}},
    };
    return walks;
}

TEST_P(MissionWalk, EveryObjectiveClosesAndTheJobEndsAsItShould)
{
    const MissionDetail detail = Detail(GetParam());
    game::GameWindow* hud = Begin(detail);
    ASSERT_NE(hud, nullptr) << scripts->AllErrors();
    Frame();
    hud->OnKey(Special(kEsc));
    ASSERT_FALSE(hud->IsIntroPlaying());
    Frames(2);

    const std::vector<Act>& acts = Walks().at(detail.id);
    const int objectives = static_cast<int>(missions.GetMission()->GetObjectives().size());
    const bool radioIn = missions.GetMission()->missionEndsWithRadioIn != 0;
    ASSERT_EQ(static_cast<int>(acts.size()) + (radioIn ? 1 : 0), objectives);
    for (int step = 0; step < static_cast<int>(acts.size()); ++step) {
        SCOPED_TRACE("objective " + std::to_string(step));
        ASSERT_FALSE(missions.IsObjectiveComplete(step));
        ASSERT_NO_FATAL_FAILURE(acts[std::size_t(step)](*this));
        for (int frame = 0; frame < FramesPerSecond() && !missions.IsObjectiveComplete(step); ++frame)
            Frame();
        ASSERT_TRUE(missions.IsObjectiveComplete(step)) << scripts->AllErrors();
    }
    if (radioIn) {
        EXPECT_TRUE(page.shown.empty());
        Radio(*hud);
    }
    for (int frame = 0; frame < 6 * FramesPerSecond() && hud->IsVisible() && page.shown.empty(); ++frame)
        Frame();
    EXPECT_EQ(scripts->AllErrors(), "");

    if (detail.training >= 0) {
        EXPECT_FALSE(hud->IsVisible());
        EXPECT_TRUE(page.shown.empty());
        EXPECT_TRUE(users.GetCurrentUser()->GetScores().empty());
        return;
    }
    ASSERT_EQ(page.shown.size(), 1u);
    const User::MissionScore& score = page.shown[0].record;
    EXPECT_TRUE(score.passed) << page.shown[0].comments;
    EXPECT_EQ(score.id, detail.id);
    EXPECT_EQ(score.speed, 100.0f);
    // Full pay once the speed beats the default, as a quick walk does.
    EXPECT_EQ(score.money, score.bonus + detail.pay - detail.equipcost - static_cast<int>(page.shown[0].damages));
    EXPECT_EQ(users.GetCurrentUser()->GetScores().count(detail.id), 1u);
}

const int kAllMissions[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
INSTANTIATE_TEST_SUITE_P(Shipped, MissionWalk, ::testing::ValuesIn(kAllMissions));

} // namespace
} // namespace contenttest
