#pragma once
// A game object with a model and physics, built from one model file: its rigid bodies, dashpots,
// springs, constraint groups with their joints and controllers, disabled collision pairs and, while
// the light-effects flag is raised, its lights. Vehicles, props, building pieces, hoppers, dirt
// clumps and interiors derive from it or own one. It owns everything it built; the model file
// belongs to the graphics manager's registry.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "physics/GameObject.h"
#include "render/math/qwQuaternion.h"
#include "render/math/qwVector3.h"

class Controller;
class PhysicsBody;
class QM_File;
class QM_HavokConstraint;
class SpringNamedAction;
class qw3DObject;

namespace kit {
class Action;
class ConstraintGroup;
class Primitive;
class RigidBody;
} // namespace kit

class PhysicalObject : public GameObject
{
public:
    // Object types the jobsite code reads.
    enum Type : std::int32_t
    {
        kTypePlain = 0,
        kTypeVehicle = 1,
        kTypeDirtClump = 2,
        kTypeSedan = 5,
    };

    // The empty object: a node and nothing else (the terrain fills its own).
    PhysicalObject();
    // Builds the object from the model file at the path.
    explicit PhysicalObject(const std::string& modelPath);
    // Springs, dashpots, controllers and groups go first, then the node, then the bodies.
    ~PhysicalObject() override;
    PhysicalObject(const PhysicalObject&) = delete;
    PhysicalObject& operator=(const PhysicalObject&) = delete;

    // While raised, every object built also gets its model file's lights. One process-wide flag,
    // raised by the creators that want lights around the construction of their object.
    static void SetLightEffects(bool raised);
    static bool GetLightEffects();

    qw3DObject* GetModel() const override { return model_; }
    // Fixes massless bodies on their first update and moves every body's node to its rigid body.
    void Update(float dt) override;
    // ActivateBodies(true) and then Update, in one pass over the bodies: each body is woken and its
    // node posed before the next body's turn, which ends the same, as neither step reads another
    // body. A vehicle does both every frame.
    void WakeAndUpdate(float dt);
    // Held while the object's one body sleeps, when updating only poses its node from the body.
    kit::RestProbe GetRestProbe() const override;
    // The first body's position, or the origin without one.
    virtual void GetPosition(qwVector3& out) const;
    qwVector3 GetPosition() const
    {
        qwVector3 p;
        GetPosition(p);
        return p;
    }

    // ---- Building ----
    void LoadModel(const std::string& path);
    void BuildPhysics(QM_File& file);
    void BuildBodies(QM_File& file);
    void BuildConstraints(QM_File& file);
    void BuildLinks(QM_File& file);
    void BuildConstraintGroups(QM_File& file);
    void AddConstraint(const QM_HavokConstraint& record, kit::ConstraintGroup* group);
    void BuildDisabledPairs(QM_File& file);
    void BuildLights(QM_File& file);

    // ---- Finders ----
    PhysicsBody* GetBody(std::int32_t index) const;
    PhysicsBody* GetFirstBody() const;
    std::int32_t GetBodyCount() const { return static_cast<std::int32_t>(bodies_.size()); }
    const std::vector<std::shared_ptr<PhysicsBody>>& GetBodies() const { return bodies_; }
    PhysicsBody* FindBody(std::string_view name) const;
    PhysicsBody* FindBodyByPrimitive(const kit::Primitive* primitive) const;
    PhysicsBody* FindBodyByModel(const qw3DObject* node) const;
    bool OwnsRigidBody(const kit::RigidBody* body) const;
    // True when a body holds it as its rigid body or as the primitive of one of its records.
    bool OwnsRigidBodyOrPrimitive(const kit::RigidBody* body) const { return OwnsRigidBody(body); }
    bool OwnsRigidBodyOrPrimitive(const kit::Primitive* primitive) const;
    kit::Primitive* FindPrimitive(std::string_view name) const;
    void CollectBodies(std::vector<kit::RigidBody*>& out) const;
    void CollectRigidBodies(std::set<kit::RigidBody*>& out) const;
    void ForEachPrimitive(std::vector<kit::Primitive*>& out, bool includePhantoms, bool includeUnrendered) const;
    Controller* FindController(std::string_view name) const;
    SpringNamedAction* FindSpring(std::string_view name) const;
    // The first group built from a solver of that name.
    kit::ConstraintGroup* FindConstraintGroup(std::string_view name) const;

    // ---- Ownership ----
    // Each takes ownership.
    void AddController(Controller* controller);
    void AddSpring(SpringNamedAction* spring);
    void AddAction(std::unique_ptr<kit::Action> action);
    void AddConstraintGroup(const std::string& name, std::unique_ptr<kit::ConstraintGroup> group);
    void AddDisabledPair(kit::RigidBody* a, kit::RigidBody* b);

    const std::vector<std::unique_ptr<Controller>>& GetControllers() const { return controllers_; }
    const std::vector<std::unique_ptr<SpringNamedAction>>& GetSprings() const { return springs_; }
    const std::vector<std::unique_ptr<kit::Action>>& GetActions() const { return actions_; }
    const std::vector<std::unique_ptr<kit::ConstraintGroup>>& GetConstraintGroups() const { return groups_; }
    const std::vector<std::pair<kit::RigidBody*, kit::RigidBody*>>& GetDisabledPairs() const { return disabledPairs_; }

    // ---- Movers ----
    void MakeFixed();
    void FixBodies() { MakeFixed(); }
    void SetPinned(bool pinned);
    void ActivateBodies(bool active);
    void SetPhantom(bool phantom);
    void Translate(float dx, float dy, float dz);
    // Moves the object so that the named body (the first for "") stands at the point.
    void SetPosition(std::string_view bodyName, float x, float y, float z);
    void SetRotation(float x, float y, float z, float w);
    void SetRotationAbout(std::string_view bodyName, float x, float y, float z, float w);
    // Turns the reference body to the rotation and carries every other body with it, the
    // reference body's position staying put. A zero or non-finite rotation does nothing.
    void RotateAbout(PhysicsBody* reference, float x, float y, float z, float w);
    // Called after each of the movers above has set the bodies somewhere: an object that holds
    // itself where it stood lets go, so it stays where it was put. Does nothing here.
    virtual void OnSetDown() {}

    std::int32_t GetType() const { return type_; }
    void SetType(std::int32_t type) { type_ = type; }
    // The model file, or null when it was not read.
    QM_File* GetModelFile() const { return modelFile_; }
    const std::string& GetModelFileName() const { return modelFileName_; }

protected:
    qw3DObject* model_ = nullptr;  // one reference
    QM_File* modelFile_ = nullptr; // the registry's
    std::int32_t type_ = kTypePlain;
    std::vector<std::shared_ptr<PhysicsBody>> bodies_;
    std::vector<std::unique_ptr<Controller>> controllers_;
    std::vector<std::unique_ptr<SpringNamedAction>> springs_;
    // The kit springs and dashpots the object made.
    std::vector<std::unique_ptr<kit::Action>> actions_;
    // Every group, in building order; the map gives the first group of each solver name.
    std::vector<std::unique_ptr<kit::ConstraintGroup>> groups_;
    std::map<std::string, kit::ConstraintGroup*, std::less<>> groupsByName_;
    std::vector<std::pair<kit::RigidBody*, kit::RigidBody*>> disabledPairs_;
    std::string modelFileName_;
};
