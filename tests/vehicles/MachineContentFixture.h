#pragma once
// The machines on the generated demo content: the content generator writes every model, parameter
// file and sound once per run, each test works on its own copy, and the machine is made from them
// by name. A part can be taken out of a generated model by renaming it throughout the file.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "physics/Controller.h"
#include "platform/physics/Subspace.h"
#include "tests/support/RunTool.h"
#include "tests/vehicles/VehicleTestFixture.h"
#include "physics/PhantomHandler.h"
#include "physics/PhysicsBody.h"
#include "render/scene/qw3DObject.h"
#include "vehicles/IDirtScooper.h"
#include "vehicles/MachineParts.h"
#include "vehicles/qwVehicleFactory.h"

namespace vehicle_test {

// Keys of the default bindings.
inline constexpr int kKeyW = 17, kKeyS = 31, kKeyA = 30, kNumpad9 = 73, kNumpad3 = 81;

class MachineContentTest : public VehicleTest
{
protected:
    // The content is generated once per run and copied into each test's folder, where a test may
    // change it.
    static const std::filesystem::path* GeneratedContent()
    {
        static bftest::TempDir folder;
        static const bool made = bftest::RunTool("BF_VEHICLE_CONTENT", {folder.Str()}).status == 0;
        return made ? &folder.Path() : nullptr;
    }

    void SetUp() override
    {
        const std::filesystem::path* content = GeneratedContent();
        ASSERT_NE(content, nullptr);
        std::filesystem::copy(*content, dir.Path(), std::filesystem::copy_options::recursive);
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

    // The kind made by name at the origin on flat ground, settled for a second; null when the
    // factory made something else.
    template <class Kind> Kind* Machine(const std::string& name, int settleFrames = 30)
    {
        if (!terrain)
            MakeGround();
        vehicles.push_back(bftest::SpawnVehicle(name, 0.0f, 0.0f, 0.0f, terrain.get()));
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
        s.renderObject = v.GetModel() ? v.GetModel()->FindByName(scoop) : nullptr;
        s.scoopBody = v.FindBody(scoop);
        s.scoopZone = s.scoopBody && *zone ? s.scoopBody->FindPrimitive(zone) : nullptr;
        s.modelFile = v.GetModelFile();
        EXPECT_NE(s.renderObject, nullptr) << scoop;
        EXPECT_NE(s.scoopBody, nullptr) << scoop;
        if (*zone)
            EXPECT_NE(s.scoopZone, nullptr) << zone;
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
