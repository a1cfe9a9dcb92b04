/*
 * Builds and animates the scoop's load mesh. Generate lays a rows x columns grid between four
 * corners placed by the fill, lifts the interior into an elliptic mound along the outline's normal
 * and smooths the normals. SetFill generates a new target layer, resamples the shape now on screen
 * onto the target's grid as the previous layer, and starts a morph. Update advances the morph
 * time; Display blends previous and target into displayed and writes it to the drawing buffers.
 * Index words are rewritten only when the grid's size changes.
 */
#include "world/dirt/DirtLump.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "render/frame/qwMaterial.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwRandom.h"
#include "world/level/qwLevel.h"
#include "world/terrain/qwTerrain.h"

namespace {

// Bytes per packed vertex: 12 position, 12 normal, 4 ARGB colour, 8 uv, matching the offsets in
// WriteVertices.
constexpr std::uint32_t kStride = 36;

// NaN and infinities become 0, so a bad outline point or side length never reaches the mesh.
float Finite(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

qwVector3 Finite(const qwVector3& v)
{
    return {Finite(v.x), Finite(v.y), Finite(v.z)};
}

// 0 for negatives, zero, NaN and infinities; extents and mound height pass through this.
float NonNegative(float v)
{
    return v > 0.0f && std::isfinite(v) ? v : 0.0f;
}

// Rows and columns along sides of these lengths at the spacing, at least 2 each.
int Cells(float length, float spacing)
{
    // E.g. length 1.0 at spacing 0.1 gives 10. Length 0.15 gives 1.5, so 2. A NaN ratio also gives
    // 2. The 1e6 cap keeps the conversion to int in range.
    const float n = length / spacing;
    return n >= 2.0f ? int(std::min(n, 1.0e6f)) : 2;
}

// A grid cell's two triangles as offsets from its first vertex v: (v, v + Q + 1, v + 1) and
// (v, v + Q, v + Q + 1). Wound this way the renderer shows them from the side the mound rises to
// (along h x m), and their normals face that way: a loaded scoop shows its mound from above.
std::array<std::array<int, 3>, 2> CellTriangles(int columns)
{
    return {{{0, columns + 1, 1}, {0, columns, columns + 1}}};
}

bool Fits(int rows, int columns)
{
    // Sums are done in 64 bits so large grids cannot overflow. E.g. 20 x 40 = 800 vertices fits,
    // but 19 * 39 * 2 = 1482 triangles exceeds 1000, so it does not fit.
    const std::int64_t r = rows, c = columns;
    return r * c <= DirtLump::kMaxVertices && (r - 1) * (c - 1) * 2 <= DirtLump::kMaxTriangles;
}

void Put(std::uint8_t* at, const void* from, std::size_t bytes)
{
    std::memcpy(at, from, bytes);
}

// Each cell's two triangles add their plane's normal to their corners; the sums are made unit.
void SmoothNormals(DirtLump::Layer& layer)
{
    // Relies on Generate having zeroed every normal first. A vertex shared by several cells
    // collects each adjacent triangle's face normal, so the unit sum is their average direction.
    const int rows = layer.rows, columns = layer.columns;
    for (int r = 0; r + 1 < rows; ++r)
        for (int k = 0; k + 1 < columns; ++k) {
            const int v = r * columns + k;
            for (const auto& tri : CellTriangles(columns)) {
                DirtLump::Vertex& a = layer.vertices[size_t(v + tri[0])];
                DirtLump::Vertex& b = layer.vertices[size_t(v + tri[1])];
                DirtLump::Vertex& d = layer.vertices[size_t(v + tri[2])];
                const qwVector3 normal = Cross(b.position - a.position, d.position - a.position).Normalized();
                a.normal += normal;
                b.normal += normal;
                d.normal += normal;
            }
        }
    for (int i = 0; i < rows * columns; ++i)
        layer.vertices[size_t(i)].normal.Normalize();
}

} // namespace

// Corner i slides from outline point 2i to 2i + 1, with non-finite coordinates zeroed. Every layer
// and both byte buffers get their full room here, so no later frame allocates.
DirtLump::DirtLump(const LoadOutline& outline, const ScooperSettings& settings)
    : qwMesh(kVertexFormat, kMaxTriangles, kMaxVertices, 1), settings_(settings)
{
    for (int i = 0; i < 4; ++i) {
        corners_[i].p0 = Finite(outline[size_t(2 * i)]);
        corners_[i].p1 = Finite(outline[size_t(2 * i + 1)]);
    }
    for (Layer* layer : {&previous_, &target_, &displayed_})
        layer->vertices.resize(kMaxVertices);
    vertexBytes_.assign(size_t(kMaxVertices) * kStride, 0);
    indexWords_.assign(size_t(kMaxTriangles) * 3, 0);
    SetName("DirtLump");
}

void DirtLump::Initialise(const std::string& texture)
{
    for (const auto& subset : Subsets()) {
        qwMaterial& m = subset->GetMaterial();
        m.lighting = true;
        m.blend = true;
        m.blendMode = 0;
        m.sorted = true; // blended without an alpha test
        m.ClearTextureStages();
        if (!texture.empty())
            m.AddTextureStageByName(texture, true, 1, qwTextureStage::Modulate, 0, false, false);
    }
    // The empty shape goes into all three layers with morphTime_ at 1, so nothing is pending a
    // morph and the first Display shows exactly this shape.
    fill_ = 0.0f;
    Generate(0.0f, target_);
    previous_ = target_;
    displayed_ = target_;
    morphTime_ = 1.0f;
    morphing_ = false;
    WriteIndices();
    WriteVertices();
    SetVisible(false);
}

void DirtLump::Generate(float f, Layer& layer) const
{
    layer.fill = f;
    qwVector3 c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = corners_[i].Evaluate(f);
    const qwVector3 h = c[2] - c[1];
    const qwVector3 m = c[1] - c[0];
    const float lengthH = Finite(h.Length()), lengthM = Finite(m.Length());
    qwVector3 n = Cross(h, m);
    // Flat when Normalize yields 0, i.e. h and m span no area. Update then keeps the mesh hidden.
    layer.flat = n.Normalize() == 0.0f;

    const ScooperSettings& s = settings_;
    // Half-axes of the mound's ellipse: the settings' fraction of each side, halved. E.g. extent
    // 0.8 on a 2 m side gives eh = 0.8.
    const float eh = NonNegative(Lerp(s.firstExtentEmpty, s.firstExtentFull, f)) * lengthH / 2.0f;
    const float em = NonNegative(Lerp(s.secondExtentEmpty, s.secondExtentFull, f)) * lengthM / 2.0f;
    const float height = NonNegative(Lerp(s.moundHeightEmpty, s.moundHeightFull, f));

    // Limited by the mesh's room: a finer grid than fits is made coarser until it fits.
    float spacing = s.gridSpacing > 0.0f && std::isfinite(s.gridSpacing) ? s.gridSpacing : kDefaultSpacing;
    int rows = Cells(lengthH, spacing), columns = Cells(lengthM, spacing);
    if (!Fits(rows, columns)) {
        // Spacing grows by the square root of the vertex overshoot. 1600 cells against 800 scales
        // it by about 1.41, roughly halving rows x columns. The 2% loop then covers the triangle
        // limit and rounding. It ends at worst at 2 x 2, which always fits.
        spacing *= std::sqrt(float(rows) * float(columns) / float(kMaxVertices));
        rows = Cells(lengthH, spacing), columns = Cells(lengthM, spacing);
        while (!Fits(rows, columns)) {
            spacing *= 1.02f;
            rows = Cells(lengthH, spacing), columns = Cells(lengthM, spacing);
        }
    }
    layer.rows = rows;
    layer.columns = columns;
    layer.spacing = spacing;

    const bool mound = f > 0.0f && eh > 0.0f && em > 0.0f;
    // A grid only two rows deep is all border, so it is drawn mid grey rather than black.
    const qwColorRGBA border = rows <= 2 ? qwColorRGBA{0.5f, 0.5f, 0.5f, 1.0f} : qwColorRGBA{0.0f, 0.0f, 0.0f, 1.0f};
    for (int r = 0; r < rows; ++r) {
        // Cells gives at least 2 rows and 2 columns, so rows - 1 and columns - 1 are never 0.
        const float t = float(r) / float(rows - 1);
        const qwVector3 from = Lerp(c[0], c[3], t), to = Lerp(c[1], c[2], t);
        for (int k = 0; k < columns; ++k) {
            const float u = float(k) / float(columns - 1);
            Vertex& v = layer.vertices[size_t(r * columns + k)];
            v.position = Lerp(from, to, u);
            v.normal = {};
            // uv is about the distance along each side, so the texture keeps its scale whatever
            // spacing the grid ended up with.
            v.uv = {float(r) * spacing, float(k) * spacing};
            if (f <= 0.0f) {
                v.colour = {};
                continue;
            }
            // Edge vertices keep the border colour and are never lifted, so the mound meets the
            // outline.
            if (r == 0 || k == 0 || r == rows - 1 || k == columns - 1) {
                v.colour = border;
                continue;
            }
            v.colour = {1.0f, 1.0f, 1.0f, 1.0f};
            if (!mound) {
                // No ellipse: everything lies outside it.
                v.colour = {0.0f, 0.0f, 0.0f, s.fade ? 0.0f : 1.0f};
                continue;
            }
            // e is the squared elliptic distance from the grid's centre: 0 at the centre, 1 on the
            // ellipse. E.g. lengthM 2, em 0.8, u 0.9 gives du 0.8, dt 0, e 1.
            const float du = (u - 0.5f) * lengthM, dt = (t - 0.5f) * lengthH;
            const float e = du * du / (em * em) + dt * dt / (eh * eh);
            if (e > 1.0f) {
                // Grey fades from 1 at e = 1 to 0 at e = 2. Beyond that, the vertex is black, or
                // transparent with fade.
                const float grey = 2.0f - e;
                v.colour = grey < 0.0f ? qwColorRGBA{0.0f, 0.0f, 0.0f, s.fade ? 0.0f : 1.0f}
                                       : qwColorRGBA{grey, grey, grey, 1.0f};
            }
            // The lift is height * sqrt(1 - e): the full height at the centre, half at e = 0.75,
            // none on and outside the ellipse.
            const float lift2 = (1.0f - e) * height * height;
            if (lift2 > 0.0f) {
                // The same random offset roughens the surface along the normal and brightens or
                // darkens the vertex, so repeated Generate calls with one fill differ slightly.
                const float jitter = RandomCentered(1.5f * spacing);
                v.position += n * (std::sqrt(lift2) + jitter);
                v.colour = {1.0f + jitter, 1.0f + jitter, 1.0f + jitter, 1.0f};
            }
        }
    }
    SmoothNormals(layer);
}

void DirtLump::Resample(const Layer& from, Layer& to)
{
    // An empty source leaves a fresh full-size vertex list in place of the copy.
    if (from.rows < 1 || from.columns < 1) {
        to.vertices = {};
        to.vertices.resize(kMaxVertices);
        return;
    }
    // E.g. 10 rows onto 14: shift 2, so rows 0..2 copy source row 0 and rows 11..13 copy row 9.
    // Onto a smaller grid the shift is negative and the source's outer rows are skipped.
    const int rowShift = (to.rows - from.rows) / 2, columnShift = (to.columns - from.columns) / 2;
    for (int r = 0; r < to.rows; ++r) {
        const int sr = std::clamp(r - rowShift, 0, from.rows - 1);
        for (int k = 0; k < to.columns; ++k) {
            const int sk = std::clamp(k - columnShift, 0, from.columns - 1);
            to.vertices[size_t(r * to.columns + k)] = from.vertices[size_t(sr * from.columns + sk)];
        }
    }
}

void DirtLump::SetFill(float fill)
{
    // Clamped to 0..1. NaN fails the comparison and becomes 0.
    fill_ = fill > 0.0f ? std::min(fill, 1.0f) : 0.0f;
    Generate(fill_, target_);
    // Previous takes the target's grid but the on-screen fill and flatness. Resample copies the
    // current blend onto that grid, so an interrupted morph restarts from where it stood rather
    // than jumping.
    previous_.rows = target_.rows;
    previous_.columns = target_.columns;
    previous_.spacing = target_.spacing;
    previous_.fill = displayed_.fill;
    previous_.flat = displayed_.flat;
    Resample(displayed_, previous_);
    morphTime_ = 0.0f;
    morphing_ = true;
    Display();
}

void DirtLump::Update(float dt)
{
    // Shown as soon as there is something to fill. Hiding waits for the morph's end, so an emptied
    // scoop visibly shrinks before it disappears.
    if (fill_ > 0.0f && !target_.flat)
        SetVisible(true);
    if (!morphing_)
        return;
    // At rate 1.33 a morph takes about 0.75 s. NaN or negative frame times add nothing.
    morphTime_ += kMorphRate * (std::isfinite(dt) && dt > 0.0f ? dt : 0.0f);
    if (morphTime_ > 1.0f) {
        morphTime_ = 1.0f;
        morphing_ = false;
        if (fill_ <= 0.0f || target_.flat)
            SetVisible(false);
    }
    Display();
}

bool DirtLump::Update(qwUpdateContext& ctx)
{
    Update(ctx.frameTime);
    return true;
}

void DirtLump::Display()
{
    // Outside a morph, morphTime_ stays at 1, so displayed equals target.
    displayed_.rows = target_.rows;
    displayed_.columns = target_.columns;
    displayed_.spacing = target_.spacing;
    displayed_.flat = target_.flat;
    displayed_.fill = morphing_ ? Lerp(previous_.fill, target_.fill, morphTime_) : target_.fill;
    const float t = morphTime_;
    // Previous was resampled onto the target's grid by SetFill, so index i is the same grid point
    // in both layers.
    for (int i = 0; i < target_.rows * target_.columns; ++i) {
        const Vertex& a = previous_.vertices[size_t(i)];
        const Vertex& b = target_.vertices[size_t(i)];
        Vertex& v = displayed_.vertices[size_t(i)];
        v.position = Lerp(a.position, b.position, t);
        v.normal = Lerp(a.normal, b.normal, t);
        v.colour = Lerp(a.colour, b.colour, t);
        v.uv = Lerp(a.uv, b.uv, t);
    }
    if (displayed_.rows != writtenRows_ || displayed_.columns != writtenColumns_)
        WriteIndices();
    WriteVertices();
}

void DirtLump::WriteVertices()
{
    // Without subsets (no drawing buffers) the layers still update, but nothing is written.
    if (Subsets().empty())
        return;
    // Unused room stays at the origin, where the degenerate unused triangles lie too.
    std::vector<std::uint8_t>& bytes = vertexBytes_;
    for (int i = 0; i < displayed_.rows * displayed_.columns; ++i) {
        const Vertex& v = displayed_.vertices[size_t(i)];
        std::uint8_t* at = bytes.data() + size_t(i) * kStride;
        const std::uint32_t colour = v.colour.ToARGB();
        Put(at, &v.position, 12);
        Put(at + 12, &v.normal, 12);
        Put(at + 24, &colour, 4);
        Put(at + 28, &v.uv, 8);
    }
    SetSubsetVertices(bytes.data(), 0);
}

void DirtLump::WriteIndices()
{
    // The size is recorded even without a subset, so Display does not retry the rewrite every
    // frame.
    writtenRows_ = displayed_.rows;
    writtenColumns_ = displayed_.columns;
    qwMeshSubset* subset = GetSubset(0);
    if (!subset)
        return;
    std::vector<std::uint16_t>& indices = indexWords_;
    // Zeroed so every triangle past the grid's is degenerate at vertex 0. At most 800 vertices
    // keeps every index within 16 bits.
    std::fill(indices.begin(), indices.end(), std::uint16_t(0));
    const int columns = displayed_.columns;
    size_t i = 0;
    for (int r = 0; r + 1 < displayed_.rows; ++r)
        for (int k = 0; k + 1 < columns; ++k) {
            const auto v = std::uint16_t(r * columns + k);
            for (const auto& tri : CellTriangles(columns))
                for (const int corner : tri)
                    indices[i++] = std::uint16_t(v + corner);
        }
    SetSubsetIndices(indices.data(), 0);
    subset->primitiveCount = displayed_.TriangleCount();
    subset->indexCount = subset->primitiveCount * 3;
}

void DirtLump::Detach()
{
    if (qw3DObject* parent = GetParent())
        parent->RemoveChild(this);
    // Drops the caller's reference taken in CreateDirtLump.
    Release();
}

ScooperLoadMesh* CreateDirtLump(qwLevel& level, qw3DObject* node, const LoadOutline& outline,
                                const ScooperSettings& settings)
{
    auto* lump = new DirtLump(outline, settings);
    // This is the caller's reference; AddChild gives the node its own.
    lump->Retain();
    lump->CreateTree();
    const qwTerrain* terrain = level.Terrain().Built();
    // With no terrain built, the material gets no texture stage.
    lump->Initialise(terrain ? terrain->Drawing().GetOverlayTexture() : std::string());
    if (node)
        node->AddChild(lump);
    return lump;
}
