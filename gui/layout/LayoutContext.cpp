/*
 * Tracks the read's nesting depth and its first failure and, only while collecting, the validation
 * notes.
 */
#include "gui/layout/LayoutContext.h"

namespace gui {

bool LayoutContext::EnterRecord()
{
    // At the cap the record is refused and the depth stays unchanged, so no LeaveRecord may follow
    // a refusal.
    if (m_Depth >= kMaxDepth)
        return false;
    ++m_Depth;
    return true;
}

void LayoutContext::Fail(std::string reason, std::string where)
{
    if (m_Failed)
        return;
    m_Failed = true;
    m_Reason = std::move(reason);
    m_Where = std::move(where);
}

void LayoutContext::NoteKeyMismatch(std::size_t line, std::string expected, std::string found)
{
    if (m_Collecting)
        m_KeyMismatches.push_back({line, std::move(expected), std::move(found)});
}

void LayoutContext::NoteReference(std::string file)
{
    if (m_Collecting)
        m_References.push_back(std::move(file));
}

} // namespace gui
