/*
 * The base for top-level GUI windows. A window keeps the position it is given as an anchor and
 * derives its reported position from its alignment flags and its size. It owns per-window lists:
 * glyphs to draw, the hovered and focused widget chains, the tab order and the candidate lists of
 * mouse dispatches in progress. Draw sorts the draw list by layer and child order, and mouse
 * events walk the same widgets topmost first, passing whole events to nested windows and hit
 * testing the rest. ForgetGlyph and ForgetTree blank or remove dying glyphs from every list,
 * including lists being walked, and the text, binary and property I/O handle the window's own
 * fields before the widget's.
 */
#include "gui/windows/guiWindow.h"

#include "gui/core/guiProperties.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/layout/guiLayout.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindowHost.h"

#include <algorithm>

namespace {

// Callers treat a null result as a glyph that is not a widget.
guiWidget* AsWidget(guiGlyph* glyph)
{
    return static_cast<guiWidget*>(gui::DynamicCast(glyph, guiWidget::TypeRecord()));
}

bool Contains(const std::vector<guiWidget*>& list, const guiWidget* widget)
{
    return std::find(list.begin(), list.end(), widget) != list.end();
}

// Whether the glyph is root or hangs below it, by its parents (a wrapped widget's parent is its
// decorator).
bool IsWithin(const guiGlyph* glyph, const guiGlyph* root)
{
    for (const guiGlyph* g = glyph; g; g = g->GetParent())
        if (g == root)
            return true;
    return false;
}

// Every entry that is the given glyph is removed, compared as a glyph pointer because the lists
// hold derived types.
template <typename T> void EraseAll(std::vector<T*>& list, const guiGlyph* glyph)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [glyph](T* entry) { return static_cast<const guiGlyph*>(entry) == glyph; }),
               list.end());
}

} // namespace

guiWindow::guiWindow(const std::string& layoutPath)
{
    BeginWindow();
    gui::LoadLayoutInto(*this, layoutPath, &m_LayoutFailure);
    // The loaded position serves as both the anchor and the reported position.
    m_AnchorPos = m_ReportedPos = m_Position;
}

guiWindow::guiWindow(gui::TextReader& in)
{
    BeginWindow();
    ReadText(in);
    m_AnchorPos = m_ReportedPos = m_Position;
}

guiWindow::guiWindow(gui::BinaryReader& in)
{
    BeginWindow();
    ReadBinary(in);
    m_AnchorPos = m_ReportedPos = m_Position;
}

guiWindow::guiWindow(std::string name, const guiCoord& position, const guiCoord& size, std::int32_t alignment)
    : guiWidget(std::move(name))
{
    BeginWindow();
    SetSize(size);
    SetPosition(position);
    // Each setter above reapplies the current alignment; this last call switches to the alignment
    // that was given.
    ApplyAlignment(alignment);
}

guiWindow::guiWindow(const guiCoord& position, const guiCoord& size)
{
    BeginWindow();
    SetPosition(position);
    SetSize(size);
    ApplyAlignment(9);
}

guiWindow::~guiWindow()
{
    if (guiManager* manager = guiManager::GetInstance())
        manager->ForgetWindow(this);
    // While the window's own lists still exist, so the dying children can be forgotten.
    RemoveAllChildren();
}

void guiWindow::BeginWindow()
{
    // A window is its own window, and SetWindow keeps it that way whatever it is passed.
    m_Window = this;
    gui::UpdateContext::Get().EnsureOutermostClip();
}

void guiWindow::ApplyAlignment(std::int32_t flags)
{
    // Example: an anchor at (500, 400) with an offset of (125, 75) gives a reported position of
    // (375, 325).
    const gui::Point offset = gui::AlignmentOffset(ToPixels(GetSize()), flags);
    const gui::Point anchor = ToPixels(m_AnchorPos);
    m_ReportedPos = guiCoord(static_cast<float>(gui::AddPixels(anchor.x, -offset.x)),
                             static_cast<float>(gui::AddPixels(anchor.y, -offset.y)));
    // m_Position keeps the anchor itself; only m_ReportedPos carries the offset.
    m_Position = m_AnchorPos;
    m_Alignment = flags;
    SetDirty(true);
}

void guiWindow::SetPosition(const guiCoord& position)
{
    // A new position replaces the anchor, and the reported position is derived again from it.
    m_AnchorPos = position;
    ApplyAlignment(m_Alignment);
}

void guiWindow::SetSize(const guiCoord& size)
{
    // A new size changes the alignment offset, so the reported position is derived again.
    guiWidget::SetSize(size);
    ApplyAlignment(m_Alignment);
}

void guiWindow::SetWindow(guiWindow*)
{
    m_Window = this;
}

bool guiWindow::HitTest(gui::Point point, guiWidget*& out)
{
    // With alpha hit testing, the window itself counts as hit only through a child's hit.
    if (!m_AlphaHitTesting)
        return guiWidget::HitTest(point, out);
    for (std::size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i]->HitTest(point, out))
            return true;
    return false;
}

void guiWindow::ForgetGlyph(guiGlyph* glyph)
{
    // Draw order entries are blanked rather than erased because Draw may be walking them by index;
    // dispatch candidates likewise keep their slots for the loops in OnMouseMove and
    // OnMouseButton.
    m_DrawList.erase(std::remove(m_DrawList.begin(), m_DrawList.end(), glyph), m_DrawList.end());
    for (DrawEntry& entry : m_DrawOrder)
        if (entry.glyph == glyph)
            entry.glyph = nullptr;
    EraseAll(m_HoverChain, glyph);
    EraseAll(m_FocusChain, glyph);
    EraseAll(m_TabOrder, glyph);
    if (static_cast<guiGlyph*>(m_FocusWidget) == glyph)
        m_FocusWidget = nullptr;
    for (std::vector<guiWidget*>* candidates : m_Dispatches)
        for (guiWidget*& candidate : *candidates)
            if (static_cast<guiGlyph*>(candidate) == glyph)
                candidate = nullptr;
}

void guiWindow::ForgetTree(guiGlyph* root)
{
    if (!root)
        return;
    // A null root names nothing, and the window is never removed from its own lists.
    if (static_cast<guiGlyph*>(root) == this)
        return;
    // The lists name each glyph at most a few times: asking each entry for its parents costs less
    // than walking the subtree, which may be a long list's rows.
    const auto within = [root](const guiGlyph* g) { return g && IsWithin(g, root); };
    m_DrawList.erase(std::remove_if(m_DrawList.begin(), m_DrawList.end(), within), m_DrawList.end());
    for (DrawEntry& entry : m_DrawOrder)
        if (within(entry.glyph))
            entry.glyph = nullptr;
    m_HoverChain.erase(std::remove_if(m_HoverChain.begin(), m_HoverChain.end(), within), m_HoverChain.end());
    m_FocusChain.erase(std::remove_if(m_FocusChain.begin(), m_FocusChain.end(), within), m_FocusChain.end());
    m_TabOrder.erase(std::remove_if(m_TabOrder.begin(), m_TabOrder.end(), within), m_TabOrder.end());
    if (within(m_FocusWidget))
        m_FocusWidget = nullptr;
    for (std::vector<guiWidget*>* candidates : m_Dispatches)
        for (guiWidget*& candidate : *candidates)
            if (within(candidate))
                candidate = nullptr;
}

qw3DObject* guiWindow::GetRenderObject() const
{
    return m_Host;
}

void guiWindow::PostMessageBox(const std::string& text, const std::string& caption)
{
    m_PostedText = text;
    m_PostedCaption = caption;
    m_MessagePosted = true;
    // Each post takes the next serial number; the next Update turns the post into a due message.
    m_PostedSerial = ++s_PostSerial;
}

void guiWindow::InvalidateDeviceObjects()
{
    // The focus chain is dropped without any OnFocusLost calls.
    m_FocusChain.clear();
}

void guiWindow::BeginUpdate(gui::UpdateContext& context)
{
    // A dirty window reapplies its alignment, so its reported position follows any change made
    // since the last pass.
    if (m_Dirty)
        ApplyAlignment(m_Alignment);
    guiWidget::BeginUpdate(context);
}

bool guiWindow::Reaches(gui::Point point) const
{
    if (m_HitRect.Contains(point))
        return true;
    return std::any_of(m_Reach.begin(), m_Reach.end(), [point](const gui::Rect& r) { return r.Contains(point); });
}

bool guiWindow::Update(gui::UpdateContext& context)
{
    // Both lists start empty on each pass.
    m_DrawList.clear();
    m_Reach.clear();
    if (m_MessagePosted) {
        m_MessagePosted = false;
        m_MessageDue = true;
    }
    // The context names this window as the current one for the pass.
    context.window = this;
    return true;
}

bool guiWindow::Draw()
{
    if (!m_Visible)
        return true;
    // Equal (Layer, ChildOrder) keep the update pass's order, so a glyph's later children draw
    // over its earlier ones (a rectangle's border over its fill).
    m_DrawOrder.clear();
    // Each entry keeps its index in the list; std::sort is not stable, so the index is what keeps
    // ties in list order.
    for (std::size_t i = 0; i < m_DrawList.size(); ++i)
        m_DrawOrder.push_back({m_DrawList[i], i});
    std::sort(m_DrawOrder.begin(), m_DrawOrder.end(), [](const DrawEntry& a, const DrawEntry& b) {
        if (a.glyph->GetLayer() != b.glyph->GetLayer())
            return a.glyph->GetLayer() < b.glyph->GetLayer();
        if (a.glyph->GetChildOrder() != b.glyph->GetChildOrder())
            return a.glyph->GetChildOrder() < b.glyph->GetChildOrder();
        return a.index < b.index;
    });
    // By index: ForgetGlyph blanks an entry whose glyph dies while the list is drawn.
    for (std::size_t i = 0; i < m_DrawOrder.size(); ++i)
        if (guiGlyph* glyph = m_DrawOrder[i].glyph)
            glyph->Draw();
    return true;
}

void guiWindow::CollectCandidates(std::vector<guiWidget*>& out) const
{
    out.clear();
    // Only widgets take input, so the other glyphs in the draw list are left out.
    for (guiGlyph* glyph : m_DrawList)
        if (guiWidget* widget = AsWidget(glyph))
            out.push_back(widget);
    // Topmost comes first: higher layer, then higher child order, the reverse of the drawing
    // order.
    std::sort(out.begin(), out.end(), [](const guiWidget* a, const guiWidget* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return a->GetChildOrder() > b->GetChildOrder();
    });
}

void guiWindow::BuildChain(guiGlyph* glyph, std::vector<guiWidget*>& out, const gui::Point* hitPoint)
{
    out.clear();
    // For a button in a panel in the window, the chain is button, panel, window, skipping any
    // glyph that is not a widget.
    for (guiGlyph* g = glyph; g; g = g->GetParent()) {
        guiWidget* widget = AsWidget(g);
        if (!widget)
            continue;
        guiWidget* hit = nullptr;
        // With a hit point, an ancestor joins only if it is hit there too; the starting glyph
        // always joins when it is a widget.
        if (hitPoint && g != glyph && !widget->HitTest(*hitPoint, hit))
            continue;
        out.push_back(widget);
    }
}

void guiWindow::SetFocus(guiGlyph* glyph)
{
    // Only a real focus activates the window; clearing focus leaves activation as it is.
    if (glyph)
        if (guiManager* manager = guiManager::GetInstance())
            manager->SetActiveWindow(this);
    // Activation may have focused the tab order's first entry; the given widget wins.
    m_FocusWidget = AsWidget(glyph);
    ReplaceChain(m_FocusChain, glyph, nullptr, true);
}

void guiWindow::ReplaceChain(std::vector<guiWidget*>& chain, guiGlyph* glyph, const gui::Point* hitPoint, bool focus)
{
    // A handler below may change the chains again: each nesting level has its own two lists.
    if (m_ChainLists.size() < 2 * (m_ChainDepth + 1))
        m_ChainLists.resize(2 * (m_ChainDepth + 1));
    std::vector<guiWidget*>& old = m_ChainLists[2 * m_ChainDepth];
    std::vector<guiWidget*>& now = m_ChainLists[2 * m_ChainDepth + 1];
    ++m_ChainDepth;
    // old takes the previous chain, and now is a copy of the new one, kept because a handler may
    // rebuild chain while events are being sent.
    old.swap(chain);
    BuildChain(glyph, chain, hitPoint);
    now.assign(chain.begin(), chain.end());
    for (guiWidget* widget : now) {
        // Enter goes to widgets that are new to the chain and still in it; focus never enters or
        // leaves the window itself.
        if ((focus && widget == this) || Contains(old, widget) || !Contains(chain, widget))
            continue;
        if (focus)
            widget->OnFocusGained();
        else
            widget->OnMouseEnter();
    }
    for (guiWidget* widget : old) {
        // Leave goes to widgets dropped from the new chain that no handler has put back.
        if ((focus && widget == this) || Contains(now, widget) || Contains(chain, widget))
            continue;
        if (focus)
            widget->OnFocusLost();
        else
            widget->OnMouseLeave();
    }
    // The cleared lists stay in place for the next call at this depth.
    old.clear();
    now.clear();
    --m_ChainDepth;
}

void guiWindow::SetHover(guiGlyph* glyph, gui::Point point)
{
    if (glyph)
        if (guiManager* manager = guiManager::GetInstance())
            manager->SetHoverWindow(this);
    ReplaceChain(m_HoverChain, glyph, &point, false);
}

bool guiWindow::FocusNext()
{
    // With no tab order, focus is cleared.
    if (m_TabOrder.empty()) {
        SetFocus(nullptr);
        return false;
    }
    const auto it = std::find(m_TabOrder.begin(), m_TabOrder.end(), m_FocusWidget);
    // Example with tab order a, b, c: from b, focus moves to c and the call returns true; from c,
    // or from a widget not in the order, focus wraps to a and it returns false.
    if (it != m_TabOrder.end() && it + 1 != m_TabOrder.end()) {
        SetFocus(*(it + 1));
        return true;
    }
    SetFocus(m_TabOrder.front());
    return false;
}

bool guiWindow::OnMouseMove(const gui::MouseData& data)
{
    if (!m_Visible)
        return false;
    // Every widget's hit rectangle lies inside the window's or one of its reaches: a pointer
    // outside them, with nothing hovered and no drag to follow, concerns no widget here.
    if (!Reaches(data.position) && m_HoverChain.empty() && !m_Draggable)
        return false;
    guiWidget* hit = nullptr;
    // A drag needs a draggable window, no focused widget and button 0 held. The window moves only
    // if it is hit at the pointer's previous place, its position less this motion.
    if (m_Draggable && !m_FocusWidget && data.GetButton(0)) {
        const gui::Point prev{gui::AddPixels(data.position.x, -gui::ToPixelInt(data.motion[0])),
                              gui::AddPixels(data.position.y, -gui::ToPixelInt(data.motion[1]))};
        if (HitTest(prev, hit)) {
            const gui::Point anchor = ToPixels(m_AnchorPos);
            // The anchor moves by the motion, and SetPosition reapplies the alignment.
            SetPosition(
                guiCoord(static_cast<float>(anchor.x) + data.motion[0], static_cast<float>(anchor.y) + data.motion[1]));
            return true;
        }
    }
    // There is one candidate list per dispatch depth, since a nested window's handler dispatches
    // again; m_Dispatches lets ForgetGlyph blank entries in every list in use.
    if (m_CandidateLists.size() <= m_Dispatches.size())
        m_CandidateLists.resize(m_Dispatches.size() + 1);
    std::vector<guiWidget*>& candidates = m_CandidateLists[m_Dispatches.size()];
    CollectCandidates(candidates);
    m_Dispatches.push_back(&candidates);
    bool taken = false;
    for (std::size_t i = 0; i < candidates.size() && !taken; ++i) {
        guiWidget* candidate = candidates[i];
        if (!candidate)
            continue;
        // A nested window receives the whole event and does its own hit testing.
        if (gui::DynamicCast(candidate, guiWindow::TypeRecord())) {
            taken = candidate->OnMouseMove(data);
            continue;
        }
        if (!candidate->HitTest(data.position, hit))
            continue;
        SetHover(candidate, data.position);
        // The hover change may have removed it.
        if (candidates[i])
            taken = candidate->OnMouseMove(data);
    }
    m_Dispatches.pop_back();
    if (taken)
        return true;
    // If no widget took the move, hover is cleared, and the window counts as hovered only where it
    // is hit itself.
    SetHover(nullptr, {});
    if (!HitTest(data.position, hit))
        return false;
    if (guiManager* manager = guiManager::GetInstance())
        manager->SetHoverWindow(this);
    return true;
}

bool guiWindow::OnMouseButton(int button, const gui::MouseData& data)
{
    if (!m_Visible)
        return false;
    // A press outside the window's reach clears the window's focus.
    if (!Reaches(data.position)) {
        SetFocus(nullptr);
        return false;
    }
    if (m_CandidateLists.size() <= m_Dispatches.size())
        m_CandidateLists.resize(m_Dispatches.size() + 1);
    std::vector<guiWidget*>& candidates = m_CandidateLists[m_Dispatches.size()];
    CollectCandidates(candidates);
    m_Dispatches.push_back(&candidates);
    bool taken = false;
    guiWidget* hit = nullptr;
    for (std::size_t i = 0; i < candidates.size() && !taken; ++i) {
        guiWidget* candidate = candidates[i];
        if (!candidate)
            continue;
        if (gui::DynamicCast(candidate, guiWindow::TypeRecord())) {
            taken = candidate->OnMouseButton(button, data);
            continue;
        }
        if (!candidate->HitTest(data.position, hit))
            continue;
        // Focus goes to the hit widget before that widget sees the press.
        SetFocus(candidate);
        if (candidates[i])
            taken = candidate->OnMouseButton(button, data);
    }
    m_Dispatches.pop_back();
    if (taken)
        return true;
    // If no widget took the press, a hit on the window itself activates it; focus is cleared in
    // either case.
    const bool self = HitTest(data.position, hit);
    if (self)
        if (guiManager* manager = guiManager::GetInstance())
            manager->SetActiveWindow(this);
    SetFocus(nullptr);
    return self;
}

bool guiWindow::OnMouseRelease(int button, const gui::MouseData& data)
{
    // This is a copy because a release handler may change the chain. Entries run from the focused
    // widget up through its ancestors, and the first one that takes the release ends the walk.
    const std::vector<guiWidget*> chain = m_FocusChain;
    for (guiWidget* widget : chain) {
        // A release handler may have removed a later entry.
        if (widget == this || !Contains(m_FocusChain, widget))
            continue;
        if (widget->OnMouseRelease(button, data))
            return true;
    }
    return false;
}

bool guiWindow::OnMouseLeave()
{
    // Leaving the window sends a leave to every hovered widget.
    SetHover(nullptr, {});
    return true;
}

bool guiWindow::OnKey(const guiMsgKey& key)
{
    // Keys go only to the focused widget and are consumed either way.
    if (m_FocusWidget)
        m_FocusWidget->OnKey(key);
    return true;
}

void guiWindow::OnFocusGained()
{
    // A move at the cursor's place sets hover as if the pointer had just moved; then the first tab
    // stop takes focus.
    gui::MouseData data;
    if (guiManager* manager = guiManager::GetInstance())
        data.position = manager->GetCursorPos();
    OnMouseMove(data);
    if (!m_TabOrder.empty())
        SetFocus(m_TabOrder.front());
    guiWidget::OnFocusGained();
}

void guiWindow::OnFocusLost()
{
    // Focus inside the window is cleared after the base handles the loss.
    guiWidget::OnFocusLost();
    SetFocus(nullptr);
}

void guiWindow::WriteText(gui::TextWriter& out) const
{
    // These keys are the ones ReadText reads back.
    out.Coord("ReportedPos", m_ReportedPos);
    out.UseBoolWords();
    out.Bool("Draggable", m_Draggable);
    out.Int("Alignment", m_Alignment);
    out.Bool("AlphaHitTesting", m_AlphaHitTesting);
    guiWidget::WriteText(out);
}

void guiWindow::ReadText(gui::TextReader& in)
{
    in.Coord("ReportedPos", m_ReportedPos);
    in.Bool("Draggable", m_Draggable);
    in.Int("Alignment", m_Alignment);
    // Layouts older than format 1.11 lack this key, so the member keeps its current value.
    if (in.Version() >= 1.11f)
        in.Bool("AlphaHitTesting", m_AlphaHitTesting);
    guiWidget::ReadText(in);
}

void guiWindow::WriteBinary(gui::BinaryWriter& out) const
{
    // Binary fields have no keys, so the order here must match the order in ReadBinary.
    out.Coord(m_ReportedPos);
    out.Bool(m_Draggable);
    out.Int(m_Alignment);
    out.Bool(m_AlphaHitTesting);
    guiWidget::WriteBinary(out);
}

void guiWindow::ReadBinary(gui::BinaryReader& in)
{
    in.Coord(m_ReportedPos);
    in.Bool(m_Draggable);
    in.Int(m_Alignment);
    // As in ReadText, older binary layouts lack this field.
    if (in.Version() >= 1.11f)
        in.Bool(m_AlphaHitTesting);
    guiWidget::ReadBinary(in);
}

bool guiWindow::GetProperties(gui::PropertyList& list) const
{
    list.Add("Draggable", m_Draggable ? "true" : "false", m_Draggable);
    // Alignment carries its flags as an ActiveAlign value alongside the text.
    list.Add("Alignment", std::to_string(m_Alignment), gui::ActiveAlign{m_Alignment});
    list.Add("AlphaHitTesting", m_AlphaHitTesting ? "true" : "false", m_AlphaHitTesting);
    return guiWidget::GetProperties(list);
}

bool guiWindow::SetProperties(const gui::PropertyList& list)
{
    bool flag = false;
    if (list.GetBool("Draggable", flag))
        m_Draggable = flag;
    if (const gui::Property* p = list.Find("Alignment")) {
        std::int32_t flags = 0;
        // An ActiveAlign value wins, then a plain integer; otherwise the current alignment is
        // reapplied.
        if (const auto* align = std::any_cast<gui::ActiveAlign>(&p->value))
            flags = align->flags;
        else if (!list.GetInt("Alignment", flags))
            flags = m_Alignment;
        ApplyAlignment(flags);
        SetDirty(true);
    }
    if (list.GetBool("AlphaHitTesting", flag))
        m_AlphaHitTesting = flag;
    return guiWidget::SetProperties(list);
}
