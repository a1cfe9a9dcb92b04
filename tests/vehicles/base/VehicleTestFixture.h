#pragma once
// A jobsite for one vehicle test: a fresh physics world, a graphics manager on the null device with
// its mesh cache, a sound manager on OpenAL's null backend, the default control bindings, the
// recording world services, and a scratch working folder the models and sounds are written into.

#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "services/control/ControlBindings.h"
#include "services/control/qwOutput.h"
#include "services/control/qwWiring.h"
#include "services/sound/SoundWizard.h"
#include "services/sound/qwAudioDevice.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/support/TempDir.h"
#include "tests/support/audio/AudioWriter.h"
#include "tests/support/vehicles/VehicleWorld.h"
#include "vehicles/base/qwVehicle.h"

namespace vehicle_test {

inline constexpr float kFrameTime = 1.0f / 30.0f;

class VehicleTest : public bftest::NullGraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        stage = std::make_unique<bftest::VehicleStage>(dir.Path(), services);
        physics = stage->physics.get();
        audioOk = stage->audio;
    }

    void TearDown() override
    {
        vehicles.clear();
        terrain.reset();
        stage.reset();
        bftest::NullGraphicsTest::TearDown();
    }

    // The ground, known to the services as "Terrain".
    bftest::TerrainFixture& MakeGround(float slopeDegrees = 0.0f)
    {
        terrain = std::make_unique<bftest::TerrainFixture>(slopeDegrees);
        services.terrain = terrain.get();
        return *terrain;
    }

    // A tone file in the working folder; its full path.
    std::string Tone(const std::string& name, int rate = 22050)
    {
        bftest::ToneSpec spec;
        spec.rate = rate;
        spec.seconds = 0.5;
        const auto path = dir.Path() / name;
        EXPECT_TRUE(bftest::WriteTone(path, spec)) << name;
        return path.string();
    }

    // A test kind registered under the name, on a model written with the options, spawned at (x, z).
    qwVehicle* Spawn(const std::string& name, bftest::TestKindConfig config = {},
                     const bftest::ModelOptions& model = {}, float x = 0.0f, float z = 0.0f, float heading = 0.0f)
    {
        config.model = "Vehicles/" + name + ".qmf";
        bftest::WriteVehicleModel(config.model, model);
        bftest::RegisterTestKind(name, config);
        vehicles.push_back(bftest::SpawnVehicle(name, x, z, heading, terrain.get()));
        return vehicles.back().Get();
    }

    // Frames as the game runs them: the world steps, then the vehicles update.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            physics->StepOnce(kFrameTime, physics->GetSubsteps());
            for (auto& v : vehicles)
                if (v)
                    v->Update(kFrameTime);
        }
    }

    void Key(qwVehicle& v, int code, bool down) { v.OnKey(code, down); }

    // The outputs of a kind with the common controls only, in their registration order, and their
    // wirings from "Common" in the wiring order, each to the default bindings' key.
    void ExpectCommonControlsOnly(const qwVehicle& v)
    {
        struct Expected
        {
            const char* name;
            int flags;
        };
        const Expected registered[] = {{"Parking Brake On/Off", qw::Output::SWITCH},
                                       {"Brake", qw::Output::ANALOG},
                                       {"Steer Left", qw::Output::ANALOG},
                                       {"Steer Right", qw::Output::ANALOG},
                                       {"Throttle Up", qw::Output::ANALOG},
                                       {"Throttle Down", qw::Output::ANALOG},
                                       {"Honk Horn", qw::Output::BUTTON}};
        ASSERT_EQ(v.GetOutputs().size(), std::size(registered));
        for (size_t i = 0; i < std::size(registered); ++i) {
            EXPECT_EQ(v.GetOutputs()[i]->GetName(), registered[i].name) << i;
            EXPECT_EQ(v.GetOutputs()[i]->GetFlags(), registered[i].flags) << registered[i].name;
        }
        const char* const wired[] = {"Steer Left",           "Steer Right", "Throttle Up", "Throttle Down",
                                     "Parking Brake On/Off", "Brake",       "Honk Horn"};
        ASSERT_EQ(v.GetWirings().size(), std::size(wired));
        for (size_t i = 0; i < std::size(wired); ++i) {
            const qw::Wiring& wiring = *v.GetWirings()[i];
            EXPECT_EQ(wiring.GetOutput().GetName(), wired[i]) << i;
            EXPECT_EQ(wiring.GetInput(), Bindings().GetControl("Common", wired[i])) << wired[i];
            EXPECT_NE(wiring.GetInput().code, 0) << wired[i];
        }
    }

    bftest::TempDir dir;
    std::unique_ptr<bftest::VehicleStage> stage;
    Physics* physics = nullptr; // the stage's
    bool audioOk = false;
    bftest::RecordingWorldServices services;
    // The stage's sound manager and bindings.
    SoundWizard& Sounds() { return stage->sounds; }
    qw::ControlBindings& Bindings() { return stage->bindings; }
    std::unique_ptr<bftest::TerrainFixture> terrain;
    std::vector<qwRefPtr<qwVehicle>> vehicles;
};

} // namespace vehicle_test
