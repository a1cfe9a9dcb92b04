#pragma once
// The root of a GUI tree and the unit the rest of the game deals with: every screen derives from
// it, loads its layout in its constructor and binds its named children with GetChild. The window
// is its own Window; its tree lives as long as it does.

#include "gui/core/guiWidget.h"

#include <string>
#include <vector>

class guiWindowHost;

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

    // Its descendants take this window; the window itself keeps itself as its Window.
    void SetWindow(guiWindow* window) override;

    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;

    // Empties the draw list and makes this window the one being updated.
    bool Update(gui::UpdateContext& context) override;

    // The glyphs the last update pass listed (not counted).
    const std::vector<guiGlyph*>& GetDrawList() const { return m_DrawList; }
    void AddToDrawList(guiGlyph* glyph) { m_DrawList.push_back(glyph); }
    // Removes every trace of a dying glyph.
    virtual void ForgetGlyph(guiGlyph* glyph);

    // True, with the glyph in out, when the first glyph of that name in the tree is of kind T (or
    // derives from it); false and null otherwise, even when a later glyph of that name is a T.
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

protected:
    // Every constructor's first step: the window is its own Window and there is an outermost clip.
    void BeginWindow();
    // Alignment and the anchor from the position as set.
    void ApplyAlignment(std::int32_t flags);

    bool m_Draggable = false;
    guiWindowHost* m_Host = nullptr; // the scene object that draws this window; it owns the window
    std::int32_t m_Alignment = 0;
    guiCoord m_AnchorPos;
    guiCoord m_ReportedPos;
    bool m_AlphaHitTesting = false;
    std::vector<guiGlyph*> m_DrawList;
};
