// Seed corpus of the controls-file fuzzer: controls files whole, damaged and partial.

#include "tests/support/control/ControlFixtures.h"

#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string dir = argv[1];
    const std::string whole = bftest::ControlsFileText({
        bftest::Binding("Common", "Brake", 1, 0, 17, 0),
        bftest::Binding("Common", "Steer Left", 0, 0, 30, 0),
        bftest::Binding("CraneHook", "Disengage Hook", 1, 3, 99, 100),
    });
    const std::vector<std::string> seeds = {
        whole,
        whole.substr(0, whole.size() / 2),
        bftest::ControlsFileText(
            {{"Common", std::nullopt, {"1", "17x", " 42 ", "99999999999"}}, {std::nullopt, "Brake", {}}}),
        "<?xml version=\"1.0\"?>\n<!-- bindings -->\n" + whole + "<Other/>",
        "",
        // Bindings under a root element, and names the writer must escape.
        "<Controls>" + whole + "</Controls>",
        bftest::ControlsFileText({bftest::Binding("Tag &amp; &lt;name&gt;", " Spaced \t", 0, 0, 1, 0)}),
    };
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(dir + "/seed" + std::to_string(i), std::ios::binary);
        out << seeds[i];
    }
    return 0;
}
