// Draws merged by the frame's draw batch on the headless OpenGL device: a wall of small lit boxes
// in several tints, turned and scaled, with a blended pane among them, reads back the same with
// merging on and off while the device makes far fewer draws; a box whose vertices are rewritten
// shows its new shape; a second frame of a still scene draws its merged runs from where the first
// placed them; the models of one mesh merge from one copy of its vertices.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "render/frame/qwDrawBatch.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/mesh/qwModel.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qwCamera.h"
#include "tests/support/gl/HeadlessGlTest.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr std::uint32_t kFormat = 0x12; // position and normal

struct Vertex
{
    float p[3], n[3];
};

// A box of half size h: four vertices per face with the face's normal (drawn without culling, so
// the winding does not matter).
std::vector<Vertex> Box(float h)
{
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    std::vector<Vertex> v;
    for (const auto& n : normals) {
        // Two axes across the face: the normal's axes turned round, and their cross product.
        const float a[3] = {n[1], n[2], n[0]};
        const float b[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
        for (const auto& c : corners) {
            Vertex x{};
            for (int k = 0; k < 3; ++k) {
                x.p[k] = h * (n[k] + c[0] * a[k] + c[1] * b[k]);
                x.n[k] = n[k];
            }
            v.push_back(x);
        }
    }
    return v;
}

const std::vector<std::uint16_t>& BoxIndices()
{
    static const std::vector<std::uint16_t> indices = [] {
        std::vector<std::uint16_t> i;
        for (std::uint16_t f = 0; f < 6; ++f)
            i.insert(i.end(), {std::uint16_t(4 * f), std::uint16_t(4 * f + 1), std::uint16_t(4 * f + 2),
                               std::uint16_t(4 * f), std::uint16_t(4 * f + 2), std::uint16_t(4 * f + 3)});
        return i;
    }();
    return indices;
}

class DrawBatchGl : public bftest::HeadlessGlTest
{
protected:
    void SetUp() override
    {
        HeadlessGlTest::SetUp();
        if (IsSkipped())
            return;
        manager = std::make_unique<qwGraphicsManager>();
        ASSERT_TRUE(manager->Initialize(&host, nullptr, nullptr, false));
        manager->GetDevice()->GetTestControl()->Log().SetEnabled(false);
        root = new qwScene();
        root->AddObject(qwScene::MakeDefaultLight());
        const float tints[4][3] = {{0.8f, 0.3f, 0.2f}, {0.75f, 0.35f, 0.2f}, {0.6f, 0.6f, 0.55f}, {0.3f, 0.5f, 0.8f}};
        for (int i = 0; i < 24; ++i) {
            qwMesh* box = AddBox(1.0f);
            box->SetPosition({float(i % 6) * 2.5f - 6.25f, 58.0f + float(i / 6) * 2.5f - 3.75f, 0.0f});
            // Some turned about a slanted axis, some stretched: their normals turn and scale too.
            if (i % 5 == 1)
                box->SetOrientation(math::Quaternion{0.2f, 0.3f, 0.1f, 0.93f});
            math::Matrix local = box->GetLocalMatrix();
            if (i % 7 == 3) {
                for (int c = 0; c < 3; ++c)
                    local.m[0][c] *= 1.6f;
                box->SetLocalMatrix(local);
            }
            qwMaterial& m = box->GetSubset(0)->material;
            m.cull = false;
            const float* t = tints[i % 4 < 2 ? 0 : i % 4];
            m.SetDiffuse(t[0], t[1], t[2], 1.0f);
            m.SetAmbient(t[0], t[1], t[2], 1.0f);
            if (i == 13) {
                // A pane blended over what is behind it, in the middle of the run.
                m.blend = true;
                m.SetDiffuse(0.2f, 0.9f, 0.2f, 0.5f);
                m.SetAmbient(0.2f, 0.9f, 0.2f, 0.5f);
            }
            boxes.push_back(box);
        }
        manager->AddObject(root);
        manager->SetCameraPosition(0.0f, 60.0f, -40.0f);
        manager->SetCameraRotation(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        boxes.clear();
        manager.reset();
        HeadlessGlTest::TearDown();
    }

    qwMesh* AddBox(float half)
    {
        auto* box = new qwMesh(kFormat, 12, 24, 1);
        root->AddObject(box);
        const std::vector<Vertex> v = Box(half);
        box->SetSubsetVertices(v.data(), 0);
        box->SetSubsetIndices(BoxIndices().data(), 0);
        return box;
    }

    struct Drawn
    {
        std::vector<std::uint8_t> pixels;
        std::uint64_t draws = 0;
    };
    Drawn Frame(bool merging)
    {
        manager->GetDrawBatch().SetEnabled(merging);
        gfx::TestControl* control = manager->GetDevice()->GetTestControl();
        const std::uint64_t before = control->DrawCalls();
        manager->UpdateScene(0.0f);
        EXPECT_EQ(manager->Render(), gfx::Ok);
        Drawn d;
        d.draws = control->DrawCalls() - before;
        EXPECT_EQ(manager->GetDevice()->ReadBackBuffer({0, 0, kWidth, kHeight}, d.pixels), gfx::Ok);
        return d;
    }
    // Pixels whose channels differ by more than 2 between two frames.
    static int Different(const Drawn& a, const Drawn& b)
    {
        int n = 0;
        for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); i += 3)
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > 2) {
                    ++n;
                    break;
                }
        return n;
    }
    static int Lit(const Drawn& d)
    {
        int n = 0;
        for (std::size_t i = 0; i < d.pixels.size(); i += 3)
            n += d.pixels[i] != 51 || d.pixels[i + 1] != 51 || d.pixels[i + 2] != 51;
        return n;
    }

    std::unique_ptr<qwGraphicsManager> manager;
    qwScene* root = nullptr;    // the render list's
    std::vector<qwMesh*> boxes; // the root's
};

TEST_F(DrawBatchGl, MergedDrawsShowTheSamePicture)
{
    const Drawn alone = Frame(false);
    const Drawn merged = Frame(true);
    ASSERT_GT(Lit(alone), 20000) << "the boxes fill much of the frame";
    EXPECT_LE(Different(alone, merged), 8);
    EXPECT_EQ(alone.draws, 24u);
    // The blended pane is a run of its own; the tinted boxes before and after it merge.
    EXPECT_LE(merged.draws, 4u);
    EXPECT_GE(manager->GetDrawBatch().MergedPieces(), 20u);
}

TEST_F(DrawBatchGl, ARewrittenPieceShowsItsNewShape)
{
    Frame(true);
    const std::vector<Vertex> small = Box(0.4f);
    boxes[8]->SetSubsetVertices(small.data(), 0);
    const Drawn merged = Frame(true);
    const Drawn alone = Frame(false);
    EXPECT_LE(Different(alone, merged), 8);
}

TEST_F(DrawBatchGl, AStillFrameDrawsItsRunsWhereTheFrameBeforePlacedThem)
{
    const Drawn first = Frame(true);
    const std::uint64_t kept = manager->GetDrawBatch().KeptDraws();
    const std::uint64_t merged = manager->GetDrawBatch().MergedDraws();
    const Drawn second = Frame(true);
    EXPECT_EQ(Different(first, second), 0);
    EXPECT_EQ(manager->GetDrawBatch().KeptDraws() - kept, manager->GetDrawBatch().MergedDraws() - merged);
    EXPECT_GT(manager->GetDrawBatch().MergedDraws(), merged);
    // Moved, a box is placed again.
    boxes[4]->SetPosition({0.0f, 50.0f, -2.0f});
    const std::uint64_t keptBefore = manager->GetDrawBatch().KeptDraws();
    const std::uint64_t mergedBefore = manager->GetDrawBatch().MergedDraws();
    Frame(true);
    EXPECT_LT(manager->GetDrawBatch().KeptDraws() - keptBefore, manager->GetDrawBatch().MergedDraws() - mergedBefore);
}

// Models of one mesh take one copy of its vertices between them, made before they are first drawn,
// and the copy follows the mesh's vertices when they are written.
TEST_F(DrawBatchGl, ModelsOfOneMeshMergeFromOneCopy)
{
    qwMesh* mesh = boxes[0];
    std::vector<qwModel*> models;
    for (int i = 0; i < 4; ++i) {
        auto* model = new qwModel(mesh);
        root->AddObject(model);
        model->SetPosition({float(i) * 2.5f - 3.75f, 52.0f, -4.0f});
        models.push_back(model);
    }
    const std::shared_ptr<qwSubsetCopy> shared = mesh->GetSubset(0)->mergeCopy;
    ASSERT_NE(shared, nullptr);
    for (const qwModel* model : models)
        EXPECT_EQ(model->GetSubset(0)->mergeCopy, shared);
    const Drawn alone = Frame(false);
    const Drawn merged = Frame(true);
    EXPECT_LE(Different(alone, merged), 8);
    EXPECT_TRUE(shared->taken);
    for (const qwModel* model : models)
        EXPECT_EQ(model->GetSubset(0)->mergeCopy, shared);

    const std::vector<Vertex> small = Box(0.4f);
    mesh->SetSubsetVertices(small.data(), 0);
    const Drawn mergedSmall = Frame(true);
    const Drawn aloneSmall = Frame(false);
    EXPECT_GT(Different(merged, mergedSmall), 100) << "the models shrank with their mesh";
    EXPECT_LE(Different(aloneSmall, mergedSmall), 8);
    for (const qwModel* model : models)
        EXPECT_EQ(model->GetSubset(0)->mergeCopy, shared);
}

} // namespace
