#pragma once
// Allocators for large arrays whose zeroing would be wasted work.
//
// FillAllocator: growing a vector by a count leaves its new plain elements as they are instead of
// zeroing them, for arrays that are written whole (a file's bytes, a converted image) before
// anything reads them. Code that grows such an array and reads the new elements before writing
// them must give the values.
//
// ZeroPageAllocator: the memory comes from calloc, so new elements read as zero as with a plain
// vector, but a large block is handed out as fresh pages the system has already cleared, without
// a pass over them; only the pages written are ever touched.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace qw {

template <typename T> struct FillAllocator : std::allocator<T>
{
    template <typename U> struct rebind
    {
        using other = FillAllocator<U>;
    };
    FillAllocator() = default;
    template <typename U> FillAllocator(const FillAllocator<U>&) noexcept {}
    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T> struct ZeroPageAllocator
{
    static_assert(std::is_trivial_v<T>, "only plain elements read as zero from cleared memory");
    using value_type = T;
    ZeroPageAllocator() = default;
    template <typename U> ZeroPageAllocator(const ZeroPageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (void* p = std::calloc(n, sizeof(T)))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    // A value-initialised element is the zero calloc gave; any other is built as asked.
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U> bool operator==(const ZeroPageAllocator<U>&) const noexcept { return true; }
};

} // namespace qw
