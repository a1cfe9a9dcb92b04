#pragma once
// The root of a GUI tree and the unit the rest of the game deals with: every screen derives from
// it, loads its layout in its constructor and binds its named children with GetChild. The window
// is its own Window; its tree lives as long as it does. It positions itself by an anchor point and
// alignment flags, keeps the glyphs its update pass lists for drawing, and routes mouse and key
// input to its widgets through a hover chain and a focus chain. Its host, a scene object of the
// renderer, owns it.

#include "gui/core/guiWidget.h"

#include <deque>
#include <string>
#include <vector>

class guiWindowHost;
class qw3DObject;

class guiWindow : public guiWidget
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Window(); }

    // Fills the window from a layout file; a file that cannot be read leaves the defaults (and
    // whatever was read before a failure). The position read becomes the anchor.
    explicit guiWindow(const std::string& layoutPath);
    // From one record of a layout file (the "[Window]" creator).
    explicit guiWindow(gui::TextReader& in);
    explicit guiWindow(gui::BinaryReader& in);
    guiWindow(std::string name, const guiCoord& position, const guiCoord& size, std::int32_t alignment);
    // Top-left alignment (9).
    guiWindow(const guiCoord& position, const guiCoord& size);
    ~guiWindow() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    // Without AlphaHitTesting the widget's rule; with it, hit only where a child is hit.
    bool HitTest(gui::Point point, guiWidget*& out) override;
    // Its descendants take this window; the window itself keeps itself as its Window.
    void SetWindow(guiWindow* window) override;
    // The top-left corner that results from the anchor and the alignment.
    guiCoord GetPosition() const override { return m_ReportedPos; }
    // Moves the anchor.
    void SetPosition(const guiCoord& position) override;
    void SetSize(const guiCoord& size) override;

    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    // The widgets are not told: their device is gone.
    void InvalidateDeviceObjects() override;
    void BeginUpdate(gui::UpdateContext& context) override;
    // Empties the draw list, marks a posted message due and makes this window the one updated.
    bool Update(gui::UpdateContext& context) override;
    // The listed glyphs in ascending (Layer, ChildOrder).
    bool Draw() override;

    void OnFocusGained() override;
    void OnFocusLost() override;
    bool OnMouseMove(const gui::MouseData& data) override;
    bool OnMouseButton(int button, const gui::MouseData& data) override;
    // Goes to the focus chain, so the widget that took the press gets its release wherever the
    // pointer is by then.
    bool OnMouseRelease(int button, const gui::MouseData& data) override;
    bool OnMouseLeave() override;
    // Always true: a key with no focus widget is dropped.
    bool OnKey(const guiMsgKey& key) override;

    // Screens refresh their contents here; called when the manager shows the window.
    virtual void OnShow() {}
    // Why the layout file given to the constructor is there but could not be read whole ("<file>:
    // <reason> at <where>"); empty when it was read, is not there, or the window was made otherwise.
    // The manager tells its layout-failure handler when such a window is shown.
    const std::string& GetLayoutFailure() const { return m_LayoutFailure; }
    // Kept until the window's next update pass, which marks the message due; the manager opens due
    // messages at the start of its own update, outside every window's pass.
    virtual void PostMessageBox(const std::string& text, const std::string& caption);

    // Anchor, alignment and the reported top-left; dirty.
    void ApplyAlignment(std::int32_t flags);
    // The widget that receives keys (none clears it). Giving one activates the window first, so
    // the given widget stays the focus widget even when activation focused the tab order's first.
    void SetFocus(guiGlyph* glyph);
    void SetHover(guiGlyph* glyph, gui::Point point);
    void AddToTabOrder(guiWidget* widget) { m_TabOrder.push_back(widget); }
    // The next entry of the tab order (true), or its first (false); with an empty tab order the
    // focus is cleared (false).
    bool FocusNext();

    // The glyphs the last update pass listed (not counted).
    const std::vector<guiGlyph*>& GetDrawList() const { return m_DrawList; }
    void AddToDrawList(guiGlyph* glyph) { m_DrawList.push_back(glyph); }
    // The screen rectangle of a glyph clipped to itself alone, listed by the update pass: input
    // there concerns this window even outside its own hit rectangle.
    void AddReach(const gui::Rect& rect) { m_Reach.push_back(rect); }
    // Whether the point lies in the hit rectangle or in one of the reaches of the last update.
    bool Reaches(gui::Point point) const;
    // Removes every trace of a dying glyph.
    virtual void ForgetGlyph(guiGlyph* glyph);
    // Removes every trace of the glyph and of everything that hangs below it (a decorator's wrapped
    // widget too): a subtree that leaves the window while something still holds it must not be
    // dispatched to, focused or drawn from the window's lists once it may die elsewhere.
    virtual void ForgetTree(guiGlyph* root);
    // The host, so owners can give it a sort key.
    qw3DObject* GetRenderObject() const;

    // True, with the glyph in out, when the first glyph of that name in the tree is of kind T (or
    // derives from it); false and null otherwise, even when a later glyph of that name is a T. The
    // kind query looks through decorators: a bordered list named on its border binds as the list.
    template <typename T> bool GetChild(std::string_view name, T*& out)
    {
        out = static_cast<T*>(gui::DynamicCast(FindByName(name), T::TypeRecord()));
        return out != nullptr;
    }

    bool IsDraggable() const { return m_Draggable; }
    void SetDraggable(bool draggable) { m_Draggable = draggable; }
    std::int32_t GetAlignment() const { return m_Alignment; }
    const guiCoord& GetAnchorPos() const { return m_AnchorPos; }
    const guiCoord& GetReportedPos() const { return m_ReportedPos; }
    bool GetAlphaHitTesting() const { return m_AlphaHitTesting; }
    void SetAlphaHitTesting(bool on) { m_AlphaHitTesting = on; }
    guiWindowHost* GetHost() const { return m_Host; }
    void SetHost(guiWindowHost* host) { m_Host = host; }
    guiWidget* GetFocusWidget() const { return m_FocusWidget; }
    const std::vector<guiWidget*>& GetFocusChain() const { return m_FocusChain; }
    const std::vector<guiWidget*>& GetHoverChain() const { return m_HoverChain; }
    const std::vector<guiWidget*>& GetTabOrder() const { return m_TabOrder; }
    bool IsMessagePosted() const { return m_MessagePosted; }
    // A posted message that an update pass has seen; the manager takes it.
    bool IsMessageDue() const { return m_MessageDue; }
    void ClearMessageDue() { m_MessageDue = false; }
    // Later posts have larger numbers, across all windows: due messages open in posting order.
    std::uint64_t GetPostedSerial() const { return m_PostedSerial; }
    const std::string& GetPostedText() const { return m_PostedText; }
    const std::string& GetPostedCaption() const { return m_PostedCaption; }

protected:
    // Every constructor's first step: the window is its own Window and there is an outermost clip.
    void BeginWindow();

    bool m_Draggable = false;
    guiWindowHost* m_Host = nullptr; // the scene object that draws this window; it owns the window
    std::int32_t m_Alignment = 0;
    guiCoord m_AnchorPos;
    guiCoord m_ReportedPos;
    bool m_AlphaHitTesting = false;
    std::vector<guiGlyph*> m_DrawList;    // not counted
    std::vector<gui::Rect> m_Reach;       // from the last update pass
    std::vector<guiWidget*> m_HoverChain; // innermost first; not counted
    std::vector<guiWidget*> m_FocusChain; // innermost first, the window last; not counted
    guiWidget* m_FocusWidget = nullptr;   // not counted
    std::vector<guiWidget*> m_TabOrder;   // not counted
    bool m_MessagePosted = false;
    bool m_MessageDue = false;
    std::string m_PostedCaption;
    std::string m_PostedText;
    std::uint64_t m_PostedSerial = 0;
    static inline std::uint64_t s_PostSerial = 0;
    std::string m_LayoutFailure;

private:
    // Widgets of the draw list, front-most first, for one dispatch.
    void CollectCandidates(std::vector<guiWidget*>& out) const;
    // A chain from the glyph up through its parents.
    void BuildChain(guiGlyph* glyph, std::vector<guiWidget*>& out, const gui::Point* hitPoint);

    struct DrawEntry
    {
        guiGlyph* glyph;   // not counted; null once the glyph died during the draw
        std::size_t index; // place in the draw list
    };
    std::vector<DrawEntry> m_DrawOrder; // Draw's sorted copy, kept so a steady frame allocates nothing
    // Scratch lists kept so a frame with the mouse moving allocates nothing once warm: one candidate
    // list per nesting depth of the dispatch, and the old and new chains of each nested focus or
    // hover change (a deque, so a deeper one leaves the outer ones where they are).
    std::deque<std::vector<guiWidget*>> m_CandidateLists;
    std::deque<std::vector<guiWidget*>> m_ChainLists;
    std::size_t m_ChainDepth = 0;
    // The chain becomes the one built for glyph; then the widgets that joined it gain and those
    // that left it lose, through enter and leave.
    // For the focus chain the window itself is never told.
    void ReplaceChain(std::vector<guiWidget*>& chain, guiGlyph* glyph, const gui::Point* hitPoint, bool focus);
    // The candidate lists of the dispatches running now (a press may activate the window, which
    // runs a move): a dying glyph is blanked in each.
    std::vector<std::vector<guiWidget*>*> m_Dispatches;
};
