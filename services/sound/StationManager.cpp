/*
 * Reads station entries from an XML file into a list, then keeps a current folder and frequency
 * that step forward, step back or jump to a preset. Load clears the list, reads every top-level
 * "Station" element in file order and selects preset 1 when any station was read. Next and
 * Previous find the current station by comparing folders, wrap at both ends, and fall back to the
 * first or last station when the current folder matches none. The parsed document stays owned by
 * the object after Load.
 */
#include "services/sound/StationManager.h"

#include "services/base/qwDiagnostics.h"
#include "services/base/qwXml.h"

#include <tinyxml2.h>

StationManager::StationManager() = default;

StationManager::~StationManager() = default;

void StationManager::Load(const std::string& path)
{
    // Only the list is cleared: the current folder and frequency stay as they were, so a failed
    // load or a file without a preset 1 keeps the earlier selection.
    stations_.clear();
    document_ = std::make_unique<tinyxml2::XMLDocument>();
    if (!qw::LoadXmlFile(*document_, path)) {
        // A missing or empty file is a radio without stations; a damaged one says so.
        if (document_->Error() && document_->ErrorID() != tinyxml2::XML_ERROR_EMPTY_DOCUMENT)
            qw::DebugPrintf("Stations: %s is damaged (%s at line %d); the radio has no stations\n", path.c_str(),
                            document_->ErrorName(), document_->ErrorLineNum());
        return;
    }
    // Only "Station" elements directly under the document count, and their order here is the order
    // Next and Previous walk.
    for (const tinyxml2::XMLElement* element = document_->FirstChildElement("Station"); element;
         element = element->NextSiblingElement("Station")) {
        Station station;
        station.folder = GetXmlText(element->FirstChildElement("directory"));
        station.frequency = GetXmlText(element->FirstChildElement("frequency"));
        // A preset that is not a whole number leaves the station without one instead of ending
        // start-up.
        if (!qw::TryGetXmlInt(element->FirstChildElement("preset"), station.preset)) {
            qw::DebugPrintf("Stations: \"%s\" has a preset that is not a number; it gets none\n",
                            station.folder.c_str());
            // Zero is also what GetPreset returns for an unknown folder, so SelectPreset(0) picks
            // the first station whose preset failed or was zero.
            station.preset = 0;
        }
        stations_.push_back(std::move(station));
    }
    // SelectPreset changes nothing when no station holds preset 1.
    if (!stations_.empty())
        SelectPreset(1);
}

std::size_t StationManager::FindCurrent() const
{
    for (std::size_t i = 0; i < stations_.size(); ++i)
        if (stations_[i].folder == currentFolder_)
            return i;
    // The count doubles as "not found", which both stepping methods test for.
    return stations_.size();
}

void StationManager::MakeCurrent(const Station& station)
{
    currentFolder_ = station.folder;
    currentFrequency_ = station.frequency;
}

const std::string& StationManager::NextStation()
{
    if (stations_.empty())
        return currentFolder_;
    const std::size_t current = FindCurrent();
    // With 3 stations and the current one at index 2, (2 + 1) % 3 = 0 wraps to the first; an
    // unmatched folder also goes to the first.
    MakeCurrent(current == stations_.size() ? stations_.front() : stations_[(current + 1) % stations_.size()]);
    return currentFolder_;
}

const std::string& StationManager::PreviousStation()
{
    if (stations_.empty())
        return currentFolder_;
    const std::size_t current = FindCurrent();
    // Index 0 or an unmatched folder goes to the last station; index 2 goes to index 1.
    MakeCurrent(current == stations_.size() || current == 0 ? stations_.back() : stations_[current - 1]);
    return currentFolder_;
}

const std::string& StationManager::SelectPreset(std::int32_t number)
{
    // The first station with the number wins, so a repeated preset never reaches its later
    // stations; no match leaves the current station as it is.
    for (const Station& station : stations_)
        if (station.preset == number) {
            MakeCurrent(station);
            break;
        }
    return currentFolder_;
}

std::int32_t StationManager::GetPreset(const std::string& folder) const
{
    for (const Station& station : stations_)
        if (station.folder == folder)
            return station.preset;
    return 0;
}
