/*
 * Builds small in-memory QM objects for the mesh tests. QuadOptions switches the optional channels
 * of a two-triangle quad: texture coordinates, vertex colours, a second map channel and normals.
 * It also builds a material with an optional diffuse map and empty sub-materials. SaveAndLoad
 * writes objects and materials to a file and loads them into a fresh QM_File. Every builder
 * returns ownership by unique_ptr, and SaveAndLoad takes ownership of its inputs and returns
 * nullptr if the save or the load fails.
 */
#include "tests/render/mesh/MeshFixtures.h"

namespace bftest {

// Adds one face per entry in faceIds, alternating between the two triangles. Two ids give the
// whole quad, a third repeats the first triangle, and none gives no faces. The quad has side 2h,
// lies in z = 0 and is centred at y = 60.
std::unique_ptr<QM_GeoObject> MakeQuad(const QuadOptions& o)
{
    auto geo = std::make_unique<QM_GeoObject>();
    geo->name = o.name;
    if (!o.parent.empty())
        geo->parent = o.parent;
    geo->shadeVerts = static_cast<std::uint8_t>(o.shadeVerts);
    geo->nodeTM.name = o.name;
    for (int i = 0; i < 3; ++i)
        geo->nodeTM.rows[i][i] = 1.0f;
    QM_Mesh& m = geo->mesh;
    const float h = o.half;
    // Bottom left, bottom right, top right, top left; texture (0, 0) at the bottom left.
    m.vertices = {{-h, 60 - h, 0}, {h, 60 - h, 0}, {h, 60 + h, 0}, {-h, 60 + h, 0}};
    m.materialRef = o.materialRef;
    m.backfaceCull = o.backfaceCull;
    // Reversed flips the winding of both triangles. Each optional per-face list reuses the
    // position indices, so the four texture and colour vertices line up with the four corners.
    const QM_TriIndex forward[2] = {{0, 1, 2}, {0, 2, 3}}, backward[2] = {{0, 2, 1}, {0, 3, 2}};
    const QM_TriIndex* tris = o.reversed ? backward : forward;
    for (std::size_t f = 0; f < o.faceIds.size(); ++f) {
        const QM_TriIndex& t = tris[f % 2];
        m.faces.push_back({t.a, t.b, t.c, o.faceIds[f]});
        if (o.tverts)
            m.tfaces.push_back(t);
        if (o.colors)
            m.cfaces.push_back(t);
        if (o.secondChannel)
            m.channelTFaces.push_back(t);
        if (o.normals)
            m.normals.push_back({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    }
    if (o.tverts)
        m.tverts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    if (o.colors) {
        m.cverts = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
        m.DerivePackedColors();
    }
    if (o.secondChannel) {
        // The second channel copies tverts, so it is empty unless tverts is also set. Its record
        // takes the counts from channelTVerts and channelTFaces.
        m.channelTVerts = m.tverts;
        m.channels = {{0, 2, static_cast<std::int32_t>(m.channelTVerts.size()), 0,
                       static_cast<std::int32_t>(m.channelTFaces.size()), 0}};
    }
    return geo;
}

std::unique_ptr<QM_Texture> MakeMap(int kind, const char* bitmap)
{
    auto map = std::make_unique<QM_Texture>();
    map->name = "map";
    map->mapKind = kind;
    map->bitmap = bitmap;
    return map;
}

std::unique_ptr<QM_Material> MakeQuadMaterial(const MaterialOptions& o)
{
    auto mat = std::make_unique<QM_Material>();
    mat->name = "quad material";
    mat->diffuse = 0xFFFFFFFF;
    mat->maps = std::make_unique<QM_TextureList>();
    if (!o.diffuseMap.empty())
        mat->maps->Append(MakeMap(1, o.diffuseMap.c_str()));
    // Each sub-material gets an empty map list of its own.
    if (o.subMaterials > 0) {
        mat->subMaterials = std::make_unique<QM_MaterialList>();
        for (int i = 0; i < o.subMaterials; ++i) {
            auto sub = std::make_unique<QM_Material>();
            sub->name = "sub " + std::to_string(i);
            sub->maps = std::make_unique<QM_TextureList>();
            mat->subMaterials->Append(std::move(sub));
        }
    }
    // edit runs last, so it can override anything set above.
    if (o.edit)
        o.edit(*mat);
    return mat;
}

std::unique_ptr<QM_File> SaveAndLoad(const std::filesystem::path& path, std::vector<std::unique_ptr<QM_Object>> objects,
                                     std::vector<std::unique_ptr<QM_Material>> materials)
{
    // The lists are handed over and indexed before Save. The result is then loaded into a separate
    // QM_File, so it holds only what went through the file.
    QM_File out(path.string().c_str());
    auto list = std::make_unique<QM_ObjectList>();
    for (auto& o : objects)
        list->Append(std::move(o));
    auto mats = std::make_unique<QM_MaterialList>();
    for (auto& m : materials)
        mats->Append(std::move(m));
    out.SetMaterialList(std::move(mats));
    out.SetObjectList(std::move(list));
    out.BuildIndex();
    if (!out.Save(path.string().c_str()))
        return nullptr;
    auto in = std::make_unique<QM_File>(path.string().c_str());
    if (!in->Load(path.string().c_str()))
        return nullptr;
    return in;
}

} // namespace bftest
