#pragma once
// Scroll bars around a scrollable widget: the scroller wraps a grid, list box, tree view or display
// box (or a decorator around one), shows a vertical bar along its right edge and a horizontal one
// along its bottom while the content needs scrolling that way, makes the content smaller by the
// bars it shows, and steps or positions the content from the bars' arrows and sliders and from the
// arrow keys. Unlike other decorators it places its widget and its bars from its own top-left. The
// bars are its children.

#include "gui/decorators/guiDecorator.h"

class guiScrollable;
class guiScrollBar;
class guiScrollBarParams;

class guiScroller : public guiDecorator
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Scroller(); }

    enum : std::int32_t
    {
        kVertical = 1,
        kHorizontal = 2,
    };

    // Wraps the widget where it stands (its Position now counts from the scroller's top-left) and
    // stands at the parameters' position with their Orientations.
    guiScroller(guiWidget* widget, const guiScrollBarParams& params);
    // A vertical bar, nothing wrapped.
    guiScroller(const guiCoord& position, const guiCoord& size);
    // Takes its bars from the children the record names and builds none.
    explicit guiScroller(gui::TextReader& in);
    explicit guiScroller(gui::BinaryReader& in);
    ~guiScroller() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
    // Forgets a bar when it is the child removed.
    int RemoveChild(guiGlyph* child) override;

    // "Orientations", "Vertical" and "Horizontal" (child references), then the decorator's.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    // A new "Orientations" rebuilds the bars and connects them.
    bool SetProperties(const gui::PropertyList& list) override;

    // Shows the bars the content needs, makes room for them, then puts the thumbs where the content
    // stands.
    void BeginUpdate(gui::UpdateContext& context) override;
    // Arrow keys with the control-key flag step the content; every key message is taken.
    bool OnKey(const guiMsgKey& key) override;
    // Only what is, or wraps, a scrollable.
    bool CanWrap(const guiGlyph* glyph) const override;
    // The widget goes to the scroller's top-left.
    void SetWidget(guiWidget* widget) override;

    // Replaces the bars with new ones for the wanted directions (16 pixels thick).
    void CreateBars();
    // The bars' arrows and sliders to the handlers below.
    void ConnectBars();
    // The bars along the edges, the content in what they leave.
    void Arrange();

    void ScrollUp();
    void ScrollDown();
    void ScrollLeft();
    void ScrollRight();
    void OnVerticalSlider(float value);
    void OnHorizontalSlider(float value);

    guiScrollable* GetScrollable() const { return m_Scrollable; }
    std::int32_t GetOrientations() const { return m_Orientations; }
    guiScrollBar* GetVertical() const { return m_Vertical; }
    guiScrollBar* GetHorizontal() const { return m_Horizontal; }

private:
    void RefreshScrollable();
    void ResolveBars(bool vertical, std::int32_t verticalIndex, bool horizontal, std::int32_t horizontalIndex);

    guiScrollable* m_Scrollable = nullptr; // the wrapped widget, or what it wraps, or none
    std::int32_t m_Orientations = kVertical;
    guiScrollBar* m_Vertical = nullptr;   // a child
    guiScrollBar* m_Horizontal = nullptr; // a child
    bool m_StateKnown = false;
    bool m_VerticalShown = false;
    bool m_HorizontalShown = false;
};
