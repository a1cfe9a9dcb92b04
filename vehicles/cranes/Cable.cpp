#include "vehicles/cranes/Cable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/Controller.h"
#include "platform/physics/Constraints.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "vehicles/cranes/Crane.h"

Cable::Cable(Crane* crane) : crane_(crane) {}

Cable::~Cable()
{
    // The crane outlived the level that held the cable: it must not hand out a freed cable.
    if (crane_ && crane_->GetCable() == this)
        crane_->ClearCable();
    crane_ = nullptr;
    if (mesh_) {
        mesh_->Release();
        mesh_ = nullptr;
    }
}

qw3DObject* Cable::GetModel() const
{
    return mesh_;
}

void Cable::Build()
{
    // The ring about the cable's own axis, from 180 degrees round by -45 degree steps; the second
    // half turn is the first mirrored through the axis.
    qwVector3 ring[kSides];
    for (int k = 0; k < kSides / 2; ++k) {
        const double a = (180.0 - 45.0 * k) * M_PI / 180.0;
        ring[k] = qwVector3(float(kRadius * std::sin(a)), float(kRadius * std::cos(a)), 0.0f);
        ring[k + kSides / 2] = qwVector3(-ring[k].x, -ring[k].y, 0.0f);
    }
    // Each side: two vertices at the far end (z 1, v at the texture's end), two at the near one
    // (z 0, v 0). The material's texture transform squeezes v to the cable's length.
    for (int k = 0; k < kSides; ++k) {
        const int next = (k + 1) % kSides;
        const float u0 = float(k) / kSides, u1 = float(k + 1) / kSides;
        const struct
        {
            const qwVector3& p;
            float z, u, v;
        } corners[4] = {{ring[k], 1.0f, u0, kTextureLength},
                        {ring[next], 1.0f, u1, kTextureLength},
                        {ring[k], 0.0f, u0, 0.0f},
                        {ring[next], 0.0f, u1, 0.0f}};
        for (int c = 0; c < 4; ++c) {
            float* out = &vertices_[size_t((4 * k + c) * kFloatsPerVertex)];
            out[0] = corners[c].p.x;
            out[1] = corners[c].p.y;
            out[2] = corners[c].z;
            out[3] = corners[c].u;
            out[4] = corners[c].v;
        }
        const std::uint16_t base = std::uint16_t(4 * k);
        const std::uint16_t triangles[6] = {base,
                                            std::uint16_t(base + 1),
                                            std::uint16_t(base + 2),
                                            std::uint16_t(base + 1),
                                            std::uint16_t(base + 3),
                                            std::uint16_t(base + 2)};
        std::copy(std::begin(triangles), std::end(triangles), indices_.begin() + 6 * k);
    }

    placedValid_ = false;
    if (mesh_)
        mesh_->Release();
    mesh_ = new qwMesh(kVertexFormat, kTriangleCount, kVertexCount);
    mesh_->Retain();
    mesh_->CreateTree();
    // Also gives the subset its bounds about the metre of tube; the view scales them with the
    // node's matrix.
    mesh_->SetSubsetVertices(vertices_.data(), 0);
    mesh_->SetSubsetIndices(indices_.data(), 0);
    subset_ = mesh_->GetSubset(0);
    if (subset_)
        subset_->material.AddTextureStageByName(kTexture);
    mesh_->SetLighting(true);
    mesh_->SetZWriteEnable(true);
    mesh_->SetZEnable(true);
    mesh_->SetNoFog(false);
}

namespace {

using Float4 = Cable::Float4;

float Dot3(const Float4& p, const Float4& q)
{
    return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
}

// The tube's node matrix from frame a's rows (x, y and z axes, origin) and frame b's origin, four
// lanes each, and its texture squeezed for the spring's length. Inline, so that a caller holding
// the rows in registers hands them over as they are.
[[gnu::always_inline]] inline void PlaceTube(qwMesh& mesh, qwMeshSubset& subset, const Float4 (&rows)[4], Float4 atB,
                                             float springLength)
{
    Float4 along = atB - rows[3];
    along[3] = 0.0f;
    const float length = std::sqrt(Dot3(along, along));
    // Down a's -z while the ends coincide: the rings then lie in a's x-y plane, as at rest.
    const Float4 n = length > 0.0f ? along * (1.0f / length) : -rows[2];
    // a's x axis square to the cable, or its y axis when x runs almost along the cable.
    Float4 side = rows[0] - n * Dot3(rows[0], n);
    if (Dot3(side, side) < 1e-4f)
        side = rows[1] - n * Dot3(rows[1], n);
    side *= 1.0f / std::sqrt(Dot3(side, side));
    side[3] = 0.0f;
    // side x n, not n x side: at rest this is a's own y axis, so the tube keeps the facing
    // (and the culled side) of rings placed in a's frame.
    const Float4 up{side[1] * n[2] - side[2] * n[1], side[2] * n[0] - side[0] * n[2], side[0] * n[1] - side[1] * n[0],
                    0.0f};
    Float4 at = rows[3];
    at[3] = 1.0f;
    math::Matrix m;
    std::memcpy(m.m[0], &side, sizeof side);
    std::memcpy(m.m[1], &up, sizeof up);
    std::memcpy(m.m[2], &along, sizeof along);
    std::memcpy(m.m[3], &at, sizeof at);
    mesh.SetLocalMatrix(m);
    // v runs from f x 60 at the near end to 60 at the far one.
    const float f = std::clamp((Cable::kFullLength - springLength) * Cable::kSqueeze, 0.0f, 1.0f);
    subset.material.textureScaleV = 1.0f - f;
    subset.material.textureShiftV = f * Cable::kTextureLength;
}

} // namespace

void Cable::Place(const math::Matrix& a, const math::Matrix& b, float springLength)
{
    if (!mesh_ || !subset_)
        return;
    Float4 rows[4], atB;
    std::memcpy(rows, a.m, sizeof rows);
    std::memcpy(&atB, b.m[3], sizeof atB);
    PlaceTube(*mesh_, *subset_, rows, atB, springLength);
}

void Cable::Update(float)
{
    // Placed since anything last moved: its crane places it as it hands the winch's bodies to
    // their nodes, so the level's update finds nothing to read again.
    if (crane_ && mesh_ && !(placedValid_ && placedSerial_ == kit::RigidBody::GetMotionSerial()))
        FollowBodies();
}

// Out of line: the common early return above saves no registers for it.
[[gnu::noinline]] void Cable::FollowBodies()
{
    const SpringNamedAction* winch = crane_->FindWinch();
    const kit::Spring* spring = winch ? winch->GetSpring() : nullptr;
    kit::RigidBody* a = spring ? spring->GetBodyA() : nullptr;
    kit::RigidBody* b = spring ? spring->GetBodyB() : nullptr;
    if (!a || !b)
        return;
    // The bodies' matrices, as their nodes take them: no quaternion.
    Follow(*spring, a->GetMatrix(), b->GetMatrix());
}

void Cable::Follow(const kit::Spring& spring, const math::Matrix& frameA, const math::Matrix& frameB)
{
    if (!mesh_ || !subset_)
        return;
    placedSerial_ = kit::RigidBody::GetMotionSerial();
    // A parked crane's cable: the node already holds this tube (the spring's ends are fixed in
    // the bodies, so its length cannot change either). A moving crane's tip has turned or moved
    // since: its first row tells, without a call.
    if (placedValid_ && std::memcmp(frameA.m[0], placedA_.m[0], sizeof frameA.m[0]) == 0 &&
        std::memcmp(&frameA, &placedA_, sizeof frameA) == 0 && std::memcmp(&frameB, &placedB_, sizeof frameB) == 0)
        return;
    // Read once: the copies kept and everything below come from the same registers.
    Float4 a[4], b[4];
    std::memcpy(a, frameA.m, sizeof a);
    std::memcpy(b, frameB.m, sizeof b);
    std::memcpy(placedA_.m, a, sizeof a);
    std::memcpy(placedB_.m, b, sizeof b);
    placedValid_ = true;
    // The winch's ends as SpringNamedAction::GetWorldEndA/B give them (the same sums in the same
    // order), from the matrices at hand, four lanes at once.
    const Float4 d = WorldPoint(b, spring.GetPointB()) - WorldPoint(a, spring.GetPointA());
    PlaceTube(*mesh_, *subset_, a, b[3], std::sqrt(Dot3(d, d)));
}
