#pragma once
// What one of the scripts' output streams (sys.stdout or sys.stderr) may pass on to the game: a
// text over kMaxTextBytes keeps its start, and a stream passes a burst of kBurstBytes, then
// kBytesPerSecond. A script printing every frame would otherwise fill the game's log, and the disk
// under it, for as long as it runs, and lay out more text in the console than a frame can hold. What does not pass is
// counted, and said in one line (at most one a second) ahead of the next text that passes. The scripts' module holds
// one per stream; single-threaded like the scripts.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace game {

class ScriptOutputLimit
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kBurstBytes = 64 * 1024;
    static constexpr std::size_t kBytesPerSecond = 2 * 1024;
    static constexpr std::size_t kMaxTextBytes = 16 * 1024;

    // name is the stream's as the scripts know it ("sys.stderr").
    explicit ScriptOutputLimit(std::string name) : m_Name(std::move(name)) {}

    struct Pass
    {
        std::string dropped;   // the line that says what was dropped, or empty
        std::string_view text; // what of the text passes (a view into it), or empty
    };
    Pass Admit(std::string_view text, Clock::time_point now);
    std::uint64_t GetDroppedBytes() const { return m_Dropped; }

private:
    std::string m_Name;
    double m_Tokens = static_cast<double>(kBurstBytes);
    Clock::time_point m_Last{};
    Clock::time_point m_LastLine{};
    bool m_Started = false;
    std::uint64_t m_Dropped = 0; // since the last line said so
};

} // namespace game
