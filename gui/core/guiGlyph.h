#pragma once
// A node of the GUI's retained tree: everything on screen is a glyph or derives from one. A glyph
// owns its children (one reference each), knows its parent, the owner its relative coordinates
// refer to and the top-level window it belongs to. Setters only store coordinates and mark the
// glyph dirty; the per-frame update pass resolves pixels, keeps the origin and clip stacks and
// lists the glyphs the window draws. Glyphs are reference counted and never copied: whoever keeps
// one holds a counted reference.

#include "gui/core/guiCoord.h"
#include "gui/core/guiKinds.h"
#include "services/base/IRefCountable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class guiWidget;
class guiWindow;
class guiCreateParams;

namespace gui {
class TextReader;
class TextWriter;
class BinaryReader;
class BinaryWriter;
class PropertyList;
class UpdateContext;
} // namespace gui

class guiGlyph : public IRefCountable
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Glyph(); }

    guiGlyph() = default;
    // Removes every child (dropping its reference).
    ~guiGlyph() override;
    guiGlyph(const guiGlyph&) = delete;
    guiGlyph& operator=(const guiGlyph&) = delete;

    // ---- Type operations ----
    virtual const std::string& GetTypeName() const { return GetTypeRecord().GetName(); }
    virtual int GetTypeId() const { return GetTypeRecord().GetKind(); }
    virtual const qwTypeRecord& GetTypeRecord() const { return TypeRecord(); }
    // True, with this glyph in out, when its kind is record or derives from it; out is untouched
    // otherwise.
    virtual bool QueryType(const qwTypeRecord& record, guiGlyph*& out);
    // Plain glyphs take no input.
    virtual bool HitTest(gui::Point point, guiWidget*& out) { return false; }

    // ---- Tree ----
    // Takes a reference on child; its Window becomes window, or this glyph's Window when none is
    // given; it hangs from and is owned by this glyph, one layer above it. Children of a glyph
    // whose ChildOrder is -1 (a top-level window) are numbered in the order they are added.
    virtual void AddChild(guiGlyph* child, guiWindow* window = nullptr);
    // Drops the child's reference; -1 when it is not a child, else the count left (0: deleted).
    virtual int RemoveChild(guiGlyph* child);
    virtual void SetOwner(guiGlyph* owner) { m_Owner = owner; }
    // This glyph or the first match below it, depth first in list order.
    virtual guiGlyph* FindByName(std::string_view name);
    virtual guiGlyph* FindById(std::int32_t id);
    // Sets Window on this glyph and every descendant.
    virtual void SetWindow(guiWindow* window);

    // ---- Geometry ----
    virtual guiCoord GetPosition() const { return m_Position; }
    virtual void SetPosition(const guiCoord& position);
    virtual guiCoord GetSize() const { return m_Size; }
    virtual void SetSize(const guiCoord& size);
    virtual void SetWidthRelative(float value);
    virtual void SetWidthPixels(std::int32_t value);
    virtual void SetHeightRelative(float value);
    virtual void SetHeightPixels(std::int32_t value);
    // (0, 0, width, height) of the resolved Size.
    virtual gui::Rect GetLocalRect() const;
    // Showing a glyph shows its whole parent chain; hiding touches only the glyph.
    virtual void SetVisible(bool visible);
    // Layer of this glyph; each child one above.
    virtual void SetLayer(std::int32_t layer);
    // On this glyph and every descendant.
    virtual void SetDirty(bool dirty);
    virtual bool IsDirty() const { return m_Dirty; }

    // ---- Flow-layout hooks: a plain glyph is one unbreakable unit ----
    virtual int GetUnitCount() const { return 1; }
    virtual gui::Rect GetUnitExtent(int index) const { return {0, 0, m_PixelSize.x, m_PixelSize.y}; }
    virtual bool IsSpaceUnit(int index) const { return false; }
    virtual bool IsLineBreakUnit(int index) const { return false; }
    virtual std::shared_ptr<guiCreateParams> CreateUnitRangeParams(int first, int last) const { return nullptr; }

    // ---- Layout records: the kind's fields, then its base's, ending with the glyph's ----
    virtual void WriteText(gui::TextWriter& out) const;
    virtual void ReadText(gui::TextReader& in);
    virtual void WriteBinary(gui::BinaryWriter& out) const;
    virtual void ReadBinary(gui::BinaryReader& in);

    // ---- Editor properties ----
    virtual bool GetProperties(gui::PropertyList& list) const;
    virtual bool SetProperties(const gui::PropertyList& list);

    // ---- Device objects ----
    virtual void CreateDeviceObjects() {}
    virtual void InvalidateDeviceObjects() {}
    virtual void RestoreDeviceObjects() {}

    // ---- Update pass ----
    virtual void BeginUpdate(gui::UpdateContext& context);
    virtual bool Update(gui::UpdateContext& context) { return true; }
    virtual void EndUpdate(gui::UpdateContext& context);
    virtual bool Draw() { return true; }

    // ---- Non-virtual helpers ----
    std::size_t GetChildCount() const { return m_Children.size(); }
    // Null when the index is out of range.
    guiGlyph* GetChild(std::size_t index) const { return index < m_Children.size() ? m_Children[index] : nullptr; }
    int GetChildIndex(const guiGlyph* child) const;
    // Resolves a coordinate of this glyph to pixels against its Owner's pixel size, or, while that
    // is (0, 0), the Owner's own Size resolved the same way; the screen without an Owner.
    gui::Point ToPixels(const guiCoord& coord) const;

    // The three device-object passes over this glyph and its subtree.
    void CreateDeviceObjectsPass();
    void InvalidateDeviceObjectsPass();
    void RestoreDeviceObjectsPass();
    // The update pass over this glyph and its subtree; hidden and out-of-view subtrees are skipped.
    bool UpdateTree(gui::UpdateContext& context);

    const std::string& GetName() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    std::int32_t GetID() const { return m_ID; }
    void SetID(std::int32_t id) { m_ID = id; }
    bool IsVisible() const { return m_Visible; }
    std::int32_t GetLayer() const { return m_Layer; }
    std::int32_t GetChildOrder() const { return m_ChildOrder; }
    void SetChildOrder(std::int32_t order) { m_ChildOrder = order; }
    std::int32_t GetClipMode() const { return m_ClipMode; }
    void SetClipMode(std::int32_t mode) { m_ClipMode = mode; }
    guiGlyph* GetParent() const { return m_Parent; }
    // For a glyph that hangs from another without being its child (a decorator's wrapped widget).
    void SetParent(guiGlyph* parent) { m_Parent = parent; }
    guiGlyph* GetOwner() const { return m_Owner; }
    guiWindow* GetWindow() const { return m_Window; }
    gui::Point GetDrawOrigin() const { return m_DrawOrigin; }
    gui::Point GetPixelPosition() const { return m_PixelPosition; }
    gui::Point GetPixelSize() const { return m_PixelSize; }
    bool IsListed() const { return m_Listed; }
    bool IsCulled() const { return m_Culled; }
    // For an owner that places its children itself (the grid): a child laid out wholly outside the
    // owner's view is Culled and the update pass skips its whole subtree, so a long list costs
    // little for the rows out of view. Placed back in view, the subtree is made dirty: its first
    // update there lays it out afresh, as nothing of it was updated while it was away.
    void SetOutOfView(bool out);
    bool IsOutOfView() const { return m_OutOfView; }
    bool IsSaved() const { return m_Saved; }
    void SetSaved(bool saved) { m_Saved = saved; }
    bool IsDeviceReady() const { return m_DeviceReady; }
    void SetPlacesChildren(bool places) { m_PlacesChildren = places; }

    // The screen width and height relative coordinates resolve against without an owner: the
    // graphics manager's, or 800 x 600 (the renderer's default) when there is none.
    static gui::Point ScreenSize();

protected:
    // Removes every child; a kind whose forgetting needs its own members calls it in its own
    // destructor.
    void RemoveAllChildren();
    // For an owner that keeps most of its children out of view (the grid): the indexes of the
    // children its update pass visits, rising, or null for every child. Every child left out must
    // be out of view; the walk falls back to visiting every child from where it stands as soon as
    // the children change under it, so the visits are those of the whole walk minus the skipped.
    virtual const std::vector<std::uint32_t>* ChildrenToUpdate() { return nullptr; }
    // The child's index in m_Children, or -1; constant time while the children do not change.
    std::ptrdiff_t IndexOfChild(const guiGlyph* child) const;
    // Counts changes of m_Children: a kind that edits the list itself bumps it.
    void ChildrenChanged() { ++m_ChildChanges; }
    std::uint64_t ChildChanges() const { return m_ChildChanges; }

    gui::Point m_DrawOrigin;
    bool m_Dirty = true;
    guiWindow* m_Window = nullptr; // not counted
    bool m_PlacesChildren = true;
    std::string m_Name;
    std::int32_t m_ID = -1;
    bool m_DeviceReady = false;
    guiCoord m_Position;
    guiCoord m_Size;
    gui::Point m_PixelPosition;
    gui::Point m_PixelSize;
    std::int32_t m_Layer = 0;
    std::int32_t m_ChildOrder = -1;
    guiGlyph* m_Parent = nullptr; // not counted
    guiGlyph* m_Owner = nullptr;  // not counted
    bool m_Visible = true;
    bool m_Listed = true;
    bool m_Culled = false;
    bool m_OutOfView = false;
    std::int32_t m_ClipMode = 0;       // 0 none, 1 to the parent's clip, 2 to this glyph alone
    std::vector<guiGlyph*> m_Children; // one reference each
    bool m_Saved = true;

private:
    std::uint64_t m_ChildChanges = 0;
    mutable std::uint64_t m_IndexedChanges = ~std::uint64_t{0}; // m_ChildChanges when the indexes were set
    mutable std::uint32_t m_IndexInParent = 0;                  // right while the parent's children are as indexed
};

namespace gui {

// The glyph itself when its kind is record or derives from it (a decorator may answer with the
// widget it wraps); null otherwise or for a null glyph.
guiGlyph* DynamicCast(guiGlyph* glyph, const qwTypeRecord& record);

} // namespace gui
