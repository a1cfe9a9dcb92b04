/*
 * Builds a physics body from a model file's rigid-body record (a kit rigid body, its plane or mesh
 * primitives, and a tree of display nodes), or wraps an existing kit body under a fresh named
 * node. Build runs AddRecordPrimitives for the root record and then for each child. That routine
 * picks the collision geometry through CollisionNameOf and FindGeo, makes the primitive in
 * CreateMeshPrimitive, attaches display meshes through AddDisplay and records the pair with
 * AddPrim. Poses come from row matrices split by DecomposeRows. The root's pose is kept in
 * buildPosition_/buildRotation_ and used both for the model node and for adding the body to the
 * Physics world. A massless mesh sets fixOnUpdate_, and the next Update then makes the body fixed.
 */
#include "physics/PhysicsBody.h"

#include <algorithm>
#include <cmath>

#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "model/QM_HavokRigidBody.h"
#include "physics/Physics.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "render/mesh/MeshManager.h"
#include "render/scene/qw3DObject.h"
#include "render/mesh/qwModel.h"
#include "services/base/qwDiagnostics.h"

namespace physics_build {

namespace {

// Turns a rotation matrix, given as the images of the x, y and z axes, into a quaternion. The
// branch follows the largest of the trace and the diagonal entries, so s stays well away from
// zero. For the identity the trace is 3 and s = sqrt(4)*2 = 4, so the 0.25*s component is 1 and
// the other three are 0.
qwQuaternion FromColumns(const qwVector3& x, const qwVector3& y, const qwVector3& z)
{
    // R has the images of the axes as its columns.
    const float r00 = x.x, r10 = x.y, r20 = x.z;
    const float r01 = y.x, r11 = y.y, r21 = y.z;
    const float r02 = z.x, r12 = z.y, r22 = z.z;
    const float trace = r00 + r11 + r22;
    qwQuaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = qwQuaternion(0.25f * s, (r21 - r12) / s, (r02 - r20) / s, (r10 - r01) / s);
    } else if (r00 > r11 && r00 > r22) {
        const float s = std::sqrt(1.0f + r00 - r11 - r22) * 2.0f;
        q = qwQuaternion((r21 - r12) / s, 0.25f * s, (r01 + r10) / s, (r02 + r20) / s);
    } else if (r11 > r22) {
        const float s = std::sqrt(1.0f + r11 - r00 - r22) * 2.0f;
        q = qwQuaternion((r02 - r20) / s, (r01 + r10) / s, 0.25f * s, (r12 + r21) / s);
    } else {
        const float s = std::sqrt(1.0f + r22 - r00 - r11) * 2.0f;
        q = qwQuaternion((r10 - r01) / s, (r02 + r20) / s, (r12 + r21) / s, 0.25f * s);
    }
    // Rounding in the branches can leave q slightly off unit length, so it is normalized here.
    return kit::NormalizedOrIdentity(q);
}

} // namespace

// Rows 0 to 2 are the images of the x, y and z axes and row 3 is the translation. Scale and skew
// are dropped: x is normalized, y is made square to x, and z is rebuilt as x cross y. The third
// row therefore only affects the warning, and a mirrored matrix comes out as a proper rotation.
void DecomposeRows(const float rows[4][3], qwQuaternion& rotation, qwVector3& position, const char* what)
{
    bool finite = true;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            finite = finite && std::isfinite(rows[r][c]);
    // Any NaN or infinity resets both the rotation and the position, not just the part it sits in.
    if (!finite) {
        qw::DebugPrintf("[PhysicsBody] : the transform of \"%s\" is not finite; the identity is used\n", what);
        rotation = qwQuaternion();
        position = qwVector3();
        return;
    }
    position = qwVector3(rows[3][0], rows[3][1], rows[3][2]);
    qwVector3 x(rows[0][0], rows[0][1], rows[0][2]);
    qwVector3 y(rows[1][0], rows[1][1], rows[1][2]);
    const qwVector3 z0(rows[2][0], rows[2][1], rows[2][2]);
    // Squared lengths and pairwise dots are checked within 1e-3, and the positive triple product
    // rejects a mirrored basis. Failing this only prints a warning.
    const bool orthonormal =
        std::fabs(x.LengthSquared() - 1.0f) < 1e-3f && std::fabs(y.LengthSquared() - 1.0f) < 1e-3f &&
        std::fabs(z0.LengthSquared() - 1.0f) < 1e-3f && std::fabs(Dot(x, y)) < 1e-3f && std::fabs(Dot(x, z0)) < 1e-3f &&
        std::fabs(Dot(y, z0)) < 1e-3f && Dot(Cross(x, y), z0) > 0.0f;
    if (!orthonormal)
        qw::DebugPrintf("[PhysicsBody] : the transform of \"%s\" is scaled or skewed; only its rotation is used\n",
                        what);
    // A zero x axis leaves the rotation at identity, while the position set above is kept.
    if (x.Normalize() == 0.0f) {
        rotation = qwQuaternion();
        return;
    }
    // This step removes the part of y that lies along x. For example, x=(1,0,0) and y=(1,1,0) give
    // y=(0,1,0).
    y = y - x * Dot(x, y);
    // When y was parallel to x, a fixed axis is crossed with x instead. The 0.9 test avoids
    // crossing x with an axis nearly parallel to it, which would give a near-zero result.
    if (y.Normalize() == 0.0f) {
        // Any axis at right angles to x.
        y = std::fabs(x.x) < 0.9f ? Cross(x, qwVector3(1, 0, 0)) : Cross(x, qwVector3(0, 1, 0));
        y.Normalize();
    }
    rotation = FromColumns(x, y, Cross(x, y));
}

void DecomposeNodeTM(const QM_NodeTM& tm, qwQuaternion& rotation, qwVector3& position)
{
    DecomposeRows(tm.rows, rotation, position, tm.GetName());
}

} // namespace physics_build

namespace {

// An empty wanted name matches nothing, so an empty name never selects an unnamed geometry object.
bool NameIs(const QM_Text& name, const std::string& wanted)
{
    return !wanted.empty() && name.has_value() && *name == wanted;
}

// The index of the first geometry object of exactly that name, or -1.
std::int32_t FindGeo(const QM_File& file, const std::string& name)
{
    if (name.empty())
        return -1;
    const auto geos = file.GeoObjects();
    for (std::size_t i = 0; i < geos.size(); ++i)
        if (geos[i] && NameIs(geos[i]->name, name))
            return static_cast<std::int32_t>(i);
    return -1;
}

std::string TextOf(const QM_Text& text)
{
    return text.value_or(std::string());
}

// Fewer than four distinct points, or all of them in one plane: a shape without volume.
bool IsFlat(const std::vector<qwVector3>& points)
{
    if (points.size() < 4)
        return true;
    // Three passes run in turn: the point farthest from p0, then the point farthest from that
    // line, then the point farthest from that plane. If any pass stays under its tolerance, the
    // points are coincident, collinear or coplanar. The first two passes use squared distances
    // (1e-12), the last a plain distance (1e-6). Duplicate points are harmless, since they only
    // add zero distances.
    const qwVector3 p0 = points[0];
    auto farthest = [&](auto distance) {
        std::size_t best = 0;
        float bestDistance = 0.0f;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const float d = distance(points[i]);
            if (d > bestDistance)
                bestDistance = d, best = i;
        }
        return std::pair(best, bestDistance);
    };
    const auto [i1, d1] = farthest([&](const qwVector3& p) { return (p - p0).LengthSquared(); });
    if (d1 < 1e-12f)
        return true;
    const qwVector3 edge = (points[i1] - p0).Normalized();
    const auto [i2, d2] = farthest([&](const qwVector3& p) { return Cross(edge, p - p0).LengthSquared(); });
    if (d2 < 1e-12f)
        return true;
    const qwVector3 normal = Cross(edge, points[i2] - p0).Normalized();
    const auto [i3, d3] = farthest([&](const qwVector3& p) { return std::fabs(Dot(normal, p - p0)); });
    // For example, the four corners of a unit square in z=0 give d3 = 0, so the set is flat.
    return d3 < 1e-6f;
}

void Place(qw3DObject& node, const qwVector3& position, const qwQuaternion& rotation)
{
    node.SetPose(position, ToXyzw(rotation));
}

} // namespace

PhysicsBody::PhysicsBody(QM_File& file, const QM_HavokRigidBody& record)
{
    Build(file, record);
}

// Each existing primitive gets a PhysicsPrim under the given name with no display object. Unlike
// Build, this path does not add the body to the Physics world.
PhysicsBody::PhysicsBody(std::unique_ptr<kit::RigidBody> body, const std::string& name)
{
    SetRigidBody(std::move(body));
    SetModel(new qw3DObject());
    model_->SetName(name);
    if (rigidBody_)
        for (const auto& primitive : rigidBody_->GetPrimitives())
            AddPrim(primitive.get(), name, nullptr);
}

PhysicsBody::~PhysicsBody()
{
    // The kit body tells its listeners (joints, springs, the segment-cast solver) and leaves its
    // subspace before anything else goes.
    rigidBody_.reset();
    // The model goes only after the body has been destroyed.
    SetModel(nullptr);
}

const std::string& PhysicsBody::GetName() const
{
    // The static empty string lets a reference be returned when there is no model.
    static const std::string none;
    return model_ ? model_->GetName() : none;
}

// The new node is retained before the old one is released, so passing the current node again never
// drops its count to zero in between.
void PhysicsBody::SetModel(qw3DObject* node)
{
    if (node)
        node->Retain();
    if (model_)
        model_->Release();
    model_ = node;
}

void PhysicsBody::SetRigidBody(std::unique_ptr<kit::RigidBody> body)
{
    rigidBody_ = std::move(body);
}

// The order here matters. The root's AddRecordPrimitives fills buildPosition_/buildRotation_, and
// only then are the model placed and the children added. The body joins the world at that pose
// once all primitives exist.
void PhysicsBody::Build(QM_File& file, const QM_HavokRigidBody& record)
{
    SetRigidBody(std::make_unique<kit::RigidBody>());
    SetModel(new qw3DObject());
    kit::RigidBody& body = *rigidBody_;
    if (!std::isfinite(record.friction) || !std::isfinite(record.elasticity))
        qw::DebugPrintf("[PhysicsBody] : \"%s\" has a friction or elasticity that is not finite; the defaults stay\n",
                        record.GetName());
    body.SetFriction(record.friction);
    body.SetElasticity(record.elasticity);
    // Only the exact value 1 pins the body.
    if (record.unyielding == 1)
        body.SetPinned(true);
    buildPosition_ = qwVector3();
    buildRotation_ = qwQuaternion();
    model_->SetName(record.GetName());
    AddRecordPrimitives(file, record, nullptr);
    // For a plane root, or a root whose collision geometry is not found, the build pose stays at
    // identity.
    Place(*model_, buildPosition_, buildRotation_);
    for (int i = 0; i < record.children.GetCount(); ++i)
        if (const QM_HavokRigidBody* child = record.children.GetBody(i))
            AddRecordPrimitives(file, *child, &record);
    // Without a Physics instance the body is built but belongs to no world.
    if (Physics* physics = Physics::GetInstance())
        physics->AddRigidBody(&body, buildPosition_, buildRotation_);
    if (record.disableCollisions)
        SetPhantom(true);
}

namespace {

// A plane record: the body becomes the fixed ground plane it describes.
void AddPlane(kit::RigidBody& body, const QM_HavokRigidBody& record)
{
    qwQuaternion rotation;
    qwVector3 position;
    physics_build::DecomposeNodeTM(record.nodeTM, rotation, position);
    // The plane's normal is the record's local y axis after rotation, and its offset is
    // normal·position. For example, the identity rotation at (0,2,0) gives normal (0,1,0) and
    // offset 2.
    const qwVector3 normal = kit::Rotate(rotation, qwVector3(0, 1, 0));
    kit::PrimitiveDesc desc;
    desc.kind = kit::KindPlane;
    desc.geometry = std::make_shared<kit::PlaneGeometry>(normal, Dot(normal, position));
    body.AddPrimitive(desc);
    body.SetFriction(record.friction);
    body.SetMass(record.mass);
}

// The geometry a record collides with, by its simulation kind; false for a kind with none.
bool CollisionNameOf(const QM_HavokRigidBody& record, std::string& collisionName, bool& convex)
{
    // Kinds 0, 1, 2 and 4 collide with the record's own geometry, and kind 3 with its proxy, all
    // convex. Kind 5 uses its own geometry and kind 6 the proxy, both as polygon meshes. In the
    // convex cases, convex keeps the value the caller set.
    switch (record.simulationGeometry) {
    case 0:
    case 1:
    case 2:
    case 4:
        collisionName = TextOf(record.name);
        break;
    case 3:
        collisionName = TextOf(record.geometryProxyName);
        break;
    case 5:
        collisionName = TextOf(record.name);
        convex = false;
        break;
    case 6:
        collisionName = TextOf(record.geometryProxyName);
        convex = false;
        break;
    default:
        return false;
    }
    return true;
}

} // namespace

void PhysicsBody::AddRecordPrimitives(QM_File& file, const QM_HavokRigidBody& record, const QM_HavokRigidBody* parent)
{
    kit::RigidBody& body = *rigidBody_;
    // geometryType 1 is a plane and 0 a mesh. Any other value adds nothing.
    if (record.geometryType == 1) {
        AddPlane(body, record);
        return;
    }
    if (record.geometryType != 0)
        return;

    bool convex = true;
    std::string collisionName;
    if (!CollisionNameOf(record, collisionName, convex))
        return; // no collision geometry, and so no primitive
    // A child of a display-proxied body shows nothing of its own.
    std::string displayName = record.useDisplayProxy ? TextOf(record.displayProxyName) : TextOf(record.name);
    if (parent && parent->useDisplayProxy)
        displayName.clear();

    const std::int32_t collisionIndex = FindGeo(file, collisionName);
    if (collisionIndex < 0)
        return;
    const QM_GeoObject& collision = *file.GetGeomObject(collisionIndex);

    qwVector3 localPosition;
    qwQuaternion localRotation;
    // A child takes its local pose from its own geometry object when one has its name, and
    // otherwise from the collision geometry. The root's pose becomes the body pose, and its
    // primitive sits at the body origin with an identity local transform.
    if (parent) {
        const std::int32_t own = FindGeo(file, TextOf(record.name));
        const QM_GeoObject& placed = own >= 0 ? *file.GetGeomObject(own) : collision;
        physics_build::DecomposeNodeTM(placed.nodeTM, localRotation, localPosition);
    } else {
        physics_build::DecomposeNodeTM(record.nodeTM, buildRotation_, buildPosition_);
    }

    kit::Primitive* primitive = nullptr;
    // A faceless collision object makes no primitive, but its display is still attached. Because
    // AddPrim is skipped in that case, the display node is not tracked in primitives_.
    if (collision.mesh.NumFaces() > 0) {
        primitive = CreateMeshPrimitive(body, file, collisionIndex, record.mass, localPosition, localRotation, convex);
        // This marks a single primitive as a phantom. Build also makes the whole body a phantom
        // for a root record with collisions disabled.
        if (primitive && record.disableCollisions)
            primitive->SetPhantom(true);
    }

    qw3DObject* display = AddDisplay(file, record, displayName, localPosition, localRotation);
    if (primitive)
        AddPrim(primitive, TextOf(collision.name), display);
}

// The record's display geometry under the body's model, placed where the record sits, and a
// display proxy's parts grouped under it. Null when there is nothing to show.
qw3DObject* PhysicsBody::AddDisplay(QM_File& file, const QM_HavokRigidBody& record, const std::string& displayName,
                                    const qwVector3& localPosition, const qwQuaternion& localRotation)
{
    MeshManager* meshes = MeshManager::GetInstance();
    qw3DObject* display = nullptr;
    if (!meshes)
        return nullptr;
    const std::int32_t displayIndex = FindGeo(file, displayName);
    if (displayIndex >= 0 && file.GetGeomObject(displayIndex)->mesh.NumFaces() > 0) {
        qwModel* instance = meshes->GetMesh(&file, displayIndex);
        // When attaching fails, the instance is released so it does not outlive the failed attach.
        if (model_->AddChild(instance)) {
            Place(*instance, localPosition, localRotation);
            display = instance;
        } else {
            instance->Release();
        }
    }
    // Every faced geometry whose parent is the display name goes into one group, created on first
    // need. The group sits under the display if there is one and under the model otherwise, and
    // stands in as the display when there is none.
    if (record.useDisplayProxy && !displayName.empty()) {
        qw3DObject* group = nullptr;
        const auto geos = file.GeoObjects();
        for (std::size_t i = 0; i < geos.size(); ++i) {
            const QM_GeoObject* geo = geos[i];
            if (!geo || geo->mesh.NumFaces() == 0 || !NameIs(geo->parent, displayName))
                continue;
            if (!group) {
                group = new qw3DObject();
                qw3DObject* holder = display ? display : model_;
                holder->AddChild(group);
            }
            qwModel* instance = meshes->GetMesh(&file, static_cast<std::int32_t>(i));
            if (!group->AddChild(instance))
                instance->Release();
        }
        if (!display)
            display = group;
    }
    return display;
}

kit::Primitive* PhysicsBody::CreateMeshPrimitive(kit::RigidBody& body, QM_File& file, std::int32_t geoIndex, float mass,
                                                 const qwVector3& position, const qwQuaternion& rotation, bool convex)
{
    const QM_GeoObject* geo = file.GetGeomObject(geoIndex);
    if (!geo)
        return nullptr;
    const QM_Mesh& mesh = geo->mesh;
    std::vector<qwVector3> vertices;
    vertices.reserve(mesh.vertices.size());
    bool finite = true;
    // A non-finite vertex is set to 0 rather than removed, so the face indices keep pointing at
    // the right vertices.
    for (const QM_Point3& p : mesh.vertices) {
        qwVector3 v(p.x, p.y, p.z);
        if (!kit::IsFinite(v)) {
            finite = false;
            v = qwVector3();
        }
        vertices.push_back(v);
    }
    if (!finite)
        qw::DebugPrintf("[PhysicsBody] : collision mesh \"%s\" has vertices that are not finite; they are put at 0\n",
                        geo->GetName());
    // Indices are kept as stored: each is checked, negative ones too.
    const std::int64_t count = static_cast<std::int64_t>(vertices.size());
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.faces.size() * 3);
    std::size_t skipped = 0;
    for (const QM_Face& f : mesh.faces) {
        const std::int64_t corner[3] = {f.a, f.b, f.c};
        if (std::any_of(std::begin(corner), std::end(corner),
                        [count](std::int64_t i) { return i < 0 || i >= count; })) {
            ++skipped;
            continue;
        }
        for (std::int64_t i : corner)
            indices.push_back(static_cast<std::uint32_t>(i));
    }
    if (skipped)
        qw::DebugPrintf("[PhysicsBody] : collision mesh \"%s\": %zu faces with a vertex index outside its %zu "
                        "vertices were skipped\n",
                        geo->GetName(), skipped, vertices.size());
    // A flat mesh is only reported; the primitive is still created.
    if (IsFlat(vertices))
        qw::DebugPrintf("[PhysicsBody] : collision mesh \"%s\" encloses no volume\n", geo->GetName());

    // A NaN or negative mass becomes 0 and then follows the massless path below.
    if (!std::isfinite(mass) || mass < 0.0f) {
        qw::DebugPrintf("[PhysicsBody] : collision mesh \"%s\" has a mass that is not a number of 0 or more; 0 is "
                        "used\n",
                        geo->GetName());
        mass = 0.0f;
    }
    // A massless mesh is built with kMasslessMass, and the next Update calls MakeFixed, which sets
    // the body's mass to 0.
    if (mass == 0.0f) {
        mass = kMasslessMass;
        fixOnUpdate_ = true;
    }
    kit::PrimitiveDesc desc;
    desc.kind = convex ? kit::KindConvexMesh : kit::KindPolygonMesh;
    desc.geometry = std::make_shared<kit::MeshGeometry>(vertices, indices);
    desc.local = kit::Transform{kit::NormalizedOrIdentity(rotation), position};
    desc.mass = mass;
    return body.AddPrimitive(desc);
}

void PhysicsBody::AddPrim(kit::Primitive* primitive, const std::string& name, qw3DObject* display)
{
    // Each PhysicsPrim keeps the primitive, its name, its display node and the body's model.
    primitives_.push_back(std::make_shared<PhysicsPrim>(primitive, name, display, model_));
}

void PhysicsBody::Update()
{
    // The flag is cleared after the first Update, so MakeFixed runs once per build.
    if (fixOnUpdate_) {
        MakeFixed();
        fixOnUpdate_ = false;
    }
}

kit::Transform PhysicsBody::GetTransform() const
{
    static const kit::Transform identity;
    return rigidBody_ ? rigidBody_->GetTransform() : identity;
}

void PhysicsBody::SetPosition(float x, float y, float z)
{
    if (rigidBody_)
        rigidBody_->SetPosition(qwVector3(x, y, z));
}

void PhysicsBody::MakeFixed()
{
    if (rigidBody_)
        rigidBody_->SetMass(0.0f);
}

void PhysicsBody::SetPinned(bool pinned)
{
    if (rigidBody_)
        rigidBody_->SetPinned(pinned);
}

void PhysicsBody::SetActive(bool active)
{
    if (rigidBody_)
        rigidBody_->SetActive(active);
}

void PhysicsBody::SetPhantom(bool phantom)
{
    if (rigidBody_)
        rigidBody_->SetPhantom(phantom);
}

// The first primitive with that name wins. Names come from the collision geometry, or from the
// name given to the wrapping constructor, so several primitives can share one.
kit::Primitive* PhysicsBody::FindPrimitive(std::string_view name) const
{
    for (const auto& prim : primitives_)
        if (prim->GetName() == name)
            return prim->GetPrimitive();
    return nullptr;
}

bool PhysicsBody::OwnsPrimitive(const kit::Primitive* primitive) const
{
    return primitive && std::any_of(primitives_.begin(), primitives_.end(),
                                    [primitive](const auto& p) { return p->GetPrimitive() == primitive; });
}

void PhysicsBody::CollectPrimitives(std::vector<kit::Primitive*>& out, bool includePhantoms,
                                    bool includeUnrendered) const
{
    for (const auto& prim : primitives_) {
        kit::Primitive* p = prim->GetPrimitive();
        // Phantom primitives are left out unless includePhantoms is set. A primitive without a
        // display node, or whose node has its render flag off, is left out unless
        // includeUnrendered is set. For example, the wrapping constructor's primitives have no
        // display node, so they appear only with includeUnrendered.
        if (!p || (p->IsPhantom() && !includePhantoms))
            continue;
        const qw3DObject* display = prim->GetDisplayObject();
        if ((!display || !display->GetRenderFlag()) && !includeUnrendered)
            continue;
        out.push_back(p);
    }
}

void PhysicsBody::CollectDisplayObjects(std::vector<qw3DObject*>& out) const
{
    // Only non-phantom primitives that have a display node contribute, one node each.
    for (const auto& prim : primitives_)
        if (prim->GetPrimitive() && !prim->GetPrimitive()->IsPhantom() && prim->GetDisplayObject())
            out.push_back(prim->GetDisplayObject());
}
