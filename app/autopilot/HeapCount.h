#pragma once
// The replay's count of the game thread's heap allocations, frame by frame, for the tests that
// show steady play allocates nothing (count_heap). The sanitizers' allocator reports every
// allocation to a hook; the hook is installed only for a step file that counts, before the game
// starts its other threads, so a game without such a step pays nothing. A build without the
// sanitizers cannot count, and says so.
//
// Only the thread that starts the count is counted: the sound and driver threads allocate on their
// own clocks. A frame's count is everything between two polls of the input: the replay's run of
// its step at the poll, and the rest of the frame. Each allocation is counted to one of five
// shares, so a test can tell the game's own work from what drives it and what it waits on: the
// replay's (inside its poll); the scripts' (inside a call from the game into a script, as the
// script watchdog times it: the interpreter's and the script bridge's work, and whatever the bound
// functions the script calls do); the display's (the display server's library reading its answer
// to the input's ask for the pointer's place, which it allocates each time); the driver's (inside
// a call from the graphics device into the GL driver, gfx::DriverCall); and the engine's (the
// rest).
//
//   Autopilot: heap frame <n> allocations <all> replay <replay's> scripts <scripts'> display
//              <display's> engine <engine's> driver <driver's>    (a frame that allocates)
//   Autopilot: heap <frames> frames: game thread <all> allocations in <frames> frames, at most <most>
//              in one; replay ...; scripts ...; display ...; engine ...; driver ... (each share the
//              same way)
//   (the sums, on one line once the last frame is counted)

#include <cstdint>

namespace autopilot {

class HeapCount
{
public:
    // Installs the allocator's hook; false when the build cannot count. Called before the game's
    // other threads start.
    static bool Install();

    // Counts the calling thread's allocations over the next frames polls; false when the build
    // cannot count.
    bool Start(int frames);
    // At the start of each poll: ends the frame before it, writes its line when it allocated and
    // the sums once the last frame is counted.
    void EndFrame();
    // Around the replay's own work in a poll.
    void EnterReplay();
    void LeaveReplay();

private:
    struct Sums
    {
        std::uint64_t total = 0;
        std::uint64_t most = 0;
        int frames = 0; // frames that allocated

        void Add(std::uint64_t count);
    };

    int remaining_ = 0;
    int counted_ = 0;
    Sums all_;
    Sums replay_;
    Sums scripts_;
    Sums display_;
    Sums driver_;
    Sums engine_;
};

} // namespace autopilot
