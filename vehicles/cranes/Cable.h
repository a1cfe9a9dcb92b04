#pragma once
// The winch cable of a crane: a textured tube of eight sides drawn between the two bodies of the
// crane's spring "Spring01", its texture squeezed as the cable shortens. A level object: the crane
// makes it and hands it to the level, which owns and updates it. The crane and the cable forget
// each other when either goes, so a cable left in the level after its crane stops drawing.
//
// The tube is built once, a metre long along its own z axis, and each frame only its node's matrix
// and its material's texture transform change: the vertices are never written again.

#include <array>
#include <cstdint>
#include <cstring>

#include "physics/GameObject.h"
#include "render/math/Matrix.h"

class Crane;
class qwMesh;
class qwMeshSubset;

namespace kit {
class Spring;
} // namespace kit

class Cable : public GameObject
{
public:
    static constexpr int kSides = 8;
    static constexpr int kVertexCount = kSides * 4;
    static constexpr int kTriangleCount = kSides * 2;
    static constexpr int kFloatsPerVertex = 5; // x, y, z, u, v
    // Position and one texture-coordinate pair.
    static constexpr std::uint32_t kVertexFormat = 0x102;
    static constexpr float kRadius = 0.0375f;
    static constexpr float kTextureLength = 60.0f;
    // The spring length at which the texture runs its full length, and the squeeze per metre.
    static constexpr float kFullLength = 15.742f;
    static constexpr float kSqueeze = 0.06650263f;
    static constexpr const char* kTexture = "Resources\\Crane\\maps\\Cable.bmp";

    using Vertices = std::array<float, kVertexCount * kFloatsPerVertex>;

    explicit Cable(Crane* crane);
    ~Cable() override;
    Cable(const Cable&) = delete;
    Cable& operator=(const Cable&) = delete;

    // The ring, the vertices and the triangles, and the mesh that draws them.
    void Build();
    qw3DObject* GetModel() const override;
    // Moves the tube's ends onto the spring's bodies; the frame time is not used. Nothing is read
    // when no body has moved since the tube was last placed.
    void Update(float dt) override;
    // Moves the tube's ends onto the spring's bodies from their matrices at hand (frame a the
    // spring's body A's, frame b its body B's): the crane hands over what it has just given their
    // nodes. Matrices the tube was last placed from change nothing.
    void Follow(const kit::Spring& spring, const math::Matrix& frameA, const math::Matrix& frameB);
    // Stretches the tube from the origin of frame a (its near end, z 0) to that of frame b (its
    // far end, z 1): its rings stand square to the cable, turned about it as frame a's x axis
    // turns, so that a cable hanging down a's -z has its near ring in a's own x-y plane. The
    // texture is squeezed for a spring of the given length.
    void Place(const math::Matrix& a, const math::Matrix& b, float springLength);
    // Four floats at once: a row of a matrix, or a point with a fourth lane that is not used.
    using Float4 = float __attribute__((vector_size(16)));
    // A point given in a body's frame carried into the world by the frame's rows, as the tube
    // works out the winch's ends.
    static Float4 WorldPoint(const Float4 (&rows)[4], const qwVector3& local)
    {
        return local.x * rows[0] + local.y * rows[1] + local.z * rows[2] + rows[3];
    }
    // The same through the body's matrix.
    static qwVector3 WorldPoint(const math::Matrix& frame, const qwVector3& local)
    {
        Float4 rows[4];
        std::memcpy(rows, frame.m, sizeof rows);
        const Float4 p = WorldPoint(rows, local);
        return {p[0], p[1], p[2]};
    }

    Crane* GetCrane() const { return crane_; }
    // The crane going: nothing is read from it any more.
    void ClearCrane() { crane_ = nullptr; }
    qwMesh* GetMesh() const { return mesh_; }
    // The tube in its own frame, as Build made it: each side's first two vertices at the far end.
    const Vertices& GetLocalVertices() const { return vertices_; }
    const std::array<std::uint16_t, kTriangleCount * 3>& GetIndices() const { return indices_; }

private:
    // Update's work once something moved: the spring's bodies' own matrices.
    void FollowBodies();

    Crane* crane_;                   // not owned
    qwMesh* mesh_ = nullptr;         // one reference
    qwMeshSubset* subset_ = nullptr; // the mesh's one subset
    Vertices vertices_{};
    std::array<std::uint16_t, kTriangleCount * 3> indices_{};
    // What the tube was last placed from; unchanged, nothing is worked out again. The bodies'
    // motion serial when it was: unchanged, nothing is even read.
    math::Matrix placedA_{}, placedB_{};
    std::uint64_t placedSerial_ = 0;
    bool placedValid_ = false;
};
