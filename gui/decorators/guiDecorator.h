#pragma once
// A widget that wraps exactly one other widget and adds something around or behind it: a frame, a
// background image, a caption, scroll bars. The wrapped widget is not a child: the decorator holds
// one reference to it, forwards the tree operations to it and keeps both rectangles in step. The
// decorator itself is never listed for drawing or hit testing (its window draws and hits the
// wrapped widget, which lists itself) and places its own children in the space it stands in.
// Without a wrapped widget it is inert for everything it would forward.

#include "gui/core/guiWidget.h"

class guiDecorator : public guiWidget
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Decorator(); }

    guiDecorator();
    explicit guiDecorator(guiWidget* widget);
    ~guiDecorator() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    // Its own kind, else the wrapped widget's answer: a kind query looks through decorators.
    bool QueryType(const qwTypeRecord& record, guiGlyph*& out) override;
    void SetOwner(guiGlyph* owner) override;
    guiGlyph* FindByName(std::string_view name) override;
    guiGlyph* FindById(std::int32_t id) override;
    void SetWindow(guiWindow* window) override;
    void SetSize(const guiCoord& size) override;
    void SetLayer(std::int32_t layer) override;
    void SetDirty(bool dirty) override;
    bool IsDirty() const override;

    // "Widget" and a bool, the wrapped widget's whole record when true, then the widget's fields.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;

    void CreateDeviceObjects() override;
    void InvalidateDeviceObjects() override;
    void RestoreDeviceObjects() override;
    // Takes the wrapped widget's visibility first.
    void BeginUpdate(gui::UpdateContext& context) override;
    // The wrapped widget's whole update pass.
    bool Update(gui::UpdateContext& context) override;
    bool Draw() override;

    // Whether this decorator accepts the glyph (for an editing tool; SetWidget does not ask).
    virtual bool CanWrap(const guiGlyph* glyph) const { return true; }
    // Releases the old widget after taking the new one (so wrapping the same one again keeps it),
    // hangs it from the decorator in the decorator's owner, window and layer, and takes its
    // rectangle. Null unwraps.
    virtual void SetWidget(guiWidget* widget);
    guiWidget* GetWidget() const { return m_Widget; }

protected:
    // The widget's own Position setter, not the kind's.
    void SetOwnPosition(const guiCoord& position) { guiGlyph::SetPosition(position); }
    void SetOwnSize(const guiCoord& size) { guiGlyph::SetSize(size); }
    // Background and caption: cover exactly the wrapped widget's rectangle.
    void FollowWidget();

    guiWidget* m_Widget = nullptr; // one reference

private:
    void Unhook(guiWidget* widget);
    // Wraps a glyph read from a record; one of any other kind is released.
    void TakeReadWidget(guiGlyph* glyph);
    void HideWithReadWidget();
};
