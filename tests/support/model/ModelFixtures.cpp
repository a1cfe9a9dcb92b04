#include "tests/support/model/ModelFixtures.h"

namespace bftest {

std::vector<std::uint8_t> WriteBinary(QM_Object& record)
{
    QM_Stream s;
    s.OpenMemoryWrite(QM_Stream::kModeBinary);
    if (!record.Write(&s))
        return {};
    return s.Buffer();
}

std::string WriteText(QM_Object& record, int level)
{
    QM_Stream s;
    s.OpenMemoryWrite(QM_Stream::kModeText);
    for (int i = 0; i < level; ++i)
        s.Indent();
    record.Write(&s);
    return s.Text();
}

std::vector<std::uint8_t> WithoutTypeCode(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 4)
        return {};
    return std::vector<std::uint8_t>(bytes.begin() + 4, bytes.end());
}

QM_NodeTM MakeNodeTM(const char* name, float seed)
{
    QM_NodeTM tm;
    tm.name = name;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            tm.rows[r][c] = seed + float(r * 3 + c) * 0.5f;
    }
    return tm;
}

QM_Mesh MakeTriangleMesh()
{
    QM_Mesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2, 0}};
    m.materialRef = 0;
    return m;
}

QM_Mesh MakeFullMesh()
{
    QM_Mesh m;
    m.timeValue = 7;
    m.materialRef = 2;
    m.backfaceCull = 0;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 1}};
    m.faces = {{0, 1, 2, 0}, {0, 2, 3, 1}, {0, 1, 4, 0}, {2, 3, 4, 1}};
    m.tverts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    m.tfaces = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {2, 1, 0}};
    m.channels = {{0, 2, 2, 0, 2, 0}, {0, 3, 1, 2, 2, 2}};
    m.channelTVerts = {{0.1f, 0.2f, 0}, {0.3f, 0.4f, 0}, {0.5f, 0.6f, 0}};
    m.channelTFaces = {{0, 1, 0}, {1, 0, 1}, {0, 0, 0}, {0, 0, 0}};
    m.cverts = {{1, 0.5f, 0}, {0, 1, 0.25f}};
    m.cfaces = {{0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}};
    m.DerivePackedColors();
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
        float f = float(i);
        m.normals.push_back({{0, 0, 1}, {f, 0, 1}, {0, f, 1}, {f, f, 1}});
    }
    return m;
}

std::unique_ptr<QM_GeoObject> MakeGeoObject(const char* name, const char* parent)
{
    auto g = std::make_unique<QM_GeoObject>();
    g->name = name;
    if (parent)
        g->parent = parent;
    g->shadeVerts = 1;
    g->nodeTM = MakeNodeTM(name, 2.0f);
    g->mesh = MakeFullMesh();
    return g;
}

std::unique_ptr<QM_Texture> MakeTexture(const char* name, int subTextures)
{
    auto t = std::make_unique<QM_Texture>();
    t->name = name;
    t->mapClass = "Bitmap";
    t->bitmap = "Textures\\Crate.bmp";
    t->amount = 0.75f;
    t->mapKind = 1;
    t->mapType = 2;
    t->uOffset = 0.1f;
    t->vOffset = 0.2f;
    t->uTiling = 2;
    t->vTiling = 3;
    t->angle = 0.5f;
    t->blur = 1;
    t->blurOffset = 0.25f;
    t->noiseAmount = 0.125f;
    t->noiseSize = 4;
    t->noiseLevel = 3;
    t->noisePhase = 0.5f;
    t->invert = 1;
    t->colorMapEnable = 1;
    t->filter = 1;
    t->mapChannel = 2;
    for (int i = 0; i < subTextures; ++i)
        t->subTextures->Append(MakeTexture(("sub" + std::to_string(i)).c_str(), 0));
    return t;
}

std::unique_ptr<QM_Material> MakeMaterial(const char* name, int depth)
{
    auto m = std::make_unique<QM_Material>();
    m->name = name;
    m->materialClass = "Standard";
    m->ambient = 0xFF102030;
    m->diffuse = 0xFF405060;
    m->specular = 0xFFFFFFFF;
    m->shine = 0.5f;
    m->shineStrength = 0.25f;
    m->transparency = 0.1f;
    m->wireSize = 1;
    m->shading = 12;
    m->xpFalloff = 0.2f;
    m->selfIllum = 0.3f;
    m->flags = QM_Material::kTwoSided | QM_Material::kFalloffOut;
    m->xpType = 1;
    m->maps->Append(MakeTexture("diffuse", 1));
    m->maps->Append(MakeTexture("bump", 0));
    if (depth > 0) {
        m->subMaterials->Append(MakeMaterial((std::string(name) + ".a").c_str(), depth - 1));
        m->subMaterials->Append(MakeMaterial((std::string(name) + ".b").c_str(), depth - 1));
    }
    return m;
}

QM_Scene MakeScene()
{
    QM_Scene s;
    s.fileName = "C:\\Models\\Dozer.max";
    s.firstFrame = 0;
    s.lastFrame = 100;
    s.frameSpeed = 30;
    s.ticksPerFrame = 160;
    s.background = 0xFF000000;
    s.ambient = 0xFF0A0A0A;
    return s;
}

std::unique_ptr<QM_ObjectList> MakeObjectListOfGeoObjects(int count)
{
    auto list = std::make_unique<QM_ObjectList>();
    for (int i = 0; i < count; ++i)
        list->Append(MakeGeoObject(("geo" + std::to_string(i)).c_str(), i % 2 ? "geo0" : nullptr));
    return list;
}

} // namespace bftest
