#pragma once
// Polls a condition until it holds or a time passes: for tests that watch something running on its
// own (a sound playing on the null device, a game process writing its output). Generous time-outs
// keep them steady on a busy machine; a condition that holds early returns at once.

#include <chrono>
#include <thread>

namespace bftest {

template <typename Pred> bool WaitUntil(Pred pred, double seconds = 10.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace bftest
