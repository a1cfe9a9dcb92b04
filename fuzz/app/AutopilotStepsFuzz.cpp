// Any bytes as a step file: the parser answers yes or no without crashing, and what it accepts
// keeps its promises (lines in file order, timeouts finite and positive, typed text whole UTF-8 of
// printable characters).

#include "app/autopilot/AutopilotSteps.h"
#include "platform/input/InputBackend.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<autopilot::Step> steps;
    autopilot::ParseError error;
    if (!autopilot::ParseSteps(text, steps, error)) {
        if (error.line < 0 || error.message.empty())
            std::abort();
        return 0;
    }
    int last = 0;
    for (const autopilot::Step& step : steps) {
        if (step.line <= last || !std::isfinite(step.timeout) || step.timeout <= 0.0 ||
            step.timeout > autopilot::MAX_TIMEOUT)
            std::abort();
        last = step.line;
        // A click presses the left, right or middle button and no other.
        if (step.button < 0 || step.button > 2)
            std::abort();
        if (step.kind == autopilot::StepKind::Type) {
            const std::u32string characters = input::DecodeUtf8(step.text);
            std::size_t bytes = 0;
            for (const char32_t c : characters) {
                if (c < 32 || (c > 126 && c < 0xA0))
                    std::abort();
                bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
            }
            if (bytes != step.text.size())
                std::abort();
        }
    }
    return 0;
}
