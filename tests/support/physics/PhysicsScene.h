#pragma once
// Bodies and scenes for physics tests, the benchmark and the determinism tool, built through the
// kit's and the world's public calls only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"

class Physics;
class PhysicsBody;

namespace physics_test {

// A convex box mesh of the given full size, centred on its origin.
std::shared_ptr<kit::MeshGeometry> BoxGeometry(const qwVector3& size);
// A convex ball (a subdivided icosahedron, vertices on the sphere).
std::shared_ptr<kit::MeshGeometry> BallGeometry(float radius);

// A body with one convex primitive of that geometry and mass, not yet in any world.
std::unique_ptr<kit::RigidBody> MakeBody(std::shared_ptr<kit::MeshGeometry> geometry, float mass,
                                         const qwVector3& local = {});
std::unique_ptr<kit::RigidBody> MakeBox(float size, float mass);
// A box of 1 m and that mass placed at the point in the subspace, kept alive by the list.
kit::RigidBody* AddBox(kit::Subspace& subspace, std::vector<std::unique_ptr<kit::RigidBody>>& bodies,
                       float mass, const qwVector3& at);
// A physical object's body around a kit body, placed in the world's active subspace as the
// object's own bodies are; for joints and controllers built in test code.
std::unique_ptr<PhysicsBody> WrapBody(std::unique_ptr<kit::RigidBody> body, const qwVector3& at,
                                      const qwQuaternion& rotation = {});

// The benchmark scene: a plane at 0, 250 boxes of 1 m resting in a grid on it and 250 falling onto
// them from 5 to 20 m, all of 10 kg, built through AddRigidBody.
std::vector<std::unique_ptr<kit::RigidBody>> BuildBoxScene(Physics& physics, int boxCount = 500);
// Where the scene's box i starts.
qwVector3 BoxScenePosition(int i, int boxCount);

// A hash of the bodies' positions and rotations, bit for bit.
uint64_t PoseHash(const std::vector<std::unique_ptr<kit::RigidBody>>& bodies);

} // namespace physics_test
