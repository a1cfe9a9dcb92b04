/*
 * Implements the glyph tree and its passes. AddChild and RemoveChild keep each child's counted
 * reference and its parent, owner and window back-pointers in step. Setters store coordinates and
 * mark glyphs dirty. UpdateTree resolves pixels each frame, brackets each glyph with BeginUpdate
 * and EndUpdate, which push and pop the context's origin and clip, and can visit only the children
 * a kind picks. The device-object passes walk the subtree with m_DeviceReady guarding each glyph's
 * own hook, and the record readers and writers emit fields in one fixed order, children last as
 * kind-tagged records.
 */
#include "gui/core/guiGlyph.h"

#include "gui/core/guiCreator.h"
#include "gui/core/guiProperties.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"
#include "render/manager/qwGraphicsManager.h"

#include <algorithm>

guiGlyph::~guiGlyph()
{
    // A glyph can die by other roads than its parent's RemoveChild (an owner deleting a part it
    // lists directly); the window must never dispatch to it again.
    if (m_Window && static_cast<guiGlyph*>(m_Window) != this)
        m_Window->ForgetGlyph(this);
    // Timed actions hold their targets uncounted; they end with them.
    if (guiManager* manager = guiManager::GetInstance())
        manager->ForgetGlyph(this);
    // Inside the base destructor, virtual calls resolve to guiGlyph's own functions, so children
    // are removed by guiGlyph::RemoveChild, not a kind's override.
    RemoveAllChildren();
}

void guiGlyph::RemoveAllChildren()
{
    // Each call erases the front entry, so the loop ends; a child still referenced elsewhere
    // survives detached.
    while (!m_Children.empty())
        RemoveChild(m_Children.front());
}

bool guiGlyph::QueryType(const qwTypeRecord& record, guiGlyph*& out)
{
    if (!gui::IsA(&GetTypeRecord(), &record))
        return false;
    out = this;
    return true;
}

void guiGlyph::AddChild(guiGlyph* child, guiWindow* window)
{
    if (!child)
        return;
    child->AddRef();
    child->SetWindow(window ? window : m_Window);
    child->m_Parent = this;
    child->SetOwner(this);
    child->SetLayer(m_Layer + 1);
    // Under a parent with ChildOrder -1, the third child added gets 2.
    if (m_ChildOrder == -1)
        child->m_ChildOrder = static_cast<std::int32_t>(m_Children.size());
    // A child joining a tree whose device objects already exist gets its own at once; it would
    // otherwise miss the create pass that already ran.
    if (m_DeviceReady)
        child->CreateDeviceObjectsPass();
    m_Children.push_back(child);
    ChildrenChanged();
}

int guiGlyph::RemoveChild(guiGlyph* child)
{
    const auto it = std::find(m_Children.begin(), m_Children.end(), child);
    if (it == m_Children.end())
        return -1;
    m_Children.erase(it);
    ChildrenChanged();
    guiWindow* window = m_Window;
    // A surviving child must not point back at a parent, owner or window that may die before it.
    const bool ours = child->m_Parent == this;
    const int left = child->Release();
    // At 0 the child is gone; only its pointer value is handed to the window, which was captured
    // before the release.
    if (left == 0) {
        if (window)
            window->ForgetGlyph(child);
        return 0;
    }
    // A child whose parent pointer names another glyph keeps its links to that glyph.
    if (ours) {
        // Only its owner may keep it out of the update pass; wherever it goes next, it takes part.
        if (child->m_OutOfView)
            child->SetOutOfView(false);
        // Before its window pointers are cleared: once they are, its death tells the window nothing.
        if (window)
            window->ForgetTree(child);
        child->m_Parent = nullptr;
        if (child->m_Owner == this)
            child->m_Owner = nullptr;
        child->SetWindow(nullptr);
    }
    return left;
}

guiGlyph* guiGlyph::FindByName(std::string_view name)
{
    if (m_Name == name)
        return this;
    for (guiGlyph* child : m_Children)
        if (guiGlyph* found = child->FindByName(name))
            return found;
    return nullptr;
}

guiGlyph* guiGlyph::FindById(std::int32_t id)
{
    if (m_ID == id)
        return this;
    for (guiGlyph* child : m_Children)
        if (guiGlyph* found = child->FindById(id))
            return found;
    return nullptr;
}

void guiGlyph::SetWindow(guiWindow* window)
{
    m_Window = window;
    for (guiGlyph* child : m_Children)
        child->SetWindow(window);
}

void guiGlyph::SetPosition(const guiCoord& position)
{
    // Equal coordinates return without dirtying the subtree.
    if (position == m_Position)
        return;
    m_Position = position;
    // Resolved against the owner's current size; UpdateTree resolves it again each frame.
    m_PixelPosition = ToPixels(m_Position);
    SetDirty(true);
}

void guiGlyph::SetSize(const guiCoord& size)
{
    if (size == m_Size)
        return;
    m_Size = size;
    m_PixelSize = ToPixels(m_Size);
    SetDirty(true);
}

void guiGlyph::SetWidthRelative(float value)
{
    // Unlike SetSize, these width and height setters dirty only this glyph and leave the pixel
    // size to the next update.
    m_Size.x = value;
    m_Size.xRelative = 1;
    m_Dirty = true;
}

void guiGlyph::SetWidthPixels(std::int32_t value)
{
    m_Size.x = static_cast<float>(value);
    m_Size.xRelative = 0;
    m_Dirty = true;
}

void guiGlyph::SetHeightRelative(float value)
{
    m_Size.y = value;
    m_Size.yRelative = 1;
    m_Dirty = true;
}

void guiGlyph::SetHeightPixels(std::int32_t value)
{
    m_Size.y = static_cast<float>(value);
    m_Size.yRelative = 0;
    m_Dirty = true;
}

gui::Rect guiGlyph::GetLocalRect() const
{
    const gui::Point size = ToPixels(GetSize());
    return {0, 0, size.x, size.y};
}

void guiGlyph::SetVisible(bool visible)
{
    if (visible == m_Visible)
        return;
    m_Visible = visible;
    // The parent's own early return stops the climb at the first ancestor already visible.
    if (visible && m_Parent)
        m_Parent->SetVisible(true);
}

void guiGlyph::SetLayer(std::int32_t layer)
{
    m_Layer = layer;
    for (guiGlyph* child : m_Children)
        child->SetLayer(layer + 1);
}

void guiGlyph::SetDirty(bool dirty)
{
    m_Dirty = dirty;
    for (guiGlyph* child : m_Children)
        child->SetDirty(dirty);
}

int guiGlyph::GetChildIndex(const guiGlyph* child) const
{
    const auto it = std::find(m_Children.begin(), m_Children.end(), child);
    return it == m_Children.end() ? -1 : static_cast<int>(it - m_Children.begin());
}

gui::Point guiGlyph::ScreenSize()
{
    if (const qwGraphicsManager* graphics = qwGraphicsManager::GetInstance())
        return {graphics->GetScreenWidth(), graphics->GetScreenHeight()};
    return {800, 600};
}

gui::Point guiGlyph::ToPixels(const guiCoord& coord) const
{
    gui::Point extent;
    // With an owner of pixel size 400 x 300, the coordinate (0.5 relative, 20 pixels) resolves to
    // (200, 20). An owner whose pixel size is still (0, 0) resolves its own Size the same way, up
    // to the screen.
    if (!m_Owner)
        extent = ScreenSize();
    else if (m_Owner->m_PixelSize != gui::Point{})
        extent = m_Owner->m_PixelSize;
    else
        extent = m_Owner->ToPixels(m_Owner->m_Size);
    const float x = coord.xRelative ? static_cast<float>(extent.x) * coord.x : coord.x;
    const float y = coord.yRelative ? static_cast<float>(extent.y) * coord.y : coord.y;
    return {gui::ToPixelInt(x), gui::ToPixelInt(y)};
}

void guiGlyph::CreateDeviceObjectsPass()
{
    // The flag keeps a glyph whose objects were made when it was added from making them twice. The
    // children are walked whatever its state.
    if (!m_DeviceReady)
        CreateDeviceObjects();
    for (guiGlyph* child : m_Children)
        child->CreateDeviceObjectsPass();
    m_DeviceReady = true;
}

void guiGlyph::InvalidateDeviceObjectsPass()
{
    // Only glyphs marked ready are invalidated; every glyph ends not ready.
    if (m_DeviceReady)
        InvalidateDeviceObjects();
    for (guiGlyph* child : m_Children)
        child->InvalidateDeviceObjectsPass();
    m_DeviceReady = false;
}

void guiGlyph::RestoreDeviceObjectsPass()
{
    if (!m_DeviceReady)
        RestoreDeviceObjects();
    m_DeviceReady = true;
    // Marked dirty so the next update lays the restored glyph out afresh.
    m_Dirty = true;
    for (guiGlyph* child : m_Children)
        child->RestoreDeviceObjectsPass();
}

void guiGlyph::SetOutOfView(bool out)
{
    // Culled follows every call, while only a change to in view dirties the subtree.
    m_Culled = out;
    if (out == m_OutOfView)
        return;
    m_OutOfView = out;
    if (!out)
        SetDirty(true);
}

bool guiGlyph::UpdateTree(gui::UpdateContext& context)
{
    // A skipped subtree still reports success.
    if (!m_Visible || m_OutOfView)
        return true;
    // Resolved before the children are visited: their ToPixels reads this glyph's m_PixelSize when
    // it is their owner.
    m_PixelPosition = ToPixels(m_Position);
    m_PixelSize = ToPixels(m_Size);
    BeginUpdate(context);
    // A glyph that is its own window is not put in its own draw list; an unlisted or culled glyph
    // is updated but not drawn. It is listed before its children are visited.
    if (m_Window && static_cast<guiGlyph*>(m_Window) != this && m_Listed && !m_Culled)
        m_Window->AddToDrawList(this);
    Update(context);
    // By index: an update may add children.
    std::size_t i = 0;
    // With picks {1, 4} and six unchanged children, children 1 and 4 are visited and i becomes 6.
    // If visiting 1 changes the children, the walk breaks at the next pick with i = 2 and visits 2
    // onward.
    if (const std::vector<std::uint32_t>* picks = ChildrenToUpdate()) {
        const std::uint64_t changes = m_ChildChanges;
        bool whole = true;
        for (std::size_t k = 0; k < picks->size(); ++k) {
            if (m_ChildChanges != changes) {
                // Go on as the whole walk would have from here.
                whole = false;
                break;
            }
            const std::size_t at = (*picks)[k];
            // An out-of-range pick ends the picked walk; unless the children changed, the rest is
            // skipped.
            if (at >= m_Children.size())
                break;
            m_Children[at]->UpdateTree(context);
            i = at + 1;
        }
        // The second comparison catches a change made while updating the last picked child, which
        // no later loop pass is left to notice.
        if (whole && m_ChildChanges == changes)
            i = m_Children.size();
    }
    for (; i < m_Children.size(); ++i)
        m_Children[i]->UpdateTree(context);
    EndUpdate(context);
    return true;
}

std::ptrdiff_t guiGlyph::IndexOfChild(const guiGlyph* child) const
{
    if (!child)
        return -1;
    // The indexes are rebuilt only after the change counter moves. The initial ~0 forces the first
    // rebuild.
    if (m_IndexedChanges != m_ChildChanges) {
        for (std::size_t i = 0; i < m_Children.size(); ++i)
            m_Children[i]->m_IndexInParent = static_cast<std::uint32_t>(i);
        m_IndexedChanges = m_ChildChanges;
    }
    const std::size_t at = child->m_IndexInParent;
    // The stored index is checked because another parent may have written its own index into the
    // same child.
    if (at < m_Children.size() && m_Children[at] == child)
        return static_cast<std::ptrdiff_t>(at);
    // A glyph held by two parents keeps the index of one.
    const auto it = std::find(m_Children.begin(), m_Children.end(), child);
    return it == m_Children.end() ? -1 : it - m_Children.begin();
}

void guiGlyph::BeginUpdate(gui::UpdateContext& context)
{
    // The parent's origin is saved and pushed, so EndUpdate's pop restores it for the siblings.
    m_DrawOrigin = context.TopOrigin();
    context.PushOrigin(m_DrawOrigin);
    const gui::Point topLeft = m_DrawOrigin + ToPixels(GetPosition());
    // Only a glyph that places its children moves the origin to its top-left; otherwise its
    // children share the parent's origin.
    if (m_PlacesChildren)
        context.SetTopOrigin(topLeft);
    if (m_ClipMode == 1 || m_ClipMode == 2) {
        const gui::Rect local = GetLocalRect();
        const gui::Point size = ToPixels(GetSize());
        gui::Rect screen;
        // With topLeft (100, 50) and a size of 200 x 40, the clip rectangle is (100, 50, 300, 90).
        // Mode 1 intersects it with the clip in force.
        screen.left = gui::AddPixels(topLeft.x, local.left);
        screen.top = gui::AddPixels(topLeft.y, local.top);
        screen.right = gui::AddPixels(screen.left, size.x);
        screen.bottom = gui::AddPixels(screen.top, size.y);
        context.PushClip(m_ClipMode == 1 ? gui::Intersect(context.TopClip(), screen) : screen);
        // Clipped to itself alone it may reach outside its window (an open drop-down list).
        if (m_ClipMode == 2 && m_Window && static_cast<guiGlyph*>(m_Window) != this)
            m_Window->AddReach(screen);
    }
}

void guiGlyph::EndUpdate(gui::UpdateContext& context)
{
    context.PopOrigin();
    if (m_ClipMode == 1 || m_ClipMode == 2)
        context.PopClip();
    // Cleared only after the whole subtree has been updated.
    m_Dirty = false;
}

void guiGlyph::WriteText(gui::TextWriter& out) const
{
    out.Line("Name", m_Name);
    out.Int("ID", m_ID);
    out.Coord("Position", m_Position);
    out.Coord("Size", m_Size);
    out.UseBoolWords();
    out.Bool("Visible", m_Visible);
    out.Int("ChildOrder", m_ChildOrder);
    out.Int("ClipMode", m_ClipMode);
    // Counted the same way as the loop below skips, so the count written matches the records that
    // follow.
    const auto saved = std::count_if(m_Children.begin(), m_Children.end(), [](guiGlyph* c) { return c->m_Saved; });
    out.Int("NumChildren", static_cast<std::int32_t>(saved));
    for (const guiGlyph* child : m_Children) {
        if (!child->m_Saved)
            continue;
        // The type name is the section word CreateFromText looks up on reading.
        out.Section(child->GetTypeName());
        child->WriteText(out);
    }
}

void guiGlyph::ReadText(gui::TextReader& in)
{
    in.Line("Name", m_Name);
    // Older files carry no ID, and m_ID keeps its previous value.
    if (in.Version() >= 1.04f)
        in.Int("ID", m_ID);
    in.Coord("Position", m_Position);
    in.Coord("Size", m_Size);
    in.Bool("Visible", m_Visible);
    in.Int("ChildOrder", m_ChildOrder);
    in.Int("ClipMode", m_ClipMode);
    std::int32_t count = 0;
    in.Count("NumChildren", count);
    // Reading stops at the first failure; a child that builds as null is skipped and the count
    // continues.
    for (std::int32_t i = 0; i < count && !in.Failed(); ++i)
        if (guiGlyph* child = gui::CreateFromText(in))
            AddChild(child);
}

void guiGlyph::WriteBinary(gui::BinaryWriter& out) const
{
    out.String(m_Name);
    out.Int(m_ID);
    out.Coord(m_Position);
    out.Coord(m_Size);
    out.Bool(m_Visible);
    out.Int(m_ChildOrder);
    out.Int(m_ClipMode);
    const auto saved = std::count_if(m_Children.begin(), m_Children.end(), [](guiGlyph* c) { return c->m_Saved; });
    out.Int(static_cast<std::int32_t>(saved));
    for (const guiGlyph* child : m_Children) {
        if (!child->m_Saved)
            continue;
        // The kind number precedes each child, as CreateFromBinary reads it.
        out.Int(child->GetTypeId());
        child->WriteBinary(out);
    }
}

void guiGlyph::ReadBinary(gui::BinaryReader& in)
{
    in.String(m_Name);
    if (in.Version() >= 1.04f)
        in.Int(m_ID);
    in.Coord(m_Position);
    in.Coord(m_Size);
    in.Bool(m_Visible);
    in.Int(m_ChildOrder);
    in.Int(m_ClipMode);
    std::int32_t count = 0;
    // Every child record starts with its 4-byte kind number.
    in.Count(count, 4);
    for (std::int32_t i = 0; i < count && !in.Failed(); ++i)
        if (guiGlyph* child = gui::CreateFromBinary(in))
            AddChild(child);
}

bool guiGlyph::GetProperties(gui::PropertyList& list) const
{
    gui::ActiveList clip;
    // The choice numbers are the m_ClipMode values BeginUpdate tests.
    clip.choices = {{0, "None"}, {1, "To Parent"}, {2, "To Self"}};
    clip.current = m_ClipMode;
    list.Add("ClipMode", std::to_string(m_ClipMode), clip);
    list.Add("ChildOrder", std::to_string(m_ChildOrder), m_ChildOrder);
    list.Add("Layer", std::to_string(m_Layer), m_Layer);
    list.Add("Visible", m_Visible ? "true" : "false", m_Visible);
    list.Add("Size", gui::CoordText(m_Size), m_Size);
    list.Add("Position", gui::CoordText(m_Position), m_Position);
    list.Add("Name", m_Name, m_Name);
    return true;
}

bool guiGlyph::SetProperties(const gui::PropertyList& list)
{
    std::int32_t number = 0;
    if (list.GetInt("ClipMode", number)) {
        m_ClipMode = number;
        SetDirty(true);
    }
    if (const gui::Property* p = list.Find("Position")) {
        guiCoord c;
        if (gui::ParseCoordText(p->text, c)) {
            SetPosition(c);
            // SetPosition dirties only on change; this marks the subtree even when the position is
            // unchanged.
            SetDirty(true);
        }
    }
    if (const gui::Property* p = list.Find("Size")) {
        guiCoord c;
        bool known = true;
        // "1" means the owner's full size, relative on both axes. "x" copies the first child's
        // size and is ignored when there are no children.
        if (p->text == "1")
            c = guiCoord(1.0f, 1.0f, 1);
        else if (p->text == "x")
            known = !m_Children.empty() && (c = m_Children.front()->GetSize(), true);
        else
            known = gui::ParseCoordText(p->text, c);
        if (known) {
            SetSize(c);
            SetDirty(true);
        }
    }
    // SetLayer renumbers the whole subtree, each child one above its parent.
    if (list.GetInt("Layer", number))
        SetLayer(number);
    if (list.GetInt("ChildOrder", number))
        m_ChildOrder = number;
    bool visible = false;
    if (list.GetBool("Visible", visible))
        SetVisible(visible);
    return true;
}

namespace gui {

guiGlyph* DynamicCast(guiGlyph* glyph, const qwTypeRecord& record)
{
    guiGlyph* out = nullptr;
    // out starts null, and the kind's QueryType decides which glyph answers.
    if (glyph && glyph->QueryType(record, out))
        return out;
    return nullptr;
}

} // namespace gui
