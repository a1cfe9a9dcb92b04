#pragma once
// The load shown in a scoop: a grid over the load surface whose interior rises into an elliptic
// mound, textured with the ground's dirt. Its four corners slide from their empty to their full
// positions with the fill; every new fill is generated once and the shown mound morphs towards it
// over 1 / 1.33 s, so the per-frame work is one blend of two kept layers.

#include <cstdint>
#include <string>
#include <vector>

#include "render/math/qwColor.h"
#include "render/math/qwVector2.h"
#include "render/math/qwVector3.h"
#include "render/mesh/qwMesh.h"
#include "vehicles/dirt/ParamSegment.h"
#include "vehicles/dirt/ScooperLoadMesh.h"

class qwLevel;

class DirtLump final : public qwMesh, public ScooperLoadMesh
{
public:
    static constexpr int kMaxVertices = 800;
    static constexpr int kMaxTriangles = 1000;
    // Position, normal, diffuse colour, one texture set.
    static constexpr std::uint32_t kVertexFormat = 0x152;
    static constexpr float kMorphRate = 1.33f;
    // What a spacing at or below 0 becomes.
    static constexpr float kDefaultSpacing = 0.1f;

    struct Vertex
    {
        qwVector3 position;
        qwVector3 normal;
        qwColorRGBA colour;
        qwVector2 uv;
    };
    struct Layer
    {
        std::vector<Vertex> vertices; // room for kMaxVertices; rows x columns are used
        int rows = 0, columns = 0;
        float fill = 0.0f;
        float spacing = 0.0f; // as used, after enlarging to fit the limits
        bool flat = true;     // the outline had no area: nothing to show
        int TriangleCount() const { return rows > 1 && columns > 1 ? (rows - 1) * (columns - 1) * 2 : 0; }
    };

    // Corner i runs from edge point 2i (empty) to 2i + 1 (full).
    DirtLump(const LoadOutline& outline, const ScooperSettings& settings);

    // The material (lit, blended without alpha test, the texture modulated) and the empty shape,
    // hidden. Works without a graphics device too: only the drawing buffers are missing then.
    void Initialise(const std::string& texture);

    // ---- ScooperLoadMesh ----
    void SetFill(float fill) override;
    void Update(float dt) override;
    void SetShown(bool shown) override { SetVisible(shown); }
    bool IsShown() const override { return IsVisible(); }
    void Detach() override;

    // The scene's update pass morphs by the frame time.
    bool Update(qwUpdateContext& ctx) override;

    // Generates the shape for the fill into the layer.
    void Generate(float fill, Layer& layer) const;
    // The from layer's vertices onto the to layer's grid: the smaller grid centred in the larger,
    // its edge rows and columns repeated.
    static void Resample(const Layer& from, Layer& to);

    float GetFill() const { return fill_; }
    float GetMorphTime() const { return morphTime_; }
    bool IsMorphing() const { return morphing_; }
    const Layer& GetPrevious() const { return previous_; }
    const Layer& GetTarget() const { return target_; }
    const Layer& GetDisplayed() const { return displayed_; }
    const ScooperSettings& GetSettings() const { return settings_; }

private:
    void Display();
    void WriteVertices();
    void WriteIndices();

    ParamSegment corners_[4];
    ScooperSettings settings_;
    float fill_ = 0.0f;
    Layer previous_, target_, displayed_;
    float morphTime_ = 1.0f;
    bool morphing_ = false;
    int writtenRows_ = -1, writtenColumns_ = -1;
    // What goes to the drawing buffers, kept so a frame's morph takes nothing from the heap.
    std::vector<std::uint8_t> vertexBytes_;
    std::vector<std::uint16_t> indexWords_;
};

// A lump under the node, textured with the level's terrain overlay, hidden at fill 0. The caller
// holds one reference (given back by Detach); the node holds the other.
ScooperLoadMesh* CreateDirtLump(qwLevel& level, qw3DObject* node, const LoadOutline& outline,
                                const ScooperSettings& settings);
