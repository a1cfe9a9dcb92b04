#include "game/scripting/ScriptOutputLimit.h"

#include "services/base/qwStrings.h"

#include <algorithm>

namespace game {

ScriptOutputLimit::Pass ScriptOutputLimit::Admit(std::string_view text, Clock::time_point now)
{
    if (!m_Started) {
        m_Started = true;
        m_Last = now;
        m_LastLine = now;
    }
    const double seconds = std::chrono::duration<double>(now - m_Last).count();
    m_Last = now;
    if (seconds > 0.0)
        m_Tokens = std::min(static_cast<double>(kBurstBytes), m_Tokens + seconds * kBytesPerSecond);

    std::size_t kept = text.size();
    if (kept > kMaxTextBytes) {
        kept = Utf8CharacterStart(text, kMaxTextBytes);
        m_Dropped += text.size() - kept;
    }
    Pass pass;
    if (m_Dropped > 0 && (static_cast<double>(kept) <= m_Tokens || now - m_LastLine >= std::chrono::seconds(1))) {
        pass.dropped = "[ " + m_Name + " ] : " + std::to_string(m_Dropped) + " bytes the scripts wrote were dropped; " +
                       "script output passes " + std::to_string(kBytesPerSecond) + " bytes a second after the first " +
                       std::to_string(kBurstBytes) + ", and at most " + std::to_string(kMaxTextBytes) +
                       " bytes of one text\n";
        m_Tokens -= static_cast<double>(pass.dropped.size());
        m_Dropped = 0;
        m_LastLine = now;
    }
    if (static_cast<double>(kept) <= m_Tokens) {
        m_Tokens -= static_cast<double>(kept);
        pass.text = text.substr(0, kept);
    } else {
        m_Dropped += kept;
    }
    return pass;
}

} // namespace game
