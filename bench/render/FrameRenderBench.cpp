// What a frame of the renderer costs against the same triangles drawn with direct OpenGL calls, on
// the headless OpenGL device at 800 x 600. A wall of 1,000 cubes (12 triangles each) under one
// directional light: in the first case small scene objects that draw like mesh subsets over four
// materials (two opaque, one alpha-tested, one blended and sorted through the transparent pass),
// in the second 1,000 models of one cube model file. The direct baseline sets each state only when
// it changes and draws the transparent triangles pre-sorted. Every frame ends with a blit and
// glFinish. Each repetition times frames of both, one after the other; the program ends with the
// medians of the repetitions' engine / direct ratios (real and processor time) and the device calls
// of one frame counted on the recording null device.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/PairedRuns.h"
#include "model/QM_File.h"
#include "model/QM_Records.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/mesh/MeshManager.h"
#include "render/math/Matrix.h"
#include "render/scene/qw3DObject.h"
#include "render/scene/qwCamera.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/frame/qwLight.h"
#include "render/frame/qwMaterial.h"
#include "render/mesh/qwModel.h"
#include "render/scene/qwSceneContexts.h"
#include "render/textures/qwTexture.h"
#include "render/textures/qwTextureCache.h"
#include "render/pools/qwVertexBuffer.h"
#include "render/pools/qwIndexBuffer.h"
#include "tests/render/mesh/MeshFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/ImageWriters.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kCubes = 1000, kColumns = 40;
constexpr int kMaterials = 4, kTransparentMaterial = 3, kAlphaTestedMaterial = 2;
constexpr int kTextureSide = 64;
constexpr std::uint32_t kFormat = 0x112; // position, normal, one texture set
constexpr std::uint32_t kStride = 32;
constexpr std::uint32_t kManaged = 1;
constexpr int kCubeVertices = 24, kCubeIndices = 36, kCubeTriangles = 12;
const qwVector3 kLightDirection{0.3f, -0.5f, 0.8f};

// ---------------------------------------------------------------- the scene, shared by all paths

struct CubeVertex
{
    float p[3], n[3], uv[2];
};
static_assert(sizeof(CubeVertex) == kStride);

// Four corners per face, each face clockwise as seen from outside (the front winding).
const std::vector<CubeVertex>& CubeVertices()
{
    static const std::vector<CubeVertex> vertices = [] {
        std::vector<CubeVertex> v;
        const float h = 2.0f;
        const qwVector3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
        const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        for (const qwVector3& n : normals) {
            const qwVector3 up = n.y != 0 ? qwVector3{0, 0, 1} : qwVector3{0, 1, 0};
            const qwVector3 forward{-n.x, -n.y, -n.z};
            const qwVector3 right{up.y * forward.z - up.z * forward.y, up.z * forward.x - up.x * forward.z,
                                  up.x * forward.y - up.y * forward.x};
            for (const auto& c : corners) {
                CubeVertex cv{};
                cv.p[0] = (n.x + right.x * c[0] + up.x * c[1]) * h;
                cv.p[1] = (n.y + right.y * c[0] + up.y * c[1]) * h;
                cv.p[2] = (n.z + right.z * c[0] + up.z * c[1]) * h;
                cv.n[0] = n.x;
                cv.n[1] = n.y;
                cv.n[2] = n.z;
                cv.uv[0] = (c[0] + 1) / 2;
                cv.uv[1] = (1 - c[1]) / 2;
                v.push_back(cv);
            }
        }
        return v;
    }();
    return vertices;
}

const std::vector<std::uint16_t>& CubeIndices()
{
    static const std::vector<std::uint16_t> indices = [] {
        std::vector<std::uint16_t> i;
        for (std::uint16_t f = 0; f < 6; ++f)
            for (const std::uint16_t k : {0, 1, 2, 0, 2, 3})
                i.push_back(static_cast<std::uint16_t>(f * 4 + k));
        return i;
    }();
    return indices;
}

// A wall in front of the default camera (at (0, 60, -100) looking along +z), turned a little per cube.
qwVector3 CubePosition(int i)
{
    const int c = i % kColumns, r = i / kColumns;
    return {(static_cast<float>(c) - 19.5f) * 5.2f, 60.0f + (static_cast<float>(r) - 12.0f) * 5.2f,
            100.0f + static_cast<float>(i % 5) * 3.0f};
}

math::Quaternion CubeOrientation(int i)
{
    return math::QuaternionRotationYawPitchRoll(0.4f + 0.013f * static_cast<float>(i % 37), 0.35f, 0.0f);
}

math::Matrix CubeWorld(int i)
{
    math::Matrix m = math::RotationQuaternion(CubeOrientation(i));
    math::SetTranslation(m, CubePosition(i));
    return m;
}

int CubeMaterial(int i, int materials)
{
    return i % materials;
}

// 0xAARRGGBB texels: a colour per material; the alpha-tested one cuts a checker of holes and the
// blended one is half transparent.
std::vector<std::uint32_t> Texels(int material)
{
    static const std::uint32_t colors[kMaterials] = {0xC86428u, 0x3C96D2u, 0x50B43Cu, 0xE6DC50u};
    std::vector<std::uint32_t> t(kTextureSide * kTextureSide);
    for (int y = 0; y < kTextureSide; ++y)
        for (int x = 0; x < kTextureSide; ++x) {
            std::uint32_t alpha = 0xFF;
            if (material == kAlphaTestedMaterial)
                alpha = ((x / 8 + y / 8) % 2) ? 0xFF : 0x00;
            else if (material == kTransparentMaterial)
                alpha = 0x80;
            const std::uint32_t shade = ((x ^ y) & 4) ? 0x000000u : 0x101010u;
            t[y * kTextureSide + x] = (alpha << 24) | (colors[material] + shade);
        }
    return t;
}

void SetUpMaterial(qwMaterial& m, int material)
{
    m.blend = material >= kAlphaTestedMaterial;
    m.sorted = material == kTransparentMaterial;
}

// ---------------------------------------------------------------- the end of every frame

// Blits the frame to a second framebuffer and waits for the GL to finish, for both paths alike.
class FrameEnd
{
public:
    FrameEnd()
    {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        deviceFramebuffer_ = static_cast<GLuint>(bound);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glGenFramebuffers(1, &target_);
        glBindFramebuffer(GL_FRAMEBUFFER, target_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glBindFramebuffer(GL_FRAMEBUFFER, deviceFramebuffer_);
    }
    ~FrameEnd()
    {
        glDeleteFramebuffers(1, &target_);
        glDeleteRenderbuffers(1, &colour_);
    }
    void operator()() const
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, deviceFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_);
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, deviceFramebuffer_);
        glFinish();
    }
    // Pixels of the device's frame that differ from the clear colour (a check that both paths
    // draw the same wall).
    int CoveredPixels() const
    {
        std::vector<std::uint8_t> rgba(std::size_t{kWidth} * kHeight * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, deviceFramebuffer_);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        const std::uint32_t clear = qwGraphicsManager::GetClearColor();
        int n = 0;
        for (std::size_t p = 0; p < rgba.size(); p += 4)
            n += rgba[p] != ((clear >> 16) & 0xFF) || rgba[p + 1] != ((clear >> 8) & 0xFF) ||
                 rgba[p + 2] != (clear & 0xFF);
        return n;
    }

private:
    GLuint deviceFramebuffer_ = 0, colour_ = 0, target_ = 0;
};

// ---------------------------------------------------------------- the engine's scene objects

// Draws like a mesh subset: its own pooled vertices and indices, one material, and blended sorted
// materials through the transparent queue.
class BenchCube : public qw3DObject
{
public:
    BenchCube(qwGraphicsManager& m, qwMaterial* material) : material_(material)
    {
        vertices_ = m.AllocVertices(kCubeVertices, kFormat, kManaged);
        std::memcpy(m.LockVertices(vertices_), CubeVertices().data(), kCubeVertices * kStride);
        m.UnlockVertices(vertices_);
        indices_ = m.AllocIndices(kCubeIndices, kManaged);
        std::memcpy(m.LockIndices(indices_), CubeIndices().data(), kCubeIndices * 2);
        m.UnlockIndices(indices_);
    }
    bool Render(qwRenderContext& ctx) override
    {
        qwGraphicsManager& m = *ctx.manager;
        qwVertexBuffer* vb = m.GetVertexBuffer(vertices_);
        qwIndexBuffer* ib = m.GetIndexBuffer(indices_);
        if (!vb || !ib)
            return true;
        if (material_->blend && material_->sorted) {
            m.QueueTransparentSubset(world_, vb, ib, kCubeTriangles, kCubeVertices, 0, m.GetStartIndex(indices_),
                                     m.GetStartVertex(vertices_), material_, 0, false, sortKey_);
            return true;
        }
        ctx.device->SetTransform(gfx::ts::World, world_);
        material_->Apply(m);
        ctx.device->SetStreamSource(0, vb->GetD3DBuffer(), kStride);
        ctx.device->SetIndices(ib->GetD3DBuffer(), m.GetStartVertex(vertices_));
        m.SetVertexShader(kFormat);
        ctx.device->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, kCubeVertices, m.GetStartIndex(indices_),
                                         kCubeTriangles);
        qwGraphicsManager::AddTrianglesDrawn(kCubeTriangles);
        return true;
    }

private:
    qwMaterial* material_;
    std::uint32_t vertices_ = 0, indices_ = 0;
};

qwTexture* MakeTexture(gfx::Device* device, int material)
{
    auto* texture = new qwTexture;
    if (!texture->Create(kTextureSide, kTextureSide, device, gfx::Format::A8R8G8B8, 1, 0, gfx::Pool::Managed))
        return texture;
    gfx::LockedRect locked;
    if (gfx::Succeeded(texture->LockRect(0, &locked, nullptr, 0))) {
        const std::vector<std::uint32_t> texels = Texels(material);
        for (int y = 0; y < kTextureSide; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch,
                        texels.data() + y * kTextureSide, kTextureSide * 4);
        texture->UnlockRect(0);
    }
    return texture;
}

// A cube model file with one textured material, written by the model file writer.
std::unique_ptr<QM_File> WriteCubeModel(const std::filesystem::path& dir)
{
    bftest::BmpSpec bmp;
    bmp.width = bmp.height = kTextureSide;
    const std::vector<std::uint32_t> texels = Texels(0);
    for (const std::uint32_t t : texels)
        bmp.pixels.insert(bmp.pixels.end(), {std::uint8_t(t), std::uint8_t(t >> 8), std::uint8_t(t >> 16)});
    const std::vector<std::uint8_t> bytes = bftest::MakeBmp(bmp);
    std::ofstream(dir / "cube.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    auto geo = std::make_unique<QM_GeoObject>();
    geo->name = "Cube";
    geo->nodeTM.name = "Cube";
    for (int i = 0; i < 3; ++i)
        geo->nodeTM.rows[i][i] = 1.0f;
    QM_Mesh& m = geo->mesh;
    m.materialRef = 0;
    m.backfaceCull = 1;
    for (const CubeVertex& v : CubeVertices()) {
        m.vertices.push_back({v.p[0], v.p[1], v.p[2]});
        m.tverts.push_back({v.uv[0], 1 - v.uv[1], 0});
    }
    const std::vector<std::uint16_t>& indices = CubeIndices();
    for (std::size_t f = 0; f < kCubeTriangles; ++f) {
        const QM_TriIndex t{indices[f * 3], indices[f * 3 + 1], indices[f * 3 + 2]};
        m.faces.push_back({t.a, t.b, t.c, 0});
        m.tfaces.push_back(t);
        const float* n = CubeVertices()[t.a].n;
        const QM_Point3 normal{n[0], n[1], n[2]};
        m.normals.push_back({normal, normal, normal, normal});
    }
    std::vector<std::unique_ptr<QM_Object>> objects;
    objects.push_back(std::move(geo));
    std::vector<std::unique_ptr<QM_Material>> materials;
    bftest::MaterialOptions material;
    material.diffuseMap = "cube.bmp";
    materials.push_back(bftest::MakeQuadMaterial(material));
    return bftest::SaveAndLoad(dir / "cube.qmf", std::move(objects), std::move(materials));
}

enum class Scene
{
    Cubes,  // bench cubes over four materials
    Models, // models of one cube model file
};

// A graphics manager on the installed backend with the scene of 1,000 cubes and the light.
class EngineWorld
{
public:
    explicit EngineWorld(Scene scene)
    {
        manager_ = std::make_unique<qwGraphicsManager>();
        qwGraphicsManager::Settings settings;
        if (!manager_->Initialize(&host_, nullptr, &settings, false) || !manager_->GetDevice())
            return;
        manager_->GetDevice()->GetTestControl()->Log().SetEnabled(false);
        if (scene == Scene::Cubes) {
            for (int k = 0; k < kMaterials; ++k) {
                SetUpMaterial(materials_[k], k);
                materials_[k].AddTextureStage(MakeTexture(manager_->GetDevice(), k), 1, qwTextureStage::Modulate, 0,
                                              false, false);
            }
            for (int i = 0; i < kCubes; ++i)
                Place(new BenchCube(*manager_, &materials_[CubeMaterial(i, kMaterials)]), i);
        } else {
            qwGraphicsManager::SetGraphicsFolder(dir_.Path().string());
            file_ = WriteCubeModel(dir_.Path());
            for (int i = 0; file_ && i < kCubes; ++i)
                Place(cache_.GetMesh(file_.get(), 0), i);
        }
        manager_->AddObject(new qwLight(3, {0, 0, 0}, kLightDirection));
        ok_ = true;
    }
    ~EngineWorld()
    {
        if (manager_) {
            for (qw3DObject* o : placed_)
                manager_->RemoveObject(o);
            cache_.Clear();
            qwTextureCache::ReleaseAll();
            for (qwMaterial& m : materials_)
                m.ClearTextureStages();
        }
        manager_.reset();
        qwGraphicsManager::SetGraphicsFolder("");
    }
    bool Ok() const { return ok_; }
    qwGraphicsManager& Manager() { return *manager_; }
    gfx::CallLog& Log() { return manager_->GetDevice()->GetTestControl()->Log(); }
    void Frame()
    {
        manager_->UpdateScene(0.016f);
        manager_->Render();
    }

private:
    void Place(qw3DObject* object, int i)
    {
        if (!object)
            return;
        object->SetPosition(CubePosition(i));
        object->SetOrientation(CubeOrientation(i));
        manager_->AddObject(object);
        placed_.push_back(object);
    }

    gfx::gl::HeadlessWindowHost host_{kWidth, kHeight};
    std::unique_ptr<qwGraphicsManager> manager_;
    std::array<qwMaterial, kMaterials> materials_;
    bftest::TempDir dir_;
    std::unique_ptr<QM_File> file_;
    MeshManager cache_;
    std::vector<qw3DObject*> placed_;
    bool ok_ = false;
};

// ---------------------------------------------------------------- the direct OpenGL baseline

// The same cubes from one vertex buffer, drawn with fixed-function GL into the device's
// framebuffer. The device (made only for its context, framebuffer and camera matrices) sends
// nothing while the baseline draws.
class DirectWorld
{
public:
    // Mipmapped: every texture gets its reduced levels and trilinear filtering, as the texture
    // cache gives a model file's textures.
    DirectWorld(int materials, bool mipmapped) : materials_(materials)
    {
        manager_ = std::make_unique<qwGraphicsManager>();
        qwGraphicsManager::Settings settings;
        if (!manager_->Initialize(&host_, nullptr, &settings, false) || !manager_->GetDevice())
            return;
        manager_->UpdateScene(0.016f); // the camera's view
        view_ = manager_->GetCamera()->GetView();
        projection_ = manager_->GetCamera()->GetProjection();
        // The device's depth range: without clip control, clip z from 0..w to GL's -w..w.
        GLint depthMode = 0;
        glGetIntegerv(GL_CLIP_DEPTH_MODE, &depthMode);
        glGetError(); // an older context does not know the query
        if (depthMode != GL_ZERO_TO_ONE) {
            math::Matrix remap = math::Identity();
            remap.m[2][2] = 2.0f;
            remap.m[3][2] = -1.0f;
            projection_ = projection_ * remap;
        }

        std::vector<CubeVertex> all;
        for (int i = 0; i < kCubes; ++i)
            all.insert(all.end(), CubeVertices().begin(), CubeVertices().end());
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * kStride), all.data(), GL_STATIC_DRAW);

        // The cube's indices, then the transparent triangles sorted farthest first (view depth of
        // the farthest corner, ties in drawing order), in runs of one cube.
        std::vector<std::uint16_t> indices = CubeIndices();
        struct Triangle
        {
            int cube, first;
            float depth;
        };
        std::vector<Triangle> sorted;
        for (int i = 0; i < kCubes; ++i) {
            if (CubeMaterial(i, materials_) != kTransparentMaterial)
                continue;
            const math::Matrix worldView = CubeWorld(i) * view_;
            for (int t = 0; t < kCubeTriangles; ++t) {
                float depth = 0;
                for (int k = 0; k < 3; ++k) {
                    const float* p = CubeVertices()[CubeIndices()[t * 3 + k]].p;
                    const float z = math::TransformCoord({p[0], p[1], p[2]}, worldView).z;
                    depth = k == 0 ? z : std::max(depth, z);
                }
                sorted.push_back({i, t * 3, depth});
            }
        }
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Triangle& a, const Triangle& b) { return a.depth > b.depth; });
        for (const Triangle& t : sorted) {
            if (runs_.empty() || runs_.back().cube != t.cube)
                runs_.push_back({t.cube, static_cast<int>(indices.size()), 0});
            for (int k = 0; k < 3; ++k)
                indices.push_back(CubeIndices()[t.first + k]);
            runs_.back().count += 3;
        }
        glGenBuffers(1, &ibo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                     GL_STATIC_DRAW);

        glGenTextures(kMaterials, textures_.data());
        for (int k = 0; k < kMaterials; ++k) {
            glBindTexture(GL_TEXTURE_2D, textures_[k]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipmapped ? 6 : 0);
            const std::vector<std::uint32_t> texels = Texels(k);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSide, kTextureSide, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         texels.data());
            if (mipmapped)
                glGenerateMipmap(GL_TEXTURE_2D);
        }
        for (int i = 0; i < kCubes; ++i)
            worlds_.push_back(CubeWorld(i));
        ok_ = true;
    }
    ~DirectWorld()
    {
        if (ok_) {
            glDeleteTextures(kMaterials, textures_.data());
            glDeleteBuffers(1, &ibo_);
            glDeleteBuffers(1, &vbo_);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        manager_.reset();
    }
    bool Ok() const { return ok_; }
    std::size_t TransparentRuns() const { return runs_.size(); }

    // The states every frame shares.
    void Begin()
    {
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_FRONT); // the device's view of the front winding
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const GLfloat white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 0};
        const GLfloat ambient[4] = {0.15f, 0.15f, 0.15f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_SPECULAR, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, kStride, reinterpret_cast<const void*>(0));
        glNormalPointer(GL_FLOAT, kStride, reinterpret_cast<const void*>(12));
        glTexCoordPointer(2, GL_FLOAT, kStride, reinterpret_cast<const void*>(24));
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glAlphaFunc(GL_GEQUAL, 16.0f / 255.0f);
        current_ = -1;
    }

    void Frame()
    {
        const std::uint32_t clear = qwGraphicsManager::GetClearColor();
        glClearColor(static_cast<float>((clear >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((clear >> 8) & 0xFF) / 255.0f, static_cast<float>(clear & 0xFF) / 255.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&projection_.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&view_.m[0][0]);
        const GLfloat towards[4] = {-kLightDirection.x, -kLightDirection.y, -kLightDirection.z, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, towards);
        // A hand-written renderer draws its opaque cubes gathered by material, as the engine does.
        for (int material = 0; material < materials_; ++material) {
            if (material == kTransparentMaterial)
                continue;
            for (int i = 0; i < kCubes; ++i) {
                if (CubeMaterial(i, materials_) != material)
                    continue;
                Use(material);
                Draw(i, kCubeIndices, 0);
            }
        }
        if (!runs_.empty()) {
            Use(kTransparentMaterial);
            for (const Run& r : runs_)
                Draw(r.cube, r.count, r.first);
        }
    }

private:
    struct Run
    {
        int cube, first, count;
    };

    void Use(int material)
    {
        if (material == current_)
            return;
        glBindTexture(GL_TEXTURE_2D, textures_[material]);
        const bool blend = material >= kAlphaTestedMaterial, tested = material == kAlphaTestedMaterial;
        if (current_ < 0 || blend != (current_ >= kAlphaTestedMaterial))
            (blend ? glEnable : glDisable)(GL_BLEND);
        if (current_ < 0 || tested != (current_ == kAlphaTestedMaterial))
            (tested ? glEnable : glDisable)(GL_ALPHA_TEST);
        current_ = material;
    }
    void Draw(int cube, int count, int first)
    {
        const math::Matrix modelview = worlds_[cube] * view_;
        glLoadMatrixf(&modelview.m[0][0]);
        glDrawElementsBaseVertex(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * 2),
                                 cube * kCubeVertices);
    }

    int materials_;
    gfx::gl::HeadlessWindowHost host_{kWidth, kHeight};
    std::unique_ptr<qwGraphicsManager> manager_;
    math::Matrix view_, projection_;
    GLuint vbo_ = 0, ibo_ = 0;
    std::array<GLuint, kMaterials> textures_{};
    std::vector<math::Matrix> worlds_;
    std::vector<Run> runs_;
    int current_ = -1;
    bool ok_ = false;
};

// ---------------------------------------------------------------- the cases

constexpr int kTimedFrames = 30;

// One world's part of a repetition: a frame for the coverage count, two more to settle, then the
// timed frames; the time per frame on the real and the processor clock.
struct WorldRun
{
    bool ok = false;
    int covered = 0;
    double real = 0, processor = 0;
};

template <class World>
WorldRun TimeFrames(World& world, const bfbench::PairedRuns& real, const bfbench::PairedRuns& processor)
{
    WorldRun run;
    FrameEnd end;
    world.Frame();
    end();
    run.covered = end.CoveredPixels();
    for (int i = 0; i < 2; ++i) {
        world.Frame();
        end();
    }
    const double r0 = real.Now(), p0 = processor.Now();
    for (int i = 0; i < kTimedFrames; ++i) {
        world.Frame();
        end();
    }
    run.real = (real.Now() - r0) / kTimedFrames;
    run.processor = (processor.Now() - p0) / kTimedFrames;
    run.ok = true;
    return run;
}

struct Comparison
{
    const char* label;
    Scene scene;
    int directMaterials;
    bool directMipmapped;
    double target; // real-time ratio; negative for none
    bfbench::PairedRuns real{bfbench::PairedRuns::Clock::Real};
    bfbench::PairedRuns processor{bfbench::PairedRuns::Clock::Processor};
    int engineCovered = 0, directCovered = 0;
};

Comparison g_cubes{"EngineCubes / DirectCubes", Scene::Cubes, kMaterials, false, 1.35};
Comparison g_models{"EngineModels / DirectOneMaterial", Scene::Models, 1, true, -1};
std::size_t g_directTransparentRuns = 0;

// One paired repetition: the engine's world and the direct one are each built, timed and let go,
// in an order that swaps every repetition (only one GL device lives at a time). Both must draw the
// same wall: their covered pixels agree to within 5 % (the transparent and alpha-tested edges are
// not the same pixels exactly).
void Compare(benchmark::State& state, Comparison& c)
{
    static int repetition = 0;
    for (auto _ : state) {
        WorldRun engine, direct;
        auto runEngine = [&] {
            EngineWorld world(c.scene);
            if (world.Ok())
                engine = TimeFrames(world, c.real, c.processor);
        };
        auto runDirect = [&] {
            DirectWorld world(c.directMaterials, c.directMipmapped);
            if (!world.Ok())
                return;
            world.Begin();
            g_directTransparentRuns = std::max(g_directTransparentRuns, world.TransparentRuns());
            direct = TimeFrames(world, c.real, c.processor);
        };
        if (repetition++ % 2 == 0) {
            runEngine();
            runDirect();
        } else {
            runDirect();
            runEngine();
        }
        if (!engine.ok || !direct.ok) {
            state.SkipWithError("no OpenGL device");
            return;
        }
        const bool same = std::abs(engine.covered - direct.covered) * 20 <= direct.covered;
        c.real.Record(engine.real, direct.real, same);
        c.processor.Record(engine.processor, direct.processor, same);
        c.engineCovered = engine.covered;
        c.directCovered = direct.covered;
        state.counters["engine_ms"] = engine.real * 1e3;
        state.counters["direct_ms"] = direct.real * 1e3;
    }
}

void EngineVsDirectCubes(benchmark::State& state)
{
    Compare(state, g_cubes);
}
void EngineModelsVsDirectOneMaterial(benchmark::State& state)
{
    Compare(state, g_models);
}

BENCHMARK(EngineVsDirectCubes)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EngineModelsVsDirectOneMaterial)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond)->UseRealTime();

// The device calls of one steady frame of the scene, on the recording null device.
void PrintDeviceCalls(Scene scene, const char* name)
{
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    {
        EngineWorld world(scene);
        if (world.Ok()) {
            world.Frame();
            world.Frame();
            world.Log().SetEnabled(true);
            world.Log().Clear();
            world.Frame();
            const gfx::CallLog& log = world.Log();
            std::printf("%s: device calls per frame = %zu (draws %zu, render states %zu, stage states %zu, "
                        "textures %zu, transforms %zu, streams %zu, indices %zu, locks %zu, materials %zu, "
                        "lights %zu)\n",
                        name, log.Records().size(), log.Count(gfx::Op::DrawIndexedPrimitive),
                        log.Count(gfx::Op::SetRenderState), log.Count(gfx::Op::SetTextureStageState),
                        log.Count(gfx::Op::SetTexture), log.Count(gfx::Op::SetTransform),
                        log.Count(gfx::Op::SetStreamSource), log.Count(gfx::Op::SetIndices), log.Count(gfx::Op::Lock),
                        log.Count(gfx::Op::SetMaterial),
                        log.Count(gfx::Op::SetLight) + log.Count(gfx::Op::LightEnable));
            world.Log().SetEnabled(false);
        }
    }
    gfx::InstallBackend({});
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    gfx::gl::InstallHeadless();
    benchmark::RunSpecifiedBenchmarks();
    gfx::InstallBackend({});
    for (Comparison* c : {&g_cubes, &g_models}) {
        for (bfbench::PairedRuns* runs : {&c->real, &c->processor})
            runs->SetCheck("equal work: both sides drew the same wall, their covered pixels within 5 % of each other");
        c->real.Print(c->label, c->target);
        c->processor.Print(c->label);
        std::printf("%s: %d and %d pixels drawn over the clear colour\n", c->label, c->engineCovered, c->directCovered);
    }
    std::printf("DirectCubes: %zu draws of transparent triangle runs\n", g_directTransparentRuns);
    PrintDeviceCalls(Scene::Cubes, "EngineCubes");
    PrintDeviceCalls(Scene::Models, "EngineModels");
    benchmark::Shutdown();
    return bfbench::ExitStatus();
}
