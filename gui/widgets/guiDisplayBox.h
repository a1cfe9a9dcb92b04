#pragma once
// The read-only, vertically scrolling rich-text widget: the message box's body, the help pages,
// the mission-complete comments, the credits and the console's output. Its content is given as
// markup (the display); each run or image becomes creation parameters that its compositor breaks
// into units and flows into lines between the box's edges. The compositor is owned, not a child:
// the box forwards the tree, device and drawing operations to it and runs its update pass inside
// its own clip.

#include "gui/richtext/guiCompositor.h"
#include "gui/widgets/guiScrollable.h"

#include <string>

class guiDisplayBox : public guiScrollable
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::DisplayBox(); }

    guiDisplayBox(const guiCoord& position, const guiCoord& size);
    explicit guiDisplayBox(gui::TextReader& in);
    explicit guiDisplayBox(gui::BinaryReader& in);
    ~guiDisplayBox() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    void SetWindow(guiWindow* window) override;
    void SetLayer(std::int32_t layer) override;
    void SetDirty(bool dirty) override;
    bool IsDirty() const override;

    // "Display" with its line breaks escaped, then the compositor's record after its kind tag.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    void CreateDeviceObjects() override;
    void InvalidateDeviceObjects() override;
    void RestoreDeviceObjects() override;
    // While dirty the content is reflowed to the box's width; the compositor's pass runs inside
    // the box's clip.
    bool Update(gui::UpdateContext& context) override;
    bool Draw() override;
    // The widget's handling, then the press also goes to a widget among the content; always taken.
    bool OnMouseButton(int button, const gui::MouseData& data) override;

    int GetScrollDirections() const override { return 1; }
    void ScrollVertical(int step) override;
    void SetVerticalPosition(float fraction) override;
    float GetVerticalPosition() const override;

    // Clears the content and builds it from the markup.
    void SetDisplay(const std::string& markup);
    const std::string& GetDisplay() const { return m_Display; }
    // Adds one item; a box with device objects then keeps the end of its content in view.
    void Append(const guiCreateParams& params, std::int32_t alignment);
    // Adds one item without scrolling.
    void AddItem(const guiCreateParams& params, std::int32_t alignment);
    // No content, scrolled to the top.
    void Clear();
    // At most limit items (0 or less: no limit): the oldest go now and whenever one is added past
    // it, so an output that grows all the time (the console) keeps its last lines only.
    void SetParamLimit(std::int32_t limit);
    guiCompositor* GetCompositor() const { return m_Compositor; }

private:
    void SetCompositor(guiCompositor* compositor);
    void ResetMargins();
    void KeepEndInView();

    guiCompositor* m_Compositor = nullptr; // one reference; never a child
    std::string m_Display;
};
