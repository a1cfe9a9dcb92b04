#pragma once
// The mesh cache: one mesh per model file and geometry object, built on the first request, and a
// new model of it for every request. The cache keys on the file's address, so the files must stay
// loaded while the cache holds their meshes.

#include <cstdint>
#include <map>
#include <utility>

#include "services/base/qwSingleton.h"

class QM_File;
class qwMesh;
class qwModel;

class MeshManager : public qwSingleton<MeshManager>
{
public:
    MeshManager() = default;
    // Frees the map without releasing the meshes: Clear runs at shut-down, before this.
    ~MeshManager() = default;

    // A new model of the cached mesh, not yet created and with no reference; the caller owns it.
    // A geometry object that cannot be built still caches its empty mesh.
    qwModel* GetMesh(QM_File* file, std::int32_t geoIndex);
    void Clear();
    std::size_t GetCachedCount() const { return meshes_.size(); }

private:
    std::map<std::pair<QM_File*, std::int32_t>, qwMesh*> meshes_; // one reference each
};

// Kept for the shadow pass that never drew anything: built at start-up, destroyed at exit.
class ShadowWizard : public qwSingleton<ShadowWizard>
{
public:
    float position[3] = {0.0f, 20.0f, 0.0f};
    std::map<std::int32_t, void*> casters;
    std::map<std::int32_t, void*> receivers;
    std::int32_t count = 0;
};
