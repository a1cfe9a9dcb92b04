#pragma once
// A block of controls placed as one: it stands at an anchor point with alignment flags (as a window
// does), so a block stays centred or right-aligned whatever its size, can keep its size to an
// aspect ratio, and is transparent to the mouse except where one of its children is hit. Screens
// look their groups up by name; the split frame's slots are groups.

#include "gui/core/guiWidget.h"

class guiGroup : public guiWidget
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Group(); }

    enum ASPECT_RATIO_SETTING : std::int32_t
    {
        ASPECT_NONE = 0,
        ASPECT_HEIGHT_FROM_WIDTH = 1,
        ASPECT_WIDTH_FROM_HEIGHT = 2,
    };

    guiGroup(const guiCoord& position, const guiCoord& size);
    explicit guiGroup(gui::TextReader& in);
    explicit guiGroup(gui::BinaryReader& in);

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    // Only through a child: the group's own rectangle is never hit.
    bool HitTest(gui::Point point, guiWidget*& out) override;
    // The aligned top-left corner.
    guiCoord GetPosition() const override { return m_ReportedPos; }
    // A new anchor aligns again; the same anchor changes nothing.
    void SetPosition(const guiCoord& position) override;
    // Under the aspect rule one side follows the other; a changed size aligns again.
    void SetSize(const guiCoord& size) override;

    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    // A dirty group applies its aspect rule and aligns before its children are placed.
    void BeginUpdate(gui::UpdateContext& context) override;

    // The reported corner from the anchor and the flags (1 left, 2 centre, 4 right; 8 top,
    // 16 middle, 32 bottom), which become the Alignment.
    void ApplyAlignment(std::int32_t flags);

    std::int32_t GetAlignment() const { return m_Alignment; }
    const guiCoord& GetAnchorPos() const { return m_AnchorPos; }
    const guiCoord& GetReportedPos() const { return m_ReportedPos; }
    std::int32_t GetAspectSetting() const { return m_AspectSetting; }
    void SetAspectSetting(std::int32_t setting) { m_AspectSetting = setting; }
    void SetAspectRatio(float ratio) { m_AspectRatio = ratio; }

private:
    void AfterRead();
    // The top-left corner the flags give with the anchor and the present size.
    guiCoord AlignedCorner(std::int32_t flags) const;

    std::int32_t m_Alignment = 0;
    guiCoord m_AnchorPos;
    guiCoord m_ReportedPos;
    std::int32_t m_AspectSetting = ASPECT_NONE;
    float m_AspectRatio = 0.0f; // height / width; 0 switches the rule off
};
