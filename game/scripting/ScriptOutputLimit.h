#pragma once
// What one of the scripts' output streams may pass on to the game. A text over kMaxTextBytes keeps
// its start. sys.stderr reaches the game's log: it passes a burst of kBurstBytes, then
// kBytesPerSecond, since a script writing every frame would otherwise fill the log, and the disk
// under it, for as long as it runs. sys.stdout reaches only the console, which keeps its last lines:
// it passes kBurstBytes a frame at once, and of more only the latest kBurstBytes are held for the
// frame's end, so a flood costs a frame no more than that much laying out. What does not pass is
// counted, and said in one line (at most one a second) ahead of the next text that does. The
// scripts' module holds one per stream; single-threaded like the scripts.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

class ScriptOutputLimit
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kBurstBytes = 64 * 1024;
    static constexpr std::size_t kBytesPerSecond = 2 * 1024;
    static constexpr std::size_t kMaxTextBytes = 16 * 1024;

    enum class Keep
    {
        First,  // the log's: a burst, then a rate
        Latest, // the console's: a frame's worth, the latest
    };
    // name is the stream's as the scripts know it ("sys.stderr").
    ScriptOutputLimit(std::string name, Keep keep) : m_Name(std::move(name)), m_Keep(keep) {}

    // The texts to hand on now, in order, for a text written.
    std::vector<std::string> Admit(std::string_view text, Clock::time_point now);
    // The frame ended: the texts held for it, after the line saying what was dropped. A stream that
    // sees no frames (a test's engine) ends one itself a second after it began.
    std::vector<std::string> EndFrame(Clock::time_point now);

private:
    std::string DroppedLine();
    void Refill(Clock::time_point now);

    std::string m_Name;
    Keep m_Keep;
    double m_Tokens = static_cast<double>(kBurstBytes);
    Clock::time_point m_Last{};
    Clock::time_point m_LastLine{};
    Clock::time_point m_FrameStart{};
    bool m_Started = false;
    std::uint64_t m_Dropped = 0; // since the last line said so
    std::deque<std::string> m_Held;
    std::size_t m_HeldBytes = 0;
};

} // namespace game
