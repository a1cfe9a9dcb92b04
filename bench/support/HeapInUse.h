#pragma once
// The bytes the process's heap holds now: the sanitizer allocator's count in a sanitized build,
// malloc's otherwise (its arena chunks and the mapped ones). Benchmarks take differences of two readings around the
// work they measure.

#include <cstddef>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BF_BENCH_HEAP_ASAN 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

namespace bfbench {

inline std::size_t HeapInUse()
{
#ifdef BF_BENCH_HEAP_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace bfbench
