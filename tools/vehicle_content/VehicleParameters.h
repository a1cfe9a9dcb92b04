#pragma once
// The ".hkv" parameter file of a kind: every key the builder and the validation read, each value
// inside its recommended range (the ranges that depend on other values are computed here the way
// the validation computes them), so checking a file reports INFO lines only.

#include <string>

#include "tools/vehicle_content/VehicleKinds.h"

namespace vehicle_content {

std::string ParameterText(const KindSpec& spec);

} // namespace vehicle_content
