#pragma once
// A jobsite for the crane tests: the machines' generated content, the program-wide crane state put
// back to its start, an object finder over the test's own objects, frames run the way the level
// runs them (the world steps, then every vehicle and every object handed to the level updates),
// and a writer of hookable loads.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "physics/Controller.h"
#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "physics/base/PhysicsEnvironment.h"
#include "platform/physics/RigidBody.h"
#include "services/base/qwRandom.h"
#include "tests/vehicles/base/MachineContentFixture.h"
#include "tools/content/ModelBuilder.h"
#include "vehicles/cranes/Cable.h"
#include "vehicles/cranes/Crane.h"
#include "vehicles/cranes/CraneSpecialCow.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace vehicle_test {

// The default bindings' keys of the crane controls.
constexpr int kW = 17, kA = 30;
constexpr int kExtendKey = 72, kRetractKey = 80, kRaiseArmKey = 71, kLowerArmKey = 79, kCabLeftKey = 181,
              kCabRightKey = 55, kRaiseOutriggerKey = 78, kLowerOutriggerKey = 156, kRaiseCableKey = 73,
              kLowerCableKey = 81, kDisengageKey = 76;

inline const char* const kWreckingBallModel = "Resources/CraneWreckingBall/CraneWreckingBall.qmf";

class CraneTest : public MachineContentTest, public IPhysicsObjects
{
protected:
    void SetUp() override
    {
        MachineContentTest::SetUp();
        if (HasFatalFailure())
            return;
        Crane::SetArmMotor({});
        CraneSpecialCow::SetSoundTimer(0.0f);
        SeedRandom(12345);
        MakeGround();
        PhysicsEnvironment::Get().SetObjects(this);
    }

    void TearDown() override
    {
        PhysicsEnvironment::Get().SetObjects(nullptr);
        services.ReleaseObjects();
        loads.clear();
        MachineContentTest::TearDown();
    }

    // The cranes and loads of this test own their bodies.
    PhysicalObject* FindObject(kit::RigidBody* body) override
    {
        for (auto& v : vehicles)
            if (v && v->OwnsRigidBody(body))
                return v.Get();
        for (auto& load : loads)
            if (load && load->OwnsRigidBody(body))
                return load.get();
        return nullptr;
    }

    // A kind by its factory name at (x, z), settled for a second; null when the factory made
    // something else.
    template <class Kind = Crane> Kind* Make(const std::string& name, float x = 0.0f, float z = 0.0f)
    {
        vehicles.push_back(bftest::SpawnVehicle(name, x, z, 0.0f, terrain.get()));
        auto* v = dynamic_cast<Kind*>(vehicles.back().Get());
        if (v)
            Run(30);
        return v;
    }

    // Frames as the level runs them.
    void Run(int n)
    {
        for (int i = 0; i < n; ++i) {
            physics->StepOnce(kFrameTime, physics->GetSubsteps());
            for (auto& v : vehicles)
                if (v)
                    v->Update(kFrameTime);
            for (auto& object : services.objects)
                object->Update(kFrameTime);
        }
    }

    void Press(qwVehicle& v, int key, int frames)
    {
        Key(v, key, true);
        Run(frames);
        Key(v, key, false);
    }

    // A load of 1 m cube "load_sim" of that mass (0 for a fixed one) whose origin is its centre,
    // y up, with a phantom catch box 0.8 x 0.4 x 0.8 m centred at catchAt (on top: 0.5 to 0.9 m
    // above its centre) and the attachment points given, in its own frame.
    PhysicalObject* Load(const std::string& name, float mass,
                         const std::vector<std::pair<std::string, qwVector3>>& points, const qwVector3& at,
                         const qwVector3& catchAt = {0.0f, 0.7f, 0.0f})
    {
        content::ModelBuilder m;
        m.AddBox("load_sim", {1.0f, 1.0f, 1.0f});
        QM_HavokRigidBody& body = m.AddBody("load_sim", mass);
        m.AddBox("load_catch", {0.8f, 0.4f, 0.8f}, {catchAt.x, catchAt.y, catchAt.z});
        QM_HavokRigidBody& catcher = m.AddChild(body, "load_catch");
        catcher.mass = mass > 0.0f ? 1.0f : 0.0f;
        catcher.disableCollisions = 1;
        for (const auto& [point, position] : points)
            m.AddAttachmentPoint(point, {position.x, position.y, position.z});
        const std::string path = "Loads/" + name + ".qmf";
        std::filesystem::create_directories(dir.Path() / "Loads");
        EXPECT_TRUE(m.Save(path));
        loads.push_back(std::make_unique<PhysicalObject>(path));
        PhysicalObject* load = loads.back().get();
        Place(*load, at);
        // The object's first update fixes a massless body.
        load->Update(kFrameTime);
        return load;
    }

    static kit::RigidBody* Rigid(const PhysicalObject& object, const char* body)
    {
        PhysicsBody* b = object.FindBody(body);
        return b ? b->GetRigidBody() : nullptr;
    }

    static void Place(PhysicalObject& object, const qwVector3& at)
    {
        object.SetPosition("", at.x, at.y, at.z);
        if (kit::RigidBody* body = object.GetFirstBody() ? object.GetFirstBody()->GetRigidBody() : nullptr) {
            body->SetLinearVelocity({});
            body->SetAngularVelocity({});
            body->Refresh();
        }
    }

    std::vector<std::unique_ptr<PhysicalObject>> loads;
};

} // namespace vehicle_test
