#pragma once
// The machines on the generated demo content (tests/support/vehicles/MachineContent.h): each test
// works on its own copy, and the machine is made from them by name. A part can be taken out of a
// generated model by renaming it throughout the file.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "physics/Controller.h"
#include "platform/physics/Subspace.h"
#include "tests/support/TempDir.h"
#include "tests/support/vehicles/MachineContent.h"
#include "tests/vehicles/base/VehicleTestFixture.h"
#include "physics/PhantomHandler.h"
#include "physics/PhysicsBody.h"
#include "render/scene/qw3DObject.h"
#include "vehicles/dirt/IDirtScooper.h"
#include "vehicles/base/MachineParts.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace vehicle_test {

// Keys of the default bindings.
inline constexpr int kKeyW = 17, kKeyS = 31, kKeyA = 30, kNumpad9 = 73, kNumpad3 = 81;

using bftest::CopyGeneratedContent;
using bftest::GeneratedContent;

class MachineContentTest : public VehicleTest
{
protected:
    // Each test works on its own copy of the content, which it may change.
    void SetUp() override
    {
        ASSERT_TRUE(CopyGeneratedContent(dir.Path()));
        VehicleTest::SetUp();
        RegisterVehicleKinds();
    }

    // The generated model with its named part renamed byte for byte (the last letter becomes 'x'),
    // so the machine is built without it.
    void RenamePart(const char* model, const std::string& part)
    {
        std::ifstream in(dir.Path() / model, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::string renamed = part;
        renamed.back() = 'x';
        int count = 0;
        for (std::size_t at = bytes.find(part); at != std::string::npos; at = bytes.find(part, at + 1)) {
            bytes.replace(at, part.size(), renamed);
            ++count;
        }
        ASSERT_GT(count, 0) << part;
        std::ofstream out(dir.Path() / model, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    // The kind made by name on flat ground (at the origin unless moved along x), settled for a
    // second; null when the factory made something else.
    template <class Kind> Kind* Machine(const std::string& name, int settleFrames = 30, float x = 0.0f)
    {
        if (!terrain)
            MakeGround();
        vehicles.push_back(bftest::SpawnVehicle(name, x, 0.0f, 0.0f, terrain.get()));
        auto* v = dynamic_cast<Kind*>(vehicles.back().Get());
        if (v)
            Frames(settleFrames);
        return v;
    }

    static HingeController* Hinge(qwVehicle& v, const char* name) { return FindHinge(v, name); }

    size_t Actions() const { return physics->GetActiveSubspace()->GetActions().size(); }

    // What a machine may leave behind: zone watchers, sounds and world actions.
    struct Leftovers
    {
        size_t watchers, sounds, actions;
        bool operator==(const Leftovers&) const = default;
    };
    Leftovers CountLeftovers()
    {
        return {physics->GetPhantomHandler()->GetWatcherCount(), Sounds().GetSoundCount(), Actions()};
    }

    // The scooper record of a machine whose scoop is the node and body of that name, with the
    // zone primitive of that name on it ("" for none); the numbers are the record's defaults.
    static ScooperSetup ScooperOn(qwVehicle& v, const char* scoop, const char* zone)
    {
        ScooperSetup s;
        s.vehicle = &v;
        s.renderObject = v.GetModel() ? v.GetModel()->FindByName(scoop) : nullptr;
        s.scoopBody = v.FindBody(scoop);
        s.scoopZone = s.scoopBody && *zone ? s.scoopBody->FindPrimitive(zone) : nullptr;
        s.modelFile = v.GetModelFile();
        EXPECT_NE(s.renderObject, nullptr) << scoop;
        EXPECT_NE(s.scoopBody, nullptr) << scoop;
        if (*zone) {
            EXPECT_NE(s.scoopZone, nullptr) << zone;
        }
        return s;
    }

    // How far the machine gets along its heading in that many frames with "W" held.
    float DrivenWithW(qwVehicle& v, int frames)
    {
        const qwVector3 start = bftest::ChassisPosition(v);
        const qwVector3 forward = bftest::Forward(v);
        Key(v, kKeyW, true);
        Frames(frames);
        Key(v, kKeyW, false);
        return Dot(bftest::ChassisPosition(v) - start, forward);
    }

    // The outputs in order with their flags, and the wirings in order, each to the default bindings'
    // input of its section.
    struct ExpectedOutput
    {
        const char* name;
        int flags;
    };
    struct ExpectedWiring
    {
        const char* section;
        const char* name;
    };
    template <size_t NO, size_t NW>
    void ExpectControls(const qwVehicle& v, const ExpectedOutput (&outputs)[NO], const ExpectedWiring (&wirings)[NW])
    {
        ASSERT_EQ(v.GetOutputs().size(), NO);
        for (size_t i = 0; i < NO; ++i) {
            EXPECT_EQ(v.GetOutputs()[i]->GetName(), outputs[i].name) << i;
            EXPECT_EQ(v.GetOutputs()[i]->GetFlags(), outputs[i].flags) << outputs[i].name;
        }
        ASSERT_EQ(v.GetWirings().size(), NW);
        for (size_t i = 0; i < NW; ++i) {
            const qw::Wiring& wiring = *v.GetWirings()[i];
            EXPECT_EQ(wiring.GetOutput().GetName(), wirings[i].name) << i;
            EXPECT_EQ(wiring.GetInput(), Bindings().GetControl(wirings[i].section, wirings[i].name)) << wirings[i].name;
            EXPECT_NE(wiring.GetInput().code, 0) << wirings[i].name;
        }
    }
};

inline constexpr float kRadToDeg = 57.29578f;

} // namespace vehicle_test
