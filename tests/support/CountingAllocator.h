#pragma once
// A standard allocator that counts what it hands out into a shared counter, so a test can check
// that a reader's memory follows the bytes it was given and not a count it was told.

#include <cstddef>
#include <memory>
#include <new>

namespace bftest {

struct AllocationCounter
{
    std::size_t allocations = 0; // calls
    std::size_t bytes = 0;       // live bytes
    std::size_t peakBytes = 0;
    std::size_t totalBytes = 0;
};

template <typename T> class CountingAllocator
{
public:
    using value_type = T;

    explicit CountingAllocator(AllocationCounter& counter) noexcept : counter_(&counter) {}
    template <typename U> CountingAllocator(const CountingAllocator<U>& o) noexcept : counter_(o.counter_) {}

    T* allocate(std::size_t n)
    {
        T* p = std::allocator<T>().allocate(n);
        counter_->allocations++;
        counter_->bytes += n * sizeof(T);
        counter_->totalBytes += n * sizeof(T);
        if (counter_->bytes > counter_->peakBytes)
            counter_->peakBytes = counter_->bytes;
        return p;
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        counter_->bytes -= n * sizeof(T);
        std::allocator<T>().deallocate(p, n);
    }

    template <typename U> bool operator==(const CountingAllocator<U>& o) const noexcept
    {
        return counter_ == o.counter_;
    }
    template <typename U> bool operator!=(const CountingAllocator<U>& o) const noexcept
    {
        return counter_ != o.counter_;
    }

private:
    template <typename U> friend class CountingAllocator;
    AllocationCounter* counter_;
};

} // namespace bftest
