/*
 * Builds the sky's geometry by hand: a five-face rotation-only box and flat cloud layers, each
 * written vertex by vertex into packed byte buffers, plus the shared helper that puts a texture
 * stage on a sky material. The level's AddSkybox calls Setup once. AddCloudPlane then needs that
 * box and adds each cloud to the level's scene, while the box keeps its own reference to the
 * cloud. Update scrolls every cloud through Scroll, which rewrites the cloud's v coordinates in
 * its locked vertex buffer, and the destructor releases the cloud and box references.
 */
#include "world/sky/qwSkyBox.h"

#include <cmath>
#include <cstring>

#include "platform/physics/Types.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/mesh/qwScene.h"
#include "render/textures/qwTexture.h"
#include "render/textures/qwTextureCache.h"
#include "world/level/qwLevel.h"

namespace sky {

bool AddTextureStage(qwMaterial& material, const std::string& file, bool clamp)
{
    // An empty name never reaches the texture cache; in either case, no texture means no stage and
    // a false result.
    qwTexture* texture = file.empty() ? nullptr : qwTextureCache::GetTexture(file, true);
    if (!texture)
        return false;
    material.AddTextureStage(texture, 1, qwTextureStage::Modulate, 0, clamp, clamp);
    texture->Release(); // the stage holds its own reference
    return true;
}

} // namespace sky

namespace {

// memcpy lets the floats go into a byte buffer with no alignment, and the caller's pointer is
// moved past what was written.
void PutFloats(std::uint8_t*& at, std::initializer_list<float> values)
{
    for (float v : values) {
        std::memcpy(at, &v, sizeof v);
        at += sizeof v;
    }
}

// The sky's surfaces draw unlit, behind everything and without fog: the sky is the colour of its
// textures wherever the camera stands.
void SkyMaterial(qwMaterial& m, bool depthTest)
{
    m.lighting = false;
    m.depthTest = depthTest;
    m.depthWrite = false;
    m.cull = false;
}

} // namespace

// ---- Cloud layer ----

qwCloudPlane::qwCloudPlane(float scrollSpeed)
    : qwRotationOnlyMesh(kVertexFormat, kIndexCount / 3, kVertexCount, 1), scrollSpeed_(scrollSpeed)
{
    name_ = "CloudPlane";
}

void qwCloudPlane::Scroll(float dt)
{
    const float o = textureOffset_;
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    const qwMeshSubset* subset = GetSubset(0);
    std::uint8_t* vertices = gm && subset ? gm->LockVertices(subset->vertexHandle) : nullptr;
    if (vertices) {
        // The written values use the offset from before this frame's step. They follow the build's
        // v layout: vertices 0 and 1 take o, 2 and 3 take o + 1, the +z strip takes o + 1.25 and
        // the -z strip o - 0.25.
        const float v[kVertexCount] = {o, o, o + 1.0f, o + 1.0f, o + 1.25f, o + 1.25f, o - 0.25f, o - 0.25f};
        // v is the last float of each 24-byte vertex.
        for (int i = 0; i < kVertexCount; ++i)
            std::memcpy(vertices + i * 24 + 20, &v[i], sizeof(float));
    }
    // Example: an offset of 2.1 becomes 0.1 before dt times the speed is added. The offset keeps
    // advancing even when the lock fails.
    if (textureOffset_ > 2.0f)
        textureOffset_ -= 2.0f;
    textureOffset_ += dt * scrollSpeed_;
    if (vertices)
        gm->UnlockVertices(subset->vertexHandle);
}

// ---- Sky box ----

qwSkyBox::qwSkyBox() = default;

qwSkyBox::~qwSkyBox()
{
    for (qwCloudPlane* cloud : clouds_)
        cloud->Release();
    if (box_)
        box_->Release();
}

void qwSkyBox::Update(float dt)
{
    for (qwCloudPlane* cloud : clouds_)
        cloud->Scroll(dt);
}

bool qwSkyBox::Setup(const std::string& west, const std::string& north, const std::string& east,
                     const std::string& south, const std::string& top)
{
    // A second Setup returns false and keeps the first box.
    if (box_)
        return false;
    auto* box = new qwRotationOnlyMesh(0x102, 2, 4, kFaces);
    box->Retain();
    box->CreateTree();
    // A subset count other than kFaces means no box was made, so the reference taken above is
    // dropped.
    if (box->GetSubsetCount() != kFaces) {
        box->Release();
        return false;
    }
    box->SetName("SkyBox");
    // Corners 0 to 3 are a square at y = -500 and 4 to 7 the same square at y = 1000. Example: the
    // west face uses corners 0, 1, 4 and 5, all at x = -1000.
    const qwVector3 c[8] = {{-1000, -500, -1000}, {-1000, -500, 1000}, {1000, -500, 1000}, {1000, -500, -1000},
                            {-1000, 1000, -1000}, {-1000, 1000, 1000}, {1000, 1000, 1000}, {1000, 1000, -1000}};
    struct Face
    {
        int corner[4];
        float uv[4][2];
        std::uint16_t indices[6];
    };
    // Four sides facing -x, +z, +x and -z, then the top.
    const Face faces[kFaces] = {
        {{0, 1, 4, 5}, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}, {0, 2, 1, 1, 2, 3}},
        {{1, 2, 5, 6}, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}, {0, 2, 1, 1, 2, 3}},
        {{2, 3, 6, 7}, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}, {0, 2, 1, 1, 2, 3}},
        {{3, 0, 7, 4}, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}, {0, 2, 1, 1, 2, 3}},
        {{4, 7, 5, 6}, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}, {0, 1, 2, 2, 1, 3}},
    };
    const std::string* textures[kFaces] = {&west, &north, &east, &south, &top};
    for (int f = 0; f < kFaces; ++f) {
        // Each vertex is 20 bytes: x, y, z, u, v. The side faces list bottom-left, bottom-right,
        // top-left, top-right with v = 1 at the bottom, so their textures stand upright.
        std::uint8_t vertices[4 * 20];
        std::uint8_t* at = vertices;
        for (int v = 0; v < 4; ++v) {
            const qwVector3& p = c[faces[f].corner[v]];
            PutFloats(at, {p.x, p.y, p.z, faces[f].uv[v][0], faces[f].uv[v][1]});
        }
        box->SetSubsetVertices(vertices, f);
        box->SetSubsetIndices(faces[f].indices, f);
        qwMaterial& m = box->GetSubset(f)->GetMaterial();
        // The box tests no depth, while the clouds do; neither writes depth, so nothing drawn
        // later is hidden by the sky.
        SkyMaterial(m, false);
        // Clamped, so a face's edge texels do not bleed in from the opposite edge.
        sky::AddTextureStage(m, *textures[f], true);
    }
    box->SetNoFog(true);
    box->SetSortKey(kSortKey);
    box_ = box;
    return true;
}

qwCloudPlane* qwSkyBox::AddCloudPlane(qwLevel& level, const std::string& texture, float height, float scrollSpeed)
{
    // Without the box no cloud is made, which is what ties the clouds to AddSkybox having run.
    if (!box_ || !level.Scene().Root() || !kit::IsFinite({height, scrollSpeed}))
        return nullptr;
    auto* cloud = new qwCloudPlane(scrollSpeed);
    cloud->Retain();
    cloud->CreateTree();
    if (cloud->GetSubsetCount() != 1) {
        cloud->Release();
        return nullptr;
    }
    // The inner square spans ±850 and the strips reach ±1275 in z. v runs linearly along z: z =
    // -850 gives 0, 850 gives 1, and 1275 gives 0.5 + 1275 / 1700 = 1.25, so the strips carry on
    // the texture. The outer four vertices differ from the inner four only in the top byte of
    // their colour.
    const float s = qwCloudPlane::kHalfSide, e = qwCloudPlane::kFadeEdge;
    const struct
    {
        float x, z;
        std::uint32_t colour;
        float u, v;
    } corners[qwCloudPlane::kVertexCount] = {
        {-s, -s, 0xFFFFFFFFu, 0, 0},      {s, -s, 0xFFFFFFFFu, 1, 0},      {-s, s, 0xFFFFFFFFu, 0, 1},
        {s, s, 0xFFFFFFFFu, 1, 1},        {-s, e, 0x00FFFFFFu, 0, 1.25f},  {s, e, 0x00FFFFFFu, 1, 1.25f},
        {-s, -e, 0x00FFFFFFu, 0, -0.25f}, {s, -e, 0x00FFFFFFu, 1, -0.25f},
    };
    std::uint8_t vertices[qwCloudPlane::kVertexCount * 24];
    for (int v = 0; v < qwCloudPlane::kVertexCount; ++v) {
        // Each vertex is 24 bytes: position at the layer's height, packed colour, then u at byte
        // 16 and v at byte 20, where Scroll writes.
        std::uint8_t* at = vertices + v * 24;
        PutFloats(at, {corners[v].x, height, corners[v].z});
        std::memcpy(at, &corners[v].colour, 4);
        at += 4;
        PutFloats(at, {corners[v].u, corners[v].v});
    }
    // The first two triangles form the square from vertices 0 to 3, the next two the +z strip from
    // 2, 3, 4 and 5, and the last two the -z strip from 0, 1, 6 and 7.
    const std::uint16_t indices[qwCloudPlane::kIndexCount] = {0, 3, 2, 0, 1, 3, 2, 5, 4, 3, 5, 2, 6, 1, 0, 7, 1, 6};
    cloud->SetSubsetVertices(vertices, 0);
    cloud->SetSubsetIndices(indices, 0);
    qwMaterial& m = cloud->GetSubset(0)->GetMaterial();
    SkyMaterial(m, true);
    // Blended over the box through the vertex alpha; unsorted, so it stays in the rotation-only
    // draw instead of the transparent pass.
    m.blend = true;
    m.sorted = false;
    m.blendMode = 0;
    m.ambientFromVertexColor = true;
    sky::AddTextureStage(m, texture, false);
    cloud->SetNoFog(true);
    cloud->SetSortKey(qwCloudPlane::kSortKey);
    level.AddToScene(cloud);
    // The returned pointer stays valid for as long as the box lives, through the reference kept in
    // clouds_.
    clouds_.push_back(cloud);
    return cloud;
}
