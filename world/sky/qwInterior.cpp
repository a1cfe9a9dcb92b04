#include "world/sky/qwInterior.h"

#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwCamera.h"
#include "vehicles/base/qwVehicle.h"
#include "world/sky/ShownObject.h"

qwInterior::qwInterior() = default;

// Nothing holds an interior that is destroyed (each holder's list keeps a reference), so there is
// no parent to leave: only the vehicle is let go.
qwInterior::~qwInterior()
{
    Follow(nullptr);
}

bool qwInterior::Load(const std::string& modelFile, qwVehicle* vehicle)
{
    if (model_) {
        qw3DObject* old = model_;
        model_ = nullptr;
        RemoveChild(old);
    }
    object_ = BuildShownObject(modelFile);
    model_ = HangShownModel(*this, *object_, "Interior", true);
    Follow(vehicle);
    return object_->GetModelFile() != nullptr;
}

void qwInterior::Follow(qwVehicle* vehicle)
{
    if (watched_)
        watched_->RemoveListener(this);
    watched_ = nullptr;
    vehicle_ = nullptr;
    PhysicsBody* first = vehicle ? vehicle->GetFirstBody() : nullptr;
    // A vehicle without a body could go unnoticed: it is not followed.
    if (kit::RigidBody* body = first ? first->GetRigidBody() : nullptr) {
        body->AddListener(this);
        watched_ = body;
        vehicle_ = vehicle;
    }
}

void qwInterior::OnBodyRemoved(kit::RigidBody& body)
{
    if (&body != watched_)
        return;
    // The body is telling its listeners as it goes: it is not told to forget this one.
    watched_ = nullptr;
    vehicle_ = nullptr;
}

bool qwInterior::Update(qwUpdateContext&)
{
    if (!vehicle_)
        return true;
    PhysicsBody* cab = vehicle_->GetCabBody();
    if (!cab)
        cab = vehicle_->GetFirstBody();
    const kit::Transform pose = cab ? cab->GetTransform() : kit::Transform{};
    const math::Quaternion turn = ToXyzw(pose.rotation);
    const qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    if (qwCamera* camera = graphics ? graphics->GetCamera() : nullptr) {
        camera->SetPosition(vehicle_->GetCameraPoint());
        // The cab camera looks along its orientation's y axis; a machine's model faces along its
        // x axis (z up), so the camera is handed the cab's turn after a quarter turn about the
        // model's up that brings x where the camera looks.
        static const math::Quaternion kAheadIsX = math::QuaternionRotationAxis({0.0f, 0.0f, 1.0f}, -1.5707963f);
        camera->SetCabOrientation(math::QuaternionMultiply(kAheadIsX, turn));
    }
    if (model_)
        model_->SetPose(pose.position, turn);
    return true;
}
