/*
 * Counts heap allocations made on one thread, frame by frame, in builds with AddressSanitizer,
 * whose allocation hook sees every allocation. Start installs the hooks once, clears the sums and
 * marks its calling thread as counted. The hook adds each of that thread's allocations to a total
 * and to one share, checked in order: replay, window pointer query, driver call, script call, else
 * engine. EndFrame, called on the same thread after each frame, moves the frame's counts into the
 * sums and writes a line per frame, then a summary after the last. Without the hooks, Start
 * returns false and the rest does nothing.
 */
#include "app/autopilot/HeapCount.h"

#include "game/scripting/qwScriptingEngine.h"
#include "platform/gfx/DriverCall.h"
#include "platform/window/Window.h"
#include "services/base/qwDiagnostics.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature.
#define BF_HEAP_HOOKS 1
#endif
#endif
#if !defined(BF_HEAP_HOOKS) && defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ instead.
#define BF_HEAP_HOOKS 1
#endif

#ifdef BF_HEAP_HOOKS
#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace autopilot {

namespace {

#ifdef BF_HEAP_HOOKS
// Set on the counted thread only; the hook runs on every thread's allocations.
thread_local bool t_counting = false;
// Set between EnterReplay and LeaveReplay. This share is checked before every other one.
thread_local bool t_inReplay = false;
// The counted thread's allocations since its last frame ended, all and the replay's and the
// scripts' shares; only that thread writes them.
std::atomic<std::uint64_t> g_all{0};
std::atomic<std::uint64_t> g_replay{0};
std::atomic<std::uint64_t> g_scripts{0};
std::atomic<std::uint64_t> g_display{0};
std::atomic<std::uint64_t> g_driver{0};
// BRICKFALL_HEAP_TRACE=1: each counted allocation's call stack goes to standard error, to find
// what a failing count counted; =engine: only the engine's share's, so the printing (which sets up
// what it needs once, off the count) disturbs the other shares' frames less.
enum class Trace
{
    None,
    All,
    Engine,
};
// Written once in Install before the hooks are installed, then read by the hook. Any value other
// than 1 or engine means no tracing.
Trace g_trace = Trace::None;

void OnAllocate(const volatile void*, std::size_t)
{
    if (!t_counting)
        return;
    g_all.fetch_add(1, std::memory_order_relaxed);
    bool engineShare = false;
    if (t_inReplay) {
        g_replay.fetch_add(1, std::memory_order_relaxed);
    } else if (window::InPointerQuery()) {
        g_display.fetch_add(1, std::memory_order_relaxed);
    } else if (gfx::InDriverCall()) {
        g_driver.fetch_add(1, std::memory_order_relaxed);
    } else {
        // The watchdog times every call from the game into the scripts, on this thread.
        game::qwScriptingEngine* engine = game::qwScriptingEngine::GetInstance();
        if (engine && engine->GetWatchdog().InCall())
            g_scripts.fetch_add(1, std::memory_order_relaxed);
        else
            engineShare = true;
    }
    // Only counted allocations are traced, and with Engine only those that fell to no other share.
    // Counting is off around the print, so its own allocations are neither counted nor traced
    // again.
    if (g_trace == Trace::All || (g_trace == Trace::Engine && engineShare)) {
        t_counting = false; // printing may allocate
        __sanitizer_print_stack_trace();
        t_counting = true;
    }
}

// Frees are not counted. This hook exists only because the install call takes a pair.
void OnFree(const volatile void*) {}
#endif

} // namespace

// For example, frame counts of 3, 0 and 5 give a total of 8, a most of 5 and frames of 2. Frames
// counts only frames with at least one allocation.
void HeapCount::Sums::Add(std::uint64_t count)
{
    total += count;
    most = count > most ? count : most;
    frames += count > 0 ? 1 : 0;
}

bool HeapCount::Install()
{
#ifdef BF_HEAP_HOOKS
    // The static runs the lambda once per process, so the environment is read and the hooks
    // installed only once. Later calls return that first result, where nonzero means installed.
    static const bool installed = [] {
        const char* trace = std::getenv("BRICKFALL_HEAP_TRACE");
        g_trace = !trace                              ? Trace::None
                  : std::strcmp(trace, "1") == 0      ? Trace::All
                  : std::strcmp(trace, "engine") == 0 ? Trace::Engine
                                                      : Trace::None;
        return __sanitizer_install_malloc_and_free_hooks(&OnAllocate, &OnFree) != 0;
    }();
    return installed;
#else
    return false;
#endif
}

bool HeapCount::Start(int frames)
{
    if (!Install())
        return false;
    remaining_ = frames;
    counted_ = 0;
    all_ = Sums{};
    replay_ = Sums{};
    scripts_ = Sums{};
    display_ = Sums{};
    driver_ = Sums{};
    engine_ = Sums{};
#ifdef BF_HEAP_HOOKS
    g_all.store(0, std::memory_order_relaxed);
    g_replay.store(0, std::memory_order_relaxed);
    g_scripts.store(0, std::memory_order_relaxed);
    g_display.store(0, std::memory_order_relaxed);
    g_driver.store(0, std::memory_order_relaxed);
    // t_counting is per thread, so only the thread calling Start is counted, and EndFrame must be
    // called from that thread too.
    t_counting = true;
#endif
    return true;
}

void HeapCount::EnterReplay()
{
#ifdef BF_HEAP_HOOKS
    t_inReplay = true;
#endif
}

void HeapCount::LeaveReplay()
{
#ifdef BF_HEAP_HOOKS
    t_inReplay = false;
#endif
}

void HeapCount::EndFrame()
{
#ifdef BF_HEAP_HOOKS
    // Does nothing after the last counted frame or before any Start.
    if (remaining_ <= 0)
        return;
    // Each counter is taken and zeroed in one step, so the next frame starts from zero.
    const std::uint64_t all = g_all.exchange(0, std::memory_order_relaxed);
    const std::uint64_t replay = g_replay.exchange(0, std::memory_order_relaxed);
    const std::uint64_t scripts = g_scripts.exchange(0, std::memory_order_relaxed);
    const std::uint64_t display = g_display.exchange(0, std::memory_order_relaxed);
    const std::uint64_t driver = g_driver.exchange(0, std::memory_order_relaxed);
    // Each counted allocation adds to the total and to at most one named share, so the rest is the
    // engine's. For example, total 10 with replay 2, scripts 3, display 0 and driver 1 gives
    // engine 4.
    const std::uint64_t engine = all - replay - scripts - display - driver;
    ++counted_;
    all_.Add(all);
    replay_.Add(replay);
    scripts_.Add(scripts);
    display_.Add(display);
    driver_.Add(driver);
    engine_.Add(engine);
    // The lines are written off the count.
    t_counting = false;
    // A frame with no allocations writes no line but still advances counted_, so frame numbers
    // match the frames counted.
    if (all > 0)
        qw::DebugPrintf(
            "Autopilot: heap frame %d allocations %llu replay %llu scripts %llu display %llu engine %llu driver %llu\n",
            counted_, static_cast<unsigned long long>(all), static_cast<unsigned long long>(replay),
            static_cast<unsigned long long>(scripts), static_cast<unsigned long long>(display),
            static_cast<unsigned long long>(engine), static_cast<unsigned long long>(driver));
    // Counting resumes only while frames remain. After the last one, for example the third after
    // Start(3), t_counting stays false and the summary is written.
    if (--remaining_ > 0) {
        t_counting = true;
        return;
    }
    const auto u = [](std::uint64_t n) { return static_cast<unsigned long long>(n); };
    qw::DebugPrintf("Autopilot: heap %d frames: game thread %llu allocations in %d frames, at most %llu in one; "
                    "replay %llu allocations in %d frames, at most %llu in one; "
                    "scripts %llu allocations in %d frames, at most %llu in one; "
                    "display %llu allocations in %d frames, at most %llu in one; "
                    "engine %llu allocations in %d frames, at most %llu in one; "
                    "driver %llu allocations in %d frames, at most %llu in one\n",
                    counted_, u(all_.total), all_.frames, u(all_.most), u(replay_.total), replay_.frames,
                    u(replay_.most), u(scripts_.total), scripts_.frames, u(scripts_.most), u(display_.total),
                    display_.frames, u(display_.most), u(engine_.total), engine_.frames, u(engine_.most),
                    u(driver_.total), driver_.frames, u(driver_.most));
#endif
}

} // namespace autopilot
