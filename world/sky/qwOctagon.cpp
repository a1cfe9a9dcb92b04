/*
 * Builds the ring wall as one mesh of n quads around the terrain's centre, and lets the level
 * texture each quad separately. Setup lays n + 1 vertex pairs on a circle and writes one
 * four-vertex, two-triangle subset per segment with a blended, two-sided material, then stores the
 * mesh. SetTexture later replaces one subset's texture stage. The octagon keeps the one reference
 * it took on the mesh and releases it when destroyed.
 */
#include "world/sky/qwOctagon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/Types.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "world/level/qwLevel.h"
#include "world/sky/qwSkyBox.h"
#include "world/terrain/qwTerrain.h"

qwOctagon::qwOctagon() = default;

qwOctagon::~qwOctagon()
{
    if (mesh_)
        mesh_->Release();
}

qw3DObject* qwOctagon::GetModel() const
{
    return mesh_;
}

bool qwOctagon::Setup(int segments, float radius, float height, const qwLevel& level)
{
    const qwTerrain* terrain = level.Terrain().Built();
    // A second Setup is refused, so the mesh and its segment count are set only once.
    if (mesh_ || !terrain || segments <= 0 || !kit::IsFinite({radius, height}))
        return false;
    const int n = std::min(segments, kMaxSegments);
    auto* mesh = new qwMesh(0x102, 2, 4, n);
    mesh->Retain();
    mesh->CreateTree();
    // A subset count other than n means the mesh could not be built, so its reference is dropped
    // and no mesh is kept.
    if (mesh->GetSubsetCount() != n) {
        mesh->Release();
        return false;
    }
    mesh->SetName("Octagon");
    // The wall's foot is the terrain height sampled at (-1, -1): one height for the whole ring.
    const float g = terrain->GetHeight(-1.0f, -1.0f);
    const float cx = terrain->Grid().sizeX * 0.5f, cz = terrain->Grid().sizeZ * 0.5f;
    // Pair i: the lower vertex then the upper one; pair n repeats pair 0 with u = n, so the texture
    // runs on round the ring without a seam.
    struct Pair
    {
        float x, z, u;
    };
    std::vector<Pair> pairs(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // Example: n = 8 and radius 100 give i = 2 an angle of π/2, so that pair stands at (cx +
        // 100, cz); i = 8 wraps to angle 0 but keeps u = 8.
        const float a = float(i % n) * 6.2831853f / float(n);
        pairs[std::size_t(i)] = {cx + radius * std::sin(a), cz + radius * std::cos(a), float(i)};
    }
    // The vertices come in the order lower k, upper k, lower k+1, upper k+1, and these two
    // triangles cover that quad.
    const std::uint16_t indices[6] = {1, 2, 0, 3, 2, 1};
    for (int k = 0; k < n; ++k) {
        float vertices[4 * 5];
        float* at = vertices;
        for (int j = 0; j < 2; ++j) {
            const Pair& p = pairs[std::size_t(k + j)];
            // Each vertex is x, y, z, u, v, with v = 1 at the foot and 0 at the top, so the
            // texture stands upright and u runs one unit across each segment.
            const float lower[5] = {p.x, g, p.z, p.u, 1.0f}, upper[5] = {p.x, g + height, p.z, p.u, 0.0f};
            at = std::copy(std::begin(lower), std::end(lower), at);
            at = std::copy(std::begin(upper), std::end(upper), at);
        }
        mesh->SetSubsetVertices(vertices, k);
        mesh->SetSubsetIndices(indices, k);
        qwMaterial& m = mesh->GetSubset(k)->GetMaterial();
        // Blended through the texture's alpha, seen from inside and outside.
        m.blend = true;
        m.blendMode = 0;
        m.cull = false;
    }
    mesh->SetLighting(false);
    mesh->SetZEnable(true);
    mesh->SetZWriteEnable(false);
    mesh->SetNoFog(true);
    mesh->SetSortKey(kSortKey);
    mesh_ = mesh;
    segments_ = n;
    return true;
}

void qwOctagon::SetTexture(int segment, const std::string& texture)
{
    qwMeshSubset* subset = mesh_ && segment >= 0 && segment < segments_ ? mesh_->GetSubset(segment) : nullptr;
    if (!subset)
        return;
    subset->GetMaterial().ClearTextureStages();
    sky::AddTextureStage(subset->GetMaterial(), texture, false);
}
