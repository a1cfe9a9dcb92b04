#pragma once
// The GUI's mouse pointer: one picture placed so that its hotspot pixel sits on the pointer
// position. The GUI manager builds one from "Cursor.tga" into its foreground window and moves it
// with the mouse. The picture is the cursor's own image, not a child: it is never saved, hit or
// listed, and the cursor updates and draws it itself.

#include "gui/core/guiWidget.h"

class guiImage;

class guiCursor : public guiWidget
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Cursor(); }

    // The picture from the file; the hotspot is the pixel of it that marks the pointer.
    guiCursor(const std::string& filename, std::int32_t hotspotX, std::int32_t hotspotY);
    // Position and size are not used: no file, hotspot (0, 0), an untextured picture of size 0.
    guiCursor(const guiCoord& position, const guiCoord& size);
    explicit guiCursor(gui::TextReader& in);
    explicit guiCursor(gui::BinaryReader& in);
    ~guiCursor() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    // The point the hotspot goes to: the widget's top-left lands the hotspot's offset from it.
    void SetPosition(const guiCoord& position) override;
    void SetDirty(bool dirty) override;

    // Filename and Hotspot (as the offset from the pointer to the picture's top-left), then the
    // widget's.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;

    void CreateDeviceObjects() override;
    void InvalidateDeviceObjects() override;
    void RestoreDeviceObjects() override;
    // The picture's update pass at the cursor's top-left.
    bool Update(gui::UpdateContext& context) override;
    bool Draw() override;

    const std::string& GetFilename() const { return m_Filename; }
    // Minus the hotspot pixel.
    gui::Point GetHotspotOffset() const { return m_Offset; }
    guiImage* GetImage() const { return m_Image; }

private:
    // The picture from Filename at its texture's size, blended without alpha test; the cursor
    // takes its size.
    void BuildImage();

    guiImage* m_Image = nullptr; // one reference
    std::string m_Filename;
    gui::Point m_Offset;
};
