#include "vehicles/cranes/Cable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/Controller.h"
#include "platform/physics/RigidBody.h"
#include "render/manager/qwGraphicsManager.h"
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
    // The ring about the cable's own axis, from 180 degrees round by -45 degree steps.
    qwVector3 ring[kSides];
    for (int k = 0; k < kSides; ++k) {
        const double a = (180.0 - 45.0 * k) * M_PI / 180.0;
        ring[k] = qwVector3(float(kRadius * std::sin(a)), float(kRadius * std::cos(a)), 0.0f);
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
    const float length = (winch->GetWorldEndB() - winch->GetWorldEndA()).Length();
    const float f = std::clamp((kFullLength - length) * kSqueeze, 0.0f, 1.0f);
    // The bodies' matrices, as their nodes take them: nine products a point, no quaternion.
    const math::Matrix& frameA = a->GetMatrix();
    const math::Matrix& frameB = b->GetMatrix();
    // Each ring point is a corner of two sides: placed once at each end, each end's frame read once.
    // The vertices are made whole before the buffer is locked.
    qwVector3 ringA[kSides], ringB[kSides];
    kit::TransformPoints(frameA, ring_.data(), ringA, kSides);
    kit::TransformPoints(frameB, ring_.data(), ringB, kSides);
    const float nearV = f * kTextureLength;
    Vertices drawn;
    for (int k = 0; k < kSides; ++k) {
        const int next = (k + 1) % kSides;
        const qwVector3* corners[4] = {&ringB[k], &ringB[next], &ringA[k], &ringA[next]};
        for (int c = 0; c < 4; ++c) {
            const size_t at = size_t((4 * k + c) * kFloatsPerVertex);
            drawn[at] = corners[c]->x;
            drawn[at + 1] = corners[c]->y;
            drawn[at + 2] = corners[c]->z;
            drawn[at + 3] = vertices_[at + 3];
            drawn[at + 4] = c < 2 ? vertices_[at + 4] : nearV;
        }
    }
    std::uint8_t* bytes = graphics->LockVertices(subset->vertexHandle);
    if (!bytes)
        return;
    std::memcpy(bytes, drawn.data(), sizeof drawn);
    graphics->UnlockVertices(subset->vertexHandle);
    // The tube is written in world space: its bounds follow it, or the view would cull it by where
    // it was built.
    const qwVector3 atA = math::GetTranslation(frameA), atB = math::GetTranslation(frameB);
    subset->boundCentre = (atA + atB) * 0.5f;
    subset->boundRadius = (atB - atA).Length() * 0.5f + kRadius;
}
