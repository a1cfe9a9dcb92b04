#pragma once
// The trucks' reversing beep as a run of driver or script actions, with whether the beep loops
// after each; shared by the tests of both trucks.

#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "services/sound/SoundWizard.h"
#include "vehicles/base/qwVehicle.h"

namespace vehicle_test {

using BeepStep = std::function<void(qwVehicle&)>;
struct BeepCase
{
    const char* name;
    std::vector<BeepStep> steps;
    std::vector<bool> beeping;
};

inline void PrintTo(const BeepCase& c, std::ostream* os)
{
    *os << c.name;
}

inline std::vector<BeepCase> TruckBeepCases()
{
    constexpr int kW = 17, kS = 31;
    const auto key = [](int code, bool down) { return [code, down](qwVehicle& v) { v.OnKey(code, down); }; };
    const BeepStep stopSounds = [](qwVehicle& v) { v.StopSounds(); };
    const BeepStep scriptReverse = [](qwVehicle& v) { v.Throttle(true, 100); };
    const BeepStep soundOff = [](qwVehicle& v) { v.SetSoundOn(false); };
    return {
        {"HeldReverseBeepsUntilReleased", {key(kS, true), key(kS, false)}, {true, false}},
        // The stop of every sound silences the beep even with the key still held.
        {"StopSoundsStopsTheBeepWhileReversing", {key(kS, true), stopSounds, key(kS, false)}, {true, false, false}},
        {"ForwardNeverBeeps", {key(kW, true), key(kW, false)}, {false, false}},
        {"ScriptReverseTwiceTogglesOff", {scriptReverse, scriptReverse}, {true, false}},
        {"SoundsOffNeverBeeps", {soundOff, key(kS, true), key(kS, false)}, {false, false, false}},
    };
}

inline std::string BeepCaseName(const ::testing::TestParamInfo<BeepCase>& info)
{
    return info.param.name;
}

// Runs the case on the truck, two frames after each step; the sound is checked when audio runs.
template <class Truck>
void ExpectBeeps(Truck& truck, const BeepCase& c, const std::function<void(int)>& frames, const SoundWizard* sounds)
{
    ASSERT_EQ(c.steps.size(), c.beeping.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
        c.steps[i](truck);
        frames(2);
        EXPECT_EQ(truck.IsBeeping(), c.beeping[i]) << "step " << i;
        if (sounds) {
            EXPECT_EQ(sounds->IsPlaying(truck.GetBeepSound()), c.beeping[i]) << "step " << i;
        }
    }
}

} // namespace vehicle_test
