#include "vehicles/cranes/Cable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/Controller.h"
#include "platform/physics/RigidBody.h"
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
    if (qwMeshSubset* subset = mesh_->GetSubset(0))
        subset->material.AddTextureStageByName(kTexture);
    mesh_->SetLighting(true);
    mesh_->SetZWriteEnable(true);
    mesh_->SetZEnable(true);
    mesh_->SetNoFog(false);
}

void Cable::Place(const math::Matrix& a, const math::Matrix& b, float springLength)
{
    if (!mesh_)
        return;
    const qwVector3 atA = math::GetTranslation(a);
    const qwVector3 along = math::GetTranslation(b) - atA;
    const float length = along.Length();
    const qwVector3 axisX(a.m[0][0], a.m[0][1], a.m[0][2]), axisY(a.m[1][0], a.m[1][1], a.m[1][2]);
    // Down a's -z while the ends coincide: the rings then lie in a's x-y plane, as at rest.
    const qwVector3 n = length > 0.0f ? along * (1.0f / length) : -qwVector3(a.m[2][0], a.m[2][1], a.m[2][2]);
    // a's x axis square to the cable, or its y axis when x runs almost along the cable.
    qwVector3 side = axisX - n * Dot(axisX, n);
    if (Dot(side, side) < 1e-4f)
        side = axisY - n * Dot(axisY, n);
    side = side * (1.0f / side.Length());
    // side x n, not n x side: at rest this is a's own y axis, so the tube keeps the facing
    // (and the culled side) of rings placed in a's frame.
    const qwVector3 up = Cross(side, n);
    math::Matrix m = math::Identity();
    const qwVector3 rows[4] = {side, up, along, atA};
    for (int r = 0; r < 4; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
    }
    mesh_->SetLocalMatrix(m);
    // v runs from f x 60 at the near end to 60 at the far one.
    const float f = std::clamp((kFullLength - springLength) * kSqueeze, 0.0f, 1.0f);
    if (qwMeshSubset* subset = mesh_->GetSubset(0)) {
        subset->material.textureScaleV = 1.0f - f;
        subset->material.textureShiftV = f * kTextureLength;
    }
}

void Cable::Update(float)
{
    if (!crane_ || !mesh_)
        return;
    const SpringNamedAction* winch = crane_->FindWinch();
    kit::RigidBody* a = winch ? winch->GetBodyA() : nullptr;
    kit::RigidBody* b = winch ? winch->GetBodyB() : nullptr;
    if (!a || !b)
        return;
    // The bodies' matrices, as their nodes take them: no quaternion.
    const math::Matrix& frameA = a->GetMatrix();
    const math::Matrix& frameB = b->GetMatrix();
    const float length = (winch->GetWorldEndB() - winch->GetWorldEndA()).Length();
    // A parked crane's cable: the node already holds this tube.
    if (placedValid_ && length == placedLength_ && std::memcmp(&frameA, &placedA_, sizeof frameA) == 0 &&
        std::memcmp(&frameB, &placedB_, sizeof frameB) == 0)
        return;
    Place(frameA, frameB, length);
    placedA_ = frameA;
    placedB_ = frameB;
    placedLength_ = length;
    placedValid_ = true;
}
