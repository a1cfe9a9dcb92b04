// Bytes as "Data/controls.xml": load the bindings and complete them from the defaults; what the
// writer makes of them reads back as the same number of bindings.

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

    std::string text;
    if (!bindings.FormatControls(text))
        return 0;
    qw::ControlBindings reloaded;
    reloaded.LoadControls(
        bffuzz::WriteScratchFile("written.xml", reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (reloaded.GetControls().size() != bindings.GetControls().size())
        std::abort();
    for (std::size_t i = 0; i < reloaded.GetControls().size(); ++i)
        if (!(reloaded.GetControls()[i]->input == bindings.GetControls()[i]->input))
            std::abort();
    return 0;
}
