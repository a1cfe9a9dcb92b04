/*
 * Keeps a per-thread nesting depth that each DriverCall raises for its lifetime, so nested marks
 * stay correct.
 */
#include "platform/gfx/DriverCall.h"

namespace gfx {

namespace {
thread_local int t_depth = 0;
} // namespace

DriverCall::DriverCall()
{
    ++t_depth;
}

DriverCall::~DriverCall()
{
    --t_depth;
}

bool InDriverCall()
{
    return t_depth > 0;
}

} // namespace gfx
