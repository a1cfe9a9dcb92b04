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
    origins_.assign(1, Point{});
    clips_.clear();
    window = nullptr;
    elapsed = 0.0f;
}

void UpdateContext::PopOrigin()
{
    if (origins_.size() > 1)
        origins_.pop_back();
}

void UpdateContext::PopClip()
{
    if (!clips_.empty())
        clips_.pop_back();
}

void UpdateContext::EnsureOutermostClip()
{
    if (clips_.empty())
        clips_.push_back(kOutermostClip);
}

bool RunWindowPass(guiWindow& window, float elapsed)
{
    UpdateContext& context = UpdateContext::Get();
    context.window = &window;
    context.elapsed = elapsed;
    [[maybe_unused]] const std::size_t origins = context.OriginDepth();
    [[maybe_unused]] const std::size_t clips = context.ClipDepth();
    const bool result = window.UpdateTree(context);
    assert(context.OriginDepth() == origins && "a glyph left the origin stack unbalanced");
    assert(context.ClipDepth() == clips && "a glyph left the clip stack unbalanced");
    return result;
}

} // namespace gui
