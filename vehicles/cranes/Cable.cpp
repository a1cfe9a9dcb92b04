#include "vehicles/cranes/Cable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/Controller.h"
#include "platform/physics/RigidBody.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/pools/qwBufferPools.h"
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
    // The ring about the cable's own axis, from 180 degrees round by -45 degree steps.
    // The second half turn is the first mirrored through the axis, exactly, so that Update places
    // four points an end and mirrors the other four.
    qwVector3 ring[kSides];
    for (int k = 0; k < kSides / 2; ++k) {
        const double a = (180.0 - 45.0 * k) * M_PI / 180.0;
        ring[k] = qwVector3(float(kRadius * std::sin(a)), float(kRadius * std::cos(a)), 0.0f);
        ring[k + kSides / 2] = qwVector3(-ring[k].x, -ring[k].y, 0.0f);
    }
    std::copy(std::begin(ring), std::end(ring), ring_.begin());
    // Each side: two vertices at the far body (v at the texture's end), two at the near one.
    for (int k = 0; k < kSides; ++k) {
        const int next = (k + 1) % kSides;
        const float u0 = float(k) / kSides, u1 = float(k + 1) / kSides;
        const struct
        {
            const qwVector3& p;
            float u, v;
        } corners[4] = {{ring[k], u0, kTextureLength},
                        {ring[next], u1, kTextureLength},
                        {ring[k], u0, 0.0f},
                        {ring[next], u1, 0.0f}};
        for (int c = 0; c < 4; ++c) {
            float* out = &vertices_[size_t((4 * k + c) * kFloatsPerVertex)];
            out[0] = corners[c].p.x;
            out[1] = corners[c].p.y;
            out[2] = corners[c].p.z;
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

    drawnValid_ = false;
    if (mesh_)
        mesh_->Release();
    mesh_ = new qwMesh(kVertexFormat, kTriangleCount, kVertexCount);
    mesh_->Retain();
    mesh_->CreateTree();
    mesh_->SetSubsetVertices(vertices_.data(), 0);
    mesh_->SetSubsetIndices(indices_.data(), 0);
    if (qwMeshSubset* subset = mesh_->GetSubset(0))
        subset->material.AddTextureStageByName(kTexture);
    mesh_->SetLighting(true);
    mesh_->SetZWriteEnable(true);
    mesh_->SetZEnable(true);
    mesh_->SetNoFog(false);
}

namespace {

// A vertex's position and its u as one value, which goes to the buffer in one store.
using Float4 = float __attribute__((vector_size(16)));

// The ring's points about one end, each with the u of its side edge, and the first point again
// with u 1, which closes the tube. Its axis's offsets for the first half turn, mirrored for the
// second. The ring lies in its body's x-y plane, so the frame's third row never enters; each
// coordinate is the same sums as kit::TransformPoint's, to the bit.
void PlaceRing(const math::Matrix& frame, const qwVector3* ring, Float4* out)
{
    constexpr int kHalf = Cable::kSides / 2;
    Float4 rowX, rowY, at;
    std::memcpy(&rowX, frame.m[0], sizeof rowX);
    std::memcpy(&rowY, frame.m[1], sizeof rowY);
    std::memcpy(&at, frame.m[3], sizeof at);
    for (int k = 0; k < kHalf; ++k) {
        const Float4 d = ring[k].x * rowX + ring[k].y * rowY;
        Float4 first = at + d, second = at - d;
        first[3] = float(k) / Cable::kSides;
        second[3] = float(k + kHalf) / Cable::kSides;
        out[k] = first;
        out[k + kHalf] = second;
    }
    out[Cable::kSides] = out[0];
    out[Cable::kSides][3] = 1.0f;
}

} // namespace

void Cable::Update(float)
{
    if (!crane_ || !mesh_)
        return;
    const SpringNamedAction* winch = crane_->FindWinch();
    kit::RigidBody* a = winch ? winch->GetBodyA() : nullptr;
    kit::RigidBody* b = winch ? winch->GetBodyB() : nullptr;
    qwMeshSubset* subset = mesh_->GetSubset(0);
    qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    if (!a || !b || !subset || !graphics)
        return;
    // The bodies' matrices, as their nodes take them: no quaternion.
    const math::Matrix& frameA = a->GetMatrix();
    const math::Matrix& frameB = b->GetMatrix();
    const float length = (winch->GetWorldEndB() - winch->GetWorldEndA()).Length();
    const float f = std::clamp((kFullLength - length) * kSqueeze, 0.0f, 1.0f);
    const float nearV = f * kTextureLength;
    // A parked crane's cable: the buffer already holds this tube.
    const std::uint32_t handle = subset->vertexHandle;
    if (drawnValid_ && handle == drawnHandle_ && nearV == drawnNearV_ &&
        std::memcmp(&frameA, &drawnA_, sizeof frameA) == 0 && std::memcmp(&frameB, &drawnB_, sizeof frameB) == 0)
        return;
    Float4 ringA[kSides + 1], ringB[kSides + 1];
    PlaceRing(frameA, ring_.data(), ringA);
    PlaceRing(frameB, ring_.data(), ringB);
    // Written straight into the buffer, whole vertices in order: the far ring's two corners of a
    // side (v at the texture's end), then the near ring's; each vertex's position and u in one
    // store, its v in another.
    {
        qwVertexWrite write(graphics->GetBufferPools(), handle);
        if (!write.Data())
            return;
        float* out = reinterpret_cast<float*>(write.Data());
        auto put = [&out](const Float4& xyzu, float v) {
            std::memcpy(out, &xyzu, sizeof xyzu);
            out[4] = v;
            out += kFloatsPerVertex;
        };
        for (int k = 0; k < kSides; ++k) {
            put(ringB[k], kTextureLength);
            put(ringB[k + 1], kTextureLength);
            put(ringA[k], nearV);
            put(ringA[k + 1], nearV);
        }
    }
    drawnA_ = frameA;
    drawnB_ = frameB;
    drawnNearV_ = nearV;
    drawnHandle_ = handle;
    drawnValid_ = true;
    // The tube is written in world space: its bounds follow it, or the view would cull it by where
    // it was built.
    const qwVector3 atA = math::GetTranslation(frameA), atB = math::GetTranslation(frameB);
    subset->boundCentre = (atA + atB) * 0.5f;
    subset->boundRadius = (atB - atA).Length() * 0.5f + kRadius;
}
