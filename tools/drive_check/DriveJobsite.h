#pragma once
// A shipped jobsite's ground for the headless driving check: the jobsite's own height map, built
// by the game's terrain as a level builds it (its height field body and the ground's friction),
// and the flat, clear place its machines start on.

#include <memory>
#include <string>

class qwTerrain;

namespace drive {

struct JobsiteGround
{
    std::unique_ptr<qwTerrain> terrain; // named "Terrain", its body in the physics world
    float startX = 0.0f, startZ = 0.0f;
    // The way the jobsite's machines face at the start, in degrees from +x (positive to the left).
    float startHeading = 0.0f;
};

// The shipped jobsites' names as drive_check takes them: their folders under "Resources/Levels",
// comma-separated in the game's order.
std::string JobsiteNames();

// Builds the named jobsite's ground from the data tree in the working folder. False with a line for
// the user in error: an unknown name (naming it and the jobsites there are), or a height map the
// game would refuse (naming the file and the cause); unknown is set for the first.
bool LoadJobsiteGround(const std::string& name, JobsiteGround& ground, std::string& error, bool& unknown);

// The highest ground within reach metres of (x, z) on a built terrain: where a machine set down
// there rests its lowest wheel at the most.
float HighestGroundNear(const qwTerrain& terrain, float x, float z, float reach);

} // namespace drive
