#pragma once
// Placeholder sounds for every sound the vehicle kinds create: short 16-bit PCM WAVs, the engine
// and machinery loops made of whole cycles so they loop without a click.

#include <string>
#include <vector>

namespace vehicle_content {

// The sound names as the vehicle kinds give them.
const std::vector<std::string>& VehicleSoundNames();

bool WriteVehicleSounds(const std::string& gameFolder);

} // namespace vehicle_content
