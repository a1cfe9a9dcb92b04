// The meshes the manager loads by file name and keeps for the program's lifetime.

#include "render/qwGraphicsManager.h"
#include "render/qwMesh.h"

qwMesh* qwGraphicsManager::LoadMesh(const std::string& fileName)
{
    auto* mesh = new qwMesh(fileName);
    mesh->Retain();
    mesh->CreateTree();
    loadedMeshes_.push_back(mesh);
    return mesh;
}

qwMesh* qwGraphicsManager::FindMesh(const std::string& fileName) const
{
    for (qw3DObject* object : loadedMeshes_)
        if (object->GetClassId() == qw::classid::Mesh && static_cast<qwMesh*>(object)->GetFileName() == fileName)
            return static_cast<qwMesh*>(object);
    return nullptr;
}
