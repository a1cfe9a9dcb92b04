#pragma once
// The groups of the world set, each a table of files and the writer that goes through it; the
// manifest is the tables' names in order. Private to the content library.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/ModelBuilder.h"
#include "tools/content/WorldContent.h"

namespace content::world {

// Relative paths of each group, in writing order.
const std::vector<std::string>& ModelFiles();
const std::vector<std::string>& ParticleFiles();
const std::vector<std::string>& SoundFiles();
const std::vector<std::string>& MapFiles();
const std::vector<std::string>& TextureFiles();

bool WriteModels(const std::string& folder, const WorldOptions& options);
bool WriteParticles(const std::string& folder);
bool WriteSounds(const std::string& folder);
bool WriteMaps(const std::string& folder, const WorldOptions& options);
bool WriteTextures(const std::string& folder);

// A convex solid, its faces turned outwards (ModelBuilder's AddSolidMesh order).
// Prism: one of the sides about the axis (0 x, 1 y, 2 z), centred on the origin.
struct Solid
{
    std::vector<Vec3> vertices;
    std::vector<std::array<std::int32_t, 3>> faces;
};
Solid Prism(int sides, float radius, float length, int axis);

} // namespace content::world
