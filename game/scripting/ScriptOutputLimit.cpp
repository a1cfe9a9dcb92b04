/*
 * Applies one stream's output policy over a shared byte budget (m_Tokens) and a count of dropped
 * bytes that DroppedLine reports and resets. Admit and EndFrame both call Refill first, so the
 * clocks start on the first call of either. Admit cuts an overlong text, then passes, holds or
 * drops it. EndFrame either reports a flood that stopped (First) or refills the budget and hands
 * out held texts (Latest).
 */
#include "game/scripting/ScriptOutputLimit.h"

#include "services/base/qwStrings.h"

#include <algorithm>

namespace game {

// Resets the count, so each dropped byte is reported once.
std::string ScriptOutputLimit::DroppedLine()
{
    std::string line = "[ " + m_Name + " ] : " + std::to_string(m_Dropped) + " bytes the scripts wrote were dropped; " +
                       (m_Keep == Keep::First ? "it passes " + std::to_string(kBytesPerSecond) +
                                                    " bytes a second after the first " + std::to_string(kBurstBytes)
                                              : "it passes the latest " + std::to_string(kBurstBytes) + " a frame") +
                       ", and at most " + std::to_string(kMaxTextBytes) + " bytes of one text\n";
    m_Dropped = 0;
    return line;
}

void ScriptOutputLimit::Refill(Clock::time_point now)
{
    // All clocks start at the first call, so the first interval is zero rather than the clock's
    // epoch.
    if (!m_Started) {
        m_Started = true;
        m_Last = now;
        m_LastLine = now;
        m_FrameStart = now;
    }
    const double seconds = std::chrono::duration<double>(now - m_Last).count();
    m_Last = now;
    // Only First refills with time. For example, 1.5 s with 1000 tokens left gives 1000 + 3072 =
    // 4072, capped at kBurstBytes. Latest refills in EndFrame.
    if (m_Keep == Keep::First && seconds > 0.0)
        m_Tokens = std::min(static_cast<double>(kBurstBytes), m_Tokens + seconds * kBytesPerSecond);
}

std::vector<std::string> ScriptOutputLimit::Admit(std::string_view text, Clock::time_point now)
{
    Refill(now);
    std::vector<std::string> out;
    if (m_Keep == Keep::Latest && now - m_FrameStart >= std::chrono::seconds(1))
        out = EndFrame(now);

    std::size_t kept = text.size();
    // A 20000-byte text keeps at most 16384 bytes, cut at a character start; the cut bytes count
    // as dropped.
    if (kept > kMaxTextBytes) {
        kept = Utf8CharacterStart(text, kMaxTextBytes);
        m_Dropped += text.size() - kept;
    }
    if (m_Keep == Keep::Latest) {
        // A text passes at once only when nothing is held, so it never overtakes held texts.
        if (m_Held.empty() && static_cast<double>(kept) <= m_Tokens) {
            m_Tokens -= static_cast<double>(kept);
            if (m_Dropped > 0)
                out.push_back(DroppedLine());
            out.emplace_back(text.substr(0, kept));
            return out;
        }
        m_Held.emplace_back(text.substr(0, kept));
        m_HeldBytes += kept;
        // The oldest texts are dropped while the holding is over budget, but the newest always
        // stays.
        while (m_HeldBytes > kBurstBytes && m_Held.size() > 1) {
            m_HeldBytes -= m_Held.front().size();
            m_Dropped += m_Held.front().size();
            m_Held.pop_front();
        }
        return out;
    }
    if (m_Dropped > 0 && (static_cast<double>(kept) <= m_Tokens || now - m_LastLine >= std::chrono::seconds(1))) {
        out.push_back(DroppedLine());
        // The line's own length is charged to the budget like any text.
        m_Tokens -= static_cast<double>(out.back().size());
        m_LastLine = now;
    }
    if (static_cast<double>(kept) <= m_Tokens) {
        m_Tokens -= static_cast<double>(kept);
        out.emplace_back(text.substr(0, kept));
    } else {
        // A text that does not fit is dropped whole and counted.
        m_Dropped += kept;
    }
    return out;
}

std::vector<std::string> ScriptOutputLimit::EndFrame(Clock::time_point now)
{
    Refill(now);
    std::vector<std::string> out;
    if (m_Keep == Keep::First) {
        // A flood that stopped still says what it dropped.
        if (m_Dropped > 0 && now - m_LastLine >= std::chrono::seconds(1)) {
            out.push_back(DroppedLine());
            m_Tokens -= static_cast<double>(out.back().size());
            m_LastLine = now;
        }
        return out;
    }
    m_FrameStart = now;
    // Each new frame starts with the full burst.
    m_Tokens = static_cast<double>(kBurstBytes);
    if (m_Dropped > 0)
        out.push_back(DroppedLine());
    for (std::string& text : m_Held)
        out.push_back(std::move(text));
    m_Held.clear();
    m_HeldBytes = 0;
    return out;
}

} // namespace game
