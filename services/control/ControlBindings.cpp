#include "services/control/ControlBindings.h"

#include "services/base/SafeFile.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"
#include "services/base/qwXml.h"

#include <tinyxml2.h>

#include <fstream>
#include <iterator>
#include <system_error>
#include <filesystem>

namespace qw {

namespace {

struct DefaultControl
{
    const char* vehicle;
    const char* name;
    int key;
};

// The crane rows every crane section gets, in this order.
constexpr DefaultControl craneRows[] = {
    {nullptr, "Raise Outrigger", 78}, {nullptr, "Lower Outrigger", 156}, {nullptr, "Extend Arm", 72},
    {nullptr, "Retract Arm", 80},     {nullptr, "Raise Arm", 71},        {nullptr, "Lower Arm", 79},
    {nullptr, "Cab Left", 181},       {nullptr, "Cab Right", 55},        {nullptr, "Raise Cable", 73},
    {nullptr, "Lower Cable", 81},
};

constexpr DefaultControl defaultRows[] = {
    {"Common", "Parking Brake On/Off", 82},
    {"Common", "Brake", 83},
    {"Common", "Steer Left", 30},
    {"Common", "Steer Right", 32},
    {"Common", "Throttle Up", 17},
    {"Common", "Throttle Down", 31},
    {"Common", "Honk Horn", 57},
    {"DumpTruck", "Raise Bed", 73},
    {"DumpTruck", "Lower Bed", 81},
    {"FrontEndLoaderScoop", "Tilt Scoop Up", 78},
    {"FrontEndLoaderScoop", "Tilt Scoop Down", 156},
    {"FrontEndLoaderScoop", "Raise Arm", 73},
    {"FrontEndLoaderScoop", "Lower Arm", 81},
    {"FrontEndLoaderFork", "Tilt Fork Up", 78},
    {"FrontEndLoaderFork", "Tilt Fork Down", 156},
    {"FrontEndLoaderFork", "Raise Arm", 73},
    {"FrontEndLoaderFork", "Lower Arm", 81},
    {"Excavator", "Tilt Scoop Up", 78},
    {"Excavator", "Tilt Scoop Down", 156},
    {"Excavator", "Raise Scoop", 73},
    {"Excavator", "Lower Scoop", 81},
    {"Excavator", "Raise Arm", 71},
    {"Excavator", "Lower Arm", 79},
    {"Excavator", "Cab Left", 181},
    {"Excavator", "Cab Right", 55},
    {"Bulldozer", "Raise Scoop", 78},
    {"Bulldozer", "Lower Scoop", 156},
};

constexpr const char* craneSections[] = {"CraneWreckingBall", "CraneHook", "CraneSpecialCow"};

bool IsBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

enum class ReadResult
{
    Ok,
    Missing,
    TooLarge,
};

// The whole file, when it exists, can be read and is not too large.
ReadResult ReadSmallFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ReadResult::Missing;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > ControlBindings::MAX_FILE_SIZE)
        return ReadResult::TooLarge;
    // Read at most one byte past the limit, so a file that grew meanwhile is caught as well.
    text.clear();
    char buffer[64 * 1024];
    while (in && text.size() <= ControlBindings::MAX_FILE_SIZE) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        return ReadResult::Missing;
    return text.size() > ControlBindings::MAX_FILE_SIZE ? ReadResult::TooLarge : ReadResult::Ok;
}

// Copies a file of any size through the safe replacement, a piece at a time.
bool CopyFileSafely(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    SafeFile out;
    if (!out.Open(to))
        return false;
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        if (in.gcount() > 0 && !out.Write(buffer, static_cast<std::size_t>(in.gcount())))
            return false;
    }
    if (in.bad())
        return false;
    return out.Commit();
}

} // namespace

void ControlBindings::LoadControls(std::string_view path)
{
    controls_.clear();
    std::string file;
    if (!FindPath(path, file))
        return;

    std::string text;
    const ReadResult read = ReadSmallFile(file, text);
    if (read == ReadResult::Missing)
        return;

    tinyxml2::XMLDocument doc;
    const bool parsed = read == ReadResult::Ok && (IsBlank(text) || ParseXmlText(doc, text));
    if (!parsed) {
        DebugPrintf("Controls file \"%s\" could not be read (%s); the default controls are used, and the file is "
                    "copied to \"%s.bad\" before it is overwritten\n",
                    file.c_str(), read == ReadResult::TooLarge ? "too large" : doc.ErrorStr(), file.c_str());
        unreadableFile_ = file;
        return;
    }
    if (unreadableFile_ == file)
        unreadableFile_.clear();

    for (const tinyxml2::XMLElement* element = doc.FirstChildElement("Control"); element != nullptr;
         element = element->NextSiblingElement("Control")) {
        auto control = std::make_shared<Control>();
        control->vehicle = GetXmlText(element->FirstChildElement("vehicle"));
        control->name = GetXmlText(element->FirstChildElement("name"));
        if (const tinyxml2::XMLElement* input = element->FirstChildElement("Input"))
            control->input.Load(input);
        controls_.push_back(std::move(control));
    }
}

bool ControlBindings::BackUpUnreadableFile(const std::string& target)
{
    if (unreadableFile_.empty() || unreadableFile_ != target)
        return true;
    std::error_code ec;
    if (std::filesystem::exists(unreadableFile_, ec)) {
        const std::string backup = unreadableFile_ + ".bad";
        if (!CopyFileSafely(unreadableFile_, backup)) {
            DebugPrintf("Controls file \"%s\" could not be copied to \"%s\"; it is not overwritten\n",
                        unreadableFile_.c_str(), backup.c_str());
            return false;
        }
        DebugPrintf("Controls file \"%s\" copied to \"%s\"\n", unreadableFile_.c_str(), backup.c_str());
    }
    unreadableFile_.clear();
    return true;
}

bool ControlBindings::SaveControls(std::string_view path)
{
    if (!BackUpUnreadableFile(ResolvePath(path)))
        return false;

    tinyxml2::XMLDocument doc;
    for (const auto& control : controls_) {
        tinyxml2::XMLElement* element = AddXmlElement(&doc, "Control");
        SetXmlValue(element, "vehicle", control->vehicle);
        SetXmlValue(element, "name", control->name);
        control->input.Save(AddXmlElement(element, "Input"));
    }
    return SaveXmlFile(doc, path);
}

Control* ControlBindings::Find(std::string_view vehicle, std::string_view name) const
{
    for (const auto& control : controls_) {
        if (control->vehicle == vehicle && control->name == name)
            return control.get();
    }
    return nullptr;
}

void ControlBindings::AddDefaultControl(const std::string& vehicle, const std::string& name, const Input& input)
{
    if (Find(vehicle, name) == nullptr)
        controls_.push_back(std::make_shared<Control>(Control{vehicle, name, input}));
}

void ControlBindings::AddDefaultControls()
{
    for (const DefaultControl& row : defaultRows)
        AddDefaultControl(row.vehicle, row.name, Input(0, 0, row.key, 0));
    for (const char* section : craneSections) {
        for (const DefaultControl& row : craneRows)
            AddDefaultControl(section, row.name, Input(0, 0, row.key, 0));
        if (std::string_view(section) == "CraneHook")
            AddDefaultControl(section, "Disengage Hook", Input(0, 0, 76, 0));
    }
}

void ControlBindings::SetControl(const std::string& vehicle, const std::string& name, const Input& input)
{
    if (Control* control = Find(vehicle, name))
        control->input = input;
    else
        controls_.push_back(std::make_shared<Control>(Control{vehicle, name, input}));
}

Input ControlBindings::GetControl(std::string_view vehicle, std::string_view name) const
{
    const Control* control = Find(vehicle, name);
    return control != nullptr ? control->input : Input();
}

} // namespace qw
