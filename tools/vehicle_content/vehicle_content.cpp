// Generates the demo content of the ten drivable machines into the game's data tree: their
// models and parameter files, the cab interiors, the crane cable's texture and the finishes'
// textures in each model folder's "Maps", and placeholder sounds for every sound the machines play.
//
//   vehicle_content <game folder>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "render/images/qwBmpWriter.h"
#include "services/base/SafeFile.h"
#include "tools/content/ContentFiles.h"
#include "tools/vehicle_content/MachineLooks.h"
#include "tools/vehicle_content/VehicleKinds.h"
#include "tools/vehicle_content/VehicleModels.h"
#include "tools/vehicle_content/VehicleParameters.h"
#include "tools/vehicle_content/VehicleSounds.h"

namespace {

bool WriteFile(const std::string& path, std::string_view bytes)
{
    if (!content::MakeParentFolder(path) || !qw::WriteFileSafely(path, bytes)) {
        std::fprintf(stderr, "vehicle_content: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Steel wire: grey strands twisting along v.
bool WriteCableTexture(const std::string& path)
{
    constexpr std::uint32_t kWidth = 16, kHeight = 64;
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t v = ((x + y) % 8) < 4 ? 150 : 95;
            pixels.insert(pixels.end(), {v, v, v});
        }
    const std::vector<std::uint8_t> bmp = qw::EncodeBmp24(kWidth, kHeight, pixels);
    return WriteFile(path, std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vehicle_content <game folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Every part is tried, so one failure does not hide another.
    bool ok = vehicle_content::WriteVehicleModels(folder);
    for (const vehicle_content::KindSpec& spec : vehicle_content::Kinds()) {
        const std::string base = folder + "/Resources/" + spec.folder + "/";
        ok = WriteFile(base + spec.file + ".hkv", vehicle_content::ParameterText(spec)) && ok;
    }
    ok = vehicle_content::WriteInteriors(folder) && ok;
    ok = vehicle_content::WriteInteriorMap(folder + "/Resources/Levels/Models/Maps/Interior.bmp") && ok;
    ok = WriteCableTexture(folder + "/Resources/Crane/maps/Cable.bmp") && ok;
    ok = vehicle_content::WriteVehicleSounds(folder) && ok;
    return ok ? 0 : 1;
}
