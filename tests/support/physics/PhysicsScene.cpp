/*
 * Builds convex meshes and kit bodies for physics tests and lays out the benchmark scene.
 * BoxGeometry and BallGeometry make shareable meshes, and MakeBody wraps one in a body with a
 * single primitive. AddBox, WrapBody and BuildBoxScene place such bodies in a subspace or the
 * Physics world, while the caller keeps ownership through the returned pointers or list. PoseHash
 * reads back every body's transform so that two runs can be compared bit for bit.
 */
#include "tests/support/physics/PhysicsScene.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "model/QM_File.h"
#include "model/QM_HavokRigidBody.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"

namespace physics_test {

std::shared_ptr<kit::MeshGeometry> BoxGeometry(const qwVector3& size)
{
    const float x = size.x * 0.5f, y = size.y * 0.5f, z = size.z * 0.5f;
    const qwVector3 v[8] = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z},
                            {-x, -y, z},  {x, -y, z},  {x, y, z},  {-x, y, z}};
    const uint32_t t[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                            3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    return std::make_shared<kit::MeshGeometry>(v, t);
}

std::shared_ptr<kit::MeshGeometry> BallGeometry(float radius)
{
    const float p = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<qwVector3> v = {{-1, p, 0},  {1, p, 0},  {-1, -p, 0}, {1, -p, 0}, {0, -1, p},  {0, 1, p},
                                {0, -1, -p}, {0, 1, -p}, {p, 0, -1},  {p, 0, 1},  {-p, 0, -1}, {-p, 0, 1}};
    std::vector<uint32_t> t = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                               4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                               6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    // Each of the two passes splits every triangle into four, so the 20 faces become 80 and then
    // 320, and the 12 vertices become 42 and then 162, one new vertex per edge.
    for (int level = 0; level < 2; ++level) {
        // Midpoints are cached per pass by the sorted index pair, so both triangles on an edge
        // reuse one vertex and the mesh stays closed.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
        auto middle = [&](uint32_t a, uint32_t b) {
            auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end())
                return it->second;
            v.push_back((v[a] + v[b]) * 0.5f);
            return mid[key] = uint32_t(v.size() - 1);
        };
        std::vector<uint32_t> next;
        for (size_t i = 0; i < t.size(); i += 3) {
            const uint32_t a = t[i], b = t[i + 1], c = t[i + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        t = std::move(next);
    }
    // Midpoints lie inside the sphere, so vertices are pushed out to the radius only after
    // subdividing.
    for (qwVector3& q : v)
        q = q.Normalized() * radius;
    return std::make_shared<kit::MeshGeometry>(v, t);
}

std::unique_ptr<kit::RigidBody> MakeBody(std::shared_ptr<kit::MeshGeometry> geometry, float mass,
                                         const qwVector3& local)
{
    auto body = std::make_unique<kit::RigidBody>();
    kit::PrimitiveDesc desc;
    desc.kind = kit::KindConvexMesh;
    desc.geometry = std::move(geometry);
    desc.mass = mass;
    desc.local.position = local;
    body->AddPrimitive(desc);
    return body;
}

std::unique_ptr<kit::RigidBody> MakeBox(float size, float mass)
{
    return MakeBody(BoxGeometry({size, size, size}), mass);
}

kit::RigidBody* AddBox(kit::Subspace& subspace, std::vector<std::unique_ptr<kit::RigidBody>>& bodies,
                       float mass, const qwVector3& at)
{
    bodies.push_back(MakeBox(1.0f, mass));
    kit::RigidBody* b = bodies.back().get();
    b->SetTransform(at, qwQuaternion());
    subspace.AddBody(*b);
    b->RecomputeMassProperties();
    return b;
}

std::unique_ptr<PhysicsBody> WrapBody(std::unique_ptr<kit::RigidBody> body, const qwVector3& at,
                                      const qwQuaternion& rotation)
{
    // A record without geometry gives an empty body, which the kit body takes the place of.
    QM_File file;
    QM_HavokRigidBody record;
    auto wrapped = std::make_unique<PhysicsBody>(file, record);
    // The raw pointer is taken before the body moves into the wrapper, because the world is handed
    // the kit body itself.
    kit::RigidBody* raw = body.get();
    wrapped->SetRigidBody(std::move(body));
    // Without a Physics instance, the body is wrapped but placed nowhere.
    if (Physics* physics = Physics::GetInstance())
        physics->AddRigidBody(raw, at, rotation);
    return wrapped;
}

qwVector3 BoxScenePosition(int i, int boxCount)
{
    // For 500 boxes, resting is 250 and side is ceil(15.81) = 16, so box 0 rests at (-12, 0.5,
    // -12). The 1.5 m pitch leaves 0.5 m between the 1 m boxes.
    const int resting = boxCount / 2;
    const int side = int(std::ceil(std::sqrt(float(resting))));
    if (i < resting) {
        const int gx = i % side, gz = i / side;
        return {float(gx) * 1.5f - side * 0.75f, 0.5f, float(gz) * 1.5f - side * 0.75f};
    }
    const int k = i - resting;
    // Falling box k takes column k % side and row (k / side) % side. With 250 falling boxes and
    // 256 cells, each box gets its own cell, and since 7 shares no factor with 16, (k * 7) % 16
    // cycles through all 16 heights.
    const int gx = k % side, gz = (k / side) % side;
    // Heights 5..20 m, spread so no two falling boxes start inside each other.
    const float height = 5.0f + float((k * 7) % 16);
    return {float(gx) * 1.5f - side * 0.75f + 0.2f, height + 0.01f * float(k % 5),
            float(gz) * 1.5f - side * 0.75f + 0.1f};
}

std::vector<std::unique_ptr<kit::RigidBody>> BuildBoxScene(Physics& physics, int boxCount)
{
    physics.AddPlane(0.0f, qwVector3(0.0f, 1.0f, 0.0f));
    auto geometry = BoxGeometry({1.0f, 1.0f, 1.0f});
    std::vector<std::unique_ptr<kit::RigidBody>> bodies;
    // One geometry is shared by every body; the world is given only raw pointers, so the returned
    // list owns the bodies.
    bodies.reserve(size_t(boxCount));
    for (int i = 0; i < boxCount; ++i) {
        bodies.push_back(MakeBody(geometry, 10.0f));
        physics.AddRigidBody(bodies.back().get(), BoxScenePosition(i, boxCount), qwQuaternion());
    }
    return bodies;
}

uint64_t PoseHash(const std::vector<std::unique_ptr<kit::RigidBody>>& bodies)
{
    // Each body adds seven floats (position, then rotation w and vector), each mixed as four bytes
    // lowest first by xor then multiply. The hash therefore depends on body order and exact bits,
    // and tells 0.0 from -0.0.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    for (const auto& b : bodies) {
        const kit::Transform t = b->GetTransform();
        for (float f :
             {t.position.x, t.position.y, t.position.z, t.rotation.w, t.rotation.v.x, t.rotation.v.y, t.rotation.v.z})
            mix(f);
    }
    return h;
}

} // namespace physics_test
