/*
 * Loads the bindings file into a list of shared Control records, fills in missing pairs from two
 * built-in tables, and writes the list back. Besides filling the list, LoadControls decides what
 * the next SaveControls may do with the file it found. It keeps the resolved path in keptFile_ and
 * the decision in keep_. SaveControls acts on that decision only when it writes to the same
 * resolved path, and clears it after a committed write. Find scans the list in order and returns
 * the first match, so a duplicate pair loaded from a file is shadowed by the earlier one for
 * GetControl and SetControl.
 */
#include "services/control/ControlBindings.h"

#include "services/base/SafeFile.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"
#include "services/base/qwXml.h"

#include <tinyxml2.h>

#include <sys/stat.h>

namespace qw {

namespace {

// One default binding row. The key number goes to Input as its third argument, and the other
// arguments stay 0. The crane rows leave vehicle null because the section comes from
// craneSections.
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

// Each of these sections gets all ten craneRows; CraneHook also gets "Disengage Hook" after them.
constexpr const char* craneSections[] = {"CraneWreckingBall", "CraneHook", "CraneSpecialCow"};

bool IsBlank(std::string_view text)
{
    // An empty text counts as blank, so an empty or whitespace-only file loads no bindings and is
    // not set aside.
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

void ControlBindings::LoadControls(std::string_view path)
{
    // The decision of an earlier load is reset first, so it never carries over to a different
    // file.
    controls_.clear();
    keptFile_.clear();
    keep_ = Keep::Nothing;

    std::string text, file;
    int error = 0;
    const ReadStatus status = ReadFileCapped(path, text, MAX_FILE_SIZE, &file, &error);
    // Nothing is kept, so the next save simply creates the file.
    if (status == ReadStatus::Missing)
        return;
    if (status == ReadStatus::NotRegular) {
        DebugPrintf("Controls file \"%s\" is not a regular file; the default controls are used and it is left as "
                    "it is\n",
                    file.c_str());
        keptFile_ = file;
        keep_ = Keep::LeaveAlone;
        return;
    }

    tinyxml2::XMLDocument doc;
    std::string problem;
    // Any other read failure, such as a file over MAX_FILE_SIZE or a read error, is treated like a
    // parse failure.
    if (status != ReadStatus::Ok)
        problem = DescribeReadStatus(status, MAX_FILE_SIZE, error);
    else if (!IsBlank(text) && !ParseXmlText(doc, text))
        problem = doc.ErrorStr();
    if (!problem.empty()) {
        DebugPrintf("Controls file \"%s\" could not be read (%s); the default controls are used, and the file is "
                    "moved to \"%s.bad\" before it is saved over\n",
                    file.c_str(), problem.c_str(), file.c_str());
        keptFile_ = file;
        keep_ = Keep::SetAside;
        return;
    }

    bool foreign = false;
    for (const tinyxml2::XMLElement* element = doc.FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        if (std::string_view(element->Name()) != "Control") {
            // A rewrite would drop it, and bindings under a root element with it.
            foreign = true;
            continue;
        }
        auto control = std::make_shared<Control>();
        control->vehicle = GetXmlText(element->FirstChildElement("vehicle"));
        control->name = GetXmlText(element->FirstChildElement("name"));
        // A Control without an Input element keeps a default-built, unbound Input.
        if (const tinyxml2::XMLElement* input = element->FirstChildElement("Input"))
            control->input.Load(input);
        controls_.push_back(std::move(control));
    }
    // Bindings already read from the Control elements stay in the list; only the file is marked to
    // be set aside.
    if (foreign) {
        DebugPrintf("Controls file \"%s\" holds elements other than top-level \"Control\" elements; it is moved "
                    "to \"%s.bad\" before it is saved over\n",
                    file.c_str(), file.c_str());
        keptFile_ = file;
        keep_ = Keep::SetAside;
    }
}

bool ControlBindings::FormatControls(std::string& text) const
{
    // One element per line, compact inside: what is written stays well within what is read.
    text.clear();
    tinyxml2::XMLDocument doc;
    for (const auto& control : controls_) {
        // The document is reused and cleared for each binding, so it holds only one element at a
        // time.
        doc.Clear();
        tinyxml2::XMLElement* element = AddXmlElement(&doc, "Control");
        SetXmlValue(element, "vehicle", control->vehicle);
        SetXmlValue(element, "name", control->name);
        control->input.Save(AddXmlElement(element, "Input"));
        // The second argument selects compact output, so the element prints on one line and the
        // line feed below separates bindings.
        tinyxml2::XMLPrinter printer(nullptr, true);
        element->Accept(&printer);
        text.append(printer.CStr());
        text += '\n';
        // The size is checked after each append. Formatting stops at the first binding that takes
        // the text past the limit, before the rest are built.
        if (text.size() > MAX_FILE_SIZE)
            return false;
    }
    return true;
}

bool ControlBindings::SaveControls(std::string_view path, std::string* why)
{
    auto refuse = [why](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    // The paths are compared after resolution. A save to any other path ignores the kept state and
    // leaves it in place for a later save to the loaded path.
    const bool ownFile = !keptFile_.empty() && keptFile_ == ResolvePath(path);
    if (ownFile && keep_ == Keep::LeaveAlone)
        return refuse("the file there is not a regular file");

    std::string text;
    if (!FormatControls(text))
        return refuse("the bindings would not fit in a file the game reads");

    SafeFile out;
    // Nothing at the destination is replaced before Commit, so a failed open or write leaves the
    // old file as it was.
    if (!out.Open(path) || !out.Write(text))
        return refuse("the file could not be written");
    // The old file is set aside only after the new text is written and before the commit, so a
    // failed write never moves it.
    if (ownFile && keep_ == Keep::SetAside) {
        // The new file goes where the old one is (the target of a link); the old bytes stay.
        struct stat st;
        const std::string& target = out.Path();
        // lstat checks whether anything is at the target without following a link; if nothing is
        // there, there is nothing to move aside.
        if (::lstat(target.c_str(), &st) == 0 && !RenameWithoutReplacing(target, target + ".bad"))
            return refuse("the unreadable file could not be moved aside");
    }
    if (!out.Commit())
        return refuse("the file could not be written");
    // Once the file is replaced it is ours, so later saves overwrite it directly.
    if (ownFile) {
        keptFile_.clear();
        keep_ = Keep::Nothing;
    }
    return true;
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
    // A binding that already exists, including one loaded from the file, is never changed by a
    // default.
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
    // Only the first binding of a duplicated pair is changed; later duplicates keep their old
    // input.
    if (Control* control = Find(vehicle, name))
        control->input = input;
    else
        controls_.push_back(std::make_shared<Control>(Control{vehicle, name, input}));
}

Input ControlBindings::GetControl(std::string_view vehicle, std::string_view name) const
{
    const Control* control = Find(vehicle, name);
    // An unknown pair gives a default-built Input, which the header calls unbound.
    return control != nullptr ? control->input : Input();
}

} // namespace qw
