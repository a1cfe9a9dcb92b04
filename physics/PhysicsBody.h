#pragma once
// One rigid body of a physical object, built from one rigid-body record of its model file: the kit
// body with one primitive per usable collision geometry, and a scene node that carries the display
// meshes. Held by shared pointer in its object's body list; it owns the kit body and one reference
// to its node.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/physics/Types.h"
#include "render/math/qwQuaternion.h"
#include "render/math/qwVector3.h"

class QM_File;
class QM_HavokRigidBody;
class QM_NodeTM;
class qw3DObject;

namespace kit {
class Primitive;
class RigidBody;
} // namespace kit

// One collision primitive of a body with what it is shown by. The kit body owns the primitive;
// the nodes are not counted (the body's node holds them).
class PhysicsPrim
{
public:
    PhysicsPrim(kit::Primitive* primitive, std::string name, qw3DObject* display, qw3DObject* bodyNode)
        : primitive_(primitive), name_(std::move(name)), display_(display), bodyNode_(bodyNode)
    {
    }
    virtual ~PhysicsPrim() = default;

    kit::Primitive* GetPrimitive() const { return primitive_; }
    const std::string& GetName() const { return name_; }
    qw3DObject* GetDisplayObject() const { return display_; }
    qw3DObject* GetBodyNode() const { return bodyNode_; }

private:
    kit::Primitive* primitive_;
    std::string name_;
    qw3DObject* display_;
    qw3DObject* bodyNode_;
};

class PhysicsBody
{
public:
    // The mass a massless primitive gets until its body is fixed at the first update.
    static constexpr float kMasslessMass = 1.0e9f;

    // Builds the body from the record and adds it to the physics world's active subspace.
    PhysicsBody(QM_File& file, const QM_HavokRigidBody& record);
    // A body made in code (the terrain's ground): the kit body, already in the world, with every
    // primitive it has, and an empty node of that name.
    PhysicsBody(std::unique_ptr<kit::RigidBody> body, const std::string& name);
    // Tells the kit body's listeners, leaves the world and releases the node.
    virtual ~PhysicsBody();
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    // Fixes the body now when a massless primitive asked for it.
    virtual void Update();

    // The rigid body's pose, or the identity without one.
    kit::Transform GetTransform() const;
    void SetPosition(float x, float y, float z);
    void MakeFixed();
    void SetPinned(bool pinned);
    void SetActive(bool active);
    void SetPhantom(bool phantom);

    // The first primitive of exactly that name, or null.
    kit::Primitive* FindPrimitive(std::string_view name) const;
    bool OwnsPrimitive(const kit::Primitive* primitive) const;
    // Appends the primitives that pass: phantoms only with includePhantoms, primitives shown by
    // nothing or by a hidden node only with includeUnrendered.
    void CollectPrimitives(std::vector<kit::Primitive*>& out, bool includePhantoms, bool includeUnrendered) const;
    // Appends the display objects of the solid primitives that have one.
    void CollectDisplayObjects(std::vector<qw3DObject*>& out) const;

    // Takes one reference to the node and gives the old one back.
    void SetModel(qw3DObject* node);
    void SetRigidBody(std::unique_ptr<kit::RigidBody> body);

    qw3DObject* GetModel() const { return model_; }
    qw3DObject* GetRenderObject() const { return model_; }
    kit::RigidBody* GetRigidBody() const { return rigidBody_.get(); }
    const std::vector<std::shared_ptr<PhysicsPrim>>& GetPrimitives() const { return primitives_; }
    bool GetFixOnUpdate() const { return fixOnUpdate_; }
    // The node's name: the record's.
    const std::string& GetName() const;

    // ---- Building ----
    void Build(QM_File& file, const QM_HavokRigidBody& record);
    // The record's primitives and display meshes; without a parent it also places the body.
    void AddRecordPrimitives(QM_File& file, const QM_HavokRigidBody& record, const QM_HavokRigidBody* parent);
    qw3DObject* AddDisplay(QM_File& file, const QM_HavokRigidBody& record, const std::string& displayName,
                           const qwVector3& localPosition, const qwQuaternion& localRotation);
    // A mesh primitive of the geometry object; a mass of 0 (or one that is not a finite positive
    // number) becomes kMasslessMass and asks for the body to be fixed at the first update.
    kit::Primitive* CreateMeshPrimitive(kit::RigidBody& body, QM_File& file, std::int32_t geoIndex, float mass,
                                        const qwVector3& position, const qwQuaternion& rotation, bool convex);
    void AddPrim(kit::Primitive* primitive, const std::string& name, qw3DObject* display);

private:
    qw3DObject* model_ = nullptr; // one reference
    std::unique_ptr<kit::RigidBody> rigidBody_;
    std::vector<std::shared_ptr<PhysicsPrim>> primitives_;
    bool fixOnUpdate_ = false;
    // Where the record placed the body while it is built.
    qwVector3 buildPosition_;
    qwQuaternion buildRotation_;
};

namespace physics_build {

// The rotation and translation of a node transform. Rows that are not finite give the identity;
// scaled or sheared rows are made orthonormal first, so only the rotation is taken. A line goes
// to the debugger output when the transform had to be mended.
void DecomposeNodeTM(const QM_NodeTM& tm, qwQuaternion& rotation, qwVector3& position);
// The same for the 4 x 3 rows of a constraint's end transform.
void DecomposeRows(const float rows[4][3], qwQuaternion& rotation, qwVector3& position, const char* what);

} // namespace physics_build
