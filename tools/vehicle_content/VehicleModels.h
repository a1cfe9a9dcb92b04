#pragma once
// The models of the ten drivable machines and the five cab interiors, written with the model
// builder into the game's data tree at the paths the vehicle kinds load them from.

#include <string>

namespace vehicle_content {

// Each kind's model at "Resources/<folder>/<file>.qmf"; false when one could not be written.
bool WriteVehicleModels(const std::string& gameFolder);
// "crane_interior.qmf", "dumptruck_interior.qmf", "frontendloader_interior.qmf",
// "excavator_interior.qmf" and "bulldozer_interior.qmf" under "Resources/Levels/Models".
bool WriteInteriors(const std::string& gameFolder);

} // namespace vehicle_content
