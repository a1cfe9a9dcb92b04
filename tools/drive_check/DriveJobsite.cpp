#include "tools/drive_check/DriveJobsite.h"

#include <algorithm>

#include "tools/content/ContentJobsites.h"
#include "tools/content/WorldContent.h"
#include "world/terrain/qwTerrain.h"

namespace drive {

namespace {

// The samples looked at across a machine's footprint, each way.
constexpr int kFootprintSamples = 9;
// Machines start facing along the strip (+z), a quarter turn to the left of +x.
constexpr float kAlongTheStrip = 90.0f;

} // namespace

std::string JobsiteNames()
{
    std::string names;
    for (const content::JobsiteMaps& site : content::ShippedJobsites())
        names += (names.empty() ? "" : ", ") + std::string(site.folder);
    return names;
}

bool LoadJobsiteGround(const std::string& name, JobsiteGround& ground, std::string& error, bool& unknown)
{
    unknown = false;
    const auto& sites = content::ShippedJobsites();
    const auto site =
        std::find_if(sites.begin(), sites.end(), [&](const content::JobsiteMaps& s) { return name == s.folder; });
    if (site == sites.end()) {
        unknown = true;
        error = "unknown jobsite: " + name + " (the jobsites are " + JobsiteNames() + ")";
        return false;
    }
    // The sizes and relief the maps were drawn for, which the jobsite scripts build them with.
    const std::string heightMap = std::string("Resources/Levels/") + site->folder + "/height.bmp";
    const float side = float(content::kSiteUnits);
    auto terrain = std::make_unique<qwTerrain>();
    terrain->SetName("Terrain");
    if (!terrain->Build(heightMap, side, float(content::kJobsiteRelief), side, "", "", true, 3, "")) {
        error = "the game refuses this jobsite: " + heightMap + ": " + terrain->GetBuildFault();
        return false;
    }
    ground.terrain = std::move(terrain);
    ground.startX = float(content::kJobsiteStartX);
    ground.startZ = float(content::kJobsiteStartZ);
    ground.startHeading = kAlongTheStrip;
    return true;
}

float HighestGroundNear(const qwTerrain& terrain, float x, float z, float reach)
{
    float highest = terrain.GetHeight(x, z);
    for (int i = 0; i < kFootprintSamples; ++i)
        for (int j = 0; j < kFootprintSamples; ++j) {
            const float u = (float(i) / float(kFootprintSamples - 1) * 2.0f - 1.0f) * reach;
            const float v = (float(j) / float(kFootprintSamples - 1) * 2.0f - 1.0f) * reach;
            highest = std::max(highest, terrain.GetHeight(x + u, z + v));
        }
    return highest;
}

} // namespace drive
