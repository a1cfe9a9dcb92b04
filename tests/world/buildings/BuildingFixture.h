#pragma once
// The buildings tests' stage: the props tests' stage (level manager, tree manager, both random
// generators back at their start, recorder of sounds and debugger lines) with a flat terrain, brick
// walls and supports written by the content writers, and machines of the test vehicle kind that
// can carry the names of the cranes and a "wreckingball" body.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "physics/CollisionHandler.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/vehicles/VehicleWorld.h"
#include "tests/world/props/PropsFixture.h"
#include "tools/content/WorldContent.h"
#include "world/buildings/qwBuilding.h"
#include "world/buildings/qwParts.h"

namespace bftest {

class BuildingTest : public PropsTest
{
protected:
    static constexpr const char* kWall2 = "B/wall_2x1.qmf";
    static constexpr const char* kWall3 = "B/wall_3x1.qmf";
    static constexpr const char* kWall4 = "B/wall_4x1.qmf";
    static constexpr const char* kSupport = "B/support.qmf";
    static constexpr const char* kMachineModel = "Test/Machine.qmf";

    void SetUp() override
    {
        PropsTest::SetUp();
        WriteWall(kWall2, 2, 1);
        WriteWall(kWall3, 3, 1);
        WriteWall(kWall4, 4, 1);
        content::ModelBuilder support;
        content::SupportPost(support);
        Save(support, kSupport);
        WriteMachine();
        level = MakeLevel();
        levels->SetLevel(level.get(), false);
        terrain = AddFlatTerrain(*level, 33, 64.0f);
        ASSERT_NE(terrain, nullptr);
    }

    void TearDown() override
    {
        level.reset();
        PropsTest::TearDown();
    }

    void Save(content::ModelBuilder& model, const std::string& path)
    {
        std::filesystem::create_directories((dir.Path() / path).parent_path());
        ASSERT_TRUE(model.Save((dir.Path() / path).string()));
    }

    void WriteWall(const std::string& path, int across, int rows)
    {
        content::ModelBuilder model;
        content::BrickWall(model, across, rows);
        Save(model, path);
    }

    // A machine of three boxes: "body_sim", a "wreckingball" and a "hook" beside it.
    void WriteMachine()
    {
        content::ModelBuilder model;
        model.AddBox("body_sim", {2, 1, 2});
        model.AddBody("body_sim", 1000.0f);
        model.AddBox("wreckingball", {0.5f, 0.5f, 0.5f}, {3, 0, 0});
        model.AddBody("wreckingball", 100.0f, {3, 0, 0});
        model.AddBox("hook", {0.5f, 0.5f, 0.5f}, {-3, 0, 0});
        model.AddBody("hook", 50.0f, {-3, 0, 0});
        Save(model, kMachineModel);
    }

    // A machine of the test kind named like a factory kind, added to the level's vehicles far
    // from the buildings.
    qwVehicle* AddMachine(const std::string& name, const qwVector3& at = {50, 20, 50})
    {
        TestKindConfig config;
        config.model = kMachineModel;
        config.wheels = 0;
        qwRefPtr<TestVehicleKind> vehicle(new TestVehicleKind(config));
        vehicle->OnLoaded();
        vehicle->SetName(name);
        vehicle->SetPosition("", at.x, at.y, at.z);
        EXPECT_TRUE(level->AddVehicle(vehicle.Get(), -1));
        return vehicle.Get();
    }

    // Adds a piece with the level's flags, as the scripts do; the part added, or null.
    qwParts* Piece(const std::string& model, const std::string& name, const std::string& toPiece = "",
                   const std::string& toPoint = "", const std::string& fromPoint = "bottom", float angle = 0.0f,
                   float value = 0.0f)
    {
        qwBuilding* building = level->Buildings().Current();
        const std::size_t before = building ? building->GetParts().size() + building->GetSupports().size() : 0;
        level->AddBuildingPiece(model, name, toPiece, toPoint, fromPoint, angle, value);
        if (!building || building->GetParts().size() + building->GetSupports().size() == before)
            return nullptr;
        for (qwParts* part : building->GetParts())
            if (part->GetName() == name)
                return part;
        return nullptr;
    }

    // A phantom event of a machine's primitive running into a piece, as the phantom handler gives it.
    static BuildingPhantomEvent Touch(PhysicalObject* piece, kit::Primitive* piecePrimitive, PhysicalObject* other,
                                      kit::Primitive* otherPrimitive)
    {
        BuildingPhantomEvent event;
        event.object1 = piece;
        event.object2 = other;
        event.primitive1 = piecePrimitive;
        event.primitive2 = otherPrimitive;
        event.phantom1 = piecePrimitive && piecePrimitive->IsPhantom();
        event.phantom2 = otherPrimitive && otherPrimitive->IsPhantom();
        return event;
    }

    static kit::Primitive* BodyPrimitive(const PhysicalObject* object, const std::string& body)
    {
        PhysicsBody* b = object ? object->FindBody(body) : nullptr;
        return b && b->GetRigidBody() && !b->GetRigidBody()->GetPrimitives().empty()
                   ? b->GetRigidBody()->GetPrimitives().front().get()
                   : nullptr;
    }

    static kit::RigidBody* PieceBody(const qwParts* part, int index)
    {
        const qwSubPart* piece = part ? part->GetPiece(index) : nullptr;
        return piece && piece->primitive ? piece->primitive->GetRigidBody() : nullptr;
    }

    std::shared_ptr<qwLevel> level;
    qwTerrain* terrain = nullptr;
};

} // namespace bftest
