/*
 * Caches one retained mesh per file and geometry index and hands out a fresh model of it per
 * request. Clear gives back the cache's references.
 */
#include "render/mesh/MeshManager.h"

#include "render/mesh/qwMesh.h"
#include "render/mesh/qwModel.h"

qwModel* MeshManager::GetMesh(QM_File* file, std::int32_t geoIndex)
{
    const auto key = std::make_pair(file, geoIndex);
    auto it = meshes_.find(key);
    if (it == meshes_.end()) {
        auto* mesh = new qwMesh(file, geoIndex);
        // This is the cache's one reference, which Clear releases.
        mesh->Retain();
        mesh->CreateTree();
        it = meshes_.emplace(key, mesh).first;
    }
    // Every call, cached or not, allocates a new model that wraps the shared mesh.
    return new qwModel(it->second);
}

void MeshManager::Clear()
{
    for (auto& [key, mesh] : meshes_)
        mesh->Release();
    meshes_.clear();
}
