/*
 * Replaces every global operator new and delete so the thread that called HeapCounter::Start can
 * have its allocations counted. All allocation paths go through Allocate, which counts the
 * request, records the largest size and adds the block's usable size to the live total. All
 * deallocation paths go through Release, which subtracts it again before calling free. Start
 * resets the counters and turns counting on; Stop only turns it off, so Largest, LiveBytes and
 * PeakBytes still read the final values afterwards.
 */
#include "tests/support/heap/HeapCounter.h"

#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

// Declared weak, so the function's address is null unless a sanitizer runtime supplies it, and
// Trace can test it and fall back to backtrace.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {

std::atomic<bool> g_counting{false};
// Only the thread that called Start is counted: the sound and driver threads allocate on their own
// clocks, and a test asks what its own code allocates.
thread_local bool t_counted = false;
std::atomic<bool (*)()> g_leftOut{nullptr};

// True only on a thread whose t_counted was set by Start, while g_counting is on and no leftOut
// callback, if one was given, answers true.
bool Counting()
{
    if (!t_counted || !g_counting.load(std::memory_order_relaxed))
        return false;
    bool (*leftOut)() = g_leftOut.load(std::memory_order_relaxed);
    return !leftOut || !leftOut();
}
std::atomic<bool> g_trace{false};
std::atomic<std::size_t> g_allocations{0};
std::atomic<std::size_t> g_largest{0};
// Bytes allocated less bytes freed since Start (blocks from before it count when freed), and the
// most that ever was.
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

// fetch_add returns the old total, so live is the new one. On failure compare_exchange_weak
// reloads peak, and the loop ends once peak is at least live: with live 100, peak 150 and an add
// of 80, peak becomes 180.
void AddLive(long long bytes)
{
    const long long live = g_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

// Counting is switched off while printing so that allocations made by the stack printers are
// neither counted nor traced again. The trace is limited to 32 frames and ends with a "----"
// separator.
void Trace()
{
    g_counting = false; // printing may allocate
    if (__sanitizer_print_stack_trace) {
        __sanitizer_print_stack_trace();
    } else {
        void* frames[32];
        const int depth = ::backtrace(frames, 32);
        ::backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    }
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, "----\n", 5);
    g_counting = true;
}

// The request is counted at its asked size, so a zero-byte new counts once with size 0. It is then
// raised to 1 so that malloc does not return null, which AllocateOrThrow would turn into
// bad_alloc.
void* Allocate(std::size_t n, std::size_t alignment = 0) noexcept
{
    if (Counting()) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        std::size_t seen = g_largest.load(std::memory_order_relaxed);
        while (n > seen && !g_largest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
        }
        if (g_trace.load(std::memory_order_relaxed))
            Trace();
    }
    if (n == 0)
        n = 1;
    // aligned_alloc needs a size that is a multiple of the alignment, so 40 bytes at 64 become (40
    // + 63) / 64 * 64 = 64. Smaller alignments are met by malloc.
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment)
                  : std::malloc(n);
    // Usable size is measured the same way in Release, so each block adds and removes the same
    // amount.
    if (p && Counting())
        AddLive(static_cast<long long>(::malloc_usable_size(p)));
    return p;
}

void Release(void* p) noexcept
{
    if (p && Counting())
        AddLive(-static_cast<long long>(::malloc_usable_size(p)));
    std::free(p);
}

// Serves the throwing forms of operator new.
void* AllocateOrThrow(std::size_t n, std::size_t alignment = 0)
{
    if (void* p = Allocate(n, alignment))
        return p;
    throw std::bad_alloc();
}

} // namespace

namespace bftest {

// BF_TRACE_ALLOC is read on each Start, and only the exact value "1" turns tracing on. The
// counters are zeroed before the flags turn counting on.
void HeapCounter::Start(bool (*leftOut)())
{
    g_leftOut = leftOut;
    const char* trace = std::getenv("BF_TRACE_ALLOC");
    g_trace = trace && std::strcmp(trace, "1") == 0;
    g_allocations = 0;
    g_largest = 0;
    g_live = 0;
    g_peak = 0;
    t_counted = true;
    g_counting = true;
}

std::size_t HeapCounter::Stop()
{
    g_counting = false;
    return g_allocations.load();
}

std::size_t HeapCounter::Largest()
{
    return g_largest.load();
}

long long HeapCounter::LiveBytes()
{
    return g_live.load();
}

long long HeapCounter::PeakBytes()
{
    return g_peak.load();
}

} // namespace bftest

// The throwing forms throw bad_alloc on failure, and the nothrow forms return null. Every delete
// form, sized and aligned ones included, ignores its extra arguments, because Release takes the
// size from the block and free also releases aligned_alloc memory.
void* operator new(std::size_t n)
{
    return AllocateOrThrow(n);
}
void* operator new[](std::size_t n)
{
    return AllocateOrThrow(n);
}
void* operator new(std::size_t n, std::align_val_t a)
{
    return AllocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a)
{
    return AllocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return Allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(p);
}
