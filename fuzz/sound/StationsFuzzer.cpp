// Bytes as "Data/Stations.xml": load the stations and step through them; the current folder is
// always empty or one of the stations' folders.

#include "fuzz/control/FuzzScratch.h"
#include "services/sound/StationManager.h"

#include <algorithm>
#include <cstdlib>

namespace {

// True when the current folder is empty or equals the folder of at least one station, duplicates
// included.
bool Known(const StationManager& stations)
{
    const std::string& current = stations.GetCurrentDirectory();
    return current.empty() || std::any_of(stations.GetStations().begin(), stations.GetStations().end(),
                                          [&](const StationManager::Station& s) { return s.folder == current; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = bffuzz::WriteScratchFile("Stations.xml", data, size);
    StationManager stations;
    stations.Load(path);
    const std::size_t count = stations.GetStations().size();
    // Taking count + 2 steps in each direction goes past the list's length, so even an empty list
    // is stepped twice.
    for (std::size_t i = 0; i < count + 2; ++i) {
        stations.NextStation();
        if (!Known(stations))
            std::abort();
    }
    for (std::size_t i = 0; i < count + 2; ++i) {
        stations.PreviousStation();
        if (!Known(stations))
            std::abort();
    }
    // Presets from -1 to 3 are tried, a negative one included.
    for (int preset = -1; preset < 4; ++preset)
        stations.SelectPreset(preset);
    // With no stations loaded, nothing stepped or selected may leave a current folder.
    if (!Known(stations) || (count == 0 && !stations.GetCurrentDirectory().empty()))
        std::abort();
    (void)stations.GetPreset(stations.GetCurrentDirectory());
    return 0;
}
