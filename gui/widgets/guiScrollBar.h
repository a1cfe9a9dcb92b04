#pragma once
// A scroll bar: a "less" arrow button at the top or left, a "more" arrow button at the bottom or
// right and between them a slider over a tiled track image, carrying a value from 0 to 1. Scrollers
// put one along each edge they scroll; the parts are the bar's children and live with it.

#include "gui/core/guiCreateParams.h"
#include "gui/core/guiWidget.h"
#include "gui/widgets/guiButton.h"

#include <functional>
#include <string>

class guiDecorator;
class guiSlider;

// The size and picture names of a scroll bar. A base name left empty resolves to the prefix and a
// fixed word; the record holds the resolved names, so a name read back is stored as it was written.
// Orientations is for the scroller built from the record and is not stored.
class guiScrollBarParams : public guiCreateParams
{
public:
    static constexpr std::int32_t TypeNumber = 5;
    std::int32_t GetTypeNumber() const override { return TypeNumber; }
    std::unique_ptr<guiCreateParams> Clone() const override { return std::make_unique<guiScrollBarParams>(*this); }
    // Four keyed lines, one per name, which the reader reads back as four keyed lines.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;

    std::string GetLess() const { return Resolve(m_Less, "UpArrow"); }
    std::string GetMore() const { return Resolve(m_More, "DownArrow"); }
    std::string GetSlider() const { return Resolve(m_Slider, "Slider"); }
    std::string GetBack() const { return Resolve(m_Back, "Back"); }
    void SetNames(std::string less, std::string more, std::string slider, std::string back);

    guiCoord _Size;
    std::string _Prefix = "UI_Scroll";
    std::int32_t Orientations = 1;

private:
    std::string Resolve(const std::string& name, const char* word) const
    {
        return name.empty() ? _Prefix + word : name;
    }

    std::string m_Less;
    std::string m_More;
    std::string m_Slider;
    std::string m_Back;
};

class guiScrollBar : public guiWidget
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::ScrollBar(); }

    enum : std::int32_t
    {
        kVertical = 1,
        kHorizontal = 2,
    };

    // Both build the parts; the second is vertical.
    guiScrollBar(std::int32_t orientation, const guiCoord& size);
    guiScrollBar(const guiCoord& position, const guiCoord& size);
    explicit guiScrollBar(gui::TextReader& in);
    explicit guiScrollBar(gui::BinaryReader& in);
    ~guiScrollBar() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
    // Forgets a part when it is the child removed.
    int RemoveChild(guiGlyph* child) override;
    // The parts first, then the bar.
    void SetVisible(bool visible) override;

    // "Orientation", "Less", "More" and "Slider" (the track's child index), then the widget's.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    // A new "Orientation" rebuilds the parts.
    bool SetProperties(const gui::PropertyList& list) override;

    // Places the parts when the bar is dirty, then the widget's.
    void BeginUpdate(gui::UpdateContext& context) override;

    // The handlers are kept and given to the parts again whenever they are rebuilt.
    void SetLessHandler(guiButton::ClickHandler handler);
    void SetMoreHandler(guiButton::ClickHandler handler);
    void SetSliderHandler(std::function<void(float)> handler);
    // The slider's thumb goes to the fraction; follow brings the GUI cursor along while dragging.
    bool SetValue(float fraction, bool follow);

    std::int32_t GetOrientation() const { return m_Orientation; }
    guiButton* GetLess() const { return m_Less; }
    guiButton* GetMore() const { return m_More; }
    guiSlider* GetSlider() const { return m_Slider; }
    guiDecorator* GetTrack() const { return m_Track; }

private:
    // Throws the parts away and builds them for the orientation.
    void Build();
    void Arrange();
    void ApplyHandlers();
    void ResolveParts(bool less, std::int32_t lessIndex, bool more, std::int32_t moreIndex, bool track,
                      std::int32_t trackIndex);

    guiButton* m_Less = nullptr;     // a child
    guiButton* m_More = nullptr;     // a child
    guiSlider* m_Slider = nullptr;   // the track's wrapped widget
    guiDecorator* m_Track = nullptr; // a child
    std::int32_t m_Orientation = kVertical;
    guiButton::ClickHandler m_LessHandler;
    guiButton::ClickHandler m_MoreHandler;
    std::function<void(float)> m_SliderHandler;
};
