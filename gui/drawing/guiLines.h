#pragma once
// A set of straight segments of one colour and one thickness, each drawn as a screen-space quad
// from pooled storage: the GUI's only line primitive (borders, grid lines, the rectangle's frame).
// Points 2k and 2k + 1 form segment k; an odd last point is ignored. It takes no input.

#include "gui/core/guiCoord.h"
#include "gui/core/guiGlyph.h"
#include "gui/drawing/guiVertexStorage.h"
#include "render/math/qwColor.h"
#include "render/frame/qwMaterial.h"

#include <vector>

class guiLines : public guiGlyph, public guiVertexStorage
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Lines(); }
    // 4 vertices and 6 16-bit indices per segment.
    static constexpr std::int32_t kMaxSegments = 16384;

    // Storage for one segment, Width 1.
    guiLines();
    // The creator's default: position and size are ignored.
    guiLines(const guiCoord& position, const guiCoord& size);
    // Storage for that many segments (at most kMaxSegments), no points.
    guiLines(std::int32_t segments, float width);
    explicit guiLines(gui::TextReader& in);
    explicit guiLines(gui::BinaryReader& in);
    ~guiLines() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
    // Release drops a reference; the storage's is guiVertexStorage::Release.
    using guiGlyph::Release;
    bool HitTest(gui::Point, guiWidget*&) override { return false; }
    // The value is the Width in pixels.
    void SetWidthRelative(float value) override { SetWidth(value); }

    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;

    void CreateDeviceObjects() override { Allocate(); }
    void InvalidateDeviceObjects() override { guiVertexStorage::Release(); }
    void RestoreDeviceObjects() override { Allocate(); }
    // Rebuilds the quads when dirty, at most as many segments as the storage holds.
    bool Update(gui::UpdateContext& context) override;
    bool Draw() override;

    // False, with nothing changed, when the storage has no room for another segment.
    bool AddSegment(const guiCoord& from, const guiCoord& to);
    void SetSegment(std::size_t index, const guiCoord& from, const guiCoord& to);
    void ClearPoints();
    void SetSegmentCapacity(std::int32_t segments);
    // Blending follows the colour's alpha.
    void SetColor(const qwColor& color);
    void SetWidth(float width);

    const std::vector<guiCoord>& GetPoints() const { return m_Points; }
    float GetWidth() const { return m_Width; }
    const qwColor& GetColor() const { return m_Color; }
    const qwMaterial& GetMaterial() const { return m_Material; }
    std::int32_t GetSegmentsWritten() const { return m_Written; }

private:
    void InitMaterial();
    void ReserveForPoints();

    std::vector<guiCoord> m_Points;
    float m_Width = 1.0f;
    qwMaterial m_Material;
    qwColor m_Color;
    std::int32_t m_Written = 0; // segments the last rebuild wrote
};
