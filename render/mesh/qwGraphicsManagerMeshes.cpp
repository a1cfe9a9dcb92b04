// The meshes the manager loads by file name and keeps for the program's lifetime.

#include "model/QM_File.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/pools/qwBufferPools.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"

qwMesh* qwGraphicsManager::LoadMesh(const std::string& fileName)
{
    auto* mesh = new qwMesh(fileName);
    // The loaded-mesh list holds this reference. LoadMesh always builds a new mesh, even for a
    // name already loaded, while FindOrLoadMesh reuses one.
    mesh->Retain();
    mesh->CreateTree();
    loadedMeshes_.push_back(mesh);
    return mesh;
}

qwMesh* qwGraphicsManager::FindMesh(const std::string& fileName) const
{
    // This is a linear scan that only considers entries whose class id is Mesh, and it returns the
    // first match by file name.
    for (qw3DObject* object : loadedMeshes_)
        if (object->GetClassId() == qw::classid::Mesh && static_cast<qwMesh*>(object)->GetFileName() == fileName)
            return static_cast<qwMesh*>(object);
    return nullptr;
}

qwMesh* qwGraphicsManager::FindOrLoadMesh(const std::string& fileName)
{
    qwMesh* mesh = FindMesh(fileName);
    return mesh ? mesh : LoadMesh(fileName);
}

void qwGraphicsManager::QueueTransparentSubset(const math::Matrix& world, qwMeshSubset& subset, bool strip,
                                               std::int32_t priority)
{
    qwBufferPools& pools = GetBufferPools();
    // The same drawn index handle supplies both the index buffer and its start index, so the two
    // stay consistent.
    const std::uint32_t indices = subset.DrawnIndexHandle();
    QueueTransparentSubset(world, pools.GetVertexBuffer(subset.vertexHandle), pools.GetIndexBuffer(indices),
                           static_cast<std::uint32_t>(subset.primitiveCount), static_cast<std::uint32_t>(subset.vertexSpan),
                           static_cast<std::uint32_t>(subset.minIndex), pools.GetStartIndex(indices),
                           pools.GetStartVertex(subset.vertexHandle), &subset.material, 0, strip, priority);
}

QM_File* qwGraphicsManager::GetModelFile(const std::string& path)
{
    // Files are cached by their path string as given, so two spellings of one file load it twice.
    if (auto it = modelFiles_.find(path); it != modelFiles_.end())
        return it->second.get();
    std::unique_ptr<QM_File, ModelFileDeleter> file(new QM_File(path.c_str()));
    // A file that fails to load is not cached. The unique_ptr deletes it here, and the next
    // request tries again.
    if (!file->Load(path.c_str()))
        return nullptr;
    return modelFiles_.emplace(path, std::move(file)).first->second.get();
}

void qwGraphicsManager::ModelFileDeleter::operator()(QM_File* file) const
{
    // This is defined where QM_File's full definition is included, so the delete runs its
    // destructor.
    delete file;
}

void qwGraphicsManager::ReleaseModelFiles()
{
    // Deletes every cached file. Any QM_File pointer GetModelFile returned is invalid after this.
    modelFiles_.clear();
}
