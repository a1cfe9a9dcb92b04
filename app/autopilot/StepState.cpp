/*
 * Formats step reasons into a string's existing buffer, and keeps a step's progress and its
 * failure. Fail writes the failure line and asks the view to quit, and ControlKey fails the step
 * when no key is bound.
 */
#include "app/autopilot/StepState.h"

#include "app/autopilot/GameView.h"
#include "platform/input/InputBackend.h"
#include "services/base/qwDiagnostics.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace autopilot {

namespace {

// Longer reasons are cut: they are for a person reading a failure line.
constexpr std::size_t kMostReason = 512;

void Write(std::string& out, bool append, const char* format, va_list args)
{
    char text[kMostReason];
    // vsnprintf returns the full length it wanted, not what fit: a 600-character reason gives n =
    // 600, cut here to 511, the buffer less its terminating zero. A negative n, a formatting
    // error, writes nothing.
    const int n = std::vsnprintf(text, sizeof text, format, args);
    const std::size_t length = n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof text - 1);
    if (append)
        out.append(text, length);
    else
        out.assign(text, length);
}

} // namespace

void FormatInto(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(out, false, format, args);
    va_end(args);
}

void AppendTo(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(out, true, format, args);
    va_end(args);
}

void StepState::Begin()
{
    phase = 0;
    why.clear();
}

void StepState::Fail(const Step& step, const std::string& reason)
{
    failed_ = true;
    failure_ = reason;
    qw::DebugPrintf("Autopilot: line %d %s failed: %s\n", step.line, StepName(step.kind), reason.c_str());
    // The failure is recorded before the quit, so Failed() and Failure() already answer while the
    // game shuts down.
    view_.Quit(FAILURE_EXIT_CODE);
}

int StepState::ControlKey(const Step& step, const std::string& section, const std::string& name)
{
    const int key = view_.FindControlKey(section, name);
    // Key 0 and values past KEY_COUNT mean no usable key, and would fall outside controlKeys.
    if (key <= 0 || key >= input::KEY_COUNT) {
        Fail(step, "no key is bound to \"" + section + "\" \"" + name + "\"");
        return 0;
    }
    controlKeys.set(static_cast<std::size_t>(key));
    return key;
}

} // namespace autopilot
