/*
 * Builds controls-file and configuration-file texts by plain string appending with no escaping, so
 * whatever bytes a fixture holds appear in the text unchanged.
 */
#include "tests/support/control/ControlFixtures.h"

namespace bftest {

namespace {

void Element(std::string& out, std::string_view name, std::string_view text)
{
    out.append("<").append(name).append(">").append(text).append("</").append(name).append(">");
}

} // namespace

std::string ControlsFileText(const std::vector<ControlFixture>& controls)
{
    static const char* fieldNames[4] = {"control_type", "control_number", "code", "value"};
    std::string out;
    for (const ControlFixture& c : controls) {
        out += "<Control>\n";
        if (c.vehicle)
            Element(out, "vehicle", *c.vehicle);
        if (c.name)
            Element(out, "name", *c.name);
        if (!c.input.empty()) {
            out += "<Input>";
            // Only the first four input texts are written, each under the field name at its
            // position; later ones are ignored.
            for (std::size_t i = 0; i < c.input.size() && i < 4; ++i)
                Element(out, fieldNames[i], c.input[i]);
            out += "</Input>";
        }
        // A fixture with no fields still gives "<Control>\n\n</Control>\n".
        out += "\n</Control>\n";
    }
    return out;
}

ControlFixture Binding(std::string vehicle, std::string name, int type, int number, int code, int value)
{
    // Binding("car", "fire", 1, 2, 3, 4) puts "1", "2", "3" and "4" under control_type,
    // control_number, code and value.
    return {std::move(vehicle),
            std::move(name),
            {std::to_string(type), std::to_string(number), std::to_string(code), std::to_string(value)}};
}

std::string ConfigSectionText(std::string_view begin, const std::vector<std::string>& lines, std::string_view end,
                              std::string_view lineBreak)
{
    std::string out;
    out.append(begin).append(lineBreak);
    for (const std::string& line : lines)
        out.append(line).append(lineBreak);
    // The end line also gets lineBreak, so the text ends with one.
    out.append(end).append(lineBreak);
    return out;
}

} // namespace bftest
