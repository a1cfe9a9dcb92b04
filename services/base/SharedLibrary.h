#pragma once
// A system library opened the first time the program calls into it instead of when the program
// starts: the dynamic loader maps and relocates every library an executable names before its first
// line runs, so a library that nothing needs before the first frame (sound output, font
// rendering) is named nowhere and opened here instead. It stays open for the rest of the process:
// handed-out entry points and the library's own exit handlers may outlive any owner.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qw {

class SharedLibrary
{
public:
    // The file names to try, in order (the versioned name first), and the entry points the caller
    // will ask for by index; the library counts as open only when it has all of them.
    SharedLibrary(std::vector<std::string> fileNames, std::vector<const char*> entryNames);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens the library on the first call (once per process, from any thread); true when it is
    // open with every entry point.
    bool Open();
    // The entry point of that index, opening the library first; null when it could not be opened.
    void* Entry(std::size_t index);
    // Why opening failed (opening first if that has not been tried): the loader's reason for each
    // file name tried, or the entry point missing; empty when open.
    std::string Error();
    // Whether Open has run and succeeded, without opening anything.
    bool IsOpen() const { return open_.load(std::memory_order_acquire); }

private:
    void OpenOnce();

    std::vector<std::string> fileNames_;
    std::vector<const char*> entryNames_;
    std::vector<void*> entries_;
    std::string error_;
    std::once_flag once_;
    std::atomic<bool> open_{false};
};

// A typed call through entry Index of the library Library() returns: callable like the function
// it stands for. A library that cannot be opened makes every call return a value-initialised
// result (nothing for void), so code reached only with an open device or font needs no checks of
// its own.
template <class Fn, SharedLibrary& (*Library)(), std::size_t Index> struct LibraryCall;

template <class R, class... Args, SharedLibrary& (*Library)(), std::size_t Index>
struct LibraryCall<R (*)(Args...), Library, Index>
{
    R operator()(Args... args) const
    {
        auto fn = reinterpret_cast<R (*)(Args...)>(Library().Entry(Index));
        if (!fn)
            return R();
        return fn(args...);
    }
};

// Whether a library of that file name (as the loader names it, e.g. "libopenal.so.1") is mapped in
// this process now.
bool IsLibraryLoaded(std::string_view fileName);

} // namespace qw
