#pragma once
// A text over a widget: the caption covers exactly its widget's rectangle and shows its text (one
// of its children) placed from its own top-left. A caption built in code centres its text once, at
// its first update; one read from a layout keeps the text where the file put it. Wrapping a widget
// later shows the widget's Name.

#include "gui/core/guiCreateParams.h"
#include "gui/decorators/guiDecorator.h"

class guiText;

class guiCaption : public guiDecorator
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Caption(); }

    // The text "Caption".
    guiCaption();
    // The creator's default: the empty caption; position and size are ignored.
    guiCaption(const guiCoord& position, const guiCoord& size);
    // Wraps the widget with a text made from the parameters.
    guiCaption(guiWidget* widget, const guiTextParams& params);
    explicit guiCaption(gui::TextReader& in);
    explicit guiCaption(gui::BinaryReader& in);
    ~guiCaption() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    void SetPosition(const guiCoord& position) override;
    // Own layer L, the text L + 2, the widget L.
    void SetLayer(std::int32_t layer) override;
    bool IsDirty() const override;

    // "Caption" and the text's child index, then the decorator's fields.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;

    void BeginUpdate(gui::UpdateContext& context) override;
    // The widget's pass, then the children are placed from the caption's top-left.
    bool Update(gui::UpdateContext& context) override;
    void EndUpdate(gui::UpdateContext& context) override;

    // The decorator's, then the text shows the widget's Name.
    void SetWidget(guiWidget* widget) override;
    guiText* GetText() const { return m_Text; }
    bool IsCentred() const { return m_Centred; }

private:
    void AddText(const guiTextParams& params);
    void TakeText(bool set, std::int32_t index);

    guiText* m_Text = nullptr; // a child, or none
    bool m_Centred = false;
};
