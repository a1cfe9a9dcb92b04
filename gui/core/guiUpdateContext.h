#pragma once
// The state the per-frame update pass shares among all windows: a stack of absolute draw origins
// (one entry (0, 0) at the bottom), a stack of clip rectangles (the first window pushes the
// outermost clip), the window being updated and the frame's elapsed seconds. Windows are updated
// one after the other, so one object serves them all.

#include "gui/core/guiCoord.h"

#include <cstddef>
#include <vector>

class guiWindow;

namespace gui {

class UpdateContext
{
public:
    // Every game display mode is smaller.
    static constexpr Rect kOutermostClip{0, 0, 2048, 1536};

    static UpdateContext& Get();
    // Back to the start: origin stack (0, 0), no clip, no window (tests).
    void Reset();

    Point TopOrigin() const { return m_Origins.back(); }
    void SetTopOrigin(Point p) { m_Origins.back() = p; }
    void PushOrigin(Point p) { m_Origins.push_back(p); }
    // The bottom entry stays.
    void PopOrigin();
    std::size_t OriginDepth() const { return m_Origins.size(); }

    // The outermost clip while the stack is empty.
    Rect TopClip() const { return m_Clips.empty() ? kOutermostClip : m_Clips.back(); }
    void PushClip(const Rect& r) { m_Clips.push_back(r); }
    void PopClip();
    std::size_t ClipDepth() const { return m_Clips.size(); }
    // Pushes the outermost clip when the stack is empty (every window constructor).
    void EnsureOutermostClip();

    guiWindow* window = nullptr; // the window being updated (not owned)
    float elapsed = 0.0f;

private:
    UpdateContext();
    std::vector<Point> m_Origins;
    std::vector<Rect> m_Clips;
};

// One window's update pass with the context {window, elapsed}. The stacks must be back at their
// sizes afterwards: a kind that pushes in BeginUpdate or Update pops in EndUpdate; debug builds
// check it.
bool RunWindowPass(guiWindow& window, float elapsed);

} // namespace gui
