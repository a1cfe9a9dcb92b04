#pragma once
// Callbacks of the event handlers are jobsite code: an exception one throws stops at the handler
// with one line to the debugger output, and the world step goes on.

#include <exception>

#include "services/base/qwDiagnostics.h"

template <class F> void GuardedCall(const char* where, F&& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        qw::DebugPrintf("[%s] : a callback threw: %s\n", where, e.what());
    } catch (...) {
        qw::DebugPrintf("[%s] : a callback threw\n", where);
    }
}
