#pragma once
// Marks the calling thread as inside a call into the graphics driver, which allocates on its own
// terms as it draws (a software driver compiles its programs for a state it has not drawn with
// before, on the thread that draws): a count of the game's own allocations tells them apart by
// where they are called from. The backends put one around each driver call that may allocate; it
// costs a thread-local counter's step.

namespace gfx {

class DriverCall
{
public:
    DriverCall();
    ~DriverCall();
    DriverCall(const DriverCall&) = delete;
    DriverCall& operator=(const DriverCall&) = delete;
};

// Whether the calling thread is inside a DriverCall.
bool InDriverCall();

} // namespace gfx
