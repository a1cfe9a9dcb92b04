/*
 * Builds a physical game object from one model file and keeps it in step with the simulation.
 * LoadModel fetches the file from the graphics manager and runs BuildPhysics. BuildPhysics makes
 * the bodies first, then springs and dashpots, then constraint groups with their joints and
 * controllers, then disabled collision pairs and, while the static flag is raised, lights. Every
 * step after the first finds its bodies by node name through FindBody, so that order is needed.
 * Each frame, Update or WakeAndUpdate copies the rigid bodies' matrices onto their nodes, and the
 * movers shift or turn all bodies together before calling OnSetDown.
 */
#include "physics/PhysicalObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "model/QM_File.h"
#include "model/QM_HavokConstraint.h"
#include "model/QM_HavokConstraintSolver.h"
#include "model/QM_HavokDashpot.h"
#include "model/QM_HavokRBCollection.h"
#include "model/QM_HavokSpring.h"
#include "model/QM_Light.h"
#include "physics/Controller.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Constraints.h"
#include "platform/physics/RigidBody.h"
#include "render/scene/qw3DObject.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/frame/qwLight.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"
#include "services/files/qwFileManager.h"

namespace {

// Shared by every PhysicalObject in the process and read only while BuildPhysics runs, so raising
// it later adds no lights to objects already built.
bool g_lightEffects = false;

std::string TextOf(const QM_Text& text)
{
    // Absent text reads as an empty string rather than failing.
    return text.value_or(std::string());
}

qwVector3 Vec(const float v[3])
{
    return qwVector3(v[0], v[1], v[2]);
}

kit::RigidBody* RigidOf(PhysicsBody* body)
{
    // A missing body gives a null rigid body, which the builders treat as a missing joint end.
    return body ? body->GetRigidBody() : nullptr;
}

Physics* World()
{
    return Physics::GetInstance();
}

void AddToWorld(kit::Action* action)
{
    // With no Physics instance the action is not added to any world here, though the caller still
    // keeps it.
    if (Physics* physics = World())
        physics->AddAction(action);
}

// ---- The joints as the records set them up, not yet finished ----

std::unique_ptr<kit::LimitedPointConstraint> LimitedPointJoint(const QM_HavokLimitedPtToPt& r, kit::RigidBody& a,
                                                               kit::RigidBody* b)
{
    // The ends move into their bodies' frames by the bodies' positions only.
    kit::Transform end1, end2;
    // Each end transform is split from its rows into a rotation and a position before the body
    // offsets are taken off.
    physics_build::DecomposeRows(r.endTransform1, end1.rotation, end1.position, r.GetName());
    physics_build::DecomposeRows(r.endTransform2, end2.rotation, end2.position, r.GetName());
    end1.position = end1.position - a.GetPosition();
    if (b)
        end2.position = end2.position - b->GetPosition();
    auto joint = std::make_unique<kit::LimitedPointConstraint>(a, b);
    joint->SetFrames(end1, end2);
    // Record limits (low, high) become (-high, -low): twist limits of (-0.2, 0.5) reach the joint
    // as (-0.5, 0.2). The other two axes here, and hinge angles, use the same flip.
    joint->SetLimits(kit::LimitedPointConstraint::Twist, -r.twistLimits[1], -r.twistLimits[0]);
    joint->SetLimits(kit::LimitedPointConstraint::Perpendicular, -r.perpendicularLimits[1], -r.perpendicularLimits[0]);
    joint->SetLimits(kit::LimitedPointConstraint::Parallel, -r.parallelLimits[1], -r.parallelLimits[0]);
    return joint;
}

std::unique_ptr<kit::WheelConstraint> WheelJoint(const QM_HavokWheelConstraint& r, kit::RigidBody& a, kit::RigidBody* b)
{
    auto joint = std::make_unique<kit::WheelConstraint>(a, b);
    joint->SetPivotAndAxesWorld(Vec(r.point), Vec(r.spinAxis), Vec(r.suspensionAxis));
    joint->SetSuspensionLimits(r.suspensionLimits[0], r.suspensionLimits[1]);
    joint->SetMotor(0.0f, 0.0f);
    return joint;
}

std::unique_ptr<kit::HingeConstraint> HingeJoint(const QM_HavokHingeConstraint& r, kit::RigidBody& a, kit::RigidBody* b)
{
    auto joint = std::make_unique<kit::HingeConstraint>(a, b);
    joint->SetPivotAndAxisWorld(Vec(r.point), Vec(r.spinAxis));
    // Unlimited hinges get no limits at all; limited ones get the flipped range, so (0, 1.2)
    // becomes (-1.2, 0).
    if (r.isLimited)
        joint->SetLimits(-r.angleLimits[1], -r.angleLimits[0]);
    return joint;
}

// Without body 1, body 2 hangs from the world.
std::unique_ptr<kit::RagdollConstraint> RagdollJoint(const QM_HavokRagdoll& r, kit::RigidBody* a, kit::RigidBody& b)
{
    // With both bodies, body 1 takes the first slot; without it, body 2 takes the first slot and
    // the second is null, the same shape as the other joints' world-anchored case.
    auto joint =
        a ? std::make_unique<kit::RagdollConstraint>(*a, &b) : std::make_unique<kit::RagdollConstraint>(b, nullptr);
    joint->SetPivotAndAxesWorld(Vec(r.point), Vec(r.twistAxis), Vec(r.planeAxis));
    // Unlike the hinge and limited point joints, ragdoll limits pass through unchanged.
    joint->SetTwistLimits(r.twistLimits[0], r.twistLimits[1]);
    joint->SetConeLimits(r.coneLimits[0], r.coneLimits[1]);
    joint->SetPlaneLimits(r.planeLimits[0], r.planeLimits[1]);
    return joint;
}

} // namespace

void PhysicalObject::SetLightEffects(bool raised)
{
    g_lightEffects = raised;
}

bool PhysicalObject::GetLightEffects()
{
    return g_lightEffects;
}

PhysicalObject::PhysicalObject() : model_(new qw3DObject())
{
    // Holds one reference on the node for the object's life; the destructor gives it back.
    model_->Retain();
}

PhysicalObject::PhysicalObject(const std::string& modelPath) : PhysicalObject()
{
    // The node already exists through delegation; the type and path are set before loading, so
    // they stand even when the file cannot be read.
    type_ = kTypePlain;
    modelFileName_ = modelPath;
    LoadModel(modelPath);
}

PhysicalObject::~PhysicalObject()
{
    // Everything that pulls on the bodies goes before them: named springs, the springs and dashpots
    // themselves, controllers (each takes its joint out of its group), then the groups.
    springs_.clear();
    // springs_ goes before actions_ because each SpringNamedAction holds a raw pointer to a spring
    // that actions_ owns.
    actions_.clear();
    controllers_.clear();
    // groupsByName_ holds raw pointers into groups_, so it is emptied before them.
    groupsByName_.clear();
    groups_.clear();
    // The kit keeps the pairs disabled while both bodies live.
    disabledPairs_.clear();
    if (model_) {
        // The node is released before bodies_ is cleared, while the bodies' nodes are still its
        // children.
        model_->Release();
        model_ = nullptr;
    }
    bodies_.clear();
}

// ---- Building ----

void PhysicalObject::LoadModel(const std::string& path)
{
    qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    // With no graphics manager the load stops without any report.
    QM_File* file = graphics ? graphics->GetModelFile(path) : nullptr;
    if (!file) {
        // The object stands without a model or bodies; its file is named once per jobsite.
        if (graphics && !path.empty()) {
            // The message is built inside the callback and uses a fixed cause when
            // DescribeFileProblem returns nothing.
            qw::ReportAssetOnce(path, [&path] {
                std::string cause = qw::DescribeFileProblem(path, std::numeric_limits<std::size_t>::max());
                if (cause.empty())
                    cause = "it is not a model the game reads";
                return "Model " + path + " not loaded: " + cause + "\n";
            });
        }
        return;
    }
    modelFile_ = file;
    // The display meshes find their textures in the "Maps" folder beside the model.
    const std::size_t slash = path.find_last_of("\\/");
    // Both slash kinds count as separators: "props/crane.qm" gives "props/Maps", and a bare
    // "crane.qm" gives "Maps".
    const std::string maps = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "Maps";
    qwFileManager* files = qwFileManager::GetInstance();
    // The folder is searched only while BuildPhysics runs and is removed right after it.
    files->AddSearchPath(maps);
    BuildPhysics(*file);
    files->RemoveOneSearchPath(maps);
}

void PhysicalObject::BuildPhysics(QM_File& file)
{
    // Bodies must exist first, because every later step looks its bodies up by name.
    BuildBodies(file);
    BuildConstraints(file);
    BuildDisabledPairs(file);
    if (g_lightEffects)
        BuildLights(file);
}

void PhysicalObject::BuildBodies(QM_File& file)
{
    const QM_HavokRBCollection* collection = file.GetRBCollection();
    if (!collection)
        return;
    // Bodies keep the collection's order, so GetFirstBody is the body of the first non-null
    // record.
    for (int i = 0; i < collection->bodies.GetCount(); ++i) {
        const QM_HavokRigidBody* record = collection->bodies.GetBody(i);
        if (!record)
            continue;
        auto body = std::make_shared<PhysicsBody>(file, *record);
        // Each body's node hangs under the object's node; FindBody matches against these nodes'
        // names.
        model_->AddChild(body->GetModel());
        bodies_.push_back(std::move(body));
    }
}

void PhysicalObject::BuildConstraints(QM_File& file)
{
    BuildLinks(file);
    BuildConstraintGroups(file);
}

void PhysicalObject::BuildLinks(QM_File& file)
{
    // Springs and dashpots. Their points are given in their bodies' frames (the second dashpot
    // point in the world when it has no second body).
    for (QM_Object* link : file.Links()) {
        if (!link)
            continue;
        // The type code picks the record kind before the static cast; links of any other kind are
        // skipped.
        if (link->typeCode == QM_HavokLinearDashpot::kTypeCode) {
            const auto& r = static_cast<const QM_HavokLinearDashpot&>(*link);
            kit::RigidBody* a = RigidOf(FindBody(TextOf(r.body1)));
            // A dashpot needs its first body; a missing second body leaves b null and the second
            // point in world space.
            if (!a)
                continue;
            kit::RigidBody* b = RigidOf(FindBody(TextOf(r.body2)));
            // Both points are read from the second array element onward (point + 1), not from the
            // first.
            auto dashpot = std::make_unique<kit::LinearDashpot>(*a, Vec(r.point1 + 1), b, Vec(r.point2 + 1), r.strength,
                                                                r.damping);
            AddToWorld(dashpot.get());
            AddAction(std::move(dashpot));
        } else if (link->typeCode == QM_HavokAngularDashpot::kTypeCode) {
            const auto& r = static_cast<const QM_HavokAngularDashpot&>(*link);
            kit::RigidBody* a = RigidOf(FindBody(TextOf(r.body1)));
            if (!a)
                continue;
            kit::RigidBody* b = RigidOf(FindBody(TextOf(r.body2)));
            // The record stores x, y, z in elements 0 to 2 and w in element 3, while qwQuaternion
            // takes w first.
            const qwQuaternion rotation(r.quaternion[3], r.quaternion[0], r.quaternion[1], r.quaternion[2]);
            auto dashpot = std::make_unique<kit::AngularDashpot>(*a, b, rotation, r.strength, r.damping);
            AddToWorld(dashpot.get());
            AddAction(std::move(dashpot));
        } else if (link->typeCode == QM_HavokSpring::kTypeCode) {
            const auto& r = static_cast<const QM_HavokSpring&>(*link);
            kit::RigidBody* a = RigidOf(FindBody(TextOf(r.body1)));
            kit::RigidBody* b = RigidOf(FindBody(TextOf(r.body2)));
            // A spring, unlike a dashpot, needs both bodies.
            if (!a || !b)
                continue;
            // 0 compression only, 1 extension only, 2 both; any other type acts on neither.
            const bool compression = r.springType == 0 || r.springType == 2;
            const bool extension = r.springType == 1 || r.springType == 2;
            auto spring = std::make_unique<kit::Spring>(*a, Vec(r.point1), b, Vec(r.point2), r.restLength,
                                                        r.restitution, r.damping, compression, extension);
            // raw stays valid after the move because actions_ owns the spring; the named wrapper
            // only points at it.
            kit::Spring* raw = spring.get();
            AddToWorld(raw);
            AddAction(std::move(spring));
            // Springs are the only links reachable by name through FindSpring.
            AddSpring(new SpringNamedAction(TextOf(r.name), raw));
        }
    }
}

void PhysicalObject::BuildConstraintGroups(QM_File& file)
{
    for (QM_HavokConstraintSolver* solver : file.ConstraintSolvers()) {
        if (!solver)
            continue;
        auto owned = std::make_unique<kit::ConstraintGroup>();
        kit::ConstraintGroup* group = owned.get();
        // A non-finite threshold becomes 0.
        group->SetThreshold(std::isfinite(solver->threshold) ? solver->threshold : 0.0f);
        // With duplicate solver names only the first group enters groupsByName_, since map emplace
        // keeps an existing key; later groups are still owned in groups_.
        AddConstraintGroup(TextOf(solver->name), std::move(owned));
        // The group joins the world before any of its constraints are added.
        AddToWorld(group);

        for (int i = 0; i < solver->constraints.GetCount(); ++i) {
            const QM_HavokConstraint* record = solver->constraints.GetConstraint(i);
            if (!record)
                continue;
            AddConstraint(*record, group);
        }
    }
}

// A joint whose bodies are missing is left out; the rest of the group stands.
void PhysicalObject::AddConstraint(const QM_HavokConstraint& record, kit::ConstraintGroup* group)
{
    const std::string name = TextOf(record.name);
    PhysicsBody* body1 = FindBody(TextOf(record.body1));
    PhysicsBody* body2 = FindBody(TextOf(record.body2));
    kit::RigidBody* a = RigidOf(body1);
    kit::RigidBody* b = RigidOf(body2);
    // Joins the group and returns the joint, already finished.
    auto add = [group](auto joint) {
        joint->Finish();
        return static_cast<decltype(joint.get())>(group->AddConstraint(std::move(joint)));
    };
    switch (record.typeCode) {
    // Limited point, wheel and hinge joints need body 1 and may hang from the world;
    // point-to-point needs both bodies, ragdoll needs body 2, and prismatic needs two different
    // bodies.
    case QM_HavokLimitedPtToPt::kTypeCode: {
        if (!a)
            break;
        auto joint = LimitedPointJoint(static_cast<const QM_HavokLimitedPtToPt&>(record), *a, b);
        AddController(new LimitedPointController(name, add(std::move(joint)), body1, body2, group));
        break;
    }
    case QM_HavokWheelConstraint::kTypeCode: {
        if (!a)
            break;
        auto joint = WheelJoint(static_cast<const QM_HavokWheelConstraint&>(record), *a, b);
        AddController(new WheelController(name, add(std::move(joint)), body1, body2, group));
        break;
    }
    case QM_HavokHingeConstraint::kTypeCode: {
        if (!a)
            break;
        auto joint = HingeJoint(static_cast<const QM_HavokHingeConstraint&>(record), *a, b);
        AddController(new HingeController(name, add(std::move(joint)), body1, body2, group));
        break;
    }
    case QM_HavokPtToPt::kTypeCode: {
        if (!a || !b)
            break;
        const auto& r = static_cast<const QM_HavokPtToPt&>(record);
        auto joint = std::make_unique<kit::PointToPointConstraint>(*a, b);
        joint->SetPivots(Vec(r.point1), Vec(r.point2));
        AddController(new PointController(name, add(std::move(joint)), body1, body2, group));
        break;
    }
    case QM_HavokRagdoll::kTypeCode: {
        if (!b)
            break;
        auto joint = RagdollJoint(static_cast<const QM_HavokRagdoll&>(record), a, *b);
        AddController(new RagdollController(name, add(std::move(joint)), body1, body2, group));
        break;
    }
    case QM_HavokPrismaticConstraint::kTypeCode: {
        if (!a || !b || a == b)
            break;
        const auto& r = static_cast<const QM_HavokPrismaticConstraint&>(record);
        // A free slide of its own; the record's limits go to the controller's slide.
        if (Physics* physics = World())
            physics->CreatePrismaticConstraint(a, b, Vec(r.slideVector), 0.0f, 0.0f, group);
        AddController(
            new PrismaticController(name, body1, body2, group, Vec(r.slideVector), r.slideLimits[0], r.slideLimits[1]));
        break;
    }
    default:
        // Unknown constraint type codes are ignored.
        break;
    }
}

void PhysicalObject::BuildDisabledPairs(QM_File& file)
{
    const QM_HavokRBCollection* collection = file.GetRBCollection();
    if (!collection)
        return;
    for (int i = 0; i < collection->disabledPairs.GetCount(); ++i) {
        const QM_HavokCollisionPair* pair = collection->disabledPairs.GetPair(i);
        if (!pair)
            continue;
        kit::RigidBody* a = RigidOf(FindBody(TextOf(pair->body1)));
        kit::RigidBody* b = RigidOf(FindBody(TextOf(pair->body2)));
        // A pair naming a missing body is dropped.
        if (a && b)
            AddDisabledPair(a, b);
    }
}

void PhysicalObject::BuildLights(QM_File& file)
{
    for (QM_Light* record : file.Lights()) {
        if (!record)
            continue;
        auto* light = new qwLight(*record);
        // A light the node does not accept is released here instead of kept.
        if (!model_->AddChild(light))
            light->Release();
    }
}

// ---- Frame ----

namespace {

// The kit works each body's matrix out once per move, straight from the library's rotation, and
// the node takes it whole, so a body at rest (asleep, or held) costs a comparison and a moving one
// no quaternion.
inline void PoseNode(PhysicsBody& body, kit::RigidBody* rigid)
{
    if (body.GetFixOnUpdate())
        body.Update();
    qw3DObject* node = body.GetModel();
    // Without a rigid body or a node, nothing is posed.
    if (rigid && node)
        node->SetPoseMatrix(rigid->GetMatrix());
}

} // namespace

void PhysicalObject::Update(float)
{
    for (const auto& body : bodies_)
        PoseNode(*body, body->GetRigidBody());
}

kit::RestProbe PhysicalObject::GetRestProbe() const
{
    // Anything made from this class may do more in its update.
    if (typeid(*this) != typeid(PhysicalObject) || bodies_.size() != 1)
        return {};
    const PhysicsBody& body = *bodies_.front();
    const kit::RigidBody* rigid = body.GetRigidBody();
    if (!rigid || body.GetFixOnUpdate())
        return {};
    return rigid->GetRestProbe();
}

void PhysicalObject::WakeAndUpdate(float)
{
    for (const auto& body : bodies_) {
        kit::RigidBody* rigid = body->GetRigidBody();
        qw3DObject* node = body->GetModel();
        // The common case wakes the body and takes its matrix in one call. Bodies flagged to fix
        // on update, or lacking a node, go through SetActive and PoseNode instead.
        if (rigid && node && !body->GetFixOnUpdate()) {
            node->SetPoseMatrix(rigid->WakeAndGetMatrix());
            continue;
        }
        if (rigid)
            rigid->SetActive(true);
        PoseNode(*body, rigid);
    }
}

void PhysicalObject::GetPosition(qwVector3& out) const
{
    const PhysicsBody* first = GetFirstBody();
    // No bodies, or a first body without a rigid body, gives the origin.
    out = first && first->GetRigidBody() ? first->GetRigidBody()->GetPosition() : qwVector3();
}

// ---- Finders ----

PhysicsBody* PhysicalObject::GetBody(std::int32_t index) const
{
    // Negative or past-the-end indices give null; GetBodyCount makes the count signed, so both
    // comparisons are signed.
    return index >= 0 && index < GetBodyCount() ? bodies_[static_cast<std::size_t>(index)].get() : nullptr;
}

PhysicsBody* PhysicalObject::GetFirstBody() const
{
    return bodies_.empty() ? nullptr : bodies_.front().get();
}

PhysicsBody* PhysicalObject::FindBody(std::string_view name) const
{
    // Linear search in building order; with duplicate node names the first body wins.
    for (const auto& body : bodies_)
        if (body->GetModel() && body->GetModel()->GetName() == name)
            return body.get();
    return nullptr;
}

PhysicsBody* PhysicalObject::FindBodyByPrimitive(const kit::Primitive* primitive) const
{
    if (!primitive)
        return nullptr;
    // Matches only through the primitive's rigid body; primitives held by a body's records are
    // matched by OwnsRigidBodyOrPrimitive instead.
    for (const auto& body : bodies_)
        if (body->GetRigidBody() && primitive->GetRigidBody() == body->GetRigidBody())
            return body.get();
    return nullptr;
}

PhysicsBody* PhysicalObject::FindBodyByModel(const qw3DObject* node) const
{
    // A null node finds nothing.
    for (const auto& body : bodies_)
        if (node && body->GetModel() == node)
            return body.get();
    return nullptr;
}

bool PhysicalObject::OwnsRigidBody(const kit::RigidBody* rigid) const
{
    return rigid && std::any_of(bodies_.begin(), bodies_.end(),
                                [rigid](const auto& body) { return body->GetRigidBody() == rigid; });
}

bool PhysicalObject::OwnsRigidBodyOrPrimitive(const kit::Primitive* primitive) const
{
    return primitive && std::any_of(bodies_.begin(), bodies_.end(),
                                    [primitive](const auto& body) { return body->OwnsPrimitive(primitive); });
}

kit::Primitive* PhysicalObject::FindPrimitive(std::string_view name) const
{
    for (const auto& body : bodies_)
        if (kit::Primitive* p = body->FindPrimitive(name))
            return p;
    return nullptr;
}

void PhysicalObject::CollectBodies(std::vector<kit::RigidBody*>& out) const
{
    for (const auto& body : bodies_)
        if (body->GetRigidBody())
            out.push_back(body->GetRigidBody());
}

void PhysicalObject::CollectRigidBodies(std::set<kit::RigidBody*>& out) const
{
    for (const auto& body : bodies_)
        if (body->GetRigidBody())
            out.insert(body->GetRigidBody());
}

void PhysicalObject::ForEachPrimitive(std::vector<kit::Primitive*>& out, bool includePhantoms,
                                      bool includeUnrendered) const
{
    for (const auto& body : bodies_)
        body->CollectPrimitives(out, includePhantoms, includeUnrendered);
}

Controller* PhysicalObject::FindController(std::string_view name) const
{
    for (const auto& c : controllers_)
        if (c->GetName() == name)
            return c.get();
    return nullptr;
}

SpringNamedAction* PhysicalObject::FindSpring(std::string_view name) const
{
    for (const auto& s : springs_)
        if (s->GetName() == name)
            return s.get();
    return nullptr;
}

kit::ConstraintGroup* PhysicalObject::FindConstraintGroup(std::string_view name) const
{
    // std::less<> lets the string_view be looked up without building a std::string.
    const auto it = groupsByName_.find(name);
    return it == groupsByName_.end() ? nullptr : it->second;
}

// ---- Ownership ----

void PhysicalObject::AddController(Controller* controller)
{
    // Null is ignored; otherwise the object deletes the controller when it is destroyed.
    if (controller)
        controllers_.emplace_back(controller);
}

void PhysicalObject::AddSpring(SpringNamedAction* spring)
{
    if (spring)
        springs_.emplace_back(spring);
}

void PhysicalObject::AddAction(std::unique_ptr<kit::Action> action)
{
    if (action)
        actions_.push_back(std::move(action));
}

void PhysicalObject::AddConstraintGroup(const std::string& name, std::unique_ptr<kit::ConstraintGroup> group)
{
    if (!group)
        return;
    // The map entry points at the group owned on the next line, so it stays valid until the
    // destructor clears both.
    groupsByName_.emplace(name, group.get());
    groups_.push_back(std::move(group));
}

void PhysicalObject::AddDisabledPair(kit::RigidBody* a, kit::RigidBody* b)
{
    // The pair is recorded even without a Physics instance; the world is then not told.
    disabledPairs_.emplace_back(a, b);
    if (Physics* physics = World())
        physics->DisableCollisionPair(a, b);
}

// ---- Movers ----

void PhysicalObject::MakeFixed()
{
    for (const auto& body : bodies_)
        body->MakeFixed();
}

void PhysicalObject::SetPinned(bool pinned)
{
    for (const auto& body : bodies_)
        body->SetPinned(pinned);
}

void PhysicalObject::ActivateBodies(bool active)
{
    for (const auto& body : bodies_)
        if (kit::RigidBody* rigid = body->GetRigidBody())
            rigid->SetActive(active);
}

void PhysicalObject::SetPhantom(bool phantom)
{
    for (const auto& body : bodies_)
        body->SetPhantom(phantom);
}

void PhysicalObject::Translate(float dx, float dy, float dz)
{
    const qwVector3 offset(dx, dy, dz);
    // A non-finite offset moves nothing and also skips OnSetDown.
    if (!kit::IsFinite(offset))
        return;
    for (const auto& body : bodies_) {
        kit::RigidBody* rigid = body->GetRigidBody();
        if (!rigid)
            continue;
        const qwVector3 p = rigid->GetPosition() + offset;
        body->SetPosition(p.x, p.y, p.z);
        // Each moved body is entered again in the collision detector at its new place.
        if (Physics* physics = World())
            physics->RefreshBody(rigid);
    }
    // Runs even when no body had a rigid body to move.
    OnSetDown();
}

void PhysicalObject::SetPosition(std::string_view bodyName, float x, float y, float z)
{
    // An empty name picks the first body; an unknown name or a body without a rigid body does
    // nothing.
    PhysicsBody* reference = bodyName.empty() ? GetFirstBody() : FindBody(bodyName);
    if (!reference || !reference->GetRigidBody())
        return;
    // A reference body at (1, 2, 3) and a target of (4, 2, 3) give a delta of (3, 0, 0), by which
    // every body moves.
    const qwVector3 delta = qwVector3(x, y, z) - reference->GetRigidBody()->GetPosition();
    Translate(delta.x, delta.y, delta.z);
}

void PhysicalObject::SetRotation(float x, float y, float z, float w)
{
    // With no bodies, GetFirstBody is null and RotateAbout returns at once.
    RotateAbout(GetFirstBody(), x, y, z, w);
}

void PhysicalObject::SetRotationAbout(std::string_view bodyName, float x, float y, float z, float w)
{
    if (PhysicsBody* reference = FindBody(bodyName))
        RotateAbout(reference, x, y, z, w);
}

void PhysicalObject::RotateAbout(PhysicsBody* reference, float x, float y, float z, float w)
{
    kit::RigidBody* pivot = reference ? reference->GetRigidBody() : nullptr;
    if (!pivot)
        return;
    // Rotations come from scripts: a zero or non-finite one is refused, others are made unit.
    const qwQuaternion q(w, x, y, z);
    const float norm2 = w * w + x * x + y * y + z * z;
    // !(norm2 > 0) also catches NaN, and a sum that overflows to infinity is refused too.
    if (!kit::IsFinite(q) || !(norm2 > 0.0f) || !std::isfinite(norm2))
        return;
    const kit::Transform before = pivot->GetTransform();
    pivot->SetRotation(kit::NormalizedOrIdentity(q));
    // Reading the rotation back makes the turn use what the body holds after normalising.
    const qwQuaternion after = pivot->GetRotation();
    // turn is the change from the old rotation to the new one; applied to the old rotation, it
    // gives the new one.
    const qwQuaternion turn = kit::Multiply(after, kit::Conjugate(before.rotation));
    for (const auto& body : bodies_) {
        kit::RigidBody* rigid = body->GetRigidBody();
        if (!rigid || rigid == pivot)
            continue;
        const kit::Transform pose = rigid->GetTransform();
        // Offsets turn about the pivot's position. A pivot at the origin turned 90 degrees about
        // +y carries a body at (1, 0, 0) to (0, 0, -1), and that body's rotation turns the same
        // way.
        const qwVector3 offset = kit::Rotate(turn, pose.position - before.position);
        rigid->SetTransform(before.position + offset, kit::Multiply(turn, pose.rotation));
    }
    OnSetDown();
}
