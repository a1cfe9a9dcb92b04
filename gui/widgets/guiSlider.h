#pragma once
// A value control: a thumb image the player drags, or jumps by clicking, along a straight track
// between two points; the place on the track is a value from 0 to 1. The slider reports the
// player's choice to one callback, which normally applies it and puts the thumb there with
// SetValue; while a drag lasts the GUI cursor moves with the thumb, so it cannot leave the track.
// The volume, detail and bonus controls and every scroll bar's moving part are sliders.

#include "gui/core/guiCreateParams.h"
#include "gui/core/guiWidget.h"

#include <functional>

class guiImage;

class guiSlider : public guiWidget
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Slider(); }

    // A new image from the parameters is the thumb.
    guiSlider(const guiImageParams& thumb, bool horizontal);
    // Horizontal, without a thumb.
    guiSlider(const guiCoord& position, const guiCoord& size);
    explicit guiSlider(gui::TextReader& in);
    explicit guiSlider(gui::BinaryReader& in);
    ~guiSlider() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
    // Forgets the thumb when it is the one removed.
    int RemoveChild(guiGlyph* child) override;

    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    // Raises the moved event on every move; while dragging, the value follows the motion along
    // the track and the cursor goes back by the whole motion (SetValue brings it along).
    bool OnMouseMove(const gui::MouseData& data) override;
    // With a thumb: a press on it starts a drag, a press on the track reports that place's value.
    bool OnMouseButton(int button, const gui::MouseData& data) override;
    bool OnMouseRelease(int button, const gui::MouseData& data) override;
    bool OnMouseLeave() override;

    void SetOnChange(std::function<void(float)> callback) { m_OnChange = std::move(callback); }
    void SetRange(const guiCoord& from, const guiCoord& to);
    // Clamped to 0..1; the thumb's centre goes to that place of the track. While dragging with
    // follow set, the GUI cursor moves as far as the thumb. Nothing without a thumb.
    void SetValue(float value, bool follow);
    // The thumb's pixel size; (0, 0) without a thumb.
    gui::Point GetThumbSize() const;

    guiImage* GetThumb() const { return m_Thumb; }
    bool IsDragging() const { return m_Dragging; }
    const guiCoord& GetFrom() const { return m_From; }
    const guiCoord& GetTo() const { return m_To; }
    bool IsHorizontal() const { return m_Horizontal; }
    void SetHorizontal(bool horizontal) { m_Horizontal = horizontal; }

private:
    // A coordinate against the slider's own pixel size.
    gui::Point Resolve(const guiCoord& coord) const;
    std::int32_t HalfThumb() const;
    // The thumb's top-left in the slider's frame.
    gui::Point ThumbPixels() const;
    // The value of a point of the slider's frame, reported to the callback.
    void ReportValueAt(gui::Point point);
    void ResolveThumb(bool present, std::int32_t index);

    guiImage* m_Thumb = nullptr; // a child
    bool m_Dragging = false;
    guiCoord m_From;
    guiCoord m_To;
    bool m_Horizontal = true;
    std::function<void(float)> m_OnChange;
};
