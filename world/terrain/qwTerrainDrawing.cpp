// The render side is built last, from the master vertices; the decoration meshes are code-built
// in the ground's vertex layout and handed to the level's scene.

#include "world/terrain/qwTerrainDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/physics/Types.h"
#include "render/images/qwBmpImage.h"
#include "render/images/qwImageBytes.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/mesh/qwScene.h"
#include "render/textures/qwTexture.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"
#include "world/terrain/qwTerrain.h"
#include "world/terrain/qwTerrainLOD.h"
#include "world/terrain/qwTerrainQuad.h"
#include "world/terrain/qwTerrainRender.h"

namespace {

// Writes the floats back to back through memcpy, so `at` needs no float alignment; the callers
// write ten floats, 40 bytes, per vertex: position, the up normal and two uv pairs.
void PutFloats(std::uint8_t* at, std::initializer_list<float> values)
{
    for (float v : values) {
        std::memcpy(at, &v, sizeof v);
        at += sizeof v;
    }
}

// The y of the normal of a triangle in the x-z plane.
float NormalY(const qwVector3& a, const qwVector3& b, const qwVector3& c)
{
    // The y component of (b - a) x (c - a). For a = (0, 0, 0), b = (1, 0, 0) and c = (0, 0, 1) it
    // is 0 * 0 - 1 * 1 = -1, the order AddPanels turns round by swapping b and c.
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
}

// A code-built mesh of the ground layout with its one subset made; null without a renderer.
qwMesh* MakeDecorMesh(int triangles, int vertices)
{
    // The Retain gives the caller the one reference; when CreateTree leaves the mesh without a
    // subset, that reference is dropped again and null answered.
    auto* mesh = new qwMesh(0x212, triangles, vertices, 1);
    mesh->Retain();
    mesh->CreateTree();
    if (mesh->GetSubsetCount() == 0) {
        mesh->Release();
        return nullptr;
    }
    return mesh;
}

// Hands the mesh to the scene, which keeps the only reference.
qwMesh* AddToScene(qwMesh* mesh, std::int32_t sortKey, qwScene& scene)
{
    // The Release drops the reference MakeDecorMesh took, so the pointer answered is not owned by
    // the caller.
    mesh->SetSortKey(sortKey);
    scene.AddObject(mesh);
    mesh->Release();
    return mesh;
}

} // namespace

qwTerrainDrawing::qwTerrainDrawing(qwTerrain& terrain) : terrain_(terrain) {}

qwTerrainRender* qwTerrainDrawing::Build(const std::string& colourMap, const std::string& detailTexture,
                                         const std::string& overlayTexture, void (*loadingStep)(int))
{
    const bool lit = terrain_.Grid().lit;
    // With lodFlag 0 only one detail level is built, for the index sets and for the quads alike.
    const int levels = terrain_.Grid().lodFlag == 0 ? 1 : terrain_lod::kLevels;
    terrain_lod::Build(levels);
    // loadingStep is called unconditionally after each stage, with 6, 7, 8 and 11.
    loadingStep(6);
    render_ = new qwTerrainRender(terrain_);
    // This Retain is the reference Build answers with, for the terrain's model.
    render_->Retain();
    loadingStep(7);
    render_->BuildQuads(levels);
    loadingStep(8);
    render_->BuildMaterials(colourMap, detailTexture, overlayTexture, lit);
    loadingStep(11);
    // The names are kept because PaintLikeGround reads detailTexture_ whenever decoration is made
    // later.
    detailTexture_ = detailTexture;
    overlayTexture_ = overlayTexture;
    return render_;
}

std::string qwTerrainDrawing::SetForceLODMap(const std::string& name)
{
    // Before the terrain or its render object exists there are no quads to force, so nothing is
    // done and no cause is answered.
    if (!terrain_.IsBuilt() || !render_)
        return {};
    qwBmpImage image;
    if (const std::string cause = qwTerrain::ReadGroundMap(name, image, "the map"); !cause.empty()) {
        // The map only keeps patches at full detail: the jobsite goes on without it, named once.
        qw::DebugPrintf("[qwTerrain::SetForceLODMap] : \"%s\": %s; no patch is held at full detail\n", name.c_str(),
                        cause.c_str());
        return {};
    }
    // A map of another size was drawn for other ground: it would hold the wrong patches.
    if (std::string cause = terrain_.DescribeOtherSize(image); !cause.empty())
        return cause;
    const std::uint32_t width = image.GetWidth(), height = image.GetHeight();
    const std::uint8_t* pixels = image.GetPixels();
    // One byte per pixel, rows of width bytes. Pixel (70, 33) forces quad (70 / kQuadCells, 33 /
    // kQuadCells), which is (2, 1) for 32 cells a quad; where GetGround answers null the pixel is
    // skipped.
    for (std::uint32_t py = 0; py < height; ++py)
        for (std::uint32_t px = 0; px < width; ++px)
            if (pixels[std::size_t(py) * width + px] != 0)
                if (qwTerrainQuad* quad =
                        render_->GetGround(int(px / qwTerrainGrid::kQuadCells), int(py / qwTerrainGrid::kQuadCells)))
                    quad->SetForced(true);
    return {};
}

qwTexture* qwTerrainDrawing::PaintLikeGround(qwMaterial& m, const std::string& texture) const
{
    // Stage 0 modulates the own texture and stage 1 doubles it with the detail texture; blend off
    // makes the piece opaque like the ground.
    qwTexture* own = m.AddTextureStageByName(texture, true, 1, qwTextureStage::Modulate, 0, false, false);
    m.AddTextureStageByName(detailTexture_, true, 1, qwTextureStage::DoubleModulate, 1, false, false);
    m.blend = false;
    return own;
}

qwMesh* qwTerrainDrawing::AddPanels(const std::string& texture, qwScene& scene)
{
    if (!terrain_.IsBuilt())
        return nullptr;
    qwMesh* mesh = MakeDecorMesh(8, 8);
    if (!mesh)
        return nullptr;
    qwMaterial& m = mesh->GetSubset(0)->GetMaterial();
    const qwTexture* panel = PaintLikeGround(m, texture);
    // A texture of width 0 would divide d below by zero, so the mesh is released and nothing
    // reaches the scene.
    if (!panel || panel->GetWidth() == 0) {
        mesh->Release();
        return nullptr;
    }
    m.lighting = true;

    const qwTerrainGrid& grid = terrain_.Grid();
    const float y = terrain_.GetDefaultHeight();
    const float mapWidth = render_ ? render_->GetColourMapWidth() : 0.0f;
    // d is how often the panel texture repeats across the ground. A 2048-wide colour map and a
    // 512-wide panel give d = 4; without a render object or map width, 1024 stands in.
    const float d = (mapWidth > 0.0f ? mapWidth : 1024.0f) / float(panel->GetWidth());
    // o keeps the texel size of the inner rectangle over the 1000 m band: d / sizeX per metre
    // times 1000. With sizeX = 2000 and d = 4, o = 2. z uses the same o and d, both taken from
    // sizeX.
    const float o = d * 1000.0f / grid.sizeX;
    const float w = grid.sizeX, D = grid.sizeZ;
    // Inner corners 0..3, then the outer corners 1000 m beyond them on both axes.
    const qwVector3 corners[8] = {{0, y, 0},
                                  {w, y, 0},
                                  {0, y, D},
                                  {w, y, D},
                                  {-1000, y, -1000},
                                  {w + 1000, y, -1000},
                                  {-1000, y, D + 1000},
                                  {w + 1000, y, D + 1000}};
    const float uv[8][2] = {{0, 0}, {d, 0}, {0, d}, {d, d}, {-o, -o}, {d + o, -o}, {-o, d + o}, {d + o, d + o}};
    std::uint8_t vertices[8 * 40];
    for (int v = 0; v < 8; ++v)
        PutFloats(vertices + v * 40, {corners[v].x, corners[v].y, corners[v].z, 0.0f, 1.0f, 0.0f, uv[v][0], uv[v][1],
                                      uv[v][0] * grid.sizeX, uv[v][1] * grid.sizeX});
    // Two triangles per side: near z = 0, far x, far z, near x.
    const int sides[8][3] = {{4, 0, 1}, {4, 1, 5}, {1, 5, 7}, {1, 7, 3}, {3, 7, 6}, {3, 6, 2}, {2, 6, 4}, {2, 4, 0}};
    std::uint16_t indices[24];
    for (int t = 0; t < 8; ++t) {
        int a = sides[t][0], b = sides[t][1], c = sides[t][2];
        // Swapping makes every triangle's NormalY non-negative, whatever order the table lists.
        if (NormalY(corners[a], corners[b], corners[c]) < 0.0f)
            std::swap(b, c);
        indices[t * 3] = std::uint16_t(a), indices[t * 3 + 1] = std::uint16_t(b), indices[t * 3 + 2] = std::uint16_t(c);
    }
    mesh->SetSubsetVertices(vertices, 0);
    mesh->SetSubsetIndices(indices, 0);
    if (qwMesh* skirt = MakeSkirt(texture, d)) {
        mesh->AddChild(skirt);
        // This Release drops the reference MakeSkirt answered with; the panels hang the skirt
        // under themselves.
        skirt->Release();
    }
    // The panels sort at -45 and the edge strips at -43.
    return AddToScene(mesh, -45, scene);
}

qwMesh* qwTerrainDrawing::MakeSkirt(const std::string& texture, float d)
{
    const qwTerrainGrid& grid = terrain_.Grid();
    const int columns = grid.columns, rows = grid.rows;
    if (columns < 2 || rows < 2)
        return nullptr;
    // The border's vertices once round, the last corner closing on the first.
    std::vector<std::pair<int, int>> ring;
    // Each border vertex enters once: 2 * (columns - 1) + 2 * (rows - 1) in all. For 3 by 3 that
    // is (0,0), (1,0), (2,0), (2,1), (2,2), (1,2), (0,2), (0,1).
    for (int i = 0; i < columns - 1; ++i)
        ring.push_back({i, 0});
    for (int j = 0; j < rows - 1; ++j)
        ring.push_back({columns - 1, j});
    for (int i = columns - 1; i > 0; --i)
        ring.push_back({i, rows - 1});
    for (int j = rows - 1; j > 0; --j)
        ring.push_back({0, j});
    const int count = int(ring.size());
    // Each ring point gives a top and a foot vertex, and the highest index must fit in 16 bits.
    if (count * 2 > 65535)
        return nullptr;
    // Two triangles per ring segment, the last segment closing from the final point back to the
    // first.
    qwMesh* mesh = MakeDecorMesh(count * 2, count * 2);
    if (!mesh)
        return nullptr;
    qwMaterial& m = mesh->GetSubset(0)->GetMaterial();
    PaintLikeGround(m, texture);
    m.lighting = true;
    // With culling off the wall shows from inside and outside the ground.
    m.cull = false;

    // The wall's foot stands a metre under the ring; its top on the ground's edge, lifted a little
    // so a patch drawn at a coarser detail never leaves a sliver over it.
    const float foot = terrain_.GetDefaultHeight() - 1.0f;
    const float w = grid.sizeX, D = grid.sizeZ;
    std::vector<std::uint8_t> vertices(std::size_t(count) * 2 * 40);
    for (int k = 0; k < count; ++k) {
        const qwVector3 p = terrain_.GetVertexPosition(ring[std::size_t(k)].first, ring[std::size_t(k)].second,
                                                       qwTerrainVertices::kGround);
        // u and v run 0..d over the rectangle, as the panels' inner corners do, so the skirt's
        // texture meets theirs.
        const float u = p.x / w * d, v = p.z / D * d;
        // Where the border lies lower than the foot, the top is held at the foot and the wall has
        // no height there.
        const float top = std::max(p.y + 0.05f, foot);
        for (int level = 0; level < 2; ++level)
            PutFloats(vertices.data() + (std::size_t(k) * 2 + std::size_t(level)) * 40,
                      {p.x, level == 0 ? top : foot, p.z, 0.0f, 1.0f, 0.0f, u, v, u * grid.sizeX, v * grid.sizeX});
    }
    std::vector<std::uint16_t> indices(std::size_t(count) * 6);
    for (int k = 0; k < count; ++k) {
        const auto a = std::uint16_t(k * 2), b = std::uint16_t(k * 2 + 1);
        // Even indices are tops and odd ones feet; the modulo wraps the last segment onto vertices
        // 0 and 1.
        const auto c = std::uint16_t(((k + 1) % count) * 2), e = std::uint16_t(((k + 1) % count) * 2 + 1);
        const std::uint16_t quad[6] = {a, b, c, c, b, e};
        std::copy(quad, quad + 6, indices.begin() + std::ptrdiff_t(k) * 6);
    }
    mesh->SetSubsetVertices(vertices.data(), 0);
    mesh->SetSubsetIndices(indices.data(), 0);
    return mesh;
}

qwMesh* qwTerrainDrawing::AddEdgeOverlay(const std::string& texture, const qwVector3& a, const qwVector3& b,
                                         float width, qwScene& scene)
{
    if (!terrain_.IsBuilt() || !kit::IsFinite(a) || !kit::IsFinite(b) || !std::isfinite(width) || width <= 0.0f)
        return nullptr;
    const float ex = b.x - a.x, ez = b.z - a.z;
    const float length = std::sqrt(ex * ex + ez * ez);
    if (!(length > 0.0f) || !std::isfinite(length))
        return nullptr;
    // A negative default height has not been computed yet, and the strip is placed on it.
    if (terrain_.GetDefaultHeight() < 0.0f)
        terrain_.ComputeDefaultHeight();
    qwMesh* mesh = MakeDecorMesh(2, 4);
    if (!mesh)
        return nullptr;
    qwMaterial& m = mesh->GetSubset(0)->GetMaterial();
    PaintLikeGround(m, texture);

    // Half the width across the strip, turned so the triangles face up.
    const float sx = ez / length * width * 0.5f, sz = -ex / length * width * 0.5f;
    const float y = terrain_.GetDefaultHeight() + 0.05f;
    // The texture repeats once per width along the strip, so its tiles stay square: length 10 and
    // width 2 give t = 5.
    const float t = length / width;
    const float corners[4][2] = {
        {a.x + sx, a.z + sz}, {a.x - sx, a.z - sz}, {b.x + sx, b.z + sz}, {b.x - sx, b.z - sz}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, t}, {1, t}};
    std::uint8_t vertices[4 * 40];
    for (int v = 0; v < 4; ++v)
        PutFloats(vertices + v * 40,
                  {corners[v][0], y, corners[v][1], 0.0f, 1.0f, 0.0f, uv[v][0], uv[v][1], uv[v][0], uv[v][1]});
    // For the corners in the example above both triangles have NormalY 20, the facing AddPanels
    // enforces.
    const std::uint16_t indices[6] = {1, 2, 0, 3, 2, 1};
    mesh->SetSubsetVertices(vertices, 0);
    mesh->SetSubsetIndices(indices, 0);
    return AddToScene(mesh, -43, scene);
}
