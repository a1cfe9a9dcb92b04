#include "world/sky/ShownObject.h"

#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "render/mesh/MeshManager.h"
#include "render/mesh/qwModel.h"
#include "render/scene/qw3DObject.h"

namespace {

// Every geometry object with faces, each at its own node's place in the model.
void ShowGeometry(PhysicalObject& object, QM_File& file)
{
    MeshManager* meshes = MeshManager::GetInstance();
    qw3DObject* root = object.GetModel();
    if (!meshes || !root)
        return;
    const auto geos = file.GeoObjects();
    for (std::size_t i = 0; i < geos.size(); ++i) {
        const QM_GeoObject* geo = geos[i];
        if (!geo || geo->mesh.NumFaces() == 0)
            continue;
        qwModel* instance = meshes->GetMesh(&file, static_cast<std::int32_t>(i));
        if (!root->AddChild(instance)) {
            instance->Release();
            continue;
        }
        qwQuaternion rotation;
        qwVector3 position;
        physics_build::DecomposeNodeTM(geo->nodeTM, rotation, position);
        instance->SetPose(position, ToXyzw(rotation));
    }
}

} // namespace

std::unique_ptr<PhysicalObject> BuildShownObject(const std::string& modelPath)
{
    const bool raised = PhysicalObject::GetLightEffects();
    PhysicalObject::SetLightEffects(true);
    auto object = std::make_unique<PhysicalObject>(modelPath);
    PhysicalObject::SetLightEffects(raised);
    for (const auto& body : object->GetBodies())
        if (kit::RigidBody* rigid = body ? body->GetRigidBody() : nullptr)
            if (kit::Subspace* subspace = rigid->GetSubspace())
                subspace->RemoveBody(*rigid);
    if (QM_File* file = object->GetModelFile(); file && object->GetBodyCount() == 0)
        ShowGeometry(*object, *file);
    return object;
}

qw3DObject* HangShownModel(qw3DObject& holder, PhysicalObject& object, const std::string& name, bool shown)
{
    qw3DObject* model = object.GetModel();
    if (!model)
        return nullptr;
    model->SetName(name);
    if (!holder.AddChild(model))
        return nullptr;
    model->SetVisible(shown);
    return model;
}
