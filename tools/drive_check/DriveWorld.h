#pragma once
// The ground a lone vehicle drives on outside a jobsite, and how it is stood on it: shared by the
// headless driving tool and the vehicle tests. The ground is a "Terrain" object with one fixed
// plane through the origin that rises along +x by a slope.

#include <memory>
#include <string>

#include "render/math/qwVector3.h"

class PhysicalObject;
class qwVehicle;

namespace drive {

// Writes the ground's model at path and builds it, named "Terrain"; null when it could not be
// written.
std::unique_ptr<PhysicalObject> MakeGround(const std::string& path, float slopeDegrees);
float GroundHeight(float slopeDegrees, float x);
qwVector3 GroundNormal(float slopeDegrees);

// Turns the vehicle about world up by headingDegrees (positive to its left as the world is drawn: see
// render/math/WorldFrame.h), tilts it onto the
// ground and sets its wheels just above the ground at (x, z), the ground raised by baseHeight.
// Needs "body_sim"; OnLoaded first.
void PlaceVehicle(qwVehicle& vehicle, float x, float z, float headingDegrees, float slopeDegrees,
                  float baseHeight = 0.0f);

// The chassis's position, forward direction and heading (degrees from +x, the way a machine stands
// before it is turned, positive to its left as the world is drawn).
qwVector3 ChassisPosition(qwVehicle& vehicle);
qwVector3 Forward(qwVehicle& vehicle);
float HeadingDegrees(qwVehicle& vehicle);
// How far the chassis leans over to its side (positive: its left side, as the world is drawn, up)
// and points its nose up (positive) or down, in degrees from level.
float RollDegrees(qwVehicle& vehicle);
float PitchDegrees(qwVehicle& vehicle);

} // namespace drive
