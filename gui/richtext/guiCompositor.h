#pragma once
// The flowing content of a display box: a queue of items, each made from one creation-parameter
// record (a text run, an image) and cut into units (words, blanks, line breaks) that are placed
// left to right in lines between two margins. Each unit that is not a blank is a glyph of its own
// and a child of the compositor (never saved: loading rebuilds them). The display box owns one,
// scrolls it by moving its Position and clips it. It has no kind of its own and answers to the
// glyph's.

#include "gui/core/guiCreateParams.h"
#include "gui/core/guiGlyph.h"
#include "gui/richtext/guiLayoutStrategy.h"

#include <deque>
#include <memory>
#include <vector>

// One band of the content's width: lines start at left and no unit passes right.
struct guiMargin
{
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t height = 0;
    bool operator==(const guiMargin&) const = default;
};
using guiMarginList = std::vector<guiMargin>;

class guiCompositor : public guiGlyph
{
public:
    // One added record: its own copy of the parameters, the alignment (2 centres its lines), the
    // glyph made from the parameters that answers the unit questions (outside the tree, one
    // reference) and one entry per unit: the unit's glyph (a child) or none for a blank.
    struct Item
    {
        std::unique_ptr<guiCreateParams> params;
        std::int32_t alignment = 0;
        guiGlyph* source = nullptr;
        std::vector<guiGlyph*> units;
    };

    explicit guiCompositor(std::unique_ptr<guiLayoutStrategy> strategy);
    explicit guiCompositor(gui::TextReader& in);
    explicit guiCompositor(gui::BinaryReader& in);
    ~guiCompositor() override;

    // Saved children are numbered among themselves: the unit glyphs come and go with the content,
    // and a record must read back with the same order whatever content it was saved with.
    void AddChild(guiGlyph* child, guiWindow* window = nullptr) override;
    // What the pointer sees are the unit glyphs, never the compositor.
    bool HitTest(gui::Point, guiWidget*&) override { return false; }

    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;

    // Lays out when dirty.
    bool Update(gui::UpdateContext& context) override;

    // Adds one item (a record whose glyph cannot be made adds nothing), drops the oldest beyond
    // ParamLimit and lays out, unless layout is held.
    void AddItem(const guiCreateParams& params, std::int32_t alignment);
    // Destroys every item and lays out.
    void Clear();
    // LayoutRect becomes (left, 0, right, height) and the band is appended to Margins.
    void SetMargins(std::int32_t left, std::int32_t right, std::int32_t height);
    void ClearMargins() { m_Margins.clear(); }
    // Places every unit; only with a strategy and once the device objects exist. Items added
    // after the last layout are placed from where it ended, unless a centred item is among them
    // or ends it; a dropped item or a new layout rectangle lays everything out again. A layout with
    // nothing new only finds the lines around the visible top (a scroll costs no layout).
    void Layout();
    // While held, adding items does not lay out: a caller adding many at once lays out once after.
    void HoldLayout(bool hold) { m_LayoutHeld = hold; }

    // -1: to the last line above the visible top; +1: to the line after the first visible one.
    // Returns that line's place as a fraction of the scroll range (0 when the content fits).
    float ScrollLine(int direction);
    // The fraction of the scroll range the content is scrolled by; 0 when everything fits.
    float GetScrollFraction() const;
    void SetScrollFraction(float fraction);
    // Where the last line starts: the scroll range.
    std::int32_t GetScrollHeight() const { return m_LastLineStart.y; }
    // How far down the laid-out content reaches: the lowest bottom of its units' extents, the
    // last line's descenders included. What a box must hold to show all of it.
    std::int32_t GetContentHeight() const { return m_Laid.bottom; }

    // 0 or less keeps every item; the oldest beyond it go now (and the rest is laid out again)
    // and at every later add.
    void SetParamLimit(std::int32_t limit);
    std::int32_t GetParamLimit() const { return m_ParamLimit; }
    const guiLayoutStrategy* GetStrategy() const { return m_Strategy.get(); }
    const std::deque<Item>& GetItems() const { return m_Items; }
    const guiMarginList& GetMargins() const { return m_Margins; }
    const gui::Rect& GetLayoutRect() const { return m_LayoutRect; }
    gui::Point GetLastLineStart() const { return m_LastLineStart; }
    gui::Point GetLineAboveTarget() const { return m_LineAboveTarget; }
    gui::Point GetLineBelowTarget() const { return m_LineBelowTarget; }

private:
    // Destroys the oldest count items: their parameters, their sources and their unit glyphs.
    void DestroyItems(std::size_t count);
    void Detach(guiGlyph* unit);
    void DropBeyondLimit();
    void MoveTo(gui::Point position);
    // Places the items from index from on, continuing the last layout's pen.
    void LayOut(std::size_t from);
    // The scroll targets and the last line's start from the line starts and the scroll place.
    void PlaceTargets();

    std::unique_ptr<guiLayoutStrategy> m_Strategy;
    std::deque<Item> m_Items;
    std::int32_t m_ParamLimit = 0;
    guiMarginList m_Margins;
    gui::Rect m_LayoutRect;
    gui::Point m_LastLineStart;
    gui::Point m_LineAboveTarget;
    gui::Point m_LineBelowTarget;
    bool m_LayoutHeld = false;
    bool m_Moved = false; // scrolled since the last update: the units are made dirty there

    // Where each line starts, with the extent of the unit that starts it, in layout order.
    struct LineStart
    {
        gui::Point pen;
        std::int32_t top = 0;
        std::int32_t bottom = 0;
    };
    std::vector<LineStart> m_LineStarts;
    bool m_LinesInOrder = true; // every line starts at or below the one before
    // Where the last layout stopped, for the items added after it.
    struct Laid
    {
        bool valid = false;
        std::size_t items = 0;
        gui::Rect rect;
        gui::Point pen;
        bool newLine = true;
        bool topApplied = false;
        std::int32_t lineEnd = 0;
        std::int32_t bottom = 0; // the lowest extent laid out
    } m_Laid;
};
