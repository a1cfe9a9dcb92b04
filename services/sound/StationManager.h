#pragma once
// The in-game radio: the stations read from "Data/Stations.xml" (a music folder, the frequency
// text the HUD shows and a preset number each) and the current one, which the HUD steps through
// and hands to the sound manager's playlist. A static object, loaded once by Init.

#include "services/base/qwSingleton.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
}

class StationManager : public qwSingleton<StationManager>
{
public:
    struct Station
    {
        std::string folder;
        std::string frequency;
        std::int32_t preset = 0;
    };

    StationManager();
    ~StationManager();

    static StationManager* GetInstance() { return qwSingleton<StationManager>::GetInstance(); }

    // Reads the stations (none when the file is missing or unreadable) and selects preset 1.
    void Load(const std::string& path);

    // Each returns the current folder afterwards.
    const std::string& NextStation();
    const std::string& PreviousStation();
    const std::string& SelectPreset(std::int32_t number);

    // The preset of the first station with this folder (exact comparison); 0 when none has it.
    std::int32_t GetPreset(const std::string& folder) const;

    const std::string& GetCurrentDirectory() const { return currentFolder_; }
    const std::string& GetCurrentFrequency() const { return currentFrequency_; }
    const std::vector<Station>& GetStations() const { return stations_; }

private:
    // Index of the first station with the current folder, or the count when none has it.
    std::size_t FindCurrent() const;
    void MakeCurrent(const Station& station);

    std::string currentFolder_;
    std::string currentFrequency_;
    std::vector<Station> stations_;
    std::unique_ptr<tinyxml2::XMLDocument> document_;
};
