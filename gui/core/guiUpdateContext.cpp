/*
 * Holds the one update context that every window's pass shares, and runs each pass through it.
 * Debug builds check afterwards that the origin and clip stacks are back to their starting depths.
 */
#include "gui/core/guiUpdateContext.h"

#include "gui/windows/guiWindow.h"

#include <cassert>

namespace gui {

UpdateContext::UpdateContext()
{
    Reset();
}

UpdateContext& UpdateContext::Get()
{
    static UpdateContext context;
    return context;
}

void UpdateContext::Reset()
{
    // The single (0, 0) entry keeps TopOrigin and SetTopOrigin from ever meeting an empty stack.
    m_Origins.assign(1, Point{});
    m_Clips.clear();
    window = nullptr;
    elapsed = 0.0f;
}

void UpdateContext::PopOrigin()
{
    // The bottom entry is never popped, so an unmatched pop cannot empty the stack.
    if (m_Origins.size() > 1)
        m_Origins.pop_back();
}

void UpdateContext::PopClip()
{
    if (!m_Clips.empty())
        m_Clips.pop_back();
}

void UpdateContext::EnsureOutermostClip()
{
    // Pushed only when the stack is empty, so each later window constructor does not stack another
    // copy.
    if (m_Clips.empty())
        m_Clips.push_back(kOutermostClip);
}

bool RunWindowPass(guiWindow& window, float elapsed)
{
    UpdateContext& context = UpdateContext::Get();
    context.window = &window;
    context.elapsed = elapsed;
    // Depths are recorded before the pass. They are marked unused because the asserts that read
    // them vanish when NDEBUG is defined.
    [[maybe_unused]] const std::size_t origins = context.OriginDepth();
    [[maybe_unused]] const std::size_t clips = context.ClipDepth();
    const bool result = window.UpdateTree(context);
    assert(context.OriginDepth() == origins && "a glyph left the origin stack unbalanced");
    assert(context.ClipDepth() == clips && "a glyph left the clip stack unbalanced");
    return result;
}

} // namespace gui
