#pragma once
// Writers of controls-file and configuration-file texts for the control tests and the fuzz seeds.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bftest {

// One binding as the controls file holds it. A missing field leaves its element out; texts are
// written as they stand, so a test can put any bytes there.
struct ControlFixture
{
    std::optional<std::string> vehicle;
    std::optional<std::string> name;
    // The texts of "control_type", "control_number", "code", "value" (the first ones given); no
    // "Input" element when empty.
    std::vector<std::string> input;
};

// Top-level "Control" elements, no root, no declaration.
std::string ControlsFileText(const std::vector<ControlFixture>& controls);

// A binding with decimal fields.
ControlFixture Binding(std::string vehicle, std::string name, int type, int number, int code, int value);

// A configuration-file section: the begin line, the lines and the end line, each ended by lineBreak.
std::string ConfigSectionText(std::string_view begin, const std::vector<std::string>& lines, std::string_view end,
                              std::string_view lineBreak = "\n");

} // namespace bftest
