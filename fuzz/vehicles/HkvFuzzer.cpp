// A vehicle parameter file as the vehicle uses it: read from disk, validated, then every key it
// holds looked up as a number.
#include "fuzz/control/FuzzScratch.h"
#include "services/base/qwDiagnostics.h"
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = bffuzz::WriteScratchFile("vehicle.hkv", data, size);
    kit::hkKeyValueVehicleSetup setup;
    qw::DiagnosticsCapture quiet;
    if (!setup.ReadFile(path))
        __builtin_trap();
    {
        // The report names only the validation's own sections and keys, so any "nan" or "inf" in
        // it would be a number that is none.
        qw::DiagnosticsCapture report;
        setup.Validate();
        if (report.output.find("nan") != std::string::npos || report.output.find("inf") != std::string::npos)
            __builtin_trap();
    }
    // A builder key whose value is no number, or not a finite one, is a finding: the machine is
    // refused rather than built from a 0.
    bool unusable = false;
    setup.ForEachBuilderKey([&](std::string_view section, std::string_view key) {
        const auto s = setup.GetStore().find(section);
        if (s == setup.GetStore().end())
            return;
        const auto k = s->second.find(key);
        if (k == s->second.end() || k->second.empty())
            return;
        char* end = nullptr;
        const double d = std::strtod(k->second.c_str(), &end);
        unusable = unusable || end == k->second.c_str() || !std::isfinite(d) ||
                   std::fabs(d) > std::numeric_limits<float>::max();
    });
    if (unusable && setup.GetFirstFinding().empty())
        __builtin_trap();
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& [section, entries] : setup.GetStore())
        for (const auto& entry : entries)
            keys.emplace_back(section, entry.first);
    for (const auto& [section, key] : keys)
        if (!std::isfinite(setup.GetFloat(section, key)))
            __builtin_trap();
    return 0;
}
