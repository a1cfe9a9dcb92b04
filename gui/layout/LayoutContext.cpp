#include "gui/layout/LayoutContext.h"

namespace gui {

bool LayoutContext::EnterRecord()
{
    if (depth_ >= kMaxDepth)
        return false;
    ++depth_;
    return true;
}

void LayoutContext::Fail(std::string reason, std::string where)
{
    if (failed_)
        return;
    failed_ = true;
    reason_ = std::move(reason);
    where_ = std::move(where);
}

void LayoutContext::NoteKeyMismatch(std::size_t line, std::string expected, std::string found)
{
    if (collecting_)
        keyMismatches_.push_back({line, std::move(expected), std::move(found)});
}

void LayoutContext::NoteReference(std::string file)
{
    if (collecting_)
        references_.push_back(std::move(file));
}

} // namespace gui
