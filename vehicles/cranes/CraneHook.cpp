#include "vehicles/cranes/CraneHook.h"

#include <cstring>

#include "model/QM_AttachmentPt.h"
#include "model/QM_File.h"
#include "physics/CollisionHandler.h"
#include "physics/PhantomHandler.h"
#include "physics/PhysicsBody.h"
#include "physics/Physics.h"
#include "platform/physics/Constraints.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace {

const RegisterVehicleCreator<CraneHook> registrar;

constexpr int kNumberedHookPoints = 7;

bool IsMeshPrimitive(const kit::Primitive& primitive)
{
    return primitive.GetKind() == kit::KindPolygonMesh || primitive.GetKind() == kit::KindConvexMesh;
}

const QM_AttachmentPt* FindPoint(const QM_File& file, const char* name)
{
    return file.GetAttachmentPoint(file.FindAttachmentPoint(name));
}

qwVector3 PositionOf(const QM_AttachmentPt& point)
{
    const float* p = point.GetPosition();
    return {p[0], p[1], p[2]};
}

// Recognised by its model file's name, not by what it is.
bool IsHookCrane(const PhysicalObject& object)
{
    const QM_File* file = object.GetModelFile();
    return file && std::strcmp(file->GetName(), CraneHook::kModelName) == 0;
}

} // namespace

// ---- HookedLoad ----

HookedLoad::HookedLoad(kit::RigidBody& body) : body_(&body), mass_(body.GetMass())
{
    body.SetMass(mass_ * kMassFactor);
}

void HookedLoad::Restore()
{
    if (body_)
        body_->SetMass(mass_);
}

// ---- CraneHook ----

const qwTypeRecord& CraneHook::TypeRecord()
{
    static const qwTypeRecord record("CraneHook", 13, nullptr);
    return record;
}

CraneHook::CraneHook() : Crane("Resources/CraneHook/CraneHook.qmf")
{
    WireControls();
    Physics* physics = Physics::GetInstance();
    hookPrimitive_ = FindPrimitive("hook");
    if (PhantomHandler* phantoms = physics ? physics->GetPhantomHandler() : nullptr)
        phantoms->AddWatcher(hookPrimitive_,
                             [this](int direction, std::int32_t type, PhysicalObject* object1, PhysicalObject* object2,
                                    bool, bool, kit::Primitive*,
                                    kit::Primitive*) { OnHookContact(direction, type, object1, object2); });
    // Without a "HookPoint" the hook catches at its body's origin.
    const QM_File* file = GetModelFile();
    kit::RigidBody* hook = HookBody();
    if (const QM_AttachmentPt* point = file ? FindPoint(*file, "HookPoint") : nullptr; point && hook) {
        const kit::Transform frame = hook->GetTransform();
        hookPoint_ = kit::Rotate(kit::Conjugate(frame.rotation), PositionOf(*point) - frame.position);
    }
    if (physics) {
        group_ = physics->CreateConstraintGroup();
        groupGeneration_ = physics->GetGeneration();
    }
    attachSound_ = CreateVehicleSound("Sounds/crane_hook_attach.wav", false);
    releaseSound_ = CreateVehicleSound("Sounds/crane_hook_release.wav", false);
}

CraneHook::~CraneHook()
{
    Physics* physics = Physics::GetInstance();
    if (CollisionHandler* handler = physics ? physics->GetCollisionHandler() : nullptr)
        handler->RemoveCallbacks(hookPrimitive_);
    CraneHook::Unhook(1, 1);
    if (hooked_) {
        if (kit::RigidBody* body = hooked_->GetBody())
            body->RemoveListener(this);
        hooked_.reset();
    }
    if (lastReleased_) {
        lastReleased_->GetBody()->RemoveListener(this);
        lastReleased_.reset();
    }
    if (PhantomHandler* phantoms = physics ? physics->GetPhantomHandler() : nullptr)
        phantoms->RemoveWatcher(hookPrimitive_);
    DropBrokenConstraint();
    if (kit::ConstraintGroup* group = GetHookGroup())
        physics->RemoveAction(group);
    group_ = nullptr;
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        for (SoundWizard::SWHandle* h : {&attachSound_, &releaseSound_}) {
            sounds->StopSound(*h);
            sounds->RemoveSound(*h);
        }
}

const std::string& CraneHook::GetTypeName() const
{
    return TypeRecord().GetName();
}

int CraneHook::GetTypeId() const
{
    return TypeRecord().GetKind();
}

const qwTypeRecord& CraneHook::GetTypeRecord() const
{
    return TypeRecord();
}

void CraneHook::WireControls()
{
    WireCraneControls("CraneHook", true);
}

kit::RigidBody* CraneHook::HookBody() const
{
    PhysicsBody* hook = FoundOnce(hookBody_, [this] { return FindBody("hook"); });
    return hook ? hook->GetRigidBody() : nullptr;
}

kit::ConstraintGroup* CraneHook::GetHookGroup() const
{
    const Physics* physics = Physics::GetInstance();
    return group_ && physics && physics->GetGeneration() == groupGeneration_ ? group_ : nullptr;
}

bool CraneHook::MayCatch(kit::RigidBody& load, qwVector3& loadPoint) const
{
    if (load.GetMass() == 0.0f)
        return false;
    if (lastReleased_ && lastReleased_->GetBody() == &load && timeSinceRelease_ < kRehookTime)
        return false;
    const PhysicalObject* object = Physics::FindObject(&load);
    const QM_File* loadFile = object ? object->GetModelFile() : nullptr;
    if (!loadFile || IsHookCrane(*object))
        return false;

    // Where the load hangs from: its "HookPoint"; else a numbered point only tells that the load
    // may be hooked, and it hangs from its origin whichever point is nearest.
    if (const QM_AttachmentPt* point = FindPoint(*loadFile, "HookPoint")) {
        loadPoint = PositionOf(*point);
        return true;
    }
    loadPoint = qwVector3();
    for (int i = 0; i < kNumberedHookPoints; ++i) {
        const std::string name = "HookPoint" + std::to_string(i);
        if (FindPoint(*loadFile, name.c_str()))
            return true;
    }
    return false;
}

void CraneHook::OnHookContact(int, std::int32_t, PhysicalObject*, PhysicalObject*)
{
    if (hooked_)
        return;
    Physics* physics = Physics::GetInstance();
    kit::RigidBody* hook = HookBody();
    kit::ConstraintGroup* group = GetHookGroup();
    if (!physics || !hook || !group)
        return;

    // Every phantom-to-phantom overlap of two mesh primitives between the hook and a body, oldest
    // first: the hook may rest on a wall, a fixed prop or the load it just let go while it
    // touches the one it can catch, and the reported contact is any one of them.
    Physics::PrimitivePairs pairs;
    physics->GetIntersectingPairs(pairs);
    kit::RigidBody* load = nullptr;
    qwVector3 loadPoint;
    for (const auto& [p1, p2] : pairs) {
        if (!p1 || !p2 || !IsMeshPrimitive(*p1) || !IsMeshPrimitive(*p2) || !p1->IsPhantom() || !p2->IsPhantom())
            continue;
        kit::RigidBody* b1 = p1->GetRigidBody();
        kit::RigidBody* b2 = p2->GetRigidBody();
        kit::RigidBody* other = b1 == hook ? b2 : b2 == hook ? b1 : nullptr;
        if (other && other != hook && MayCatch(*other, loadPoint)) {
            load = other;
            break;
        }
    }
    if (!load)
        return;

    // A load set down to stay put until something knocks it loose comes loose on the hook, or the
    // crane could never lift it.
    if (load->IsPinned())
        load->SetPinned(false);
    DropBrokenConstraint();
    auto joint = std::make_unique<kit::DistanceConstraint>(*hook, load);
    joint->SetPivots(hookPoint_, loadPoint);
    joint->SetRestLength(kCableLength);
    joint->Finish();
    constraint_ = static_cast<kit::DistanceConstraint*>(group->AddConstraint(std::move(joint)));
    hooked_ = std::make_unique<HookedLoad>(*load);
    load->AddListener(this);
    if (IsSoundOn())
        PlayVehicleSound(attachSound_);
}

bool CraneHook::Unhook(std::int32_t, std::int32_t)
{
    kit::ConstraintGroup* group = GetHookGroup();
    if (!group || !constraint_ || !hooked_)
        return false;
    if (IsSoundOn())
        PlayVehicleSound(releaseSound_);
    group->RemoveConstraint(constraint_);
    constraint_ = nullptr;
    hooked_->Restore();
    // The load stays listened to while it is the one that may not be caught again at once.
    if (lastReleased_ && lastReleased_->GetBody() != hooked_->GetBody())
        lastReleased_->GetBody()->RemoveListener(this);
    lastReleased_ = std::move(hooked_);
    timeSinceRelease_ = 0.0f;
    return true;
}

int CraneHook::GetHookStatus()
{
    return hooked_ ? 1 : -1;
}

void CraneHook::OnBodyRemoved(kit::RigidBody& body)
{
    if (hooked_ && hooked_->GetBody() == &body) {
        // The joint breaks itself as the body goes and is still listening to it: it is taken out
        // of the group later, never from inside the body's farewell.
        broken_ = constraint_;
        constraint_ = nullptr;
        hooked_.reset();
    }
    if (lastReleased_ && lastReleased_->GetBody() == &body)
        lastReleased_.reset();
}

void CraneHook::DropBrokenConstraint()
{
    if (!broken_)
        return;
    if (kit::ConstraintGroup* group = GetHookGroup())
        group->RemoveConstraint(broken_);
    broken_ = nullptr;
}

void CraneHook::Update(float dt)
{
    Crane::Update(dt);
    DropBrokenConstraint();
    DampBody(HookBody());
    if (hooked_)
        DampBody(hooked_->GetBody());
    else
        timeSinceRelease_ += dt;
}
