// Bytes as "Data/controls.xml": load the bindings and complete them from the defaults.

#include "fuzz/control/FuzzScratch.h"
#include "services/control/ControlBindings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = bffuzz::WriteScratchFile("controls.xml", data, size);
    qw::ControlBindings bindings;
    bindings.LoadControls(path);
    const std::size_t loaded = bindings.GetControls().size();
    bindings.AddDefaultControls();
    if (bindings.GetControls().size() < 58 || bindings.GetControls().size() > loaded + 58)
        std::abort();
    for (const auto& control : bindings.GetControls())
        (void)control->input.ToString();
    return 0;
}
