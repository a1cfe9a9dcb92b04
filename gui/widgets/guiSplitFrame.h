#pragma once
// An area divided in two, side by side or one above the other. One slot, the master, has a fixed
// extent along the split (pixels or a fraction of the frame); the other takes the rest, which may
// be negative when the master is larger than the frame. The slots are groups named "Slot0" and
// "Slot1" when the frame makes them; a record may name any of its children instead.

#include "gui/widgets/guiSlotContainer.h"

class guiSplitFrame : public guiSlotContainer
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::SplitFrame(); }

    // Side by side, Slot0 the master at half the width, with both slots made.
    guiSplitFrame(const guiCoord& position, const guiCoord& size);
    // Both leave the slots none until the record names them.
    explicit guiSplitFrame(gui::TextReader& in);
    explicit guiSplitFrame(gui::BinaryReader& in);
    ~guiSplitFrame() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
    // A slot that is removed becomes none.
    int RemoveChild(guiGlyph* child) override;

    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    bool SetSlot(int index, guiGlyph* glyph) override;
    void Arrange() override;

    // Two new groups at the origin with no size, named "Slot0" and "Slot1".
    void CreateSlots();
    // Slot 0 or 1; null otherwise or when that slot is none.
    guiGlyph* GetSlot(int index) const;

    bool IsHorizontal() const { return m_Horizontal; }
    void SetHorizontal(bool horizontal) { m_Horizontal = horizontal; }
    std::int32_t GetMaster() const { return m_Master; }
    void SetMaster(std::int32_t master) { m_Master = master; }
    // The master's extent along the split: a fraction of the frame when relative is 1, else pixels.
    float GetMasterSize() const { return m_MasterSize; }
    std::int32_t GetMasterSizeRelative() const { return m_MasterSizeRelative; }
    void SetMasterSize(float value, std::int32_t relative)
    {
        m_MasterSize = value;
        m_MasterSizeRelative = relative;
    }

private:
    void ResolveSlots(bool set0, std::int32_t index0, bool set1, std::int32_t index1);

    guiGlyph* m_Slot0 = nullptr; // a child, or none
    guiGlyph* m_Slot1 = nullptr; // a child, or none
    bool m_Horizontal = true;
    std::int32_t m_Master = 0;
    float m_MasterSize = 0.5f;
    std::int32_t m_MasterSizeRelative = 1;
};
